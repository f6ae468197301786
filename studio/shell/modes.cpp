// Edit modes: the hook table, entering and leaving modes, the special switches of the selector, the
// selector's dialog procedure and the current-object pointers. Leans on the editors' hooks.
#include "studio/shell/modes.h"

#include "studio/shell/tool_windows.h"
#include "studio/shell/views.h"

#include "lib/core/trace.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"
#include "studio/shell/editor_hooks.h"

// Indexed by edit mode, not sub-mode. A null entry means the mode ignores that event, and a mode
// without a row ignores them all.
MODE_HOOKS ModeHooks[kEditModeCount];

namespace {
// Selector check boxes and the modes they select.
struct SELECTOR_BOX { int control, mode; };
// Used in both directions: to find the mode for a clicked box and to set the check marks from the
// current mode. A box in the dialog without an entry here, such as 1102, selects nothing.
const SELECTOR_BOX kSelector[] = {{1100, 0}, {1115, 3}, {1109, 4}, {1110, 12}, {1114, 20}, {1105, 21},
                                  {1108, 22}, {1101, 23}, {1104, 24}, {1095, 25}, {1106, 26}};

// The selector's boxes top to bottom; the disabled ones stay disabled, as the resource has them.
const DLG_CONTROL kEditDlgControls[] = {
    {1100, DLGC_CHECK, "プレビュー", 6, 4, 116, 22, true},
    {1110, DLGC_CHECK, "３Ｄモデル", 6, 27, 116, 22, true},
    {1109, DLGC_CHECK, "２Ｄモデル", 6, 50, 116, 22, true},
    {1105, DLGC_CHECK, "エフェクト", 6, 73, 116, 22, true},
    {1108, DLGC_CHECK, "２Ｄマップ", 6, 96, 116, 22, true},
    {1101, DLGC_CHECK, "３Ｄマップ", 6, 119, 116, 22, true},
    {1104, DLGC_CHECK, "マップ管理", 6, 142, 116, 22, true},
    {1095, DLGC_CHECK, "ムービー", 6, 165, 116, 22, true},
    {1115, DLGC_CHECK, "レイアウト", 6, 188, 116, 22, false},
    {1114, DLGC_CHECK, "３Ｄｵﾌﾞｼﾞｪｸﾄ", 6, 211, 116, 22, false},
    {1106, DLGC_CHECK, "プログラム", 6, 234, 116, 22, false},
    {1102, DLGC_CHECK, "テキスト", 6, 257, 116, 22, false},
    {1103, DLGC_CHECK, "イメージ", 6, 280, 116, 22, false},
    {1107, DLGC_CHECK, "ダイナミクス", 6, 303, 116, 22, false},
    {1111, DLGC_CHECK, "効果音", 6, 326, 116, 22, false},
    {1112, DLGC_CHECK, "ＢＧＭ", 6, 349, 116, 22, false},
    {1113, DLGC_CHECK, "ネット", 6, 372, 116, 22, false},
};
// The control count is worked out from the array, so adding a row needs no second change; the
// dialog's height is a plain number and does not follow.
const DLG_RESOURCE kEditDlg = {"EDIT_DLG", "", 128, 398, kEditDlgControls,
                               (int)(sizeof kEditDlgControls / sizeof kEditDlgControls[0])};

// Adapts the int result of EditDlgProc to the procedure type the dialog creation takes.
WinLong EditDlgWndProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    return EditDlgProc(dialog, message, wParam, lParam);
}

// Centres the given number of views on the origin, then lifts the centre of view 0 and sets its
// zoom. The other views keep the zoom they had.
void ViewsCentre(int sub, int count) {
    for (int i = 0; i < count && i < kEditViewCount; ++i) {
        EDIT_VIEW& v = ZQ.EditViews[sub][i];
        v.centreX = v.centreY = v.centreZ = 0;
    }
    ZQ.EditViews[sub][0].centreY = 8;
    ZQ.EditViews[sub][0].zoom = 3.2f;
}
}  // namespace

