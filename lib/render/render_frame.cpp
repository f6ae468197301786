// One frame into the back buffer: clear, the studio's viewport rules, the scene hook, the overlay with
// the program's overlay hook and the fade quad.
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/stubs.h"
#include "lib/render/light.h"

namespace {
int g_draw3D = 1;

void ViewportForMode() {
    int W = Shell.windowWidth, H = Shell.windowHeight;
    GfxViewport v;
    Gfx_ViewportGet(Shell.device, &v);
    switch (ZQ.EditMode) {
    case 3:
        v = {(W - 1280) / 2, (H - 720) / 2, 1280, 720, 0, 1};
        break;
    case 21:
    case 25: {
        int x = (W - 1280) / 2, y = (H - 720) / 2;
        v = {x > 0 ? x : 0, y > 0 ? y : 0, W < 1280 ? W : 1280, H < 720 ? H : 720, 0, 1};
        break;
    }
    case 26: {
        const EDIT_VIEW& first = ZQ.EditViews[ZQ.EditSubMode][0];
        v = {(int)((Shell.screenWidth - 640) / 2 + first.centreX), (int)((Shell.screenHeight - 480) / 2 + first.centreY),
             640, 480, 0, 1};
        break;
    }
    default:
        v.minZ = 0;
        v.maxZ = 1;
        break;
    }
    Gfx_ViewportSet(Shell.device, &v);
}

void Overlay2D() {
    ZQ.App_OverlayDraw();
    int b = 255 - (int)(Screen_BrightnessGet() * 255);
    if (b > 0) {
        // The fade covers the base screen of 1280 x 720, scaled to the window.
        float sx = ZQ.ScreenScaling ? (float)Shell.windowWidth / kBaseWidth : 1.0f;
        float sy = ZQ.ScreenScaling ? (float)Shell.windowHeight / kBaseHeight : 1.0f;
        Gfx_FillRect2D(Shell.device, 0, 0, 1280 * sx, 720 * sy, (uint32_t)b << 24);
    }
}
}  // namespace

void Draw3D_Set(int on) { g_draw3D = on; }

void Render_Frame() {
    if (!Shell.device) return;
    if (Media_VideoPlaying()) return;
    uint32_t clear = 0xFF000000u | ((uint32_t)(ZQ.ClearColor[0] & 0xFF) << 16) |
                     ((uint32_t)(ZQ.ClearColor[1] & 0xFF) << 8) | (uint32_t)(ZQ.ClearColor[2] & 0xFF);
    if (!LibConfig.ShaderMode)
        Gfx_Clear(Shell.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | (LibConfig.StencilShadows ? GFX_CLEAR_STENCIL : 0),
                  clear, 1.0f, 0);
    ViewportForMode();
    if (Gfx_BeginScene(Shell.device) != GFX_OK) return;
    if (!ZQ.SceneHold) {
        ZQ.App_SceneDraw();
        int m = ZQ.EditMode;
        if (m == 3 || m == 21 || m == 25 || m == 26) {
            GfxViewport v = {0, 0, Shell.windowWidth, Shell.windowHeight, 0, 1};
            Gfx_ViewportSet(Shell.device, &v);
        }
    }
    Overlay2D();
    Gfx_EndScene(Shell.device);
}
