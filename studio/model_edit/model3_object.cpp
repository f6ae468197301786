// The 3D object sub-mode: composite object 0 edited as items (ZQP models) in a parent hierarchy with
// motion keys holding each item's position, angles and scale. Items are added, replaced, deleted and
// given parents in the item list window; keys are created, copied, cut, pasted, deleted and re-timed in
// the motion tool window and the keyframe window; the current item's key is dragged in the main
// perspective view along the gizmo's axis or the rotation ring under the cursor.
// Leans on the library's composite objects, the shell's views, tool windows, timeline rows and key strips.
#include "studio/model_edit/model3_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <string>

#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/model/model3.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/timeline.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// ---- state ----
int ModelEdit_CurrentItem = 0;
// The ring under the cursor, or -1 for none. Ring 0 lies flat in XZ and turns angles.y, ring 1
// stands in YZ and turns angles.x, ring 2 stands in XY and turns angles.z.
// Model3Edit_Object_Overlay chooses it while no mouse button is down, and
// Model3Edit_Object_MouseMove reads it during the drag.
int ObjectRotateRing = -1;
// One key per part slot: a copy takes the same key index from each part, so a paste gives every
// item its own pose back and not the current item's alone.
OBJ3_KEY ObjectKeyClipboard[kObj3Parts];
TOOL_WINDOW Obj3DDlgWindow, ObjKeyDlgWindow, ObjListDlgWindow;
WinHandle ObjectTreeView = nullptr, ObjectItemListBox = nullptr, ObjectParentCombo = nullptr;
// The row texts of the tree, by item index. ObjListDlgProc compares a selected row's text with
// these to find its item, so they must stay as Model3Edit_Object_TreeFill wrote them.
char ObjectTreeTexts[kObj3Parts][256];

namespace {

// Tree handles by item index, valid for the latest fill only. A null entry means that the item has
// no row yet.
HTREEITEM g_treeItems[kObj3Parts];
// The item last made current by CurrentItemSet. ObjListDlgProc compares the list box's index with
// it to notice that another row was chosen.
int g_itemSeenLast = 0;
// The frame shown before playback, which Model3Edit_Object_Stop puts back.
int g_savedFrame = 0;
int g_pressX = 0, g_pressY = 0;   // where the right button went down in a view
// The keyframe window's buttons and its last mouse position.
bool g_keyLeft = false, g_keyMiddle = false, g_keyRight = false;
int g_keyX = 0, g_keyY = 0;

// The limit on links followed when a new parent is checked. A chain that loops never reaches item
// 0, so without a limit the walk would not end.
constexpr int kParentWalkMax = 320;

OBJ3_DATA* Object() { return Obj3_Get(0); }
// Counts item 0, the root parent, too. The clamp keeps loops over items inside the per-part arrays
// whatever partCount holds, and a missing object counts as empty.
int ItemCount() {
    OBJ3_DATA* o = Object();
    return o ? std::clamp(o->partCount, 0, kObj3Parts) : 0;
}
int MotionIndex(const OBJ3_DATA* o) { return std::clamp(o->motion, 0, kObj3Motions - 1); }
OBJ3_MOTION* Motion(OBJ3_DATA* o) { return &o->motions[MotionIndex(o)]; }
int KeyCount(OBJ3_DATA* o) { return std::clamp(Motion(o)->keyCount, 0, kObj3Keys); }
// Null for an index outside the part table and for a part without key lists, so each caller tests
// the result before touching a key. The array belongs to the current motion; how many of its
// entries are in use is told by KeyCount.
OBJ3_KEY* Keys(OBJ3_DATA* o, int item) {
    if (item < 0 || item >= kObj3Parts || !o->parts[item].keyLists) return nullptr;
    return o->parts[item].keyLists[MotionIndex(o)].keys;
}
// A parent as an index of the part table: out-of-range values (files may hold them) count as none.
int ParentOf(const OBJ3_DATA* o, int item) {
    int p = o->parts[item].parent;
    return p >= 0 && p < kObj3Parts ? p : 0;
}

void Message(const char* text) { Win_MessageBox(Win_MainWindow(), text, AppTitle, 0); }

void RefreshFlags() {
    Obj3DDlgWindow.refresh = ObjKeyDlgWindow.refresh = ObjListDlgWindow.refresh = ObjMotionListWindow.refresh = 1;
    Obj3KeyRepaint = 1;
}

// Clamps to the items that exist, or to 0 when there are none, so it can be called with an old
// index after a deletion. Setting g_itemSeenLast as well keeps the list window from taking this
// change for a new choice in the list box.
void CurrentItemSet(int item) {
    ModelEdit_CurrentItem = std::clamp(item, 0, std::max(ItemCount() - 1, 0));
    g_itemSeenLast = ModelEdit_CurrentItem;
}

void ItemsChanged() {
    TimelineRows_ResetZQO();
    Model3Edit_Object_ListsRefresh();
    Obj3_Update();
    Studio_RedrawAll();
}

const char* FileChoose() {
    return ZQ.FileOpenDialog(Win_MainWindow(), "ZQP", "ZQPファイルを、選択して下さい", "");
}

void PartLoadFailed(const char* file) {
    char text[600];
    std::snprintf(text, sizeof text, "%.500s を読み込むことができませんでした。", file);
    ZQ.MessageShow(text);
}

Vec3 Screen(Vec3 p) { return ZQ.WorldTo2D(p.x, p.y, p.z); }

// Asks about the view being drawn, for the overlay. FocusedMainPerspective asks about the view
// that has the focus, for the mouse handlers; the two can differ within one frame.
bool MainPerspective() { return CurrentView && CurrentView->viewType == 0 && RenderViewIndex == 0; }
bool FocusedMainPerspective() {
    int sub = ZQ.EditSubMode;
    // Both indices are tested before EditViews is read, as either may be out of range.
    if (sub < 0 || sub >= kEditModeCount || FocusViewIndex < 0 || FocusViewIndex >= kEditViewCount) return false;
    return FocusViewIndex == 0 && ZQ.EditViews[sub][0].viewType == 0;
}

// Draws three arms through the item's position, each reaching half a unit both ways. An arm is the
// axis that its ring turns about: the upright arm belongs to ring 0, the X arm to ring 1 and the Z
// arm to ring 2. It takes the ring's colour, and turns yellow with it on the current item only.
void AxisCross(const OBJ3_DATA*, int item, int ring) {
    Vec3 p = Obj3_PartPositionGet(0, item);
    bool current = item == ModelEdit_CurrentItem;
    struct Arm { Vec3 d; int r, g, b, ringYellow; } arms[3] = {
        {{0, 0.5f, 0}, 255, 0, 0, 0}, {{0.5f, 0, 0}, 0, 255, 0, 1}, {{0, 0, 0.5f}, 0, 0, 255, 2}};
    for (const Arm& a : arms) {
        Vec3 s0 = Screen({p.x - a.d.x, p.y - a.d.y, p.z - a.d.z}), s1 = Screen({p.x + a.d.x, p.y + a.d.y, p.z + a.d.z});
        bool yellow = current && ring == a.ringYellow;
        Line2D_Draw(s0.x, s0.y, s1.x, s1.y, yellow ? 255 : a.r, yellow ? 255 : a.g, yellow ? 0 : a.b, 255);
    }
}

}  // namespace