// Clears the table and fills it again. The rows are positional: enter, leave, frame, overlay,
// scene, key down, key up, mouse move, then down and up for the left, middle and right buttons,
// and last the command. An unused slot needs its nullptr, or every later hook moves to the wrong
// event.
void Mode_HooksReset() {
    for (auto& h : ModeHooks) h = MODE_HOOKS{};
    ModeHooks[0] = {Preview_Enter, Preview_Leave, Preview_Update, nullptr, Preview_Render, nullptr, nullptr,
                    Preview_MouseMove, Preview_LButtonDown, Preview_LButtonUp, Preview_MButtonDown, nullptr,
                    Preview_RButtonDown, Preview_RButtonUp, Preview_Command};
    ModeHooks[3] = {EditLayout_Enter, EditLayout_Leave, EditLayout_Update, EditLayout_DrawOverlay,
                    EditLayout_Render, nullptr, nullptr, EditLayout_MouseMove, EditLayout_LButtonDown,
                    EditLayout_LButtonUp, EditLayout_MButtonDown, nullptr, EditLayout_RButtonDown,
                    EditLayout_RButtonUp, EditLayout_Command};
    ModeHooks[4] = {Edit2D_Enter, Edit2D_Leave, Edit2D_Update, Edit2D_DrawOverlay, Edit2D_Render, nullptr,
                    nullptr, Edit2D_MouseMove, Edit2D_LButtonDown, Edit2D_LButtonUp, Edit2D_MButtonDown,
                    Edit2D_MButtonUp, Edit2D_RButtonDown, Edit2D_RButtonUp, Edit2D_Command};
    // This row serves sub-modes 15 to 19 as well, since the edit mode stays 12 while they change.
    // It is the one row with all its slots filled.
    ModeHooks[12] = {Model3Edit_Enter, Model3Edit_Leave, Model3Edit_Update, Model3Edit_DrawOverlay,
                     Model3Edit_Render, Model3Edit_KeyDown, Model3Edit_KeyUp, Model3Edit_MouseMove,
                     Model3Edit_LButtonDown, Model3Edit_LButtonUp, Model3Edit_MButtonDown, Model3Edit_MButtonUp,
                     Model3Edit_RButtonDown, Model3Edit_RButtonUp, Model3Edit_Command};
    ModeHooks[20] = {EditParticle_Enter, EditParticle_Leave, EditParticle_Update, EditParticle_DrawOverlay,
                     EditParticle_Render, nullptr, nullptr, EditParticle_MouseMove, EditParticle_LButtonDown,
                     EditParticle_LButtonUp, EditParticle_MButtonDown, nullptr, EditParticle_RButtonDown,
                     EditParticle_RButtonUp, nullptr};
    // The effect editor's key-up hook is reached through the loop, not the shell's key handler.
    ModeHooks[21] = {EditEffect_Enter, EditEffect_Leave, EditEffect_Update, EditEffect_DrawOverlay,
                     EditEffect_Render, nullptr, nullptr, EditEffect_MouseMove, EditEffect_LButtonDown,
                     EditEffect_LButtonUp, EditEffect_MButtonDown, nullptr, EditEffect_RButtonDown,
                     EditEffect_RButtonUp, EditEffect_Command};
    // With no scene hook, Mode_SceneDraw only sets the current view in mode 22.
    ModeHooks[22] = {EditMap2_Enter, EditMap2_Leave, EditMap2_Update, EditMap2_DrawOverlay, nullptr,
                     EditMap2_KeyDown, EditMap2_KeyUp, EditMap2_MouseMove, EditMap2_LButtonDown,
                     EditMap2_LButtonUp, EditMap2_MButtonDown, nullptr, EditMap2_RButtonDown,
                     EditMap2_RButtonUp, nullptr};
    ModeHooks[23] = {EditMap3_Enter, EditMap3_Leave, EditMap3_Update, EditMap3_DrawOverlay, EditMap3_Render,
                     EditMap3_KeyDown, EditMap3_KeyUp, EditMap3_MouseMove, EditMap3_LButtonDown,
                     EditMap3_LButtonUp, EditMap3_MButtonDown, nullptr, EditMap3_RButtonDown,
                     EditMap3_RButtonUp, EditMap3_Command};
    ModeHooks[24] = {EditMapData_Enter, EditMapData_Leave, EditMapData_Update, EditMapData_DrawOverlay,
                     EditMapData_Render, nullptr, nullptr, EditMapData_MouseMove, EditMapData_LButtonDown,
                     EditMapData_LButtonUp, EditMapData_MButtonDown, nullptr, EditMapData_RButtonDown,
                     EditMapData_RButtonUp, EditMapData_Command};
    // Movie and program key-ups come through the loop as well.
    ModeHooks[25] = {EditMovie_Enter, EditMovie_Leave, EditMovie_Update, EditMovie_DrawOverlay,
                     EditMovie_Render, EditMovie_KeyDown, nullptr, EditMovie_MouseMove, EditMovie_LButtonDown,
                     EditMovie_LButtonUp, EditMovie_MButtonDown, EditMovie_MButtonUp, EditMovie_RButtonDown,
                     EditMovie_RButtonUp, EditMovie_Command};
    // This mode takes no mouse events; the shell still tracks the position and the buttons.
    ModeHooks[26] = {EditProgram_Enter, EditProgram_Leave, EditProgram_Update, EditProgram_DrawOverlay,
                     EditProgram_Render, EditProgram_KeyDown, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, EditProgram_Command};
}

