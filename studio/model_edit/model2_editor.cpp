// The 2D model editor's frame: the sub-mode selector `MODEL_2D_DLG`, entering and leaving a sub-mode with
// the windows the sub-modes share (the group window), the per-frame step, the axis labels, the routing of
// every shell event to the current sub-mode's handler, and the file menu's ZQA and ZQB rows.
// Leans on the sub-mode modules (model2_edit.h), the shell's tool windows and views, the library's 2D
// object and 2D model records and its file dialogs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/draw/text.h"
#include "lib/render/render_frame.h"
#include "platform/win/colour_dialog.h"
#include "studio/model_edit/model2_edit.h"
#include "studio/resources/resources.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/views.h"

// ---- state ----
EDIT2D_POINTER Edit2D_Pointer;
int Edit2D_SlotIndex = 0;
// The sub-mode that was current before the last real change. Clicking the box of the current
// sub-mode doesn't touch it, so with 7 current and 5 stored, a second click on 7 still leaves 5
// here.
int Edit2D_PrevSubMode = 5;
float View2DZoom = 1.0f;
int Edit2D_CurrentItem = 1, Edit2D_SelectedKey = 0;
TOOL_WINDOW Model2DDlgWindow;

namespace {

struct SUB_MODE_BOX { int control, subMode; };
// One table drives both directions: it sets the check marks from the current sub-mode and turns a
// clicked control into a sub-mode. A new sub-mode needs a row here and a case in the switches
// below.
const SUB_MODE_BOX kSubModeBoxes[] = {{1478, 5}, {1480, 7}, {1481, 8}, {1482, 9}, {1483, 10}, {1484, 11}};

// The custom colours of the colour chooser, kept between its openings.
uint32_t g_customColours[16];

// Keeps the boxes in step with ZQ.EditSubMode whenever the tool window asks for a refill, and
// turns a click on a box into a change of sub-mode. It returns 1 for a command it handled and 0
// for the rest.
WinLong Model2DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&Model2DDlgWindow, dialog, message))
        for (const SUB_MODE_BOX& b : kSubModeBoxes) Dlg_ItemCheckSet(dialog, b.control, ZQ.EditSubMode == b.subMode);
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam);
    for (const SUB_MODE_BOX& b : kSubModeBoxes) {
        if (b.control != id) continue;
        // The box of the current sub-mode enters it again without leaving it.
        if (b.subMode != ZQ.EditSubMode) {
            // Both lines must run while ZQ.EditSubMode still holds the old number, because
            // Edit2D_Leave picks the handler to close by it.
            Edit2D_PrevSubMode = ZQ.EditSubMode;
            Edit2D_Leave();
        }
        // The new number goes in before Edit2D_Enter, which reads it to choose the handler and the
        // shared windows.
        ZQ.EditSubMode = b.subMode;
        Edit2D_Enter();
        Model2DDlgWindow.refresh = 1;
        return 1;
    }
    return 0;
}

// True for the sub-modes that need the 2D bone model in slot 0. Sub-mode 5 works on the 2D object
// instead, so it is left out.
bool ModelSubMode(int sub) { return sub >= 7 && sub <= 11; }

}  // namespace

// ---- shared helpers ----
MODEL2_DATA* Edit2D_Model() { return Model2_Get(0); }

Obj2* Edit2D_Obj2() { return Edit2D_Obj2Id >= 0 ? Obj2_Get(Edit2D_Obj2Id) : nullptr; }

// Makes sure slot 0 holds a model and does nothing when it already does. Model3FullArrays is
// raised just around the creation and lowered at once, since it is a global that later calls would
// otherwise still see raised.
void Edit2D_ModelEnsure() {
    if (Model2_Get(0)) return;
    Model3FullArrays = 1;
    Model2_New(0);
    Model3FullArrays = 0;
    Model2Active[0] = 1;
}

void Edit2D_Message(const char* text) {
    ZQ.MessageShow(text);
    ZQ.FrameTimeReset();
}

