// The 2D overlay pass. The scene content it draws (2D models and objects, movie image tracks, effects'
// 2D parts, particles) is drawn by those modules; this pass owns the order, the studio's screen frames,
// the call of the program's hook, the text queue and the fade quad. Leans on the primitives, the text
// queue, the screen brightness and the shell's device.
#include "lib/render/overlay.h"

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/scene/model2.h"
#include "lib/scene/movie.h"
#include "lib/scene/obj2.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/particle.h"
#include "lib/draw/light.h"
#include "lib/draw/primitives.h"
#include "lib/draw/text.h"
#include "platform/gfx/fixed.h"

// ---- internal helpers ----
namespace {

const EDIT_VIEW* RenderedView() {
    if (ZQ.EditSubMode < 0 || ZQ.EditSubMode >= kEditModeCount || RenderViewIndex < 0 || RenderViewIndex >= kEditViewCount)
        return nullptr;
    return &ZQ.EditViews[ZQ.EditSubMode][RenderViewIndex];
}

bool MovieImagesShown() {
    if (!ZQ.StudioFlag) return MovieData_PlayStateGet() == 1;
    return ZQ.EditMode == 25 && (RenderViewIndex == 0 || RenderViewIndex == 4);
}

// The frames around the game screen that the studio shows in its screen modes.
void ScreenFramesDraw() {
    if (ZQ.EditMode < 0 || ZQ.EditMode >= kEditModeCount) return;
    const EDIT_VIEW* view = RenderedView();
    int viewType = view ? view->viewType : 0;
    const MODE_SCREEN& screen = ModeScreenSettings[ZQ.EditMode];
    int Gw = screen.gameWidth, Gh = screen.gameHeight;
    int W = Shell.windowWidth, H = Shell.windowHeight;
    Gfx_TextureSet(Shell.device, 0, nullptr);
    if (screen.programScreen && (viewType == 0 || viewType == 4)) Box2D_Draw(-1, -1, Gw, Gh, 255, 255, 255, 255);
    if ((ZQ.EditMode == 3 && viewType == 0) || ZQ.EditMode == 21) {
        int x0 = (W - Gw) / 2, y0 = (H - Gh) / 2;
        Box2D_Draw(x0 - 1, y0 - 1, x0 + Gw, y0 + Gh, 255, 255, 255, 255);
    }
    if (ZQ.EditMode == 25 && viewType == 0 && MovieData_PlayStateGet() == 0) {
        int x0 = (W - 1280) / 2, y0 = (H - 720) / 2;
        Box2D_Draw(x0 - 1, y0 - 1, x0 + 1280, y0 + 720, 0, 0, 0, 255);
    }
}

void FadeDraw() {
    int b = Screen_FadeAlphaGet();
    if (b <= 0) return;
    Gfx_TextureSet(Shell.device, 0, nullptr);
    Quad2D_Draw(0, 0, 0, 0, 0, b, 0.01f, 0.01f, 1280, 0, 0, 0, 0, b, 0.99f, 0.01f, 1280, 720, 0, 0, 0, b, 0.99f, 0.99f,
                0, 720, 0, 0, 0, b, 0.01f, 0.99f);
}

}  // namespace

// ---- public functions ----
void Render_Overlay2D() {
    GfxDevice* d = Shell.device;
    if (!d) return;
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_MINFILTER, GFX_TEXF_NONE);
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_MAGFILTER, GFX_TEXF_NONE);
    Model2_DrawAll();
    Obj2_DrawAll();
    if (MovieImagesShown()) MovieData_ImageTracksDraw();
    if (ZQ.StudioFlag) ScreenFramesDraw();
    Effect_Draw2D();
    Particle_DrawAll();
    Gfx_TextureSet(d, 0, nullptr);
    ZQ.App_OverlayDraw();
    Text_DrawQueued();
    FadeDraw();
}