namespace {
// Its constructor fills the table during static initialisation, before the message handlers can
// ask for a hook. ModeHooks is defined earlier in this same file, so it already exists by then.
struct HooksInit {
    HooksInit() { Mode_HooksReset(); }
} g_hooksInit;

// Returns null for a mode outside the table; the callers below test for that before looking at a
// slot.
MODE_HOOKS* CurrentHooks() {
    int m = ZQ.EditMode;
    return (m >= 0 && m < kEditModeCount) ? &ModeHooks[m] : nullptr;
}
// The slot is chosen by a pointer to member, so one function with one set of null checks serves
// all the hooks without arguments.
void CallPlain(ModeHookFn MODE_HOOKS::*which) {
    MODE_HOOKS* h = CurrentHooks();
    if (h && h->*which) (h->*which)();
}
}  // namespace

// The counterpart of CallPlain for hooks that take a value: a key code, a command number or the
// packed mouse position.
void Mode_Event(ModeEventFn MODE_HOOKS::*which, int value) {
    MODE_HOOKS* h = CurrentHooks();
    if (h && h->*which) (h->*which)(value);
}

// Must run while ZQ.EditMode still holds the old mode, because the leave hook is looked up through
// it.
void Mode_Leave() {
    // The view windows of the mode close with it; the views stay, to be reopened.
    View_CloseExtra();
    CallPlain(&MODE_HOOKS::leave);
}

// Expects EditMode and EditSubMode to be set already: the view count is stored under the sub-mode,
// while its size and the enter hook follow the mode.
void Mode_Enter() {
    Trace_Line("mode %d sub-mode %d", ZQ.EditMode, ZQ.EditSubMode);
    Studio_RedrawAll();
    int sub = ZQ.EditSubMode;
    // The count is five views for the movie mode, one for the program mode and four for the rest.
    // The scheduler and the mouse wheel search stop at this number.
    if (sub >= 0 && sub < kEditModeCount)
        EditViewCount[sub] = ZQ.EditMode == 25 ? 5 : ZQ.EditMode == 26 ? 1 : 4;
    CallPlain(&MODE_HOOKS::enter);
    // The modes that work in several views open their saved view windows again.
    if (ZQ.EditMode == 3 || ZQ.EditMode == 12 || ZQ.EditMode == 25) View_Reopen();
    // The option dialog shows settings that can differ from one sub-mode to the next, so it has to
    // be filled again.
    OptionDlgRefresh = 1;
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
}

// Choosing the mode already active neither leaves nor enters it, so its state is kept. The
// selector is refreshed even then, which puts its check marks back in line with the mode.
void Mode_Switch(int mode) {
    if (ZQ.EditMode != mode) {
        ZQ.PrevEditMode = ZQ.EditMode;
        Mode_Leave();
        // Here mode and sub-mode share one number. Modes 4 and 12 start in sub-modes 5 and 15
        // instead, which is why they have their own functions below.
        ZQ.EditMode = ZQ.EditSubMode = mode;
        Mode_Enter();
    }
    EditDlgRefresh = 1;
}

void Mode_EditZQA() {
    if (ZQ.EditMode != 4) {
        ZQ.PrevEditMode = ZQ.EditMode;
        Mode_Leave();
        ZQ.EditMode = 4;
        ZQ.EditSubMode = 5;
        // The 2D model of slot 0 is created by the 2D editor's enter hook once that editor exists.
        ZQ.EditViews[5][0].centreX = -160;
        ZQ.EditViews[5][0].centreY = -120;
        Mode_Enter();
    }
    EditDlgRefresh = 1;
}

void Mode_EditZQP() {
    if (ZQ.EditMode != 12) {
        ZQ.PrevEditMode = ZQ.EditMode;
        Mode_Leave();
        ZQ.EditMode = 12;
        ZQ.EditSubMode = 15;
        // The slot goes back to 0 and the current view is updated before the enter hook runs, so
        // that the editor does not start on the slot that was left.
        CurrentModelSlot = 0;
        Studio_CurrentUpdate();
        ViewsCentre(15, kEditViewCount);
        Mode_Enter();
    }
    EditDlgRefresh = 1;
}

void Mode_EditLayout() { Mode_Switch(3); }
void Mode_EditMovie() { Mode_Switch(25); }

