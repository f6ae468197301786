// The 3D model editor's frame: the sub-mode selector `MODEL_3D_DLG`, entering and leaving a sub-mode with
// the tool windows the sub-modes share (the layers of the modelling sub-mode, the bone list, the group
// window, the undo history), the per-frame step, the scene draw, and the routing of every shell event to
// the handler of the current sub-mode.
// Leans on the model slots, the undo history, the shell's views, tool windows and the studio resources.
#include <cstdio>

#include "lib/core/library.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW Model3DDlgWindow;
// Opened when sub-mode 15 is entered and closed on leaving.
TOOL_WINDOW LayerDlgWindow;

namespace {

// Ties a check box of the selector to the sub-mode it enters.
struct SUB_MODE_BOX { int control, subMode; };
// Drives both the check marks and the commands, so a new sub-mode box needs one entry here plus
// its cases in the switches below.
const SUB_MODE_BOX kSubModeBoxes[] = {{1096, 13}, {1093, 15}, {1098, 16}, {1097, 17}, {1102, 18}, {1094, 19}};
// Control of slot 0; slot k uses this number plus k.
constexpr int kLayerFirst = 1342;

// Sub-mode 13 is the one on the selector without an undo window.
bool UsesUndo(int sub) { return sub >= 15 && sub <= 19; }

// Each sub-mode has its own undo window entry, looked up through the current number.
// Model3Edit_Leave therefore has to run before ZQ.EditSubMode changes, or it would close the wrong
// window.
TOOL_WINDOW& UndoWindow() { return Studio.modeTools[ZQ.EditSubMode][0]; }

// Sets the check marks when a refill is due and switches sub-modes on a command. Commands that are
// not in the table return 0.
WinLong Model3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&Model3DDlgWindow, dialog, message))
        for (const SUB_MODE_BOX& b : kSubModeBoxes) Dlg_ItemCheckSet(dialog, b.control, ZQ.EditSubMode == b.subMode);
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam);
    for (const SUB_MODE_BOX& b : kSubModeBoxes) {
        if (b.control != id) continue;
        // The same box again enters its sub-mode again without leaving it.
        if (b.subMode != ZQ.EditSubMode) Model3Edit_Leave();
        // Changed between the two calls because leaving reads the old number and entering the new
        // one. Going from 17 to 18 closes the bone list and opens it again. Leaving also closes
        // this very dialog, so `dialog` must not be relied on from here on.
        ZQ.EditSubMode = b.subMode;
        Model3Edit_Enter();
        Model3DDlgWindow.refresh = 1;
        return 1;
    }
    return 0;
}

WinLong LayerDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    // The fill flag is kept while the current slot is brought up to date, so the check marks below
    // use the updated value.
    bool fill = ToolWindow_Message(&LayerDlgWindow, dialog, message);
    Studio_CurrentUpdate();
    if (fill)
        for (int k = 0; k < kModelSlots; k++) Dlg_ItemCheckSet(dialog, kLayerFirst + k, CurrentModelSlot == k);
    if (message != WM_COMMAND) return 0;
    // Control 1342 gives slot 0 and 1343 slot 1; the range test below turns away controls that
    // belong to no slot.
    int k = Win_LowWord(wParam) - kLayerFirst;
    if (k < 0 || k >= kModelSlots) return 0;
    Edit3D_SelectModelSlot(k);
    LayerDlgWindow.refresh = 1;
    return 1;
}

}  // namespace

