// The frame renderer: the renderer's record with its draw lists, the frame itself (`Render_Frame`), the
// library's blend types and the small state setters every drawer uses.
#pragma once
#include <vector>

#include "lib/draw/blend.h"
#include "platform/gfxx/math.h"

// ---- types ----
// One material of one placed model in a draw list.
struct DRAW_ITEM {
    int object;          // character object id
    int model;           // its Model3 id
    int material;        // group index in the model
    Vec3 centre;         // the group's centre in model space
    float distance;      // camera to object position + group centre, in view space
};

inline constexpr int kRendererModelTables = 4;
inline constexpr int kRendererModelIds = 1024;

struct RENDERER {
    int PassMode;                                        // 0 normal, 1 bloom polygons, 2 shadow-map depth
    void* ModelTables[kRendererModelTables][kRendererModelIds];
    int DrawnModels;
    int DrawnPolygons;
    std::vector<DRAW_ITEM> Opaque;
    std::vector<DRAW_ITEM> Transparent;                  // far to near
    int OpaqueCount, OpaqueCapacity;
    int TransparentCount, TransparentCapacity;

    RENDERER();
};

extern RENDERER Renderer;


struct Model3;

// ---- public functions ----
void Render_Frame();
// Empties both lists; counts and capacities 0.
void Render_ListReset();

// 1 points, 2 wireframe (both Gouraud), 3 solid flat, 4 and 5 solid Gouraud; other values change nothing.
void FillMode_Apply(int type);
// Alpha test on with the group's reference when the group asks for it, else off; Reset turns it off
// after such a group. A null model or a group out of range does nothing.
void AlphaTest_Apply(const Model3* model, int group);
void AlphaTest_Reset(const Model3* model, int group);
// The device world transform from the world-matrix builder (angles in degrees).
void World_TransformSet(float x, float y, float z, float angleA, float angleB, float angleC, float scaleX, float scaleY,
                        float scaleZ);
// Default states before the 3D passes: linear wrapped sampling, texture x diffuse, depth test, normalised
// normals, alpha blending, alpha test off (greater-or-equal 1), Gouraud, solid.
void RenderState_Default();

// While 0 the 3D passes draw nothing (a device reset sets 1).
void Draw3D_Set(int on);
int Draw3D_Get();
// Models and polygons put into the lists in the last frame.
int DrawModelCount_Get();
int DrawPolyCount_Get();

// Everything of this module back to its state after static initialisation (tests).
void Render_TestReset();