// Unpacks a mouse message value into a position relative to the centre of the sub-mode's first
// view. With x 400, y 100 and a centre of (640, 360) the result is (-240, -260).
void Edit2D_MouseFromMessage(int value) {
    int sub = ZQ.EditSubMode;
    // The casts to int16_t keep the sign: a half holding 0xFFFF gives -1, not 65535, which matters
    // when the pointer leaves the window to the left or the top.
    int x = (int16_t)(value & 0xFFFF), y = (int16_t)((value >> 16) & 0xFFFF);
    // A sub-mode number outside the table falls back to row 0, so the lookup stays within the
    // array.
    const EDIT_VIEW& v = ZQ.EditViews[sub >= 0 && sub < kEditModeCount ? sub : 0][0];
    EditMouseX = (int)((float)x - v.centreX);
    EditMouseY = (int)((float)y - v.centreY);
}

// Starts a drag by collapsing the rubber band to the pointer's position, so nothing of the last
// band remains. With keepShell the pointer position is taken as it stands and `value` is ignored;
// with positionsOnly the stored click point survives.
void Edit2D_DragStart(int value, bool keepShell, bool positionsOnly) {
    if (!keepShell) Edit2D_MouseFromMessage(value);
    EDIT2D_POINTER& p = Edit2D_Pointer;
    p.prevX = p.rectStartX = p.rectEndX = EditMouseX;
    p.prevY = p.rectStartY = p.rectEndY = EditMouseY;
    if (!positionsOnly) p.clickX = EditMouseX, p.clickY = EditMouseY;
}

// Common start of the sub-modes that edit the bone model. ZQ.EditSubMode must already hold the new
// sub-mode, because the menu is looked up by it.
void Edit2D_ModelSubModeBegin() {
    CurrentModelSlot = 0;
    ZQ.RenderKind = 3;
    Edit2D_SlotIndex = 0;
    Mode_MenuSet(StudioRes_ModeMenu(4, ZQ.EditSubMode));
}

// An edge whose two ends coincide is drawn as a point, as a line between them would have no
// length.
void Edit2D_EdgeDraw(float x0, float y0, float x1, float y1, int r, int g, int b, int a) {
    if (x0 == x1 && y0 == y1) Point2D_Draw(x0, y0, r, g, b, a);
    else Line2D_Draw(x0, y0, x1, y1, r, g, b, a);
}

void Edit2D_OutlineDraw(const MODEL2_DATA* m, int grey) {
    // Ends are cut to whole pixels before they are compared, so 330.2 and 330.7 both become 330
    // and two vertices within one pixel are drawn as a single point.
    Edit2D_PolygonEdges(m, [&](int, int a, int b) {
        Edit2D_EdgeDraw((float)(int)(m->x + m->vertices[(size_t)a].x), (float)(int)(m->y + m->vertices[(size_t)a].y),
                        (float)(int)(m->x + m->vertices[(size_t)b].x), (float)(int)(m->y + m->vertices[(size_t)b].y),
                        grey, grey, grey, 255);
    });
}

void Edit2D_RubberBandDraw() {
    // The band belongs to the view that has the focus, and is skipped in the others. The index
    // checks come first in the chain, so the view's address is formed with indices in range.
    int sub = ZQ.EditSubMode;
    bool active = CurrentView && sub >= 0 && sub < kEditModeCount && FocusViewIndex >= 0 &&
                  FocusViewIndex < kEditViewCount && CurrentView == &ZQ.EditViews[sub][FocusViewIndex];
    if (!active || (!ZQ.MouseLeft && !ZQ.MouseRight)) return;
    const EDIT2D_POINTER& q = Edit2D_Pointer;
    // The colour tells the button: blue for the left, red for the right, magenta when both are
    // held.
    int r = ZQ.MouseRight ? 255 : 0, b = ZQ.MouseLeft ? 255 : 0;
    float x0 = (float)q.rectStartX, y0 = (float)q.rectStartY, x1 = (float)q.rectEndX, y1 = (float)q.rectEndY;
    Line2D_Draw(x0, y0, x1, y0, r, 0, b, 255);
    Line2D_Draw(x1, y0, x1, y1, r, 0, b, 255);
    Line2D_Draw(x1, y1, x0, y1, r, 0, b, 255);
    Line2D_Draw(x0, y1, x0, y0, r, 0, b, 255);
}

