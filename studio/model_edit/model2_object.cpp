// The 2D object sub-mode (5): the parts of a 2D object in their parent chain, its images and pivots, and
// the keys of the selected part (create, copy, cut, paste, delete, drag in the view, play and stop).
// Its windows: the part list `2D_OBJ_LIST_DLG`, the images `2D_OBJ_IMG_DLG`, the key tools `2D_OBJ_DLG`
// and the timeline `2D_OBJ_KEY_DLG`. Key lists grow when a key does not fit.
// Leans on the library's 2D objects (obj2.h), the shell's tool windows and views, model2_edit.h.
#include <cstdio>
#include <cstring>

#include "lib/core/library.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model2_edit.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/timeline.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW ObjList2DWindow, ObjImg2DWindow, Obj2DWindow, ObjKey2DWindow;

namespace {

constexpr int kPartList = 1;
constexpr int kImageList = 1373;
constexpr int kParentCombo = 1488;
// Number of parent steps after which a chain counts as a loop. It must not be smaller than the
// longest chain the parts can form, or a valid parent would be refused.
constexpr int kParentLoopSteps = 330;

// One key shared by the parts, so a key copied from one part can be pasted on another. It starts
// out equal to kNewKey, which makes a paste before the first copy give a neutral key.
OBJ2_KEY g_clipboard{0, 1, 0, 0, 0, 1, 1, 0, 255, 255, 255, 255};
int g_selectedImage = 0;
int g_pivotEdit = 0;
int g_playStartFrame = 0;
// Last mouse position in the image window, from which the pivot drag takes its distance.
int g_imgMouseX = 0, g_imgMouseY = 0;
// The shell's current index while the sub-mode lends it to the selected part (the key strip and the
// image view read the part from it); given back when the sub-mode is left.
int g_slotKept = 0;

// Neutral key for a part without keys: shown, no offset or rotation, scale 1, image 0 and the four
// colour values at 255.
const OBJ2_KEY kNewKey{0, 1, 0, 0, 0, 1, 1, 0, 255, 255, 255, 255};

// The selected part when the object has it (part 0 is the object itself).
int SelectedPart(const Obj2* o) {
    int p = Edit2D_CurrentItem;
    return o && p >= 0 && p < o->partCount && p < kObj2Parts ? p : -1;
}

// Empties the list before looking at the object, so without an object it ends up empty. The reset
// also drops the selection, which is why it is set again at the end.
void ImageListFill() {
    WinHandle d = ObjImg2DWindow.window;
    Obj2* o = Edit2D_Obj2();
    if (!Win_WindowExists(d)) return;
    Dlg_ItemSend(d, kImageList, LB_RESETCONTENT, 0, 0);
    if (!o) return;
    char line[300];
    for (int i = 0; i < o->textureCount && i < kObj2Textures; ++i) {
        std::snprintf(line, sizeof line, "%d : %s", i, o->textureNames[i]);
        Dlg_ItemSend(d, kImageList, LB_ADDSTRING, 0, (WinLong)line);
    }
    Dlg_ItemSend(d, kImageList, LB_SETCURSEL, (WinParam)g_selectedImage, 0);
}

// Fills the part list and the parent combo in one pass. Both get one line per part in order, so a
// line's index is the part number; PartDecide relies on this when it reads the combo.
void PartListFill() {
    WinHandle d = ObjList2DWindow.window;
    Obj2* o = Edit2D_Obj2();
    if (!Win_WindowExists(d)) return;
    Dlg_ItemSend(d, kPartList, LB_RESETCONTENT, 0, 0);
    Dlg_ItemSend(d, kParentCombo, CB_RESETCONTENT, 0, 0);
    if (!o) return;
    char line[300];
    for (int p = 0; p < o->partCount && p < kObj2Parts; ++p) {
        if (p == 0) std::snprintf(line, sizeof line, "%2d : 親オブジェクト", p);
        else std::snprintf(line, sizeof line, "%2d : %s", p, o->partNames[p]);
        Dlg_ItemSend(d, kPartList, LB_ADDSTRING, 0, (WinLong)line);
        if (p == 0) std::snprintf(line, sizeof line, "%s", " 0 : 親オブジェクト");
        else std::snprintf(line, sizeof line, "%2d", p);
        Dlg_ItemSend(d, kParentCombo, CB_ADDSTRING, 0, (WinLong)line);
    }
    Dlg_ItemSend(d, kPartList, LB_SETCURSEL, (WinParam)Edit2D_CurrentItem, 0);
    int part = SelectedPart(o);
    Dlg_ItemSend(d, kParentCombo, CB_SETCURSEL, (WinParam)(part >= 0 ? o->parent[part] : 0), 0);
}

// The chain from `part` reaches the object (part 0) within the step limit.
bool ReachesRoot(const Obj2* o, int part) {
    int p = part;
    for (int step = 0; step < kParentLoopSteps; ++step) {
        if (p == 0) return true;
        // A parent outside the part table ends the walk as a failure before it can be used as an
        // index.
        if (p < 0 || p >= o->partCount || p >= kObj2Parts) return false;
        p = o->parent[p];
    }
    // The last step of the loop may have just arrived at part 0. A loop such as 2 to 3 to 2 uses
    // up the steps and ends here with false.
    return p == 0;
}

void PartDecide(WinHandle d) {
    Obj2* o = Edit2D_Obj2();
    int part = SelectedPart(o);
    if (part <= 0) return;
    // The name is stored before the parent is checked, so it is kept even when the new parent is
    // refused.
    Dlg_ItemTextGet(d, 1429, o->partNames[part], (int)sizeof o->partNames[part]);
    WinLong chosen = Dlg_ItemSend(d, kParentCombo, CB_GETCURSEL, 0, 0);
    int old = o->parent[part];
    // No choice in the combo keeps the parent the part has.
    int parent = chosen < 0 ? old : (int)chosen;
    if (parent >= o->partCount) parent = 0;
    // Part 1 hangs directly under the object whatever was chosen; the message appears just when
    // something else was asked for.
    if (part == 1) {
        o->parent[1] = 0;
        if (parent != 0) Edit2D_Message("オブジェクトNo.1 の親Noは変更できません");
    } else if (parent == part) {
        o->parent[part] = old;
        Edit2D_Message("自分自身は、親に設定できません。");
    } else {
        // The new parent is written first because ReachesRoot walks the stored chain. If part 2
        // hangs under 3 and 3 is to go under 2, the walk never meets part 0 and the old parent is
        // put back.
        o->parent[part] = parent;
        if (!ReachesRoot(o, part)) {
            o->parent[part] = old;
            Edit2D_Message("無限ループの可能性があります。");
        }
    }
    Edit2D_Object_RefreshViews();
}

WinLong ObjList2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (message == WM_INITDIALOG) {
        // The list box is made in code, so it has to exist before PartListFill sends lines to it.
        Dlg_ControlCreate(d, DLGC_LIST, kPartList, "", 0, 49, 211, 360, DLGS_EXTENDEDSEL);
        ToolWindow_Message(&ObjList2DWindow, d, message);
        PartListFill();
        return 1;
    }
    if (ToolWindow_Message(&ObjList2DWindow, d, message)) {
        Obj2* o = Edit2D_Obj2();
        int part = SelectedPart(o);
        // The name field is rewritten just when ToolWindow_Message returns true, so other messages
        // leave the text being typed alone.
        Dlg_ItemTextSet(d, 1429, part >= 0 ? o->partNames[part] : "");
    }
    if (message != WM_COMMAND) return 0;
    Obj2* o = Edit2D_Obj2();
    if (!o) return 1;
    // The list selection is read on each command before the switch, so a button acts on the part
    // now highlighted. No selection, or an index past the parts, keeps the current one.
    int sel = Edit2D_ListSelection(d, kPartList);
    if (sel >= 0 && sel < o->partCount && sel != Edit2D_CurrentItem) {
        Edit2D_CurrentItem = sel;
        TimelineSelectedRow = sel;
        ObjList2DWindow.refresh = 1;
        Edit2D_Object_RefreshViews();
    }
    switch (Win_LowWord(wParam)) {
    case 1486:
        if (o->partCount > kObj2Parts - 1) {
            Edit2D_Message("これ以上オブジェクトを、追加できません。");
            break;
        }
        // The new part takes the index of the old count and is tied to the object before the count
        // grows: with 2 parts it becomes part 2 and the count 3.
        o->parent[o->partCount] = 0;
        Edit2D_CurrentItem = o->partCount++;
        TimelineSelectedRow = Edit2D_CurrentItem;
        Edit2D_Object_RefreshViews();
        break;
    case 1289: PartDecide(d); break;
    default: break;
    }
    return 1;
}

