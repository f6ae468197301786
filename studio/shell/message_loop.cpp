// Start-up order, the message loop (one message per pass, the idle pass otherwise) and the view
// scheduling that renders at most one view per pass.
#include "studio/shell/message_loop.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "lib/core/run.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/draw/light.h"
#include "lib/render/render_frame.h"
#include "lib/scene/chara.h"
#include "lib/scene/movie.h"
#include "platform/text/text.h"
#include "platform/win/clock.h"
#include "platform/win/dialog.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/main_window.h"
#include "studio/shell/modes.h"
#include "studio/shell/settings.h"
#include "studio/shell/studio_frame.h"
#include "studio/shell/undo.h"

namespace {
// A negative value means no pass has been timed yet; the first pass then measures a step of 0.
double g_prevTime = -1;
int g_repaintCounter = 0;
}  // namespace

void Studio_LoopTestReset() {
    g_prevTime = -1;
    g_repaintCounter = 0;
}

// Picks the oldest view that is used and waiting for a redraw. With the focus on view 0 and one
// other view, both constantly waiting from age 0, the focus view is drawn four times and the other
// on the fifth pass, when its age of 4 beats 3. Equal ages go to the lower index.
int Studio_ViewSchedule() {
    int sub = ZQ.EditSubMode;
    if (sub < 0 || sub >= kEditModeCount) return -1;
    int n = EditViewCount[sub];
    if (n > kEditViewCount) n = kEditViewCount;
    EDIT_VIEW* views = ZQ.EditViews[sub];
    // The focus view ages faster than the others, so it is drawn more often without starving them.
    if (FocusViewIndex >= 0 && FocusViewIndex < n) views[FocusViewIndex].age += 3;
    int chosen = -1;
    for (int i = 0; i < n; ++i)
        if (views[i].used == 1 && views[i].redraw == 1 && (chosen < 0 || views[i].age > views[chosen].age))
            chosen = i;
    for (int i = 0; i < n; ++i)
        if (i != chosen && views[i].redraw == 1) views[i].age += 1;
    if (chosen < 0) return -1;
    // The age is reset even when the focus view is drawn in its place below. The chosen view's
    // redraw flag stays set in that case, because the idle pass clears only the flag of the view
    // it renders.
    views[chosen].age = 0;
    int render = chosen;
    bool button = ZQ.MouseLeft || ZQ.MouseMiddle || ZQ.MouseRight;
    if (FocusViewIndex >= 0 && FocusViewIndex < n &&
        ((EditedViewOnly == 1 && button) || (Playing == 1 && ZQ.MouseRight)))
        render = FocusViewIndex;
    return render;
}

