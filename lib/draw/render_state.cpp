// The renderer's record and the fill-mode setter. Leans on the shell's device and platform/gfx (the
// fixed-function states).
#include "lib/draw/render_state.h"

#include <cstring>

#include "lib/core/shell.h"
#include "platform/gfx/fixed.h"

// ---- public functions ----
RENDERER::RENDERER() {
    PassMode = 0;
    std::memset(ModelTables, 0, sizeof ModelTables);
    DrawnModels = DrawnPolygons = 0;
    OpaqueCount = OpaqueCapacity = 0;
    TransparentCount = TransparentCapacity = 0;
}

void FillMode_Apply(int type) {
    GfxDevice* d = Shell.device;
    if (!d) return;
    int fill, shade;
    switch (type) {
    case 1: fill = GFX_FILL_POINT, shade = GFX_SHADE_GOURAUD; break;
    case 2: fill = GFX_FILL_WIREFRAME, shade = GFX_SHADE_GOURAUD; break;
    case 3: fill = GFX_FILL_SOLID, shade = GFX_SHADE_FLAT; break;
    case 4:
    case 5: fill = GFX_FILL_SOLID, shade = GFX_SHADE_GOURAUD; break;
    default: return;
    }
    Gfx_RenderStateSet(d, GFX_RS_FILLMODE, (uint32_t)fill);
    Gfx_RenderStateSet(d, GFX_RS_SHADEMODE, (uint32_t)shade);
}