void ImageAdd() {
    Obj2* o = Edit2D_Obj2();
    if (!o) return;
    if (o->textureCount >= kObj2Textures) {
        Edit2D_Message("これ以上 追加できません。");
        return;
    }
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "*", "読み込むイメージファイルを、選択して下さい", "");
    // A null or empty name means that no file was chosen, and the object stays as it was.
    if (name && name[0]) {
        int n = o->textureCount;
        // The image goes into the first free index, and the count is raised after the load and the
        // pivot reset, which both still use that index.
        Obj2_TextureLoad(o->id, n, name);
        Obj2_TexturePivotReset(o->id, n);
        o->textureCount++;
        g_selectedImage = n;
        Edit2D_Object_RefreshViews();
    }
    // Also runs after a cancelled dialog, since the time spent in it should not count as frame
    // time in either case.
    ZQ.FrameTimeReset();
}

WinLong ObjImg2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong lParam) {
    if (message == WM_INITDIALOG) Edit2D_PictureArea(d, 208, 28, 250, 480);
    if (ToolWindow_Message(&ObjImg2DWindow, d, message)) Dlg_ItemCheckSet(d, 1394, g_pivotEdit);
    if (message == WM_MOUSEMOVE) {
        int x = (int16_t)(lParam & 0xFFFF), y = (int16_t)((lParam >> 16) & 0xFFFF);
        Obj2* o = Edit2D_Obj2();
        bool leftOnly = (wParam & MK_LBUTTON) && !(wParam & (MK_RBUTTON | MK_MBUTTON));
        // The pivot moves with the mouse one to one, but just with the left button alone and the
        // pivot box ticked, so plain clicks in the picture do not shift it.
        if (o && leftOnly && g_pivotEdit && g_selectedImage >= 0 && g_selectedImage < kObj2Textures) {
            o->pivotX[g_selectedImage] += x - g_imgMouseX;
            o->pivotY[g_selectedImage] += y - g_imgMouseY;
        }
        // Updated on moves without a drag too, so a drag starts from where the mouse is and the
        // pivot does not jump.
        g_imgMouseX = x, g_imgMouseY = y;
        Studio_RedrawAll();
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    int sel = Edit2D_ListSelection(d, kImageList);
    if (sel >= 1024) sel = 0;
    if (sel >= 0 && sel != g_selectedImage) {
        g_selectedImage = sel;
        Obj2ImageRepaint = 1;
        ObjImg2DWindow.refresh = 1;
        Studio_RedrawAll();
    }
    switch (Win_LowWord(wParam)) {
    case 1390: ImageAdd(); break;
    case 1392: {
        OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
        // The image goes to the selected key, which may lie before the current frame; no new key
        // is created for it.
        if (l && Edit2D_SelectedKey >= 0 && Edit2D_SelectedKey < l->count) l->keys[(size_t)Edit2D_SelectedKey].texture = g_selectedImage;
        Win_FocusSet(Win_MainWindow());
        Studio_RedrawAll();
        break;
    }
    case 1394:
        g_pivotEdit = g_pivotEdit ? 0 : 1;
        ObjImg2DWindow.refresh = 1;
        break;
    default: break;
    }
    return 1;
}

// Returns a pointer into the list's own storage, or null when the index is outside it. An insert
// may move that storage, so the pointer must not be kept across one.
const OBJ2_KEY* SelectedKey() {
    OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
    if (!l || Edit2D_SelectedKey < 0 || Edit2D_SelectedKey >= l->count) return nullptr;
    return &l->keys[(size_t)Edit2D_SelectedKey];
}

void ObjDlgFill(WinHandle d) {
    // Run first, so that the selected key belongs to the current frame and part when SelectedKey
    // reads it.
    Edit2D_Obj_Frame();
    const int boxes[3] = {1451, 1495, 1453};
    for (int i = 0; i < 3; ++i) Dlg_ItemCheckSet(d, boxes[i], DragMode == i);
    const OBJ2_KEY* k = SelectedKey();
    if (!k) return;
    char text[64];
    // Positions are shown as whole numbers with the fraction cut off, so 12.7 appears as 12, and
    // applying the dialog then stores 12.
    Dlg_ItemIntSet(d, 1454, (int)k->x, true);
    Dlg_ItemIntSet(d, 1455, (int)k->y, true);
    const float floats[3] = {k->angle, k->scaleX, k->scaleY};
    const int floatIds[3] = {1459, 1461, 1462};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(text, sizeof text, "%3.3f", floats[i]);
        Dlg_ItemTextSet(d, floatIds[i], text);
    }
    const int colours[4] = {k->red, k->green, k->blue, k->alpha};
    for (int i = 0; i < 4; ++i) Dlg_ItemIntSet(d, 1491 + i, colours[i], true);
    Dlg_ItemCheckSet(d, 1489, k->shown == 1);
}

