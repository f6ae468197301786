// Draw data per render kind (built, drawn, freed) and the model draw per material: the same square
// drawn by every fixed-function kind, the polygon counts per kind, the software path's two-sided and
// mirrored triangles, the colour rule, the pass-mode filter and the weight view.
#include "lib/model/draw_data.h"
#include "platform/gfx/fixed.h"
#include "tests/lib/scene3d_fixture.h"

namespace {

// The square's geometry copy as kinds 4 and 5 read it: two triangles.
void GeometryCopyMake(Model3* m) {
    MODEL3_GEOMETRY& geo = m->groups[0].geometry;
    geo.vertexCount = 4;
    geo.positions.assign(m->positions.begin(), m->positions.begin() + 4);
    geo.normals.assign(4, Vec3{0, 0, -1});
    geo.uvs.assign(4, MODEL3_UV{0, 0});
    geo.colours.assign(4, MODEL3_RGBA{255, 255, 255, 255});
    geo.skin.assign(4, MODEL3_VERTEX_SKIN{0, 0, 1, 0});
    geo.polygons.assign(2, MODEL3_POLYGON{});
    int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
        geo.polygons[(size_t)t].cornerCount = 3;
        for (int c = 0; c < 3; ++c) geo.polygons[(size_t)t].corners[c].vertex = tris[t][c];
    }
    geo.polygonCount = 2;
}

}  // namespace

TEST_F(Scene3DTest, EveryFixedFunctionKindDrawsTheSquare) {
    struct Case { int kind; int polygons; } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 0}, {9, 1}};
    int id = SquareMake(4, 0xFFFF0000);
    Model3* m = Model3_Get(id);
    GeometryCopyMake(m);
    Place(id, 0, 0, 0);
    int x, y;
    for (const Case& c : cases) {
        Model3_RenderKindSet(m, c.kind);
        Model3_DrawBuild(m);
        EXPECT_EQ(m->rebuild, 0);
        Frame();
        Project(0, 0, 0, &x, &y);
        EXPECT_EQ(Pixel(x, y), 0xFF0000u) << "kind " << c.kind;
        Project(1.9f, 1.9f, 0, &x, &y);
        EXPECT_EQ(Pixel(x, y), 0xFF0000u) << "kind " << c.kind;
        Project(2.1f, 0, 0, &x, &y);
        EXPECT_EQ(Pixel(x, y), 0u) << "kind " << c.kind;
        // The lists count the geometry copy's polygons; the draw adds its own.
        EXPECT_EQ(DrawPolyCount_Get(), 2 + c.polygons) << "kind " << c.kind;
    }
}

TEST_F(Scene3DTest, DrawDataOfEachKindIsBuiltAndFreed) {
    int id = SquareMake(4, 0xC8FF8040);
    Model3* m = Model3_Get(id);
    GeometryCopyMake(m);
    MODEL3_RENDER* r = Model3Render_Get(id);
    EXPECT_EQ(Model3Draw_Colour({255, 255, 255, 255}, {255, 128, 64, 200}), 0xC8FF8040u);

    ASSERT_TRUE(Model3Draw_BuildMode1(id));
    MODEL3_KIND1_DATA* k1 = Model3Draw_Kind1(id);
    ASSERT_NE(k1, nullptr);
    ASSERT_EQ(k1->groups[0].count, 6);
    const int fan[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(k1->groups[0].vertices[i].corner, fan[i]);
        EXPECT_EQ(k1->groups[0].vertices[i].v.x, m->positions[(size_t)fan[i]].x);
        EXPECT_EQ(k1->groups[0].vertices[i].v.diffuse, 0xC8FF8040u);
    }
    Model3Draw_FreeMode1(id);
    EXPECT_EQ(Model3Draw_Kind1(id), nullptr);

    ASSERT_TRUE(Model3Draw_BuildMode2(id));
    EXPECT_EQ(r->groupBuffers[0].count, 6);
    EXPECT_EQ(Gfx_BufferSize(static_cast<GfxVertexBuffer*>(r->groupBuffers[0].vertexBuffer)), 6 * 36);

    // Kind 3 merges equal position and uv (the first normal wins), keeps different uvs apart.
    m->normalCount = 2;
    m->normals[1] = {0, 1, 0};
    m->polygons[0].corners[2].normal = 1;
    Model3_PolygonReserve(m, 2);
    m->polygonCount = 2;
    m->polygons[1] = m->polygons[0];
    m->polygons[1].cornerCount = 3;
    m->uvCount = 2;
    m->uvs[1] = {1, 1};
    m->polygons[1].corners[1].uv = 1;   // vertex 1 again, another uv
    ASSERT_TRUE(Model3Draw_BuildMode3(id));
    MODEL3_KIND3_GROUP& k3 = Model3Draw_Kind3(id)->groups[0];
    EXPECT_EQ(k3.vertexCount, 5);
    EXPECT_EQ(k3.triangleCount, 3);
    EXPECT_EQ(k3.normals[2].y, 1);
    EXPECT_EQ(r->groupBuffers[0].count, 9);
    EXPECT_EQ(Gfx_BufferSize(static_cast<GfxIndexBuffer*>(r->groupBuffers[0].indexBuffer)), 9 * 2);
    Model3Draw_FreeMode3(id);
    EXPECT_EQ(Model3Draw_Kind3(id), nullptr);

    ASSERT_TRUE(Model3Draw_BuildMode9(id));
    MODEL3_KIND9_GROUP& k9 = Model3Draw_Kind9(id)->groups[0];
    EXPECT_EQ(k9.faceCount, 2);
    EXPECT_EQ(k9.vertexCount, 5);
    EXPECT_EQ(k9.indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 4, 2}));
    Model3Draw_FreeMode9(id);

    ASSERT_TRUE(Model3Draw_BuildMode4(id));
    EXPECT_EQ(r->groupBuffers[0].count, 6);

    // Points and lines alone give no triangles and no buffer.
    for (auto& p : m->polygons) p.cornerCount = 2;
    Model3Draw_GroupBuffersRelease(id);
    ASSERT_TRUE(Model3Draw_BuildMode2(id));
    EXPECT_EQ(r->groupBuffers[0].count, 0);
    EXPECT_EQ(r->groupBuffers[0].vertexBuffer, nullptr);
    EXPECT_FALSE(Model3Draw_BuildMode1(-1));
    EXPECT_FALSE(Model3Draw_BuildMode9(5000));
}