// ---- public functions ----
void Model3Edit_Enter() {
    int sub = ZQ.EditSubMode;
    Studio_CurrentUpdate();
    // The figure is shown while the editor is active; Model3Edit_Leave hides it again.
    if (SlotChara) Chara_VisibleSet(SlotChara, 1);
    ToolWindow_OpenPlaced(&Model3DDlgWindow, "MODEL_3D_DLG", Model3DDlgProc, 90, 47, 100, 205);
    Model3DDlgWindow.refresh = 1;
    ZQ.RenderKind = sub == 13 ? 4 : 5;
    Mode_MenuSet(StudioRes_ModeMenu(12, sub));
    switch (sub) {
    case 13: Model3Edit_Object_Enter(); break;
    case 15: Model3Edit_Modeling_Enter(); break;
    case 16: Model3Edit_Texture_Enter(); break;
    case 17: Edit3D_Bone_Enter(); break;
    case 18: Model3Edit_Weight_Enter(); break;
    case 19: Model3Edit_Motion_Enter(); break;
    default: break;
    }
    if (sub == 15) {
        // The layers belong to the modelling sub-mode, which always starts on the first slot.
        CurrentModelSlot = 0;
        // Needed a second time, since the first update ran before the slot was set back to 0.
        Studio_CurrentUpdate();
        ToolWindow_OpenPlaced(&LayerDlgWindow, "LAYER_DLG", LayerDlgProc, WindowWidthGet() - 300, 4, 196, 55);
        LayerDlgWindow.refresh = 1;
    }
    // Sub-modes 17 and 18 share the bone list.
    if (sub == 17 || sub == 18) Model3Edit_BoneListOpen();
    // That leaves 15, 16 and 18 with the group window.
    if (sub >= 15 && sub <= 18 && sub != 17) Model3Edit_GroupDlgOpen();
    if (UsesUndo(sub)) {
        // Held by reference so that the position set below stays with this sub-mode's entry for
        // the next opening.
        TOOL_WINDOW& undo = UndoWindow();
        if (!Win_WindowExists(undo.window)) {
            // A window never placed before goes to the right edge, clear of the selectors.
            if (undo.x == 0 && undo.y == 0) undo.x = WindowWidthGet() - 160, undo.y = 300;
            WinHandle w = ToolWindow_Open(&undo, StudioRes_Dialog("UNDO_DLG"), UndoDlgProc, true);
            if (w) Win_WindowMove(w, undo.x, undo.y, 154, 183, true);
        }
        // Fetched even when the window was already open, and before Undo_FillList.
        UndoListBox = Dlg_Item(undo.window, kUndoList);
        Undo_FillList();
        View_Reopen();
    }
    Studio_RedrawAll();
}

// Undoes Model3Edit_Enter while ZQ.EditSubMode still holds the sub-mode being left: both the
// handler and the undo window are chosen by it.
void Model3Edit_Leave() {
    int sub = ZQ.EditSubMode;
    if (SlotChara) Chara_VisibleSet(SlotChara, 0);
    ToolWindow_Close(&Model3DDlgWindow);
    switch (sub) {
    case 13: Model3Edit_Object_Leave(); break;
    case 15: Model3Edit_Modeling_Leave(); break;
    case 16: Model3Edit_Texture_Leave(); break;
    case 17: Edit3D_Bone_Leave(); break;
    case 18: Model3Edit_Weight_Leave(); break;
    case 19: Model3Edit_Motion_Leave(); break;
    default: break;
    }
    Model3Edit_PaintDlgClose();
    // Also from slot 0: the slot's group, texture, picks and selection start afresh and its figure shows again.
    if (sub == 15) Edit3D_SelectModelSlot(0);
    // The layer, group and bone list windows are closed whatever the sub-mode, so this list need
    // not follow the conditions in Model3Edit_Enter.
    ToolWindow_Close(&LayerDlgWindow);
    Model3Edit_GroupDlgClose();
    Model3Edit_BoneListClose();
    if (UsesUndo(sub)) {
        ToolWindow_Close(&UndoWindow());
        // The handle belongs to the window just closed and is set again on the next entry.
        UndoListBox = nullptr;
    }
    Draw3D_Set(1);
    View_CloseExtra();
}