void KeyDecide(WinHandle d) {
    // Makes a key at the current frame when there is none, so the typed values do not land in an
    // earlier key.
    Edit2D_Obj_KeyCreate();
    Edit2D_Obj_Frame();
    OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
    Obj2* o = Edit2D_Obj2();
    if (!l || !o) return;
    int i = KeyList_Find(*l, o->frame);
    if (i < 0) return;
    OBJ2_KEY& k = l->keys[(size_t)i];
    bool ok = false;
    int v = Dlg_ItemIntGet(d, 1454, &ok, true);
    // A field that does not hold a number keeps the key's value, and the other fields are still
    // applied.
    if (ok) k.x = (float)v;
    v = Dlg_ItemIntGet(d, 1455, &ok, true);
    if (ok) k.y = (float)v;
    Dlg_ItemFloatGet(d, 1459, &k.angle);
    Dlg_ItemFloatGet(d, 1461, &k.scaleX);
    Dlg_ItemFloatGet(d, 1462, &k.scaleY);
    int* colours[4] = {&k.red, &k.green, &k.blue, &k.alpha};
    for (int c = 0; c < 4; ++c) {
        v = Dlg_ItemIntGet(d, 1491 + c, &ok, true);
        // Colour values are held to 0 to 255: 300 becomes 255 and -5 becomes 0. The control ids
        // run on in the order red, green, blue, alpha.
        if (ok) *colours[c] = v < 0 ? 0 : v > 255 ? 255 : v;
    }
    Edit2D_Object_RefreshViews();
}

