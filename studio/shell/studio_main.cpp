// Ostrel's entry point, its own message loop with the idle pass and view scheduling, and the hooks.
#include <cmath>

#include "lib/core/library.h"
#include "lib/core/loader.h"
#include "lib/core/shell.h"
#include "lib/core/stubs.h"
#include "lib/render/light.h"
#include "platform/text/text.h"
#include "platform/win/clock.h"

const char* AppTitle = "ZQ Studio 2021.1011";

// ---- state ----
int EditViewCount[kEditModeCount];
int FocusViewIndex = 0;
int EditedViewOnly = 0;

namespace {
double g_prevTime = -1;
int g_repaintCounter = 0;

void Studio_Frame() {}

void IdlePass() {
    Library& z = ZQ;
    z.FadeLevel += z.FadeSpeed;
    if (z.FadeLevel < 0) { z.FadeLevel = 0; z.FadeSpeed = 0; }
    else if (z.FadeLevel > 1) { z.FadeLevel = 1; z.FadeSpeed = 0; }
    Screen_BrightnessSet(z.FadeLevel);
    z.KeyStateAge();
    double now = (double)Plat_TimeMsGet();
    if (g_prevTime < 0 || g_prevTime > now) g_prevTime = now;
    FrameStep = (float)((now - g_prevTime) * 0.06);
    g_prevTime = (double)Plat_TimeMsGet();
    Model3_RenderPoll();
    ObjectUpdateStopSet(0);
    Studio_Frame();
    Model3_LoaderPump();

    // At most one view per pass: the oldest marked view, the focused one ageing fastest.
    int sub = z.EditSubMode, n = EditViewCount[sub];
    EDIT_VIEW* views = z.EditViews[sub];
    if (FocusViewIndex >= 0 && FocusViewIndex < n) views[FocusViewIndex].age += 3;
    int chosen = -1;
    for (int i = 0; i < n; ++i)
        if (views[i].used == 1 && views[i].redraw == 1 && (chosen < 0 || views[i].age > views[chosen].age)) chosen = i;
    for (int i = 0; i < n; ++i)
        if (i != chosen && views[i].redraw == 1) views[i].age += 1;
    if (chosen >= 0) {
        views[chosen].age = 0;
        RenderViewIndex = chosen;
        bool button = z.MouseLeft || z.MouseMiddle || z.MouseRight;
        if ((EditedViewOnly == 1 && button) || (Playing == 1 && z.MouseRight)) RenderViewIndex = FocusViewIndex;
        EDIT_VIEW& v = views[RenderViewIndex];
        Draw3D_Set(1);
        if (v.viewType >= 1 && v.viewType <= 3) Draw3D_Set(0);
        v.centreX = (float)(v.width / 2 - 4);
        v.centreY = (float)(v.height / 2 - 26);
        v.redraw = 0;
        z.FrameDraw();
    }
    if (++g_repaintCounter > 3 || z.RenderKind == 11) g_repaintCounter = 0;
}

// Until the view windows exist, the preview mode's one view is the main window's client area, redrawn
// on every pass.
void PreviewViewSet() {
    EDIT_VIEW& v = ZQ.EditViews[0][0];
    v.used = 1;
    v.window = Win_MainWindow();
    v.viewType = 0;
    v.width = WindowWidthGet();
    v.height = WindowHeightGet();
    v.clientWidth = v.width;
    v.clientHeight = v.height;
    v.zoom = 1.0f;
    v.redraw = 1;
    EditViewCount[0] = 1;
}
}  // namespace

void Library::App_Frame() { Studio_Frame(); }
void Library::App_SceneDraw() {}
void Library::App_OverlayDraw() {}
int App_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }

int main(int, char**) {
    if (!ZQ.LibInit(nullptr)) {
        ZQ.MessageShow("初期化に失敗しました。");
        return -1;
    }
    ZQ.LogPrint("データフォルダ : %s", ZQ.DataFolder);
    ZQ.LogPrint("ビデオチップ識別 : %d", ZQ.ShaderLevel);
    ZQ.EditMode = 0;
    ZQ.StudioFlag = 1;
    for (int& f : ZQ.EditModeModelFlags) f = 0;
    for (int m : {12, 15, 16, 17, 18, 19}) ZQ.EditModeModelFlags[m] = 1;
    for (auto& s : ModeScreenSettings) s.programScreen = 0;
    ModeScreenSettings[26].programScreen = 1;
    ZQ.ScreenScaling = 0;
    Text_FolderChange(ZQ.DataFolder);
    FadeSet(1.0f);
    ZQ.FrameTimeReset();
    ZQ.LogPrint("起動しました。");

    WinMsg msg{};
    if (Win_MessagePeek(&msg, false) && msg.message == WM_QUIT) return 0;
    msg.message = WM_NULL;
    while (msg.message != WM_QUIT) {
        bool taken;
        if (ActiveGet()) {
            taken = Win_MessagePeek(&msg, true);
        } else {
            Win_MessageGet(&msg);
            taken = true;
        }
        if (taken) {
            Win_MessageTranslate(&msg);
            Win_MessageDispatch(&msg);
            continue;
        }
        if (ActiveGet() && LibInitDone()) {
            PreviewViewSet();
            IdlePass();
        }
        if (!LibData.CpuPossession) Plat_Sleep(1);
    }
    return (int)msg.wParam;
}