// Runs the sub-mode's frame step first, then moves animated textures, which happens in each
// sub-mode as long as a model is present.
void Model3Edit_Update() {
    ZQ.BackColorSet(128, 128, 128);
    switch (ZQ.EditSubMode) {
    case 13: Model3Edit_Object_Frame(); break;
    case 15: Model3Edit_Modeling_Frame(); break;
    case 16: Model3Edit_Texture_Frame(); break;
    case 17: Edit3D_Bone_Frame(); break;
    case 18: Model3Edit_Weight_Frame(); break;
    case 19: Model3Edit_Motion_Frame(); break;
    default: break;
    }
    Model3* m = Model3Edit_Model;
    if (!m) return;
    // Model3_GroupUvScroll takes the whole model, so the first animated group is enough. Without
    // the break it would run once per animated group and the textures would speed up with their
    // number. The redraw request keeps the picture moving.
    for (int g = 0; g < m->groupCount && g < (int)m->groups.size(); g++)
        if (m->groups[(size_t)g].uvAnimation) {
            Model3_GroupUvScroll(m);
            Studio_RedrawAll();
            break;
        }
}

void Model3Edit_Render() {
    int sub = ZQ.EditSubMode;
    // Sub-modes 15 to 19 share the modelling scene draw and differ only in their overlays.
    if (sub == 13) View_GroundGridDraw(CurrentView);
    else if (sub >= 15 && sub <= 19) Model3Edit_Modeling_Render();
    Gizmo_AxisDraw();
}

// Texture and modelling share one overlay; the other sub-modes draw their own.
void Model3Edit_DrawOverlay() {
    switch (ZQ.EditSubMode) {
    case 13: Model3Edit_Object_Overlay(); break;
    case 15:
    case 16: Model3Edit_Modeling_Overlay(); break;
    case 17: Edit3D_Bone_Draw(); break;
    case 18: Model3Edit_Weight_Overlay(); break;
    case 19: Model3Edit_Motion_Overlay(); break;
    default: break;
    }
}

// Only sub-modes 13 and 18 react to the press; the bone sub-mode's keys, for example, work on
// release.
void Model3Edit_KeyDown(int key) {
    if (ZQ.EditSubMode == 13) Model3Edit_Object_KeyDown(key);
    else if (ZQ.EditSubMode == 18) Model3Edit_Weight_KeyDown(key);
}

// Sub-modes 13, 18 and 19 ignore key releases.
void Model3Edit_KeyUp(int key) {
    switch (ZQ.EditSubMode) {
    case 15: Model3Edit_Modeling_KeyUp(key); break;
    case 16: Model3Edit_Texture_KeyUp(key); break;
    case 17: Edit3D_Bone_KeyUp(key); break;
    default: break;
    }
}

// The argument is ignored: handlers read the mouse position and buttons from shared state.
void Model3Edit_LButtonDown(int) {
    switch (ZQ.EditSubMode) {
    case 13: Model3Edit_Object_LButtonDown(); break;
    case 15: Model3Edit_Modeling_LButtonDown(); break;
    case 16: Model3Edit_Texture_LButtonDown(); break;
    case 17: Edit3D_Bone_LButtonDown(); break;
    case 18: Model3Edit_Weight_LButtonDown(); break;
    case 19: Model3Edit_Motion_LButtonDown(); break;
    default: break;
    }
}

// For the bone sub-mode the release ends a drag and records its undo step. Sub-mode 13 just
// redraws; 16 and 18 do nothing.
void Model3Edit_LButtonUp(int) {
    switch (ZQ.EditSubMode) {
    case 13: Studio_RedrawAll(); break;
    case 15: Model3Edit_Modeling_LButtonUp(); break;
    case 17: Edit3D_Bone_LButtonUp(); break;
    case 19: Model3Edit_Motion_LButtonUp(); break;
    default: break;
    }
}

// In the bone sub-mode the middle button too only notes the start position.
void Model3Edit_MButtonDown(int) {
    switch (ZQ.EditSubMode) {
    case 13: Model3Edit_Object_MButtonDown(); break;
    case 15: Model3Edit_Modeling_MButtonDown(); break;
    case 16: Model3Edit_Texture_MButtonDown(); break;
    case 17: Edit3D_Bone_MButtonDown(); break;
    case 18: Model3Edit_Weight_MButtonDown(); break;
    case 19: Model3Edit_Motion_MButtonDown(); break;
    default: break;
    }
}

void Model3Edit_MButtonUp(int) {
    // The middle button's release matters to the modelling sub-mode alone.
    if (ZQ.EditSubMode == 15) Model3Edit_Modeling_FreeCreateStep();
}

