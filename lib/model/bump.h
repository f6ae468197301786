// The two shader drawers of render kinds 6 and 7: normal mapping of a model's groups through
// "BumpMap.fx" with a per-face tangent, and the fixed bump ground ("BumpGround\BumpGround.x" with a
// colour texture and a normal map) through "BumpGround.fx", lit by a light that circles with time. Also
// the effect-file loading rule of the model draw's shader slots. Leans on the model table, the HLSL
// slots (hlsl.h), the effect object, the fixed-function device and the .x mesh reader.
#pragma once
#include <cstdint>

#include "platform/gfx/fixed.h"
#include "platform/gfxx/effect.h"

// ---- types ----
// The vertex of the bump-map draw, 44 bytes: position, normal, tangent, texture coordinates.
struct BUMP_VERTEX {
    float x, y, z, nx, ny, nz, tx, ty, tz, u, v;
};
static_assert(sizeof(BUMP_VERTEX) == 44);
inline constexpr int kBumpVertexMax = 10000;   // per group

struct BUMP_MAP {
    int reserved;
    GfxVertexDeclaration* declaration;
    // Parameter and technique names of "BumpMap.fx", looked up once the effect is loaded.
    const char* technique;
    const char* wvp;
    const char* lightDir;
    const char* eyePos;
    const char* decalTex;
    const char* normalMap;

    // Loads "BumpMap.fx" (or ".fxo"), makes the declaration and clears the slot's load request.
    void Init();
    // Every shown group of model `id` with its texture and its bump texture.
    void Draw(int id);
};

struct BUMP_GROUND {
    uint8_t initialised;
    GfxTexture* colour;
    GfxTexture* normalMap;

    // Loads the two textures and the mesh; initialised = 1 when all of it loaded. A failed load keeps
    // nothing, so the next kind-7 draw tries again from the start.
    void Init();
    // Mesh slot 0 at the device's world transform.
    void Draw();
};

// Single instances, zero from static initialisation (lib_globals.cpp).
extern BUMP_MAP BumpMap;
extern BUMP_GROUND BumpGround;
extern float BumpGroundTime;

// ---- public functions ----
// (v x, y, z, 0) x inverse(m), normalised in x, y, z, with the given w: a world direction in the model
// space of world matrix m, for effects that light the model's own normals. A singular m leaves v as it is.
Vec4 DirectionInverse(const Vec4& v, const Mat4& m, float w);
// Creates "<DataFolder>/System/HLSL/<name>.fx", then (with `compiledToo`) "<name>.fxo"; when nothing
// loads, one message box "ERROR" with the compiler's text (the path last tried when there is none).
GfxxEffect* ModelEffect_Load(const char* name, bool compiledToo);
// Render kind 6 of a model draw (model id `id`): initialises while the BumpMap slot's load request is set
// (drawing nothing in that call), else draws.
void BumpMap_KindDraw(int id);
// Render kind 7: loads "BumpGround.fx" on the slot's request, then initialises the ground while it is not
// initialised (drawing nothing in that call), else draws it.
void BumpGround_KindDraw();
// Releases the declaration, the ground's textures and mesh, and zeroes both records (tests, teardown).
void Bump_Release();