void Edit2D_PictureArea(WinHandle dialog, int x, int y, int width, int height) {
    // The canvas is made once; when the control is already there a further call changes nothing.
    if (!Dlg_Item(dialog, kKeyViewCanvasId)) Dlg_ControlCreate(dialog, DLGC_CANVAS, kKeyViewCanvasId, "", x, y, width, height, 0);
}

// LB_GETCURSEL gives a negative value when nothing is selected; all such values become -1, so
// callers need a single test.
int Edit2D_ListSelection(WinHandle dialog, int id) {
    WinLong s = Dlg_ItemSend(dialog, id, LB_GETCURSEL, 0, 0);
    return s < 0 ? -1 : (int)s;
}

bool Edit2D_ColourEditsRead(WinHandle dialog, const int ids[4], int out[4]) {
    // The values are gathered in a local array first, so one unreadable field leaves all of `out`
    // untouched. Readable values are clamped, for example 300 to 255.
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = Dlg_ItemIntGet(dialog, ids[i], &ok, false);
        if (!ok) return false;
    }
    for (int i = 0; i < 4; ++i) out[i] = v[i] < 0 ? 0 : v[i] > 255 ? 255 : v[i];
    return true;
}

bool Edit2D_ColourChoose(int rgb[3]) {
    WinColourDialog d{Win_MainWindow(), 0, g_customColours};
    bool chosen = Win_ColourDialogRun(&d);
    // The reset comes before the test of the result, so it also happens when the chooser was
    // cancelled.
    ZQ.FrameTimeReset();
    if (!chosen) return false;
    // Red sits in the lowest byte: 0x00FF8010 gives red 16, green 128 and blue 255. `rgb` is
    // written only after a choice, so a cancelled chooser leaves the caller's values alone.
    rgb[0] = (int)(d.colour & 255);
    rgb[1] = (int)((d.colour >> 8) & 255);
    rgb[2] = (int)((d.colour >> 16) & 255);
    return true;
}

void Edit2D_AutoBind() { BoneList_AutoBindZQB(); }

void Edit2D_RefreshAfterChange() {
    Edit2D_Object_RefreshViews();
    Edit2D_Modeling_RefreshViews();
    Edit2D_Motion_RefreshViews();
    Studio_RedrawAll();
}

// ---- the frame ----
void Edit2D_Enter() {
    int sub = ZQ.EditSubMode;
    // The zoom goes back to 1 on every entry, also when the current sub-mode is entered again.
    View2DZoom = 1.0f;
    ToolWindow_OpenPlaced(&Model2DDlgWindow, "MODEL_2D_DLG", Model2DDlgProc, 90, 47, 100, 205);
    Model2DDlgWindow.refresh = 1;
    // The selection buffers and, where needed, the model must be there before the handler below
    // runs, since the sub-modes index both.
    Select_BuffersAlloc();
    if (ModelSubMode(sub)) Edit2D_ModelEnsure();
    switch (sub) {
    case 5: Edit2D_Obj_Enter(); break;
    case 7: Edit2D_Poly_Enter(); break;
    case 8: Edit2D_Tex_Enter(); break;
    case 9: Edit2D_Bone_Enter(); break;
    case 10: Edit2D_Weight_Enter(); break;
    case 11: Edit2D_Motion_Enter(); break;
    default: break;
    }
    // The shared windows come after the sub-mode's own. The weight sub-mode, 10, gets both the
    // bone list and the group window.
    if (sub == 9 || sub == 10) Edit2D_BoneListOpen();
    if (sub == 7 || sub == 8 || sub == 10) Group2D_Open();
    Studio_RedrawAll();
}

void Edit2D_Leave() {
    int sub = ZQ.EditSubMode;
    ToolWindow_Close(&Model2DDlgWindow);
    // Sub-mode 9 has no case here; its bone list goes with the shared windows below.
    switch (sub) {
    case 5: Edit2D_Obj_Leave(); break;
    case 7: Edit2D_Poly_Leave(); break;
    case 8: Edit2D_Tex_Leave(); break;
    case 10: Edit2D_Weight_Leave(); break;
    case 11: Edit2D_Motion_Leave(); break;
    default: break;
    }
    // Both shared windows are closed whatever the sub-mode, without asking which of them
    // Edit2D_Enter opened.
    Group2D_Close();
    Edit2D_BoneListClose();
    Draw3D_Set(1);
    View_CloseExtra();
}

