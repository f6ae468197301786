// A library fixture for the 3D scene tests: models built in code (a coloured square of one or more
// groups), character objects placing them, frames rendered through Render_Frame and read back.
#pragma once
#include <cstring>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/render/passes.h"
#include "lib/scene/chara.h"
#include "lib/model/draw_data.h"
#include "lib/model/model3.h"
#include "tests/lib/render2d_fixture.h"

class Scene3DTest : public Render2DTest {
protected:
    void SetUp() override {
        Render2DTest::SetUp();
        LightingEnabled = 0;
        ZQ.CameraEyeSet(0, 0, -20);
        ZQ.CameraTargetSet(0, 0, 0);
    }
    void TearDown() override {
        Shadow_BlobTextureRelease();
        Model3Draw_FreeAll();
        Render2DTest::TearDown();
    }
    // A square of side `size` in the x/y plane (facing the camera at -z), centred on the origin, in one
    // group of colour argb, loaded and ready to draw with render kind 0.
    static int SquareMake(float size, uint32_t argb, int groups = 1) {
        int id = Model3_Create();
        Model3* m = Model3_Get(id);
        float h = size / 2;
        Model3_VertexArraysReserve(m, 4);
        m->vertexCount = 4;
        m->positions[0] = {-h, h, 0};
        m->positions[1] = {h, h, 0};
        m->positions[2] = {h, -h, 0};
        m->positions[3] = {-h, -h, 0};
        m->normalCount = 1;
        m->normals[0] = {0, 0, -1};
        m->uvCount = 1;
        m->uvs[0] = {0, 0};
        Model3_PolygonReserve(m, 1);
        m->polygonCount = 1;
        MODEL3_POLYGON& p = m->polygons[0];
        p = MODEL3_POLYGON{};
        p.cornerCount = 4;
        for (int c = 0; c < 4; ++c) p.corners[c] = {c, 0, 0, 0, 0};
        p.group = 0;
        p.faceNormal = {0, 0, -1};
        m->groups.resize((size_t)groups);
        for (auto& g : m->groups) Model3_GroupDefault(&g);
        m->groupCount = groups;
        m->groups[0].colour = {(float)(argb >> 16 & 0xFF), (float)(argb >> 8 & 0xFF), (float)(argb & 0xFF),
                               (float)(argb >> 24)};
        m->groups[0].geometry.polygonCount = 2;
        m->lighting = 0;
        m->renderKind = 0;
        m->rebuild = 0;
        m->loaded = 1;
        MODEL3_RENDER* r = Model3Render_Get(id);
        Model3Render_Resize(r);
        r->loadSeen = 1;
        return id;
    }
    // Turns a square of SquareMake into the x/z plane, facing up.
    static void LieFlat(Model3* m) {
        for (int v = 0; v < 4; ++v) {
            Vec3& p = m->positions[(size_t)v];
            p = {p.x, 0, p.y};
        }
        m->normals[0] = {0, 1, 0};
        m->polygons[0].faceNormal = {0, 1, 0};
    }
    // A character object placing model `model` at (x, y, z).
    static int Place(int model, float x, float y, float z) {
        int id = Chara_Create();
        CHARA_OBJECT* c = Chara_Get(id);
        c->model = model;
        Chara_PositionSet(c, {x, y, z});
        Chara_MatrixUpdate(id);
        return id;
    }
    // Where a world point lands on the screen of the last frame's viewport.
    static void Project(float x, float y, float z, int* sx, int* sy) {
        Vec3 s = ZQ.WorldTo2D(x, y, z);
        *sx = (int)s.x, *sy = (int)s.y;
    }
};
