// Render-target texture slots: released and made again around every device reset, with update flags the
// studio's redraws raise. Nothing draws into them yet; the table keeps their callers' operations.
#pragma once
#include "platform/gfx/gfx.h"

// ---- types ----
struct RENDER_TEX_SLOT {
    int used;
    int updateRequested;     // raised by RenderTex_Request, cleared by RenderTex_Init
    int spare;               // cleared by RenderTex_Create
    int valueA, valueB;      // stored by RenderTex_Init
    int width, height;
    GfxTexture* texture;
    GfxTexture* surface;     // its level 0 (the texture itself here, held once more)
};

inline constexpr int kRenderTexSlots = 8;
extern RENDER_TEX_SLOT RenderTexSlots[kRenderTexSlots];

// ---- public functions ----
// Every function ignores a slot outside 0..7.
void RenderTex_Create(int slot);      // a slot of size 0 x 0 gets no texture
void RenderTex_Release(int slot);
void RenderTex_ReleaseAll();
void RenderTex_RestoreAll();
void RenderTex_Request(int slot);
// Sets a slot up with width `valueA` and height `valueB` and makes its texture; returns the slot, -1 for
// a slot outside the table.
int RenderTex_Init(int slot, int valueA, int valueB);

// Every slot released and cleared (tests).
void RenderTex_TestReset();