// ---- key operations ----
int Model3Edit_Object_KeyAt(int frame) {
    // Returns the index of the key standing exactly on the frame, or -1. Key frames belong to the
    // motion and not to an item, so one index serves the key arrays of all items.
    OBJ3_DATA* o = Object();
    if (!o) return -1;
    for (int k = 0; k < KeyCount(o); ++k)
        if (Motion(o)->keyFrames[k] == frame) return k;
    return -1;
}

// Inserts a key at the current frame for every item at once, holding the pose each item has there,
// so the motion looks the same at that frame. Does nothing while playing or when the frame already
// has a key; callers rely on that to mean "make sure there is a key". With keys at 0, 10 and 20
// and the frame at 15, j becomes 2, the key of 20 moves to index 3 and the count becomes 4.
void Model3Edit_Object_KeyCreate() {
    OBJ3_DATA* o = Object();
    if (!o || Playing == 1 || Model3Edit_Object_KeyAt(o->frame) >= 0) return;
    OBJ3_MOTION* mo = Motion(o);
    int K = KeyCount(o);
    if (K >= kObj3Keys) {
        // The motion's key tables hold 16 keys.
        ZQ.MessageShow(kObjMsgKeysFull);
        return;
    }
    int f = o->frame, j = 0;
    while (j < K && mo->keyFrames[j] < f) ++j;
    // Comes before the loop because Obj3_PartKey is given the object's keyIndex and keyBlend,
    // which must fit the current frame.
    Obj3_MotionUpdate(0);
    for (int item = 0; item < ItemCount(); ++item) {
        OBJ3_KEY* keys = Keys(o, item);
        if (!keys) continue;
        // The first key of an empty motion has nothing to blend from, so it gets this neutral
        // pose: no offset, no turn, scale 1.
        OBJ3_KEY pose{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
        if (K > 0) {
            // The pose is taken before this item's keys are shifted; afterwards keyIndex could
            // point at a different key.
            Obj3_PartKey(0, item, o->keyIndex, o->keyBlend);
            const OBJ3_PART& part = o->parts[item];
            pose = {part.position, part.angles, part.scale};
        }
        // Runs from the end downwards so that each key is copied before its slot is overwritten.
        for (int k = K; k > j; --k) keys[k] = keys[k - 1];
        keys[j] = pose;
    }
    // The shared key frames and the count change only after all items have given their pose, so
    // the whole loop above works on the old timing.
    for (int k = K; k > j; --k) mo->keyFrames[k] = mo->keyFrames[k - 1];
    mo->keyFrames[j] = f;
    mo->keyCount = K + 1;
    Obj3_MotionUpdate(0);
    Obj3KeyRepaint = 1;
}

// Removes the key at the current frame from the motion and from every item by moving later keys
// down one index. With keys at 0, 10 and 20 and the frame at 10, d is 1, index 1 receives the key
// of 20 and the count becomes 2. The last slot keeps its old values but lies outside the count.
// Without an object KeyAt gives -1, so nothing is dereferenced.
void Model3Edit_Object_KeyDelete() {
    OBJ3_DATA* o = Object();
    int d = Model3Edit_Object_KeyAt(o ? o->frame : 0);
    if (!o || d < 0) return;
    OBJ3_MOTION* mo = Motion(o);
    int K = KeyCount(o);
    for (int k = d; k + 1 < K; ++k) mo->keyFrames[k] = mo->keyFrames[k + 1];
    for (int item = 0; item < ItemCount(); ++item)
        if (OBJ3_KEY* keys = Keys(o, item))
            for (int k = d; k + 1 < K; ++k) keys[k] = keys[k + 1];
    mo->keyCount = K - 1;
    Obj3_MotionUpdate(0);
    Obj3KeyRepaint = 1;
}

// Copies the stored key at keyIndex, not a blended pose. It goes over the whole part table, and a
// part without key lists leaves its clipboard entry as it was.
void Model3Edit_Object_KeyCopy() {
    OBJ3_DATA* o = Object();
    if (!o) return;
    Obj3_MotionUpdate(0);
    int k = std::clamp(o->keyIndex, 0, kObj3Keys - 1);
    for (int p = 0; p < kObj3Parts; ++p)
        if (OBJ3_KEY* keys = Keys(o, p)) ObjectKeyClipboard[p] = keys[k];
}

// The copy has to come first, since the deletion moves later keys over the slot.
void Model3Edit_Object_KeyCut() {
    Model3Edit_Object_KeyCopy();
    Model3Edit_Object_KeyDelete();
}

// Lets KeyCreate provide a key at the current frame, then overwrites its poses from the clipboard.
// If the frame already has a key, KeyCreate returns at once and that key is replaced. The index is
// looked up afterwards because an insertion decides it.
void Model3Edit_Object_KeyPaste() {
    Model3Edit_Object_KeyCreate();
    OBJ3_DATA* o = Object();
    int k = Model3Edit_Object_KeyAt(o ? o->frame : 0);
    // A refused key (playing, or the motion full) takes nothing from the clipboard.
    if (!o || k < 0) return;
    Obj3_MotionUpdate(0);
    for (int item = 0; item < ItemCount(); ++item)
        if (OBJ3_KEY* keys = Keys(o, item)) keys[k] = ObjectKeyClipboard[item];
    Motion(o)->keyFrames[k] = o->frame;
}

void Model3Edit_Object_Play() {
    OBJ3_DATA* o = Object();
    if (!o) return;
    g_savedFrame = o->frame;
    o->frame = 0;
    Playing = 1;
    ObjKeyDlgWindow.refresh = 1;
}

void Model3Edit_Object_Stop() {
    OBJ3_DATA* o = Object();
    Playing = 0;
    if (o) o->frame = g_savedFrame;
    ObjKeyDlgWindow.refresh = 1;
    Studio_RedrawAll();
}

void Model3Edit_Object_PlayToggle() {
    if (Playing) Model3Edit_Object_Stop();
    else Model3Edit_Object_Play();
}

// Turns a strip position into a frame and wraps it into the motion's length. With TimelineScale 5,
// no scroll and a point 45 pixels right of kKeyStripLeft, 45 * 5 / 10 gives frame 22; in a motion
// of length 20 that wraps to 2. A point on or left of kKeyStripLeft leaves the frame alone.
void Model3Edit_Object_FrameFromStrip(int x) {
    OBJ3_DATA* o = Object();
    if (o && x > kKeyStripLeft) {
        int length = Motion(o)->length;
        int f = (x - KeyStripScrollX - kKeyStripLeft) * TimelineScale / 10;
        // A motion without length has no frame but 0.
        if (length <= 0) f = 0;
        else f = ((f % length) + length) % length;
        o->frame = f;
    }
    TimelineRows_ResetZQO();
}

// Finds the latest key before frame a in the selected timeline row, or returns a itself if there
// is none. The keys need not be sorted: best equal to a means that nothing has been found yet. For
// keys 0, 10 and 20 and a = 15, best goes from 15 to 0 and then to 10.
int Model3Edit_Object_PrevKeyFrame(int a) {
    if (TimelineSelectedRow < 0 || TimelineSelectedRow >= TimelineRowCount) return a;
    const TIMELINE_ROW& row = TimelineRows[TimelineSelectedRow];
    int best = a;
    for (int k = 0; k < std::min(row.keyCount, kTimelineKeyMax); ++k)
        if (row.keyFrame[k] < a && (best == a || row.keyFrame[k] > best)) best = row.keyFrame[k];
    return best;
}

// The mirror of Model3Edit_Object_PrevKeyFrame: the earliest key after a, or a itself. For keys 20
// and 10 and a = 5, best becomes 20 and then 10.
int Model3Edit_Object_NextKeyFrame(int a) {
    if (TimelineSelectedRow < 0 || TimelineSelectedRow >= TimelineRowCount) return a;
    const TIMELINE_ROW& row = TimelineRows[TimelineSelectedRow];
    int best = a;
    for (int k = 0; k < std::min(row.keyCount, kTimelineKeyMax); ++k)
        if (row.keyFrame[k] > a && (best == a || row.keyFrame[k] < best)) best = row.keyFrame[k];
    return best;
}

// A true back goes to the later key and false to the earlier one. The frame stays where it is when
// the selected row has no key on that side.
void Model3Edit_Object_WheelStep(bool back) {
    OBJ3_DATA* o = Object();
    if (!o) return;
    Studio_CurrentUpdate();
    o->frame = back ? Model3Edit_Object_NextKeyFrame(o->frame) : Model3Edit_Object_PrevKeyFrame(o->frame);
    Obj3_Update();
    Model3Edit_Object_ListsRefresh();
    Studio_RedrawAll();
}

// ---- items and parents ----
void Model3Edit_Object_ItemAdd(const char* file) {
    OBJ3_DATA* o = Object();
    if (!o || !file || !file[0]) return;
    int n = ItemCount();
    if (n >= kObj3Parts) {
        ZQ.MessageShow(kObjMsgKeysFull);
        return;
    }
    if (!Obj3_PartLoad(0, n, file)) PartLoadFailed(file);
    // The count is read again after the load, so the selection lands on the last item the object
    // holds now, whether or not the load succeeded.
    CurrentItemSet(ItemCount() - 1);
    ItemsChanged();
}

// Item 0 is the root parent and is refused. The old model is released only after the new one has
// loaded into a different slot; releasing it earlier would leave the item without a model if the
// load failed, and the comparison keeps a reused slot from being released.
void Model3Edit_Object_ItemReplace(const char* file) {
    OBJ3_DATA* o = Object();
    if (!o || !file || !file[0] || ModelEdit_CurrentItem < 1) return;
    int old = Obj3PartModel[0][ModelEdit_CurrentItem];
    if (Obj3_PartLoad(0, ModelEdit_CurrentItem, file)) {
        if (old != Obj3PartModel[0][ModelEdit_CurrentItem] && Model3_Get(old)) Model3_Release(old);
    } else {
        // The item keeps the model it had.
        Obj3PartModel[0][ModelEdit_CurrentItem] = old;
        PartLoadFailed(file);
    }
    ItemsChanged();
}

void Model3Edit_Object_ItemDelete() {
    if (!Object() || ModelEdit_CurrentItem < 1) return;
    Obj3_PartDelete(0, ModelEdit_CurrentItem);
    // Sets the same index again to have it clamped to the count after the deletion.
    CurrentItemSet(ModelEdit_CurrentItem);
    ItemsChanged();
}

// Stores the combo's choice first, then tests it and puts the old parent back if it is refused.
// Combo rows stand in item order, so the row number is the parent's index; no selection (-1) means
// parent 0. Item 1 is kept under item 0 whatever was chosen.
void Model3Edit_Object_ParentSet() {
    OBJ3_DATA* o = Object();
    int c = ModelEdit_CurrentItem, n = ItemCount();
    if (!o || c < 1 || c >= n) return;
    int old = o->parts[c].parent;
    int chosen = ObjectParentCombo ? (int)Win_MessageSend(ObjectParentCombo, CB_GETCURSEL, 0, 0) : 0;
    o->parts[c].parent = chosen >= 0 && chosen < n ? chosen : 0;
    if (c == 1) {
        o->parts[c].parent = 0;
        Message(kObjMsgItemOne);
    } else if (o->parts[c].parent == c) {
        o->parts[c].parent = old;
        Message(kObjMsgSelf);
    } else {
        // Follows the parents up from c. Reaching 0 proves that there is no loop. If item 2 hangs
        // under 3 and 3 is now given parent 2, the walk goes 3, 2, 3 and so on until the limit,
        // ends away from 0 and the change is undone.
        int at = c, links = 0;
        while (at != 0 && links < kParentWalkMax) {
            int next = o->parts[at].parent;
            at = next >= 0 && next < kObj3Parts ? next : 0;
            ++links;
        }
        if (at != 0) {
            o->parts[c].parent = old;
            Message(kObjMsgLoop);
        }
    }
    TimelineRows_ResetZQO();
    Model3Edit_Object_ListsRefresh();
    Obj3_Update();
    Studio_RedrawAll();
}

// ---- lists ----
void Model3Edit_Object_ItemListFill() {
    OBJ3_DATA* o = Object();
    if (!o || !Win_WindowExists(ObjectItemListBox)) return;
    Win_MessageSend(ObjectItemListBox, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < ItemCount(); ++i) {
        char text[300];
        if (i == 0) std::snprintf(text, sizeof text, "%2d : 親オブジェクト", i);
        else std::snprintf(text, sizeof text, "%2d : %s", i, o->parts[i].fileName);
        Win_MessageSend(ObjectItemListBox, LB_ADDSTRING, 0, (WinLong)(intptr_t)text);
    }
    Win_MessageSend(ObjectItemListBox, LB_SETCURSEL, (WinParam)ModelEdit_CurrentItem, 0);
}

// Rows stand in item order here too, since Model3Edit_Object_ParentSet takes the selected row as
// the parent's index. The selection shows the current item's parent.
void Model3Edit_Object_ParentComboFill() {
    OBJ3_DATA* o = Object();
    Studio_CurrentUpdate();
    if (!o || !Win_WindowExists(ObjectParentCombo)) return;
    Win_MessageSend(ObjectParentCombo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < ItemCount(); ++i) {
        char text[300];
        if (i == 0) std::snprintf(text, sizeof text, "%s", " 0 : 親オブジェクト");
        else std::snprintf(text, sizeof text, "%2d : %s", i, o->parts[i].fileName);
        Win_MessageSend(ObjectParentCombo, CB_ADDSTRING, 0, (WinLong)(intptr_t)text);
    }
    int c = std::clamp(ModelEdit_CurrentItem, 0, kObj3Parts - 1);
    Win_MessageSend(ObjectParentCombo, CB_SETCURSEL, (WinParam)ParentOf(o, c), 0);
}

void Model3Edit_Object_TreeFill() {
    OBJ3_DATA* o = Object();
    if (!o || !Win_WindowExists(ObjectTreeView)) return;
    Win_MessageSend(ObjectTreeView, TVM_DELETEITEM, 0, (WinLong)(intptr_t)TVI_ROOT);
    // Deleting the rows made the old handles invalid. Clearing them also lets the loop below see
    // which parents already have a row.
    for (HTREEITEM& h : g_treeItems) h = nullptr;
    for (int a = 0; a < kObj3Parts; ++a) {
        if (a != 0 && Obj3PartUsed[0][a] != 1) continue;
        char* text = ObjectTreeTexts[a];
        if (a == 0) std::snprintf(text, 256, "%s", " 0  親オブジェクト");
        else std::snprintf(text, 256, "%2d  %.240s", a, o->parts[a].fileName);
        // An item whose parent comes later in the table (or is missing) stands at the root.
        int parent = ParentOf(o, a);
        HTREEITEM under = parent != 0 && parent != a ? g_treeItems[parent] : nullptr;
        TVINSERTSTRUCT ins{};
        ins.hParent = under ? under : TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = text;
        g_treeItems[a] = (HTREEITEM)(intptr_t)Win_MessageSend(ObjectTreeView, TVM_INSERTITEM, 0, (WinLong)(intptr_t)&ins);
        // Expanding comes after the insertion because a row without children has nothing to
        // expand.
        if (under) Win_MessageSend(ObjectTreeView, TVM_EXPAND, TVE_EXPAND, (WinLong)(intptr_t)under);
    }
    int c = std::clamp(ModelEdit_CurrentItem, 0, kObj3Parts - 1);
    if (g_treeItems[c]) Win_MessageSend(ObjectTreeView, TVM_SELECTITEM, TVGN_CARET, (WinLong)(intptr_t)g_treeItems[c]);
}

// Marks the tool windows for refresh and refills the lists from the object. Call it after a change
// to items, parents, keys or the current item, or the windows go on showing the old state.
void Model3Edit_Object_ListsRefresh() {
    RefreshFlags();
    Model3Edit_Object_ItemListFill();
    Model3Edit_Object_TreeFill();
    MotionList_FillZQO();
    Model3Edit_Object_ParentComboFill();
}

// ---- dialogs ----
WinLong Obj3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    Studio_CurrentUpdate();
    if (ToolWindow_Message(&Obj3DDlgWindow, dialog, message))
        for (int m = 0; m < 3; ++m) Dlg_ItemCheckSet(dialog, 1451 + m, DragMode == m);
    if (message != WM_COMMAND) return 0;
    switch (Win_LowWord(wParam)) {
    case 1444: Model3Edit_Object_Play(); break;
    case 1445: Model3Edit_Object_Stop(); break;
    case 1446: Model3Edit_Object_KeyCreate(); Model3Edit_Object_ListsRefresh(); break;
    case 1447: Model3Edit_Object_KeyCopy(); break;
    case 1448: Model3Edit_Object_KeyCut(); Model3Edit_Object_ListsRefresh(); break;
    case 1449: Model3Edit_Object_KeyPaste(); Model3Edit_Object_ListsRefresh(); break;
    case 1450: Model3Edit_Object_KeyDelete(); Model3Edit_Object_ListsRefresh(); break;
    case 1451:
    case 1452:
    case 1453:
        DragMode = Win_LowWord(wParam) - 1451;
        Obj3DDlgWindow.refresh = ObjListDlgWindow.refresh = 1;
        Studio_RedrawAll();
        break;
    default: return 0;
    }
    Studio_RedrawAll();
    return 1;
}