void Edit2D_Update() {
    ZQ.BackColorSet(128, 128, 128);
    // The object and the model are put back at the middle of the 640 x 480 frame before the
    // sub-mode's step, so a position set elsewhere doesn't last beyond the next frame.
    if (Obj2* o = Edit2D_Obj2()) Obj2_PositionSet(o, 320, 240);
    if (MODEL2_DATA* m = Edit2D_Model()) Model2_PositionSet(m, 320, 240);
    switch (ZQ.EditSubMode) {
    case 5: Edit2D_Obj_Frame(); break;
    case 7: Edit2D_Poly_Frame(); break;
    case 8: Edit2D_Tex_Frame(); break;
    case 9: Edit2D_Bone_Update(); break;
    case 10: Edit2D_Weight_Frame(); break;
    case 11: Edit2D_Motion_Frame(); break;
    default: break;
    }
}

void Edit2D_DrawOverlay() {
    if (!Playing) {
        Text_ColorSet(255, 255, 255, 255);
        Text_Print(630, 90, "%s", "-Y");
        Text_Print(280, 350, "%s", "-X");
        Text_Print(975, 350, "%s", "+X");
        Text_Print(630, 615, "%s", "+Y");
    }
    // The modelling and texture sub-modes share one overlay, so a change to Edit2D_Poly_Overlay
    // shows in both.
    switch (ZQ.EditSubMode) {
    case 5: Edit2D_Obj_Overlay(); break;
    case 7:
    case 8: Edit2D_Poly_Overlay(); break;
    case 9: Edit2D_Bone_Draw(); break;
    case 10: Edit2D_Weight_Overlay(); break;
    case 11: Edit2D_Motion_Overlay(); break;
    default: break;
    }
}

void Edit2D_Render() {}

void Edit2D_LButtonDown(int value) {
    int sub = ZQ.EditSubMode;
    // Sub-modes 5 and 11 must be tested first: 11 also counts as a model sub-mode and would
    // otherwise get the plain drag start.
    if (sub == 5) Edit2D_Obj_LButtonDown(value);
    else if (sub == 11) Edit2D_Motion_LButtonDown(value);
    else if (ModelSubMode(sub)) {
        Edit2D_DragStart(value, false);
        if (sub == 7 || sub == 10) Studio_RedrawAll();
    }
}

void Edit2D_LButtonUp(int) {
    int sub = ZQ.EditSubMode;
    if (sub == 5 || sub == 11) Studio_RedrawAll();
    else if (sub == 7) Edit2D_Poly_LButtonUp();
}

// In sub-mode 5 the pointer position is used as it stands instead of being worked out from the
// message value.
void Edit2D_MButtonDown(int value) { Edit2D_DragStart(value, ZQ.EditSubMode == 5); }

void Edit2D_MButtonUp(int) {
    if (ZQ.EditSubMode == 7) Edit2D_Poly_MButtonUp();
}

// The last argument keeps the click point of the left or middle button, so a right press moves the
// band's start but not that point.
void Edit2D_RButtonDown(int value) { Edit2D_DragStart(value, ZQ.EditSubMode == 5, true); }

void Edit2D_RButtonUp(int) {
    if (ZQ.EditSubMode == 7) Edit2D_Poly_RButtonUp();
    else if (ZQ.EditSubMode == 10) Edit2D_Weight_RButtonUp();
}

void Edit2D_MouseMove(int value) {
    switch (ZQ.EditSubMode) {
    case 5: Edit2D_Obj_MouseMove(value); break;
    case 7: Edit2D_Poly_MouseMove(value); break;
    case 8: Edit2D_Tex_MouseMove(value); break;
    case 9: Edit2D_Bone_Drag(value); break;
    case 10: Edit2D_Weight_MouseMove(value); break;
    case 11: Edit2D_Motion_MouseMove(value); break;
    default: break;
    }
}

void Edit2D_Command(int) {}