// Forwarded whether or not a button is held, so handlers that drag must test the buttons
// themselves, as Edit3D_Bone_MouseMove does.
void Model3Edit_MouseMove(int) {
    switch (ZQ.EditSubMode) {
    case 13: Model3Edit_Object_MouseMove(); break;
    case 15: Model3Edit_Modeling_MouseMove(); break;
    case 16: Model3Edit_Texture_MouseMove(); break;
    case 17: Edit3D_Bone_MouseMove(); break;
    case 18: Model3Edit_Weight_MouseMove(); break;
    case 19: Model3Edit_Motion_MouseMove(); break;
    default: break;
    }
}

void Model3Edit_RButtonDown(int) {
    switch (ZQ.EditSubMode) {
    case 13: Model3Edit_Object_RButtonDown(); break;
    case 15: Model3Edit_Modeling_RButtonDown(); break;
    case 16: Model3Edit_Texture_RButtonDown(); break;
    case 17: Edit3D_Bone_RButtonDown(); break;
    case 18: Model3Edit_Weight_RButtonDown(); break;
    case 19: Model3Edit_Motion_RButtonDown(); break;
    default: break;
    }
}

// Sub-mode 13 picks an item on release, not on press.
void Model3Edit_RButtonUp(int) {
    switch (ZQ.EditSubMode) {
    case 13: Model3Edit_Object_ItemPick(); break;
    case 15: Model3Edit_Modeling_RButtonUp(); break;
    case 16: Model3Edit_Texture_RButtonUp(); break;
    case 17: Edit3D_Bone_RButtonUp(); break;
    case 18: Model3Edit_Weight_RButtonUp(); break;
    case 19: Model3Edit_Motion_RButtonUp(); break;
    default: break;
    }
}

void Model3Edit_Command(int command) {
    if (ZQ.EditSubMode == 13) Model3Edit_Object_Command(command);
    else if (ZQ.EditSubMode == 19) Model3Edit_Motion_Command(command);
}

namespace {
// The step: unit / zoom of the focused view along the axes of the current view.
void ViewStepBy(int direction, float unit) {
    if (!CurrentView) return;
    // Views are kept per sub-mode: the focused one is the one on screen.
    int sub = ZQ.EditSubMode;
    // With no view in focus the index may lie outside the array, so it is checked before use.
    if (sub < 0 || sub >= kEditModeCount || FocusViewIndex < 0 || FocusViewIndex >= kEditViewCount) return;
    EDIT_VIEW& v = ZQ.EditViews[sub][FocusViewIndex];
    // A zoom of 0 would make the step infinite.
    if (v.zoom == 0.0f) return;
    float s = unit / v.zoom;
    // The step follows the axes the current view shows; perspective views do not step.
    switch (CurrentView->viewType) {
    // Left and down lower the centre, right and up raise it.
    case 1: (direction < 2 ? v.centreX : v.centreY) += (direction == 0 || direction == 3) ? -s : s; break;
    case 2:
        // The mapping adds centreZ where it subtracts the other centres, so moving up means
        // lowering it.
        if (direction < 2) v.centreX += direction == 0 ? -s : s;
        else v.centreZ += direction == 2 ? -s : s;
        break;
    case 3:
        // Here z runs across, and for the same reason left raises centreZ and right lowers it.
        if (direction < 2) v.centreZ += direction == 0 ? s : -s;
        else v.centreY += direction == 2 ? s : -s;
        break;
    default: return;
    }
    // Only the view that moved is marked for redrawing.
    v.redraw = 1;
}
}  // namespace

void Model3Edit_ViewStep(int direction) {
    // The middle button does not block this step, while the fine step below allows the right
    // button instead.
    if (ZQ.MouseLeft || ZQ.MouseRight) return;
    ViewStepBy(direction, 2.0f);
}

void Model3Edit_ViewStepFine(int direction) {
    if (ZQ.MouseLeft || ZQ.MouseMiddle) return;
    // Half the normal step, so 40 pixels on screen at any zoom.
    ViewStepBy(direction, 1.0f);
}