WinLong Obj2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&Obj2DWindow, d, message)) ObjDlgFill(d);
    if (message != WM_COMMAND) return 0;
    switch (Win_LowWord(wParam)) {
    case 1451: DragMode = 0; Obj2DWindow.refresh = 1; break;
    case 1495: DragMode = 1; Obj2DWindow.refresh = 1; break;
    case 1453: DragMode = 2; Obj2DWindow.refresh = 1; break;
    case 1446: Edit2D_Obj_KeyCreate(); Edit2D_Object_RefreshViews(); break;
    case 1447: Edit2D_Obj_KeyCopy(); break;
    case 1448:
        // The copy comes before the delete, as it reads the key from the list the delete changes.
        Edit2D_Obj_KeyCopy();
        Edit2D_Obj_KeyDelete();
        Edit2D_Object_RefreshViews();
        break;
    case 1449: Edit2D_Obj_KeyPaste(); Edit2D_Object_RefreshViews(); break;
    case 1450: Edit2D_Obj_KeyDelete(); Edit2D_Object_RefreshViews(); break;
    case 1472: KeyDecide(d); break;
    case 1489: {
        Edit2D_Obj_Frame();
        OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
        if (l && Edit2D_SelectedKey >= 0 && Edit2D_SelectedKey < l->count) {
            OBJ2_KEY& k = l->keys[(size_t)Edit2D_SelectedKey];
            // Values other than 1 count as hidden and turn into 1. The change is made to the
            // selected key itself, so it holds from that key on and not just at the current frame.
            k.shown = k.shown == 1 ? 0 : 1;
        }
        Obj2DWindow.refresh = 1;
        break;
    }
    case 1444: Edit2D_Obj_Play(); break;
    case 1445: Edit2D_Obj_Stop(); break;
    default: return 1;
    }
    Studio_RedrawAll();
    return 1;
}

WinLong ObjKey2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong lParam) {
    ToolWindow_Message(&ObjKey2DWindow, d, message);
    // Passing false makes the shared timeline code work on the object's frame and keys instead of
    // the model's.
    Edit2D_TimelineMouse(false, message, wParam, lParam);
    return 0;
}

}  // namespace

// ---- public functions ----
OBJ2_KEYLIST* Edit2D_Obj_KeyList() {
    Obj2* o = Edit2D_Obj2();
    int part = SelectedPart(o);
    // The table pointer is tested as well, since a part can be within range and still have no key
    // table. A part of -1 covers the missing object, so o is not read when null.
    if (part < 0 || o->motion < 0 || o->motion >= kObj2Motions || !o->parts[part].keyTable) return nullptr;
    return &o->parts[part].keyTable[o->motion];
}