void Studio_IdlePass() {
    Library& z = ZQ;
    z.FadeLevel += z.FadeSpeed;
    // At either end of the 0 to 1 range the speed is zeroed too, so a finished fade stays put.
    if (z.FadeLevel < 0) { z.FadeLevel = 0; z.FadeSpeed = 0; }
    else if (z.FadeLevel > 1) { z.FadeLevel = 1; z.FadeSpeed = 0; }
    Screen_BrightnessSet(z.FadeLevel);
    z.KeyStateAge();
    double now = (double)Plat_TimeMsGet();
    // If the clock has gone backwards, the step becomes 0 instead of negative.
    if (g_prevTime < 0 || g_prevTime > now) g_prevTime = now;
    // The factor 0.06 is 60 / 1000, so a step of 1 is one frame at 60 per second: 50 ms gives 3.
    FrameStep = (float)((now - g_prevTime) * 0.06);
    g_prevTime = (double)Plat_TimeMsGet();
    Model3_RenderPoll();
    ObjectUpdateStopSet(0);
    Studio_FrameCallback();
    Model3_LoaderPump();

    int render = Studio_ViewSchedule();
    int sub = z.EditSubMode;
    if (render >= 0) {
        Draw3D_Set(1);
        if (z.EditMode == 25) {
            // Mode 25 has five views, and these two render kinds draw the fifth, whatever the
            // scheduler chose.
            if (z.RenderKind == 10 || z.RenderKind == 11) render = 4;
            View_CameraSet(render);
        }
        // The scene and overlay hooks take their current view from this index, so it must be set
        // before FrameDraw.
        RenderViewIndex = render;
        EDIT_VIEW& v = z.EditViews[sub][render];
        if (z.EditMode != 25 && v.viewType >= 1 && v.viewType <= 3) Draw3D_Set(0);
        // The main window's view fills the client area; its size follows the window.
        if (v.window == Win_MainWindow() || !v.window) {
            v.width = WindowWidthGet();
            v.height = WindowHeightGet();
            v.clientWidth = v.width;
            v.clientHeight = v.height;
        }
        EditViewExtra[sub][render].offsetX = v.width / 2 - 4;
        EditViewExtra[sub][render].offsetY = v.height / 2 - 26;
        // Cleared before drawing, so a redraw requested while the frame is drawn survives to a
        // later pass.
        v.redraw = 0;
        z.FrameDraw();
    }
    // The key strips are painted on every fourth pass, or on each pass with render kind 11.
    if (++g_repaintCounter > 3 || z.RenderKind == 11) {
        g_repaintCounter = 0;
        KeyView_PaintAll();
    }
    Movie_AnimTableBuild(&MovieData);
    Run_PassEnd();
    // Gives up a millisecond per pass so that the idle loop does not take a whole processor,
    // unless the setting asks for that.
    if (!LibData.CpuPossession) Plat_Sleep(1);
}

// Drops the first and last characters without checking that they are quotes: "a.zqp" with its
// quotes is 7 characters and yields 5. The length tests leave room for the terminating zero.
bool Studio_CommandLinePath(const char* commandLine, char* path, int size) {
    if (!commandLine) return false;
    size_t n = std::strlen(commandLine);
    if (n < 2 || n - 2 >= (size_t)size || n - 2 >= 256) return false;
    std::memcpy(path, commandLine + 1, n - 2);
    path[n - 2] = 0;
    return true;
}

void Studio_Startup(const char* commandLine) {
    ZQ.EditMode = 0;
    ZQ.EditSubMode = 0;
    ZQ.StudioFlag = 1;
    for (int& f : ZQ.EditModeModelFlags) f = 0;
    for (int m : {12, 15, 16, 17, 18, 19}) ZQ.EditModeModelFlags[m] = 1;
    for (int& f : ZQ.EditModeScreenFlags) f = 0;
    for (int m : {4, 20, 22, 26}) ZQ.EditModeScreenFlags[m] = 1;
    ZQ.ScreenScaling = 0;
    Text_FolderChange(ZQ.DataFolder);
    // The settings come before everything that uses them: the anti-aliasing, the zoom of view 0
    // and the used flags that mark views for reopening further down.
    Settings_Load();
    ZQ.AntiAliasSet(ZQ.AntiAliasDefault != 0);
    CurrentModelSlot = 0;
    ViewYaw = -20;
    ViewPitch = 20;
    Screen2DZoom = 3.2f;
    ActiveViewCentre = {0, 0, 0};
    ActiveViewZoom = ZQ.EditViews[0][0].zoom;
    PreviewCharaId = Chara_Create();
    PreviewModelId = Model3_Create();
    // The 3D model editor's slot 0 and its first undo step, recorded as the editor would record it.
    Model3Edit_SlotsReset();
    UndoHistory_Init();
    // The mode is 12 only while the first slot and its undo step are made; it returns to 0 before
    // Mode_Enter opens the preview.
    ZQ.EditMode = 12;
    Model3Edit_CreateModelSlot();
    snprintf(UndoLabel, sizeof UndoLabel, "%s", "３Ｄモデル編集");
    Undo_Push();
    ZQ.EditMode = 0;
    // The curved-surface bake makes its full-size scratch model when it first runs, not at start-up.
    Movie_AnimTableBuild(&MovieData);
    EditDlgRefresh = 1;
    // View 0 of every sub-mode is the main window; the others keep their windows closed until their
    // mode reopens them or the user adds one. The windows of a saved layout are opened again.
    View_ClassRegister();
    Select_BuffersAlloc();
    for (int s = 0; s < kEditModeCount; ++s) {
        ZQ.EditViews[s][0].window = Win_MainWindow();
        ZQ.EditViews[s][0].redraw = 1;
        for (int i = 1; i < kEditViewCount; ++i) {
            ZQ.EditViews[s][i].window = nullptr;
            if (ZQ.EditViews[s][i].used == 1) EditViewExtra[s][i].reopen = 1;
        }
    }
    // There is no mode to leave yet, so this is called without Mode_Leave. It comes after the loop
    // above because it may reopen the views marked there.
    Mode_Enter();
    EditDlg_Open();
    FadeSet(1.0f);
    ZQ.FrameTimeReset();
    char path[260];
    if (Studio_CommandLinePath(commandLine, path, (int)sizeof(path))) {
        const char* dot = std::strrchr(path, '.');
        if (dot && strcasecmp(dot + 1, "zqp") == 0) {
            Mode_EditZQP();
            FileMenu_LoadModel3Name(path);
        }
    }
    if (Win_MainWindow()) {
        Win_DragAcceptFiles(Win_MainWindow(), true);
        Win_FocusSet(Win_MainWindow());
    }
    ZQ.LogPrint("起動しました。");
}

