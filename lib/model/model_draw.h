// The model draw per material: one material (group) of the model one character object places, with the
// group's settings turned into device states and the model's render kind choosing how the geometry
// reaches the device. Leans on the renderer's record and its draw items (lib/draw/render_state), the
// model table and its draw data (draw_data.h), the drawing primitives and the fixed-function device;
// the character objects are reached through the lookup start-up installs.
#pragma once
#include "platform/gfx/gfx.h"
#include <cstdint>

#include "lib/draw/render_state.h"

struct Model3;

// The 40-byte vertex of the software paths: position, normal, diffuse, specular, u v.
struct MODEL3_DRAW_VERTEX {
    float x, y, z, nx, ny, nz;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(MODEL3_DRAW_VERTEX) == 40);
inline constexpr uint32_t kModel3DrawVertexFvf = 0x1D2;

// Room for 6 x PolygonMax MODEL3_DRAW_VERTEX, made by start-up.
extern uint8_t* SoftVertexArray;
int SoftVertexCapacity();

// Bone palette of the skinning effect, and the effect's time (grows by 0.01 per skinned draw).
inline constexpr int kBonePaletteSize = 32;
inline constexpr uint32_t kModel3SkinVertexFvf = 0x1158;   // position, weight + byte indices, normal, diffuse, uv
extern float BoneEffectTime;

// What the draw reads and steps of the character object an item places.
struct MODEL3_DRAW_OBJECT {
    int32_t* ownFrameFlag;   // 1: the model plays its motion from *ownFrame, which the draw advances
    int32_t* ownFrame;
    int model;               // the model whose textures the object shows
};
// Character objects live above the models: start-up installs the lookup of an item's object (false
// when there is no such object; the draw then takes the item's model as it is).
void Model3Draw_ObjectCallSet(bool (*objectGet)(int object, MODEL3_DRAW_OBJECT* out));

// Draws one item of the draw lists; the caller has set the world transform.
void Model3_DrawMaterial(RENDERER* renderer, const DRAW_ITEM& item);

// Alpha test on with the group's reference when the group asks for it, else off; Reset turns it off
// after such a group. A null model or a group out of range does nothing.
void AlphaTest_Apply(const Model3* model, int group);
void AlphaTest_Reset(const Model3* model, int group);

// Groups' points (one corner) and lines (two corners), with their mirrored copies; the composite-object
// part draw uses it too.
void Model3_DrawPointsAndLines(RENDERER* renderer, const Model3* model, int group, bool skinnedSource);

// How the software path draws a group: the highlight of id 1020, the skinned positions, the texture
// scroll, display style 5 as curved surfaces, and back faces coloured as their front (the composite
// parts) or by their own vertex colour (models).
// True when the group's track of the current motion has keys; `texture` gets the texture index of the
// key in force (the group's own texture applies otherwise).
bool Model3_GroupKeyTexture(const Model3* model, int group, int* texture);

struct MODEL3_SOFT_DRAW {
    int highlightId;
    bool skinnedSource;
    bool scrollUv;
    bool curvedSurfaces;
    bool backFromFront;
};
void Model3_DrawSoftware(RENDERER* renderer, GfxDevice* device, const Model3* model, int group,
                         const MODEL3_SOFT_DRAW& options);
