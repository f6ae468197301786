// Render-target texture slots around device resets. Leans on the shell's device and the device's
// render-target textures.
#include "lib/draw/render_target.h"

#include "lib/core/shell.h"

// ---- state ----
RENDER_TEX_SLOT RenderTexSlots[kRenderTexSlots];

// ---- internal helpers ----
namespace {
bool InRange(int slot) { return slot >= 0 && slot < kRenderTexSlots; }
}  // namespace

// ---- public functions ----
void RenderTex_Create(int slot) {
    if (!InRange(slot) || !Shell.device) return;
    // Dropping the old pair first keeps a repeated Create from losing references, and leaves both
    // pointers null if the creation below fails.
    RenderTex_Release(slot);
    RENDER_TEX_SLOT& s = RenderTexSlots[slot];
    s.spare = 0;
    GfxTexture* t = nullptr;
    if (Gfx_TextureCreate(Shell.device, s.width, s.height, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8,
                          GFX_POOL_DEFAULT, &t) != GFX_OK)
        return;
    s.texture = t;
    // The one texture sits in both fields, so it needs a second reference: RenderTex_Release gives
    // one back for each pointer.
    Gfx_TextureAddRef(t);
    s.surface = t;
}

void RenderTex_Release(int slot) {
    if (!InRange(slot)) return;
    RENDER_TEX_SLOT& s = RenderTexSlots[slot];
    if (s.surface) Gfx_TextureRelease(s.surface);
    s.surface = nullptr;
    if (s.texture) Gfx_TextureRelease(s.texture);
    s.texture = nullptr;
}

void RenderTex_ReleaseAll() {
    for (int i = 0; i < kRenderTexSlots; ++i) RenderTex_Release(i);
}

void RenderTex_RestoreAll() {
    // Release leaves width and height alone, so each slot comes back at the size RenderTex_Init
    // gave it.
    for (int i = 0; i < kRenderTexSlots; ++i) RenderTex_Create(i);
}

void RenderTex_Request(int slot) {
    if (InRange(slot)) RenderTexSlots[slot].updateRequested = 1;
}

int RenderTex_Init(int slot, int valueA, int valueB) {
    if (!InRange(slot)) return -1;
    RENDER_TEX_SLOT& s = RenderTexSlots[slot];
    s.used = 1;
    s.updateRequested = 0;
    s.valueA = valueA;
    s.valueB = valueB;
    // Negative sizes become 0 while valueA and valueB keep the raw numbers: -5 is stored as valueA
    // -5, width 0.
    s.width = valueA > 0 ? valueA : 0;
    s.height = valueB > 0 ? valueB : 0;
    RenderTex_Create(slot);
    // The slot number comes back even when no texture could be made.
    return slot;
}

void RenderTex_TestReset() {
    RenderTex_ReleaseAll();
    // The records may be overwritten only after the release above, or the texture references would
    // be lost.
    for (RENDER_TEX_SLOT& s : RenderTexSlots) s = RENDER_TEX_SLOT{};
}
