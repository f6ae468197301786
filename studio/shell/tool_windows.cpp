// Tool windows: opening and closing a dialog by its record, the steps of the dialog protocol, the
// general redraw request and the per-frame refresh of three dialogs.
#include "studio/shell/tool_windows.h"

#include "lib/core/shell.h"
#include "lib/draw/render_target.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/views.h"

// Keeps one record per modeless dialog, whose window handle decides whether an open request
// creates the dialog or just focuses the one that exists. While a dialog lives, ToolWindow_Message
// saves its position, which a later open with atSaved reads back, and turns the record's refresh
// flag into a single request to fill the controls. Code that changes data therefore sets refresh
// to 1, as Studio_RedrawAll does for two dialogs, and the filling happens on a later message.
WinHandle ToolWindow_Open(TOOL_WINDOW* record, const DLG_RESOURCE* resource, WinProc proc, bool atSaved,
                          WinHandle owner) {
    if (!record) return nullptr;
    if (!Win_WindowExists(record->window)) {
        record->window = nullptr;
        int x = atSaved ? record->x : 0, y = atSaved ? record->y : 0;
        // The handle is known before WM_INITDIALOG reaches the procedure, as the procedures compare it.
        WinHandle w = Dlg_CreateModeless(resource, owner ? owner : Win_MainWindow(), proc, x, y);
        if (!w) return nullptr;
        record->window = w;
        Win_WindowShow(w, true);
    }
    Win_FocusSet(record->window);
    return record->window;
}

WinHandle ToolWindow_OpenPlaced(TOOL_WINDOW* record, const char* resource, WinProc proc, int x, int y, int width,
                                int height) {
    if (!record) return nullptr;
    if (Win_WindowExists(record->window)) return record->window;
    WinHandle w = ToolWindow_Open(record, StudioRes_Dialog(resource), proc, false);
    if (w) Win_WindowMove(w, x, y, width, height, true);
    return w;
}

void ToolWindow_ScreenSizeGet(int* width, int* height) {
    int sw = 0, sh = 0;
    Win_ScreenSizeGet(&sw, &sh);
    // A window measure of 0 or less is ignored and the screen's stands. A 1920 wide screen with a
    // 1280 wide window gives 1280.
    if (WindowWidthGet() > 0 && WindowWidthGet() < sw) sw = WindowWidthGet();
    if (WindowHeightGet() > 0 && WindowHeightGet() < sh) sh = WindowHeightGet();
    *width = sw;
    *height = sh;
}

void ToolWindow_Close(TOOL_WINDOW* record) {
    if (!record) return;
    if (Win_WindowExists(record->window)) Win_WindowDestroy(record->window);
    record->window = nullptr;
}

bool ToolWindow_Message(TOOL_WINDOW* record, WinHandle dialog, unsigned message) {
    if (!record) return false;
    WinRect r;
    if (dialog && Win_WindowRectGet(dialog, &r)) {
        record->x = r.left;
        record->y = r.top;
    }
    if (message == WM_INITDIALOG) {
        // Filled when still null, so a handle that is stored already is not replaced.
        if (!record->window) record->window = dialog;
        Win_TimerSet(dialog, kToolTimerId, kToolTimerMs);
        record->refresh = 1;
        return false;
    }
    // Leaves the flag set, so a fill that is due waits for another message, such as the next timer
    // tick.
    if (message == WM_COMMAND || message == WM_DESTROY) return false;
    if (record->refresh != 1) return false;
    record->refresh = 0;
    return true;
}

void Studio_RedrawAll() {
    int sub = ZQ.EditSubMode;
    if (sub >= 0 && sub < kEditModeCount) {
        int n = EditViewCount[sub];
        if (n > kEditViewCount) n = kEditViewCount;
        for (int i = 0; i < n; ++i) {
            EDIT_VIEW& v = ZQ.EditViews[sub][i];
            if (v.used == 1 && Win_WindowExists(v.window)) v.redraw = 1;
        }
    }
    RenderTex_Request(0);
    KeyView_RepaintAll();
    LayerDlgWindow.refresh = 1;
    SketchDlgWindow.refresh = 1;
}

void ToolDlg_RefreshAll() {
    Model3Edit_GroupDlgRefresh();
    EditEffect_DlgRefresh();
    Model3Edit_PaintDlgRefresh();
}