TEST_F(Scene3DTest, Kind3GroupsPastTenThousandPolygonsUseWideIndices) {
    for (int polygons : {10000, 10001}) {
        int id = SquareMake(4, 0xFFFF0000);
        Model3* m = Model3_Get(id);
        Model3_PolygonReserve(m, polygons);
        for (int i = 1; i < polygons; ++i) m->polygons[(size_t)i] = m->polygons[0];
        for (int i = 0; i < polygons; ++i) m->polygons[(size_t)i].cornerCount = 3;
        m->polygonCount = polygons;
        ASSERT_TRUE(Model3Draw_BuildMode3(id));
        MODEL3_GROUP_BUFFER& b = Model3Render_Get(id)->groupBuffers[0];
        EXPECT_EQ(b.count, 3 * polygons);
        EXPECT_EQ(Gfx_BufferSize(static_cast<GfxIndexBuffer*>(b.indexBuffer)), 3 * polygons * (polygons > 10000 ? 4 : 2));
    }
}

TEST_F(Scene3DTest, SoftwarePathAddsTwoSidedAndMirroredTriangles) {
    int id = SquareMake(2, 0xFFFF0000);
    Model3* m = Model3_Get(id);
    for (int v = 0; v < 4; ++v) m->positions[(size_t)v].x += 3;   // the square off the model's origin
    Place(id, 0, 0, 0);
    m->groups[0].twoSided = 1;
    Frame();
    EXPECT_EQ(DrawPolyCount_Get(), 2 + 4);
    m->groups[0].twoSided = 0;
    m->groups[0].mirror = 1;
    Frame();
    EXPECT_EQ(DrawPolyCount_Get(), 2 + 4);
    int x, y;
    Project(3, 0, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
    Project(-3, 0, 0, &x, &y);   // the mirror image in the model's x
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
}

TEST_F(Scene3DTest, ModelColourPassModeAndWeightView) {
    int id = SquareMake(4, 0xFFFF0000);
    Model3* m = Model3_Get(id);
    Place(id, 0, 0, 0);
    int x, y;
    m->colour = {255, 255, 255, 128};
    Frame();
    Project(0, 0, 0, &x, &y);
    EXPECT_NEAR((int)(Pixel(x, y) >> 16), 128, 2);
    m->colour = {255, 255, 255, 255};

    // displayStyle 0 with self-illumination: only the bloom pass draws it.
    m->groups[0].displayStyle = 0;
    m->groups[0].selfIllumination = 1;
    Frame();
    EXPECT_EQ(Pixel(x, y), 0u);
    Renderer.PassMode = 1;
    Frame();
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
    Renderer.PassMode = 0;
    m->groups[0].displayStyle = 4;

    // Weight view: one bone draws everything red 196.
    m->displayMode = 3;
    m->boneCount = 1;
    Frame();
    EXPECT_EQ(Pixel(x, y), 0xC40000u);
    m->boneCount = 2;
    ModelEdit_SelectedBone = 1;
    for (int v = 0; v < 4; ++v) m->skin[(size_t)v] = {1, 0, 0.25f, 0};
    Frame();
    EXPECT_EQ(Pixel(x, y), 0x310093u);   // red 49, blue 147
}

TEST_F(Scene3DTest, OwnFrameObjectsStepTheirModelOncePerDrawnMaterial) {
    int id = SquareMake(2, 0xFFFF0000, 2);
    Model3* m = Model3_Get(id);
    m->groups[1].colour = {0, 255, 0, 255};
    Model3_MotionCountSet(m, 1);
    m->motions[0].length = 3;
    m->motion = 0;
    m->renderKind = 9;
    int obj = Place(id, 0, 0, 0);
    Chara_Get(obj)->ownFrameFlag = 1;
    Frame();   // two drawn materials: frames 0 and 1
    EXPECT_EQ(m->frame, 1);
    EXPECT_EQ(Chara_Get(obj)->ownFrame, 2);
    EXPECT_EQ(m->renderKind, 0);
    Frame();   // frame 2, then the counter wraps: frame 0
    EXPECT_EQ(m->frame, 0);
    EXPECT_EQ(Chara_Get(obj)->ownFrame, 1);
    // In the studio while nothing plays the frame stays.
    ZQ.StudioFlag = 1;
    Frame();
    EXPECT_EQ(m->frame, 0);
    ZQ.StudioFlag = 0;
}
