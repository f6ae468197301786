// Preview mode: the loaded model on the ground grid, the camera orbited by the shell's drags, and the
// render dialog that captures the view to a BMP file. Leans on the shell's views, tool windows and the
// library's one-frame capture.
#include <cstdio>
#include <cstring>

#include "lib/core/capture.h"
#include "lib/core/library.h"
#include "lib/render/render_frame.h"
#include "lib/scene/chara.h"
#include "platform/win/dialog.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW PreviewRenderDlgWindow;

namespace {

constexpr int kRenderName = 1320;
constexpr int kRenderButton = 1318;
constexpr int kCloseButton = 1319;

void AnchorsStore() {
    EditMovePosX = EditMouseX;
    EditMovePosY = EditMouseY;
    Studio_RedrawAll();
}

}  // namespace

// ---- public functions ----
WinLong PreviewRenderDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&PreviewRenderDlgWindow, dialog, message))
        Dlg_ItemTextSet(dialog, kRenderName, ZQ.CaptureName);
    if (message != WM_COMMAND) return 0;
    switch (Win_LowWord(wParam)) {
    case kRenderButton: {
        // A press while the last capture has not been drawn yet would make the capture the kind to go
        // back to, and every later frame a capture: it waits for that one instead.
        if (ZQ.RenderKind == 10) return 1;
        char name[256];
        Dlg_ItemTextGet(dialog, kRenderName, name, sizeof name);
        snprintf(ZQ.CaptureName, sizeof ZQ.CaptureName, "%.250s.BMP", name);
        ZQ.SavedRenderKind = ZQ.RenderKind;
        RenderViewIndex = 0;
        ZQ.EditViews[ZQ.EditSubMode][0].redraw = 1;
        ZQ.RenderKind = 10;
        return 1;
    }
    case kCloseButton:
        ToolWindow_Close(&PreviewRenderDlgWindow);
        return 1;
    default: return 0;
    }
}

void Preview_Enter() {
    ZQ.RenderKind = 0;
    ZQ.PrevEditMode = 0;
    CurrentModelSlot = 0;
    Studio_CurrentUpdate();
    ZQ.ScreenScaling = 0;
    ZQ.CameraEyeSet(0, 0, -15);
    ZQ.CameraTargetSet(0, 0, 0);
    if (CHARA_OBJECT* c = Chara_Get(PreviewCharaId)) Chara_VisibleSet(c, 1);
}

void Preview_Leave() {
    if (CHARA_OBJECT* c = Chara_Get(PreviewCharaId)) Chara_VisibleSet(c, 0);
}

void Preview_Update() {
    ZQ.BackColorSet(128, 128, 128);
    Draw3D_Set(1);
    ZQ.EditViews[0][0].redraw = 1;
}

void Preview_Render() {
    View_GroundGridDraw(CurrentView);
    Gizmo_AxisDraw();
}

void Preview_MouseMove(int) {}
void Preview_LButtonDown(int) { AnchorsStore(); }
void Preview_LButtonUp(int) {}
void Preview_MButtonDown(int) { AnchorsStore(); }
void Preview_RButtonDown(int) { AnchorsStore(); }
void Preview_RButtonUp(int) {}

void Preview_Command(int command) {
    if (command == 40061) ToolWindow_Open(&PreviewRenderDlgWindow, StudioRes_Dialog("PREVIEW_RENDER_DLG"), PreviewRenderDlgProc, true);
}