// Selections arrive in two ways: a tree change comes as WM_NOTIFY and is matched by text, while a
// list box change is noticed by comparing indices on any WM_COMMAND.
WinLong ObjListDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    Studio_CurrentUpdate();
    if (ToolWindow_Message(&ObjListDlgWindow, dialog, message)) {
        Dlg_ItemCheckSet(dialog, 1431, DragMode == 4);
        Model3Edit_Object_ParentComboFill();
    }
    if (message == WM_NOTIFY && lParam) {
        const NMTREEVIEW* nm = (const NMTREEVIEW*)(intptr_t)lParam;
        if (nm->hdr.code != TVN_SELCHANGED || !nm->itemNew.pszText) return 0;
        char text[48];
        // Both texts are cut to 40 bytes before comparing. They still differ between items because
        // each starts with the item's number.
        std::snprintf(text, sizeof text, "%.40s", nm->itemNew.pszText);
        for (int a = 0; a < kObj3Parts; ++a) {
            char mine[48];
            std::snprintf(mine, sizeof mine, "%.40s", ObjectTreeTexts[a]);
            if (std::strcmp(mine, text) != 0) continue;
            CurrentItemSet(a);
            Win_MessageSend(ObjectItemListBox, LB_SETCURSEL, (WinParam)ModelEdit_CurrentItem, 0);
            ObjListDlgWindow.refresh = 1;
            Studio_RedrawAll();
            break;
        }
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    // Runs before the command is handled, so a button acts on the row that is selected in the list
    // now.
    int focused = ObjectItemListBox ? (int)Win_MessageSend(ObjectItemListBox, LB_GETCURSEL, 0, 0) : -1;
    if (focused >= 0 && focused < ItemCount() && focused != g_itemSeenLast) {
        CurrentItemSet(focused);
        TimelineSelectedRow = focused;
        Model3Edit_Object_ListsRefresh();
        Studio_RedrawAll();
    }
    switch (Win_LowWord(wParam)) {
    case 1486: {
        const char* file = FileChoose();
        if (file && file[0]) Model3Edit_Object_ItemAdd(file);
        ZQ.FrameTimeReset();
        break;
    }
    case 1487:
        if (ModelEdit_CurrentItem == 0) {
            ZQ.MessageShow(kObjMsgParentReplace);
            break;
        }
        if (const char* file = FileChoose(); file && file[0]) Model3Edit_Object_ItemReplace(file);
        ZQ.FrameTimeReset();
        break;
    case 1488:
        if (ModelEdit_CurrentItem == 0) ZQ.MessageShow(kObjMsgParentDelete);
        else Model3Edit_Object_ItemDelete();
        break;
    case 1289: Model3Edit_Object_ParentSet(); break;
    case 1431:
        DragMode = 4;
        Obj3DDlgWindow.refresh = ObjListDlgWindow.refresh = 1;
        Studio_RedrawAll();
        break;
    default: return 0;
    }
    return 1;
}