bool Edit2D_Obj_KeyCreate() {
    Obj2* o = Edit2D_Obj2();
    int part = SelectedPart(o);
    OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
    // Part 0 takes no keys, and a second key at the same frame is refused. The caller cannot tell
    // these cases apart from the result.
    if (part <= 0 || !l || KeyList_Find(*l, o->frame) >= 0) return false;
    OBJ2_KEY key = kNewKey;
    if (l->count > 0) {
        // The pose the part shows now, from its current key and blend (before the list changes).
        const OBJ2_PART_STATE& s = o->parts[part];
        // The state is a reference, so the key below takes the values left by this call. They are
        // listed in the order of the key's fields, with frame 0 until the real one is set.
        Obj2_KeyInterpolate(o->id, part, s.keyIndex, s.fraction);
        key = {0, s.shown, s.x, s.y, s.angle, s.scaleX, s.scaleY, s.texture, s.red, s.green, s.blue, s.alpha};
    }
    int i = KeyList_Insert(l, o->frame, Obj2_KeyListReserve);
    // Without a free place in the list nothing is written.
    if (i < 0) return false;
    key.frame = o->frame;
    l->keys[(size_t)i] = key;
    return true;
}

bool Edit2D_Obj_KeyDelete() {
    Obj2* o = Edit2D_Obj2();
    OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
    // Refuses part 0, as creating and pasting do, and removes by the current frame rather than by
    // the selected key.
    return o && l && SelectedPart(o) > 0 && KeyList_Remove(l, o->frame);
}

void Edit2D_Obj_KeyCopy() {
    Obj2* o = Edit2D_Obj2();
    OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
    if (!o || !l || l->count <= 0) return;
    // The key in force at the current frame is taken, so copying works between two keys as well.
    g_clipboard = l->keys[(size_t)KeyList_AtOrBefore(*l, o->frame)];
}

bool Edit2D_Obj_KeyPaste() {
    Obj2* o = Edit2D_Obj2();
    if (!o || SelectedPart(o) <= 0) return false;
    // False may just mean that the frame already has a key, so the result is not checked; the
    // lookup below settles it.
    Edit2D_Obj_KeyCreate();
    Obj2_KeySearch(o->id);
    OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
    // Only the key at the current frame takes the clipboard: another key would leave the list unsorted.
    int i = l ? KeyList_Find(*l, o->frame) : -1;
    if (i < 0) return false;
    l->keys[(size_t)i] = g_clipboard;
    // Must follow the copy of the clipboard, which brings along the frame where it was taken.
    l->keys[(size_t)i].frame = o->frame;
    return true;
}

void Edit2D_Obj_Play() {
    Obj2* o = Edit2D_Obj2();
    if (!o) return;
    // Saved before the frame is set to 0, because Edit2D_Obj_Stop returns to it.
    g_playStartFrame = o->frame;
    o->frame = 0;
    Playing = 1;
    ObjKey2DWindow.refresh = 1;
}

void Edit2D_Obj_Stop() {
    Playing = 0;
    if (Obj2* o = Edit2D_Obj2()) o->frame = g_playStartFrame;
    ObjKey2DWindow.refresh = 1;
    Studio_RedrawAll();
}

void Edit2D_Obj_Enter() {
    // While the sub-mode runs, Edit2D_Obj_Frame puts the part number into CurrentModelSlot. Saving
    // it again on a re-entry would store that part number and lose the shell's own index, so this
    // test has to come before the windows are opened.
    if (!Win_WindowExists(ObjList2DWindow.window)) g_slotKept = CurrentModelSlot;   // not on a re-entry
    ZQ.RenderKind = 2;
    Edit2D_SlotIndex = 0;
    Edit2D_CurrentItem = 1;
    Edit2D_Obj2Id = Obj2_Create();
    // Two parts to begin with: the object itself and part 1, which was just selected as the
    // current item.
    if (Obj2* o = Edit2D_Obj2()) o->partCount = 2;
    Mode_MenuSet(StudioRes_ModeMenu(4, 5));
    DragMode = 0;
    ZQ.EditViews[5][0].centreX = -160;
    ZQ.EditViews[5][0].centreY = -120;
    KeyStripNameWidth = 0, KeyStripTop = 90;   // the key strips show frames 0 to 90
    int w = WindowWidthGet(), h = WindowHeightGet();
    ToolWindow_OpenPlaced(&ObjList2DWindow, "2D_OBJ_LIST_DLG", ObjList2DDlgProc, w - 356, 47, 356, 584);
    ToolWindow_OpenPlaced(&ObjImg2DWindow, "2D_OBJ_IMG_DLG", ObjImg2DDlgProc, w - 468, h - 553, 468, 535);
    ToolWindow_OpenPlaced(&Obj2DWindow, "2D_OBJ_DLG", Obj2DDlgProc, 678, h - 336, 273, 318);
    ToolWindow_OpenPlaced(&ObjKey2DWindow, "2D_OBJ_KEY_DLG", ObjKey2DDlgProc, 0, h - 200, 678, 181);
    if (TimelineSelectedRow == 0) TimelineSelectedRow = 1;
    // The list box is created together with its window, so an open window must not get another.
    // Inside this block w is the window handle and hides the width of the same name.
    if (!Win_WindowExists(ObjMotionListWindow.window)) {
        WinHandle w = ToolWindow_OpenPlaced(&ObjMotionListWindow, "OBJ_MOTION_LIST_DLG", ObjMotionListDlgProc, 0, h - 516, 228, 403);
        if (w) ObjMotionListBox = Dlg_ControlCreate(w, DLGC_LIST, 1, "", 0, 105, 222, 265, 0);
    }
    Edit2D_Object_RefreshViews();
}

