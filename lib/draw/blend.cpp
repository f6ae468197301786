// Blend types: the current one and the device states for it.
// Leans on the shell's device (lib/core/shell) and platform/gfx (the fixed-function states).
#include "lib/draw/blend.h"

#include "lib/core/shell.h"
#include "platform/gfx/fixed.h"

namespace {
int g_blendType = BLEND_ALPHA;
}  // namespace

void Blend_TypeSet(int type) { g_blendType = type; }
int Blend_TypeGet() { return g_blendType; }

void Blend_Apply() {
    GfxDevice* d = Shell.device;
    if (!d) return;
    int op, src, dst;
    switch (g_blendType) {
    case BLEND_ALPHA: op = GFX_BLENDOP_ADD, src = GFX_BLEND_SRCALPHA, dst = GFX_BLEND_INVSRCALPHA; break;
    case BLEND_ADD: op = GFX_BLENDOP_ADD, src = GFX_BLEND_SRCALPHA, dst = GFX_BLEND_ONE; break;
    case BLEND_SUBTRACT: op = GFX_BLENDOP_REVSUBTRACT, src = GFX_BLEND_SRCALPHA, dst = GFX_BLEND_ONE; break;
    case BLEND_ONE_ONE: op = GFX_BLENDOP_ADD, src = GFX_BLEND_ONE, dst = GFX_BLEND_ONE; break;
    default: return;
    }
    Gfx_RenderStateSet(d, GFX_RS_BLENDOP, (uint32_t)op);
    Gfx_RenderStateSet(d, GFX_RS_SRCBLEND, (uint32_t)src);
    Gfx_RenderStateSet(d, GFX_RS_DESTBLEND, (uint32_t)dst);
}

void Blend_TestReset() { g_blendType = BLEND_ALPHA; }
