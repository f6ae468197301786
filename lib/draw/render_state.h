// The renderer's record: the pass in progress, the per-model draw tables the model drawing keeps, the
// frame's counts and the opaque and transparent draw lists of one material of one placed model each.
// The frame renderer (lib/render) builds and walks the lists; the model drawing reads the pass, counts
// its polygons and keeps its draw data in the tables. Also the fill-mode setter every drawer uses.
// Leans on the shell's device.
#pragma once
#include <vector>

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

// ---- public functions ----
// 1 points, 2 wireframe (both Gouraud), 3 solid flat, 4 and 5 solid Gouraud; other values change nothing.
void FillMode_Apply(int type);