// Differs from Mode_Switch(0) only in recentring the views before entering.
void Mode_Preview() {
    if (ZQ.EditMode != 0) {
        ZQ.PrevEditMode = ZQ.EditMode;
        Mode_Leave();
        ZQ.EditMode = ZQ.EditSubMode = 0;
        ViewsCentre(0, kEditViewCount);
        Mode_Enter();
    }
    EditDlgRefresh = 1;
}

void Mode_Frame() { CallPlain(&MODE_HOOKS::frame); }

void Mode_OverlayDraw() {
    int sub = ZQ.EditSubMode;
    // Sub-modes 15 to 19 draw over the model of the current slot; if the slot has none, the hook
    // is skipped altogether.
    if (sub >= 15 && sub <= 19 && !Model3_Get(Studio_CurrentModelIndex())) return;
    // The current view becomes the one being rendered, which need not be the one with the focus.
    // An index out of range leaves it as it was.
    if (sub >= 0 && sub < kEditModeCount && RenderViewIndex >= 0 && RenderViewIndex < kEditViewCount)
        CurrentView = &ZQ.EditViews[sub][RenderViewIndex];
    CallPlain(&MODE_HOOKS::overlay);
}

void Mode_SceneDraw() {
    int sub = ZQ.EditSubMode;
    if (sub >= 0 && sub < kEditModeCount && RenderViewIndex >= 0 && RenderViewIndex < kEditViewCount)
        CurrentView = &ZQ.EditViews[sub][RenderViewIndex];
    CallPlain(&MODE_HOOKS::scene);
}

// Selector clicks change the mode, and any other message can bring the check marks up to date when
// EditDlgRefresh is set.
int EditDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    WinRect r;
    if (dialog && Win_WindowRectGet(dialog, &r)) {
        // The position is noted on every message, so it stays current however the dialog is moved.
        EditDlgWindow.x = r.left;
        EditDlgWindow.y = r.top;
    }
    Studio_CurrentUpdate();
    if (message == WM_INITDIALOG) {
        // The timer keeps messages coming to an untouched dialog, so a refresh requested elsewhere
        // is noticed without user input.
        Win_TimerSet(dialog, kToolTimerId, kToolTimerMs);
        EditDlgRefresh = 1;
        return 1;
    }
    if (message == WM_COMMAND) {
        int control = Win_LowWord(wParam);
        // The modes with a function of their own are listed first; the rest are looked up in the
        // selector table, and an unknown control changes nothing.
        switch (control) {
            case 1109: Mode_EditZQA(); break;
            case 1110: Mode_EditZQP(); break;
            case 1115: Mode_EditLayout(); break;
            case 1095: Mode_EditMovie(); break;
            case 1100: Mode_Preview(); break;
            default:
                for (const SELECTOR_BOX& b : kSelector)
                    if (b.control == control) Mode_Switch(b.mode);
                break;
        }
        EditDlgRefresh = 1;
        return 1;
    }
    // The flag is cleared before the boxes are set, so a message arriving meanwhile does not start
    // the refresh again. WM_DESTROY is left out because the dialog is going away.
    if (EditDlgRefresh && message != WM_DESTROY) {
        EditDlgRefresh = 0;
        for (const SELECTOR_BOX& b : kSelector) Dlg_ItemCheckSet(dialog, b.control, b.mode == ZQ.EditMode);
    }
    return 0;
}

// Keeps to a single selector: while its window exists, another call does nothing. If creation
// fails the handle stays null, and a later call tries again.
void EditDlg_Open() {
    if (Win_WindowExists(EditDlgWindow.window)) return;
    EditDlgWindow.window = Dlg_CreateModeless(&kEditDlg, Win_MainWindow(), EditDlgWndProc, 0, 47);
    if (EditDlgWindow.window) Win_WindowShow(EditDlgWindow.window, true);
}

// The preview has its own character, made at start-up; every other sub-mode works on the current
// slot.
int Studio_CurrentObjectIndex() {
    if (ZQ.EditSubMode == 0) return PreviewCharaId;
    return CurrentModelSlot;
}

// Same choice as for the object, but with the preview's model.
int Studio_CurrentModelIndex() {
    if (ZQ.EditSubMode == 0) return PreviewModelId;
    return CurrentModelSlot;
}

void Studio_CurrentUpdate() {
    View_CurrentSet();
}

// The library declares these two members and the studio supplies their bodies, which is how
// library code reaches the current mode's hooks without knowing the mode table.
void Library::App_SceneDraw() { Mode_SceneDraw(); }
void Library::App_OverlayDraw() { Mode_OverlayDraw(); }