int Studio_MessageLoop() {
    WinMsg msg{};
    // Looks without removing: a quit already waiting ends the program before the loop starts.
    if (Win_MessagePeek(&msg, false) && msg.message == WM_QUIT) return (int)msg.wParam;
    msg.message = WM_NULL;
    while (msg.message != WM_QUIT) {
        bool taken;
        // While the program is inactive the loop blocks until a message comes, so nothing is
        // animated or rendered in the background merely by idling.
        if (ActiveGet()) {
            taken = Win_MessagePeek(&msg, true);
        } else {
            Win_MessageGet(&msg);
            taken = true;
        }
        if (taken) {
            if (msg.message == WM_KEYUP) {
                int key = (int)msg.wParam;
                // These handlers get the key before it is dispatched, so the shell's key guard
                // does not hold it back.
                switch (ZQ.EditSubMode) {
                    case 19: Model3Edit_Motion_Shortcut(key); break;
                    case 21: EditEffect_KeyUp(key); break;
                    case 25: EditMovie_KeyUp(key); break;
                    case 26: EditProgram_KeyUp(key); break;
                    default: break;
                }
            }
            if (msg.message == WM_MOUSEWHEEL) {
                WinHandle focus = Win_FocusGet();
                bool ours = focus == Win_MainWindow();
                int sub = ZQ.EditSubMode;
                // Starts at 1 because view 0 is the main window, already tested.
                for (int i = 1; i < EditViewCount[sub] && i < kEditViewCount && !ours; ++i)
                    if (ZQ.EditViews[sub][i].used && ZQ.EditViews[sub][i].window == focus && focus) ours = true;
                // The keyframe windows step their frame with the wheel too.
                for (const char* key : {"2D_OBJ_KEY_DLG", "MOTION_KEY_DLG", "OBJ_KEY_DLG", "3D_MOTION_DLG",
                                        "MOVIE_KEY_DLG", "60"})
                    if (!ours && focus && focus == Dlg_FindByResource(key)) ours = true;
                if (ours) {
                    // The wheel distance is the signed high word: 0xFF88 is -120, one notch
                    // towards the user.
                    if ((int16_t)Win_HighWord((uintptr_t)msg.wParam) < 0) View_WheelBack();
                    else View_WheelForward();
                }
            }
            if (msg.message == WM_QUIT) break;
            Win_MessageTranslate(&msg);
            Win_MessageDispatch(&msg);
            continue;
        }
        if (ActiveGet() && LibInitDone()) Studio_IdlePass();
        // Reached only when no message was taken, which is what limits key events to one per empty
        // queue.
        Studio.keyGuard = 0;
    }
    return (int)msg.wParam;
}