// The keyframe window's mouse handling: a left drag moves the current frame, a middle drag
// re-times the key at that frame and a right drag scrolls the strip. Each handled message stores
// the mouse position so that the next move yields a difference.
WinLong ObjKeyDlgProc(WinHandle dialog, unsigned message, WinParam, WinLong lParam) {
    ToolWindow_Message(&ObjKeyDlgWindow, dialog, message);
    Studio_CurrentUpdate();
    // The casts to int16_t keep the sign, as coordinates are negative when the mouse is left of or
    // above the window.
    int x = (int16_t)Win_LowWord((uintptr_t)lParam), y = (int16_t)Win_HighWord((uintptr_t)lParam);
    switch (message) {
    case WM_MOUSEMOVE: {
        Studio_RedrawAll();
        int dx = x - g_keyX, dy = y - g_keyY;
        g_keyX = x;
        g_keyY = y;
        int row = (y - KeyStripScrollY - 28) / kKeyStripRowHeight;
        // The offset is tested before the division result is trusted: integer division rounds
        // towards zero, so a point just above the first row would otherwise count as row 0.
        KeyStripMarkedRow = y - KeyStripScrollY - 28 >= 0 && row < TimelineRowCount ? row : -1;
        if (g_keyLeft && !g_keyMiddle && !g_keyRight) {
            Model3Edit_Object_FrameFromStrip(x);
        } else if (g_keyMiddle && !g_keyRight) {
            // Timing: the key at the current frame moves to another frame that holds none.
            OBJ3_DATA* o = Object();
            if (!o || Model3Edit_Object_KeyAt(o->frame) < 0 || dx == 0) break;
            int t = TimelineScale * dx / 12;
            // Small moves divide down to 0; they still shift the key by one frame. At scale 6, dx
            // = 1 gives 0 and becomes 1, while dx = 10 gives 5.
            if (t == 0) t = dx > 0 ? 1 : -1;
            int g = std::max(o->frame + t, 0);
            if (Model3Edit_Object_KeyAt(g) >= 0) break;
            // The key travels through ObjectKeyClipboard: cut at the old frame, change the frame,
            // paste at the new one. Cutting first also frees a slot, so a full motion can still
            // take the pasted key.
            Model3Edit_Object_KeyCut();
            o->frame = g;
            Model3Edit_Object_KeyPaste();
            Obj3KeyRepaint = 1;
        } else if (g_keyRight && !g_keyMiddle) {
            // Scroll offsets stay at or below 0, so the strip cannot be pulled past its start.
            KeyStripScrollX = std::min(KeyStripScrollX + dx, 0);
            KeyStripScrollY = std::min(KeyStripScrollY + dy, 0);
            Obj3KeyRepaint = 1;
        }
        return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        g_keyLeft = message == WM_LBUTTONDOWN;
        g_keyX = x, g_keyY = y;
        Model3Edit_Object_FrameFromStrip(x);
        Studio_RedrawAll();
        Studio_RefreshAfterChange();
        return 1;
    // Windows sends a button press before the double click, so the current frame already stands
    // under the cursor when the key is created.
    case WM_LBUTTONDBLCLK:
        Model3Edit_Object_KeyCreate();
        Model3Edit_Object_ListsRefresh();
        return 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        g_keyMiddle = message == WM_MBUTTONDOWN;
        g_keyX = x, g_keyY = y;
        Studio_RedrawAll();
        return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        g_keyRight = message == WM_RBUTTONDOWN;
        g_keyX = x, g_keyY = y;
        Studio_RedrawAll();
        return 1;
    default: return 0;
    }
    return 1;
}

// ---- sub-mode handlers ----
void Model3Edit_Object_Enter() {
    ZQ.RenderKind = 4;
    CurrentModelSlot = 0;
    if (TimelineSelectedRow == 0) TimelineSelectedRow = 1;
    if (KeyStripMarkedRow == 0) KeyStripMarkedRow = 1;
    Obj3_NewObject(0);
    Studio_CurrentUpdate();
    CurrentItemSet(0);
    OBJ3_DATA* o = Object();
    o->frame = 0;
    o->motion = 0;
    Mode_MenuSet(StudioRes_Menu("MENU_3D_OBJ"));
    ZQ.CameraEyeSet(2, 3.9f, -15);
    ZQ.CameraTargetSet(0, 0, 0);
    DragMode = 1;
    int sw, sh;
    ToolWindow_ScreenSizeGet(&sw, &sh);
    ToolWindow_OpenPlaced(&Obj3DDlgWindow, "3D_OBJ_DLG", Obj3DDlgProc, sw - 273, sh - 336, 273, 318);
    ToolWindow_OpenPlaced(&ObjKeyDlgWindow, "OBJ_KEY_DLG", ObjKeyDlgProc, 0, sh - 248, 678, 133);
    // The selected bone is kept here and put back after the item list window has opened, so
    // entering the sub-mode does not change it.
    int bone = ModelEdit_SelectedBone;
    if (WinHandle list = ToolWindow_OpenPlaced(&ObjListDlgWindow, "OBJ_LIST_DLG", ObjListDlgProc, sw - 356, 47, 356, 584)) {
        // Controls are created only if the dialog lacks them, so a window that already has them
        // gets no second set.
        if (!Dlg_Item(list, kObjTree))
            Dlg_ControlCreate(list, DLGC_TREE, kObjTree, "", 0, 49, 168, 360, 0);
        if (!Dlg_Item(list, kObjItemList))
            Dlg_ControlCreate(list, DLGC_LIST, kObjItemList, "", 169, 49, 180, 360, DLGS_EXTENDEDSEL);
        ObjectTreeView = Dlg_Item(list, kObjTree);
        ObjectItemListBox = Dlg_Item(list, kObjItemList);
        ObjectParentCombo = Dlg_Item(list, kObjParentCombo);
    }
    ModelEdit_SelectedBone = bone;
    if (WinHandle motions = ToolWindow_OpenPlaced(&ObjMotionListWindow, "OBJ_MOTION_LIST_DLG", ObjMotionListDlgProc_ZQO, 0,
                                       sh - 622, 228, 461)) {
        if (!Dlg_Item(motions, 1)) Dlg_ControlCreate(motions, DLGC_LIST, 1, "", 0, 95, 222, 330, 0);
        ObjMotionListBox = Dlg_Item(motions, 1);
        MotionList_FillZQO();
        Win_FocusSet(motions);
    }
    TimelineRows_ResetZQO();
    Model3Edit_Object_ListsRefresh();
}

// The control handles are cleared along with their windows, because later code tests them before
// sending messages.
void Model3Edit_Object_Leave() {
    Playing = 0;
    ToolWindow_Close(&ObjListDlgWindow);
    ObjectParentCombo = ObjectItemListBox = ObjectTreeView = nullptr;
    ToolWindow_Close(&ObjKeyDlgWindow);
    ToolWindow_Close(&ObjMotionListWindow);
    ObjMotionListBox = nullptr;
    ToolWindow_Close(&Obj3DDlgWindow);
}

void Model3Edit_Object_Frame() {
    Obj3KeyRepaint = 1;
    Draw3D_Set(1);
}

// Draws the three rings around the current item and the axis crosses, and chooses the ring under
// the cursor on the way. Drawing uses r, the choice from before this call, so a newly chosen ring
// turns yellow at the next draw.
void Model3Edit_Object_Overlay() {
    OBJ3_DATA* o = Object();
    if (!o || !MainPerspective() || Playing) return;
    int r = ObjectRotateRing;
    Vec3 P = Obj3_PartPositionGet(0, ModelEdit_CurrentItem);
    bool anyButton = ZQ.MouseLeft || ZQ.MouseMiddle || ZQ.MouseRight;
    int nearest = 99999;
    Vec3 prev[3] = {};
    Image_SetTexture(-1);
    for (int step = 0; step <= 16; ++step) {
        // Sixteen segments of 22.5 degrees close the circle. Step 0 takes the angle of step 16 and
        // draws nothing; it only supplies the first segment's starting point.
        float theta = 22.5f * (float)(step == 0 ? 16 : step) * 3.14159265f / 180.0f;
        // The sum and difference of c and s still trace a circle, with radius 1.5 times the square
        // root of 2, about 2.12. At a full turn s is 0 and a and b are both 1.5.
        float s = 1.5f * std::sin(-theta), c = 1.5f * std::cos(-theta), a = c + s, b = c - s;
        Vec3 pts[3] = {{P.x + a, P.y, P.z + b}, {P.x, P.y + a, P.z + b}, {P.x + a, P.y + b, P.z}};
        for (int ring = 0; ring < 3; ++ring) {
            Vec3 now = Screen(pts[ring]);
            if (step > 0) {
                int cr = ring == 0 ? 255 : 0, cg = ring == 1 ? 255 : 0, cb = ring == 2 ? 255 : 0;
                if (ring == r) cr = cg = 255, cb = 0;
                // While the left button is held, the rings not being dragged fade.
                int alpha = ZQ.MouseLeft && ring != r ? 32 : 255;
                Line2D_Draw(prev[ring].x, prev[ring].y, now.x, now.y, cr, cg, cb, alpha);
                // The choice is frozen while a button is down, so a drag keeps its ring even when
                // the cursor leaves it. Distance is the sum of the x and y differences in pixels
                // to each segment's end point.
                if (!anyButton) {
                    int d = (int)(std::fabs(now.x - (float)EditMouseX) + std::fabs(now.y - (float)EditMouseY));
                    if (d < nearest) nearest = d, ObjectRotateRing = ring;
                }
            }
            prev[ring] = now;
        }
    }
    // More than 50 pixels from every tested point counts as no ring.
    if (!anyButton && nearest > 50) ObjectRotateRing = -1;
    // At rest every item except the root shows its cross; during a left or right drag only the
    // current item does.
    if (!ZQ.MouseLeft && !ZQ.MouseRight) {
        for (int item = 1; item < ItemCount(); ++item) AxisCross(o, item, r);
    } else if (ModelEdit_CurrentItem > 0) {
        AxisCross(o, ModelEdit_CurrentItem, r);
    }
    // Rings work on a real item in turn mode only; clearing the choice keeps MouseMove from
    // turning anything otherwise.
    if (ModelEdit_CurrentItem == 0 || DragMode != 1) ObjectRotateRing = -1;
}

void Model3Edit_Object_KeyDown(int key) {
    switch (key) {
    case 'A': Model3Edit_Object_PlayToggle(); break;
    case 'T': DragMode = 0; break;
    case 'R': DragMode = 1; break;
    case 'G': DragMode = 2; break;
    case VK_LEFT: Model3Edit_ViewStepFine(0); break;
    case VK_RIGHT: Model3Edit_ViewStepFine(1); break;
    case VK_UP: Model3Edit_ViewStepFine(2); break;
    case VK_DOWN: Model3Edit_ViewStepFine(3); break;
    default: return;
    }
    Studio_RedrawAll();
}

// The shell has stored the drag anchors at the press before these run.
void Model3Edit_Object_LButtonDown() {
    Studio_CurrentUpdate();
    Model3Edit_Object_KeyCreate();
    Obj3_Update();
    Studio_RedrawAll();
}

void Model3Edit_Object_MButtonDown() {}

// Keeps the press position so that Model3Edit_Object_ItemPick can tell a click from a drag.
void Model3Edit_Object_RButtonDown() {
    g_pressX = EditMouseX;
    g_pressY = EditMouseY;
    Studio_RedrawAll();
}

// Edits the current item's key at the current frame while only the left button is held. It needs a
// key on exactly that frame, an item other than 0 and the focus in the main perspective view; the
// item's other keys stay as they are.
void Model3Edit_Object_MouseMove() {
    View_CurrentSet();
    Studio_RedrawAll();
    OBJ3_DATA* o = Object();
    if (!o || !ZQ.MouseLeft || ZQ.MouseRight || ZQ.MouseMiddle || Playing) return;
    int k = Model3Edit_Object_KeyAt(o->frame);
    if (k < 0) return;
    int item = ModelEdit_CurrentItem;
    OBJ3_KEY* keys = item > 0 && item < ItemCount() ? Keys(o, item) : nullptr;
    if (keys && FocusedMainPerspective()) {
        OBJ3_KEY& key = keys[k];
        float dx = EditMouseDeltaX, dy = EditMouseDeltaY;
        const char* label = "移動 ( モーション )";
        switch (DragMode) {
        case 1:
            label = "回転 ( モーション )";
            // Moving 10 pixels right adds 3 to angles.x on ring 1 and takes 3 from angles.y on
            // ring 0. With no ring chosen the angles do not change.
            if (ObjectRotateRing == 1) key.angles.x += (dx - dy) * 0.3f;
            else if (ObjectRotateRing == 0) key.angles.y += (dy - dx) * 0.3f;
            else if (ObjectRotateRing == 2) key.angles.z += (dx - dy) * 0.3f;
            break;
        case 2:
            label = "拡大 ( モーション )";
            // The same amount is added to all three, so unequal scales keep their differences and
            // not their ratios. Ten pixels to the right add 0.1.
            key.scale.x += (dx - dy) * 0.01f;
            key.scale.y += (dx - dy) * 0.01f;
            key.scale.z += (dx - dy) * 0.01f;
            break;
        default:
            // Any DragMode other than 1 and 2 ends up here, mode 4 included. Ten pixels to the
            // right add 0.5 along X or Y but take 0.5 along Z, where moving down also counts as
            // negative.
            if (GizmoAxis == 0) key.position.x += (dx - dy) * 0.05f;
            else if (GizmoAxis == 1) key.position.y += (dx - dy) * 0.05f;
            else if (GizmoAxis == 2) key.position.z -= (dx + dy) * 0.05f;
            break;
        }
        std::snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
        Studio.pendingUndo = 1;
        Obj3_Update();
    }
    Obj3DDlgWindow.refresh = ObjKeyDlgWindow.refresh = 1;
}

// Selects the item whose position on screen is nearest to the cursor, with no limit on the
// distance; on a tie the lower index wins. A mouse that moved since the right press was dragging
// and picks nothing.
void Model3Edit_Object_ItemPick() {
    OBJ3_DATA* o = Object();
    if (!o || Playing || !FocusedMainPerspective() || EditMouseX != g_pressX || EditMouseY != g_pressY) {
        Studio_RefreshAfterChange();
        return;
    }
    int best = -1, nearest = 99999;
    for (int item = 1; item < ItemCount(); ++item) {
        Vec3 s = Screen(Obj3_PartPositionGet(0, item));
        int d = (int)(std::fabs(s.x - (float)EditMouseX) + std::fabs(s.y - (float)EditMouseY));
        if (d < nearest) nearest = d, best = item;
    }
    if (best > 0) {
        CurrentItemSet(best);
        // Timeline rows need not match item numbers, so the item's row is searched by its index
        // field.
        for (int r = 0; r < TimelineRowCount && r < kTimelineRowMax; ++r)
            if (TimelineRows[r].index == best) TimelineSelectedRow = r;
        Model3Edit_Object_ListsRefresh();
    }
    Studio_RefreshAfterChange();
}

// No command of the sub-mode's menu is its own: the file rows are the file menu's.
void Model3Edit_Object_Command(int) {}

// ---- file menu rows: composite objects ----
void FileMenu_LoadZQOName(const char* name) {
    if (name && name[0]) {
        CurrentModelSlot = 0;
        ZQO_Load(0, name);
    }
    // Prefers the first real item; the clamp falls back to 0 when the object holds only the
    // parent.
    CurrentItemSet(1);
    Model3Edit_Object_ListsRefresh();
    TimelineRows_ResetZQO();
    Obj3_Update();
    Studio_RedrawAll();
    ZQ.FrameTimeReset();
}

// Returns true for its two commands even if the dialog was cancelled, and false for any other,
// which tells the caller whether the command was handled here.
bool Model3Edit_ObjectFileCommand(int command) {
    if (command == 40025) {
        FileMenu_LoadZQOName(ZQ.FileOpenDialog(Win_MainWindow(), "ZQO", "読み込む ZQO ファイルを選択して下さい", ""));
        return true;
    }
    if (command == 40026) {
        OBJ3_DATA* o = Object();
        const char* def = ZQ.EditMode == 12 && ZQ.EditSubMode == 13 && o && o->parts[0].fileName[0] ? o->parts[0].fileName
                                                                                                   : "新規.ZQO";
        std::string name = def;
        const char* chosen = ZQ.FileSaveDialog(Win_MainWindow(), "ZQO", "名前を付けてファイルに保存", name.c_str());
        if (chosen && chosen[0]) ZQO_Save(0, chosen);
        ZQ.FrameTimeReset();
        return true;
    }
    return false;
}