// ---- the file menu's ZQA and ZQB rows ----
namespace {

// The save dialog offering `fileName` (null: nothing to save); the chosen name, null when cancelled.
const char* SaveNameAsk(const char* extension, const char* fileName) {
    // A null `fileName` stands for no object or no model, so the callers need no test of their own
    // before asking.
    if (!fileName) {
        Edit2D_Message(kFileMenuNothingToSave);
        return nullptr;
    }
    const char* name = ZQ.FileSaveDialog(Win_MainWindow(), extension, "名前を付けてファイルに保存", fileName);
    ZQ.FrameTimeReset();
    // A null name and an empty one both count as cancelled.
    return name && name[0] ? name : nullptr;
}

void SaveZQA() {
    Obj2* o = Edit2D_Obj2();
    // Without an object SaveNameAsk returns null, so Obj2_Save is not reached with a null record.
    if (const char* name = SaveNameAsk("ZQA", o ? o->fileName : nullptr)) Obj2_Save(o, name);
}

void SaveZQB() {
    MODEL2_DATA* m = Edit2D_Model();
    if (const char* name = SaveNameAsk("ZQB", m ? m->fileName : nullptr)) Model2_Save(0, name);
}

}  // namespace

void FileMenu_LoadZQAName(const char* name) {
    if (name && name[0]) {
        // The object on screen is noted before loading, because its record is needed to release it
        // once the new one is in.
        Obj2* previous = Edit2D_Obj2();
        // The open dialog made the chosen file's folder current.
        char folder[512];
        if (!getcwd(folder, sizeof folder)) folder[0] = 0;
        // The count shows whether a failed load left a record behind: 3 before and 4 after means
        // the one at index 3 has to go.
        int before = Obj2_Count();
        int id = Obj2_Load(folder, name);
        Obj2* loaded = Obj2_Get(id);
        if (!loaded && Obj2_Count() > before) {
            // The library keeps the record it made for a file it could not read; the editor has no use for it.
            Obj2_Release(Obj2_Count() - 1);
            Obj2_DeleteMarked();
        }
        if (loaded) {
            // The object on screen gives way to the loaded one only when the file was read; removing it
            // renumbers the later objects, so the loaded one is found again by its record.
            if (previous) {
                Obj2_Release(previous->id);
                Obj2_DeleteMarked();
            }
            Edit2D_Obj2Id = loaded->id;
            // Playback starts at frame 0. Item 1 becomes current when the object has more than one
            // part, otherwise item 0, which stays within a single-part object.
            loaded->frame = 0;
            Edit2D_CurrentItem = loaded->partCount > 1 ? 1 : 0;
        }
    }
    Edit2D_Object_RefreshViews();
    ZQ.FrameTimeReset();
}

void FileMenu_LoadZQBName(const char* name) {
    if (name && name[0]) {
        Model3FullArrays = 1;
        int ok = Model2_Load(0, name);
        Model3FullArrays = 0;
        // The group and bone choices return to 0 only after a successful load, as the old numbers
        // may not fit the new model. A failed load keeps them.
        if (ok == 1) {
            ModelEdit_CurrentGroup = 0;
            Studio_RefreshAfterChange();
            ModelEdit_SelectedBone = 0;
        }
    }
    Studio_RefreshAfterChange();
    ZQ.FrameTimeReset();
}

// Returns true when the command was dealt with here, which includes a dialog the user cancelled;
// false leaves it to the caller.
bool Edit2D_FileCommand(int command) {
    switch (command) {
    case 40104:
        FileMenu_LoadZQAName(ZQ.FileOpenDialog(Win_MainWindow(), "ZQA", "読み込む ZQA ファイルを選択して下さい", ""));
        return true;
    case 40106: SaveZQA(); return true;
    case 40101:
        Edit2D_Object_RefreshViews();
        ZQ.FrameTimeReset();
        return true;
    case 40095:
        FileMenu_LoadZQBName(ZQ.FileOpenDialog(Win_MainWindow(), "ZQB", "読み込む ZQB ファイルを選択して下さい", ""));
        return true;
    case 40097: SaveZQB(); return true;
    case 40083:
    case 40085: return ZQ.EditMode == 4;   // "新規作成" of the 2D menus does nothing in this mode
    default: return false;
    }
}