void Edit2D_Obj_Leave() {
    // Playing is cleared directly, without Edit2D_Obj_Stop, because the object is released next
    // and its frame need not be restored.
    Playing = 0;
    Obj2_ReleaseFirst8();
    Obj2_DeleteMarked();
    Edit2D_Obj2Id = -1;
    for (TOOL_WINDOW* w : {&ObjList2DWindow, &ObjImg2DWindow, &Obj2DWindow, &ObjKey2DWindow, &ObjMotionListWindow})
        ToolWindow_Close(w);
    ObjMotionListBox = nullptr;
    // Gives the index back after its use for the selected part; leaving out this step would let
    // the shell go on with a part number.
    CurrentModelSlot = g_slotKept;
    Model3FullArrays = 1;
}

void Edit2D_Object_RefreshViews() {
    for (TOOL_WINDOW* w : {&ObjList2DWindow, &ObjImg2DWindow, &Obj2DWindow, &ObjKey2DWindow, &ObjMotionListWindow})
        w->refresh = 1;
    Obj2ImageRepaint = Obj2KeyRepaint = 1;
    // The rows and the motion list are the object's only while its sub-mode shows them.
    if (ZQ.EditSubMode == 5) {
        TimelineRows_ResetZQA();
        MotionList_FillZQA();
    }
    // Both fills check that their window exists, so this refresh can also run while the windows
    // are closed.
    ImageListFill();
    PartListFill();
    Studio_RedrawAll();
}

void Edit2D_Obj_Frame() {
    Obj2* o = Edit2D_Obj2();
    OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
    // Sets the key index that the dialog, the image button and the drag work with, so it has to
    // run after a change of frame or part and before they use it.
    Edit2D_SelectedKey = o && l ? KeyList_AtOrBefore(*l, o->frame) : 0;
    CurrentModelSlot = Edit2D_CurrentItem;
    Draw3D_Set(1);
}

void Edit2D_Obj_Overlay() {
    if (!Playing) View_GridDraw(CurrentView);
}

void Edit2D_Obj_LButtonDown(int value) {
    Edit2D_DragStart(value, true);
    // Gives the drag a key at the current frame to change, so that the earlier key keeps its pose.
    Edit2D_Obj_KeyCreate();
    Edit2D_Object_RefreshViews();
}

void Edit2D_Obj_MouseMove(int) {
    Obj2* o = Edit2D_Obj2();
    bool leftOnly = ZQ.MouseLeft && !ZQ.MouseMiddle && !ZQ.MouseRight;
    // Dragging is off during playback, where the frame and with it the selected key keep changing,
    // and for part 0, which has no keys of its own to edit.
    if (!o || !leftOnly || Playing || SelectedPart(o) <= 0) return;
    OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
    if (!l || Edit2D_SelectedKey < 0 || Edit2D_SelectedKey >= l->count) return;
    OBJ2_KEY& k = l->keys[(size_t)Edit2D_SelectedKey];
    float dx = EditMouseDeltaX, dy = EditMouseDeltaY;
    if (DragMode == 0) k.x += dx, k.y += dy;
    else if (DragMode == 1) k.angle += dx * 0.25f;
    else if (DragMode == 2) k.scaleX += dx * 0.005f, k.scaleY -= dy * 0.005f;
    Obj2DWindow.refresh = 1;
    Studio_RedrawAll();
}
