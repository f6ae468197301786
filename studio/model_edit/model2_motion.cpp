// The 2D motion sub-mode (11): the keys of the selected bone in the current motion of the 2D bone model
// in slot 0 (create, copy, cut, paste, delete, snap on the timeline), the pose drag in the view, play and
// stop, with the tools in `2D_MOTION_DLG` and the timeline window `MOTION_KEY_DLG`. Key lists grow when a
// key does not fit. Leans on the library's 2D models and 2D primitives, the shell's views and tool
// windows, model2_edit.h.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model2_edit.h"
#include "studio/resources/resources.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/timeline.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW Motion2DWindow, MotionKey2DWindow;

namespace {

// One slot per bone, so a key copied on bone 3 can be pasted on bone 3 again but not on bone 4,
// which reads its own slot.
MODEL2_KEY g_clipboard[kModel2Bones];
// Frame shown when play began; play restarts the motion at 0 and stop puts this frame back.
int g_playStartFrame = 0;

// Returns the selected bone's index, or -1 for a null model or an index outside the model or the
// fixed bone table. Bone 0 passes here, so callers that need a bone with a parent test for values
// above 0 themselves.
int SelectedBone(const MODEL2_DATA* m) {
    int b = ModelEdit_SelectedBone;
    return m && b >= 0 && b < m->boneCount && b < kModel2Bones ? b : -1;
}

void DialogFill(WinHandle d) {
    // The key index is recomputed first, because the frame or the bone may have changed since the
    // last fill and the values below are read through it.
    Edit2D_Motion_SelectKeyList();
    const int boxes[3] = {1122, 1123, 1012};
    for (int i = 0; i < 3; ++i) Dlg_ItemCheckSet(d, boxes[i], DragMode == i);
    MODEL2_KEYLIST* l = Edit2D_Motion_KeyList();
    // An empty list leaves the selected key at 0, which is not below the count of 0, so the number
    // fields keep their former text.
    if (!l || Edit2D_SelectedKey < 0 || Edit2D_SelectedKey >= l->count) return;
    const MODEL2_KEY& k = l->keys[(size_t)Edit2D_SelectedKey];
    const float values[5] = {k.x, k.y, k.angle, k.scaleX, k.scaleY};
    const int ids[5] = {1290, 1299, 1295, 1296, 1297};
    char text[64];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(text, sizeof text, "%3.3f", values[i]);
        Dlg_ItemTextSet(d, ids[i], text);
    }
}

WinLong Motion2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&Motion2DWindow, d, message)) DialogFill(d);
    if (message != WM_COMMAND) return 0;
    switch (Win_LowWord(wParam)) {
    case 1122: DragMode = 0; Motion2DWindow.refresh = 1; break;
    case 1123: DragMode = 1; Motion2DWindow.refresh = 1; break;
    case 1012: DragMode = 2; Motion2DWindow.refresh = 1; break;
    case 1238: Edit2D_Motion_KeyCreate(); Edit2D_Motion_RefreshViews(); break;
    case 1239: Edit2D_Motion_KeyCopy(); break;
    case 1240:
        // Cut needs the copy first: the delete takes the key out of the list the copy reads from.
        Edit2D_Motion_KeyCopy();
        Edit2D_Motion_KeyDelete();
        Edit2D_Motion_RefreshViews();
        break;
    case 1241: Edit2D_Motion_KeyPaste(); Edit2D_Motion_RefreshViews(); break;
    case 1242: Edit2D_Motion_KeyDelete(); Edit2D_Motion_RefreshViews(); break;
    case 1255: Edit2D_Motion_Play(); break;
    case 1256: Edit2D_Motion_Stop(); break;
    // Commands without a case return here and skip the redraw that the handled ones fall through
    // to.
    default: return 1;
    }
    Studio_RedrawAll();
    return 1;
}

WinLong MotionKeyDlgProc_2D(WinHandle d, unsigned message, WinParam wParam, WinLong lParam) {
    ToolWindow_Message(&MotionKey2DWindow, d, message);
    Edit2D_TimelineMouse(true, message, wParam, lParam);
    return 0;
}

// The timeline's mouse state: the buttons held in it, the frame at the left press and the last position.
struct TIMELINE_MOUSE { bool left, middle, right; int pressFrame; int x, y; };
// A single state serves both the bone timeline and the object timeline, since both dialog
// procedures end up in Edit2D_TimelineMouse.
TIMELINE_MOUSE g_timeline;

// Turns a window x into a frame. With scale 10, scroll -100 and the mouse 50 pixels right of the
// strip's edge, (50 + 100) * 10 / 10 gives 150, which wraps to 30 in a motion of 60 frames.
int FrameAtMouse(int x, int length) {
    if (x <= kKeyStripLeft) return 0;
    return Edit2D_FrameWrap((x - KeyStripScrollX - kKeyStripLeft) * TimelineScale / 10, length);
}

// Hands out a pointer to the live frame field, so a write through it moves the model or object at
// once. Null means there is nothing to edit and leaves length untouched; a motion index out of
// range gives length 0, which Edit2D_FrameWrap turns into frame 0.
int* CurrentFrame(bool model, int* length) {
    if (model) {
        MODEL2_DATA* m = Edit2D_Model();
        if (!m) return nullptr;
        *length = m->motion >= 0 && m->motion < kModel2Motions ? m->motions[m->motion].length : 0;
        return &m->frame;
    }
    Obj2* o = Edit2D_Obj2();
    if (!o) return nullptr;
    *length = o->motion >= 0 && o->motion < (int)o->motions.size() ? o->motions[(size_t)o->motion].frameCount : 0;
    return &o->frame;
}

// The row under the mouse: rows start 28 pixels below the scroll offset, -1 when none.
int RowAtMouse(int y) {
    int row = (y - KeyStripScrollY - 28) / kKeyStripRowHeight;
    // The offset is tested for its sign as well as the row, because integer division rounds
    // towards zero: 5 pixels above the first row would otherwise still count as row 0.
    return y - KeyStripScrollY - 28 >= 0 && row >= 0 && row < TimelineRowCount ? row : -1;
}

// The rows are rebuilt before the repaint is requested. The object branch marks just the key
// strip, so presses, releases and double clicks on the object timeline call
// Edit2D_Object_RefreshViews in addition.
void TimelineChanged(bool model) {
    if (model) {
        TimelineRows_ResetZQB();
        Edit2D_Motion_RefreshViews();
        Motion2DKeyRepaint = 1;
    } else {
        TimelineRows_ResetZQA();
        Obj2KeyRepaint = 1;
    }
    Studio_RedrawAll();
}

}  // namespace

// ---- public functions ----
MODEL2_KEYLIST* Edit2D_Motion_KeyList() {
    MODEL2_DATA* m = Edit2D_Model();
    int b = SelectedBone(m);
    // A missing model already gives b = -1, so testing b first keeps m from being read through a
    // null pointer.
    if (b < 0 || m->motion < 0 || m->motion >= kModel2Motions) return nullptr;
    return &m->bones[b].keyTable[m->motion];
}

// Derives the selected key from the current frame. Without a model or list it falls back to 0, so
// readers still have to compare the index with the list's count.
void Edit2D_Motion_SelectKeyList() {
    MODEL2_DATA* m = Edit2D_Model();
    MODEL2_KEYLIST* l = Edit2D_Motion_KeyList();
    Edit2D_SelectedKey = m && l ? KeyList_AtOrBefore(*l, m->frame) : 0;
}

bool Edit2D_Motion_KeyCreate() {
    MODEL2_DATA* m = Edit2D_Model();
    int b = SelectedBone(m);
    MODEL2_KEYLIST* l = Edit2D_Motion_KeyList();
    // Bone 0 gets no key here, and a frame that already has one is refused, which keeps frames
    // unique in the list. False therefore also means "already there".
    if (b <= 0 || !l || KeyList_Find(*l, m->frame) >= 0) return false;
    // The first key of an empty list is the neutral pose: no offset, no rotation, scale 1.
    MODEL2_KEY key{0, 0, 0, 0, 1, 1};
    if (l->count > 0) {
        // The pose the bone shows now, from its current key and blend (before the list changes).
        const MODEL2_BONE& bone = m->bones[b];
        // The bone variable is a reference, so the key built next picks up the values as they
        // stand after this call.
        Model2_KeyInterpolateAt(0, b, bone.keyIndex, bone.fraction);
        key = {0, bone.x, bone.y, bone.angle, bone.scaleX, bone.scaleY};
    }
    int i = KeyList_Insert(l, m->frame, Model2_KeyListReserve);
    if (i < 0) return false;
    // The pose was built with frame 0 as a placeholder; the real frame has to be filled in before
    // the key is stored, or the list would lose its order.
    key.frame = m->frame;
    l->keys[(size_t)i] = key;
    return true;
}

bool Edit2D_Motion_KeyDelete() {
    MODEL2_DATA* m = Edit2D_Model();
    MODEL2_KEYLIST* l = Edit2D_Motion_KeyList();
    // Removal goes by the current frame and not by Edit2D_SelectedKey, which may point at an
    // earlier key.
    return m && l && KeyList_Remove(l, m->frame);
}

void Edit2D_Motion_KeyCopy() {
    MODEL2_DATA* m = Edit2D_Model();
    MODEL2_KEYLIST* l = Edit2D_Motion_KeyList();
    if (!m || !l || l->count <= 0) return;
    // The bone index cannot be -1 here, because a non-null key list already required a valid
    // selected bone. The count test above matters too, as an empty list has no key to index.
    g_clipboard[SelectedBone(m)] = l->keys[(size_t)KeyList_AtOrBefore(*l, m->frame)];
}

bool Edit2D_Motion_KeyPaste() {
    MODEL2_DATA* m = Edit2D_Model();
    int b = SelectedBone(m);
    if (b <= 0) return false;
    // The result is ignored on purpose: false may just mean that the frame has a key, which the
    // paste then overwrites. The lookup below decides whether there is a key to fill.
    Edit2D_Motion_KeyCreate();
    Model2_KeyFind(0);
    MODEL2_KEYLIST* l = Edit2D_Motion_KeyList();
    // Only the key at the current frame takes the clipboard: another key would leave the list unsorted.
    int i = l ? KeyList_Find(*l, m->frame) : -1;
    if (i < 0) return false;
    l->keys[(size_t)i] = g_clipboard[b];
    // The clipboard key carries the frame it was copied from. A key copied at 10 and pasted at 25
    // must say 25, or the list would no longer be sorted.
    l->keys[(size_t)i].frame = m->frame;
    return true;
}

void Edit2D_Motion_Snap() {
    MODEL2_DATA* m = Edit2D_Model();
    MODEL2_KEYLIST* l = Edit2D_Motion_KeyList();
    if (!m || !l) return;
    int best = -1, bestD = 5;
    for (int i = 0; i < l->count && i < (int)l->keys.size(); ++i) {
        // The window is shifted by 3 frames. At frame 20 a key at 17 scores 0, and keys from 13 to
        // 21 stay under the limit of 5; on a tie the earlier list entry wins because the test is
        // strict.
        int d = std::abs(l->keys[(size_t)i].frame - m->frame + 3);
        if (d < bestD) bestD = d, best = i;
    }
    if (best >= 0) m->frame = l->keys[(size_t)best].frame;
}

void Edit2D_TimelineMouse(bool model, unsigned message, WinParam, WinLong lParam) {
    // Both halves are read as signed 16-bit numbers, so a position left of or above the window
    // comes out negative, for example 0xFFFF as -1.
    int x = (int16_t)(lParam & 0xFFFF), y = (int16_t)((lParam >> 16) & 0xFFFF);
    int length = 0;
    int* frame = CurrentFrame(model, &length);
    if (!frame) return;
    TIMELINE_MOUSE& t = g_timeline;
    switch (message) {
    case WM_MOUSEMOVE: {
        int dx = x - t.x, dy = y - t.y;
        t.x = x, t.y = y;
        if (t.left && !t.middle && !t.right) *frame = FrameAtMouse(x, length);
        else if (t.middle && !t.left && !t.right && dx != 0) {
            // Short moves divide down to 0, so they still count as one frame in the direction of
            // the mouse. At scale 10, dx = -24 gives -20 frames; at scale 1, dx = 5 gives 0 and
            // becomes 1.
            int step = dx * TimelineScale / 12;
            Edit2D_KeyMove(model, step != 0 ? step : dx > 0 ? 1 : -1);
        } else if (t.right && !t.left && !t.middle) {
            // Both scroll offsets are capped at 0, so a drag cannot pull the first frame or the
            // first row away from its starting edge.
            KeyStripScrollX = std::min(0, KeyStripScrollX + dx);
            KeyStripScrollY = std::min(0, KeyStripScrollY + dy);
        }
        TimelineChanged(model);
        return;
    }
    case WM_LBUTTONDOWN: {
        t.left = true;
        t.x = x, t.y = y;
        // Taken before the press moves the frame, so it holds the old frame. The release compares
        // against it and snaps to a nearby key when the frame ended up where it was.
        t.pressFrame = *frame;
        int row = RowAtMouse(y);
        if (row >= 0) {
            const TIMELINE_ROW& r = TimelineRows[row];
            TimelineSelectedRow = row;
            if (model) ModelEdit_SelectedBone = r.index;
            else Edit2D_CurrentItem = r.index;
            // The box before the name folds or unfolds the node's children.
            int box = 1 + 16 * r.depth;
            // The box lies 16 pixels further right per level: at depth 2 it starts at 33 and x
            // from 34 to 47 hits it. The index test guards the fold tables.
            if (x > box && x < box + 15 && r.index >= 0 && r.index < 128) {
                uint8_t& shown = (model ? TimelineExpandedZQB : TimelineExpandedZQA)[r.index];
                shown = shown ? 0 : 1;
            }
        }
        *frame = FrameAtMouse(x, length);
        TimelineChanged(model);
        if (!model) Edit2D_Object_RefreshViews();
        return;
    }
    case WM_LBUTTONUP:
        t.left = false;
        if (model && *frame == t.pressFrame) Edit2D_Motion_Snap();
        TimelineChanged(model);
        if (!model) Edit2D_Object_RefreshViews();
        return;
    case WM_LBUTTONDBLCLK:
        // The first press of the double click has already moved the frame to the mouse, so the key
        // is created at the frame then current.
        if (model) Edit2D_Motion_KeyCreate();
        else Edit2D_Obj_KeyCreate();
        TimelineChanged(model);
        if (!model) Edit2D_Object_RefreshViews();
        return;
    case WM_MBUTTONDOWN: t.middle = true; break;
    case WM_MBUTTONUP: t.middle = false; break;
    case WM_RBUTTONDOWN: t.right = true; break;
    case WM_RBUTTONUP: t.right = false; break;
    default: return;
    }
    Studio_RedrawAll();
}

namespace {
// Looks for the nearest key of the selected row strictly before or after the frame, without
// relying on the order of the keys. With keys 5, 12 and 30, frame 12 leads to 5 or 30; frame 30
// has no next key and stays 30.
int RowKeyFrame(int frame, bool next) {
    if (TimelineSelectedRow < 0 || TimelineSelectedRow >= TimelineRowCount) return frame;
    const TIMELINE_ROW& r = TimelineRows[TimelineSelectedRow];
    int found = frame;
    bool any = false;
    for (int k = 0; k < r.keyCount && k < kTimelineKeyMax; ++k) {
        int f = r.keyFrame[k];
        bool better = next ? f > frame && (!any || f < found) : f < frame && (!any || f > found);
        if (better) found = f, any = true;
    }
    return found;
}
}  // namespace

// These four share one search, because the timeline rows hold either the object's parts or the
// model's bones, depending on the sub-mode that filled them.
int Edit2D_Object_PrevKeyFrame(int frame) { return RowKeyFrame(frame, false); }
int Edit2D_Object_NextKeyFrame(int frame) { return RowKeyFrame(frame, true); }
int Edit2D_Motion_PrevKeyFrame(int frame) { return RowKeyFrame(frame, false); }
int Edit2D_Motion_NextKeyFrame(int frame) { return RowKeyFrame(frame, true); }

void Edit2D_WheelStep(bool next) {
    if (ZQ.EditSubMode == 5) {
        Obj2* o = Edit2D_Obj2();
        if (!o) return;
        o->frame = next ? Edit2D_Object_NextKeyFrame(o->frame) : Edit2D_Object_PrevKeyFrame(o->frame);
        // The key search follows the frame change, so that it works on the new frame and not on
        // the one just left.
        Obj2_KeySearch(o->id);
        Edit2D_Object_RefreshViews();
    } else if (ZQ.EditSubMode == 11) {
        MODEL2_DATA* m = Edit2D_Model();
        if (!m) return;
        m->frame = next ? Edit2D_Motion_NextKeyFrame(m->frame) : Edit2D_Motion_PrevKeyFrame(m->frame);
        Model2_KeyFind(0);
        Edit2D_Motion_RefreshViews();
    }
    Studio_RedrawAll();
}

bool Edit2D_KeyMove(bool model, int step) {
    int length = 0;
    int* frame = CurrentFrame(model, &length);
    if (!frame || step == 0) return false;
    // Stops at frame 0: from frame 3 a step of -10 gives 0. At frame 0 a further step back lands
    // on the key itself and is refused below as occupied.
    int to = *frame + step < 0 ? 0 : *frame + step;
    if (model) {
        MODEL2_KEYLIST* l = Edit2D_Motion_KeyList();
        if (!l || KeyList_Find(*l, *frame) < 0 || KeyList_Find(*l, to) >= 0) return false;
        // The move is a cut and a paste with the frame changed in between: the copy needs the key
        // still in the list, and the paste writes at the current frame. It replaces what the
        // bone's clipboard slot held.
        Edit2D_Motion_KeyCopy();
        Edit2D_Motion_KeyDelete();
        *frame = to;
        return Edit2D_Motion_KeyPaste();
    }
    OBJ2_KEYLIST* l = Edit2D_Obj_KeyList();
    if (!l || KeyList_Find(*l, *frame) < 0 || KeyList_Find(*l, to) >= 0) return false;
    Edit2D_Obj_KeyCopy();
    Edit2D_Obj_KeyDelete();
    *frame = to;
    return Edit2D_Obj_KeyPaste();
}

int Edit2D_FrameWrap(int frame, int length) {
    // A motion without frames has only frame 0 (the wrap would never end, or divide by zero).
    if (length <= 0) return 0;
    frame %= length;
    // The remainder keeps the sign of the frame, so one length is added to negative results: with
    // length 10, -3 becomes 7, while 25 becomes 5.
    return frame < 0 ? frame + length : frame;
}

void Edit2D_Motion_Play() {
    if (MODEL2_DATA* m = Edit2D_Model()) {
        g_playStartFrame = m->frame;
        m->frame = 0;
    }
    Playing = 1;
    MotionKey2DWindow.refresh = 1;
}

void Edit2D_Motion_Stop() {
    Playing = 0;
    if (MODEL2_DATA* m = Edit2D_Model()) m->frame = g_playStartFrame;
    Studio_RedrawAll();
}

void Edit2D_Motion_Enter() {
    Edit2D_ModelSubModeBegin();
    if (Edit2D_CurrentItem == 0) Edit2D_CurrentItem = 1;
    DragMode = 1;
    int w = WindowWidthGet(), h = WindowHeightGet();
    ToolWindow_OpenPlaced(&Motion2DWindow, "2D_MOTION_DLG", Motion2DDlgProc, w - 273, h - 336, 273, 318);
    ToolWindow_OpenPlaced(&MotionKey2DWindow, "MOTION_KEY_DLG", MotionKeyDlgProc_2D, 0, h - 200, 678, 181);
    if (TimelineSelectedRow == 0) TimelineSelectedRow = 1;
    // The list box is added when the window is first opened, so entering again with the window
    // still open must not create a second one.
    if (!Win_WindowExists(MotionList2DWindow.window)) {
        WinHandle l = ToolWindow_OpenPlaced(&MotionList2DWindow, "2D_MOTION_LIST_DLG", MotionList2DDlgProc, w - 228, 47, 228, 403);
        if (l) MotionListBox = Dlg_ControlCreate(l, DLGC_LIST, 1, "", 0, 105, 222, 265, 0);
    }
    KeyStripNameWidth = 0, KeyStripTop = 90;
    TimelineRows_ResetZQB();
    Edit2D_Motion_RefreshViews();
}

void Edit2D_Motion_Leave() {
    // Stop writes the remembered start frame back, so calling it while nothing plays would throw
    // the model to an old frame.
    if (Playing) Edit2D_Motion_Stop();
    ToolWindow_Close(&Motion2DWindow);
    ToolWindow_Close(&MotionKey2DWindow);
    ToolWindow_Close(&MotionList2DWindow);
    // The list box was a child of the window just closed, so its handle must not be used again.
    MotionListBox = nullptr;
}

void Edit2D_Motion_RefreshViews() {
    Motion2DWindow.refresh = 1;
    MotionKey2DWindow.refresh = 1;
    MotionList2DWindow.refresh = 1;
    Motion2DKeyRepaint = 1;
    if (ZQ.EditSubMode == 11) MotionList_FillZQB();
}

void Edit2D_Motion_Frame() {
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return;
    Edit2D_Motion_SelectKeyList();
    m->viewMode = Playing || ZQ.MouseLeft ? 2 : 3;
    // The right button alone picks the nearest bone, and this is repeated while it is held. The
    // list is touched just when the bone changes.
    if (ZQ.MouseRight && !ZQ.MouseLeft && !ZQ.MouseMiddle) {
        int b = Edit2D_BoneNearest(EditMouseX, EditMouseY, true);
        if (b >= 0 && b != ModelEdit_SelectedBone) {
            ModelEdit_SelectedBone = b;
            Edit2D_BoneListSelect(b);
        }
    }
}

void Edit2D_Motion_LButtonDown(int value) {
    Edit2D_DragStart(value, false);
    // A drag edits a key at exactly the current frame, so one is made on the press, holding the
    // pose shown; an existing key is left as it is.
    Edit2D_Motion_KeyCreate();
    Studio_RedrawAll();
    Edit2D_Motion_RefreshViews();
}

void Edit2D_Motion_MouseMove(int value) {
    // The mouse position is taken over before the tests below, so it stays current even when no
    // key is dragged.
    Edit2D_MouseFromMessage(value);
    MODEL2_DATA* m = Edit2D_Model();
    bool leftOnly = ZQ.MouseLeft && !ZQ.MouseMiddle && !ZQ.MouseRight;
    MODEL2_KEYLIST* l = Edit2D_Motion_KeyList();
    if (!m || !leftOnly || !l || SelectedBone(m) <= 0) return;
    // An exact match is required, so a drag between two keys cannot alter the earlier one.
    int i = KeyList_Find(*l, m->frame);
    if (i < 0) return;
    MODEL2_KEY& k = l->keys[(size_t)i];
    float dx = EditMouseDeltaX, dy = EditMouseDeltaY;
    const char* label = "移動 ( モーション )";
    if (DragMode == 0) k.x += dx, k.y += dy;
    else if (DragMode == 1) k.angle += dx * 0.3f, k.angle -= dy * 0.3f, label = "回転 ( モーション )";
    else k.scaleX += dx * 0.005f, k.scaleY -= dy * 0.005f, label = "拡大 ( モーション )";
    std::snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
    Studio.pendingUndo = 1;
    // The delta is now in the key, so the previous position catches up with the mouse and the same
    // movement is not counted twice.
    Edit2D_Pointer.prevX = EditMouseX, Edit2D_Pointer.prevY = EditMouseY;
    Motion2DWindow.refresh = 1;
    Studio_RedrawAll();
}

void Edit2D_Motion_Overlay() {
    if (Playing) return;
    View_GridDraw(CurrentView);
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return;
    float s = 32.0f * View2DZoom;
    int skinned = (int)m->skinned.size();
    Edit2D_PolygonEdges(m, [&](int, int a, int b) {
        // An edge can name a vertex beyond the skinned ones, for instance while that array is
        // still empty, and is then left out.
        if (a >= skinned || b >= skinned) return;
        Edit2D_EdgeDraw((float)(int)(m->skinned[(size_t)a].x * s), (float)(int)(m->skinned[(size_t)a].y * s),
                        (float)(int)(m->skinned[(size_t)b].x * s), (float)(int)(m->skinned[(size_t)b].y * s), 146, 146, 146, 255);
    });
    int bones = m->boneCount < kModel2Bones ? m->boneCount : kModel2Bones;
    for (int b = 0; b < bones; ++b) {
        Vec3 q = Model2_BonePos(0, b, Vec3{0, 0, 0});
        float x = q.x + m->x, y = q.y + m->y;
        int g = b == ModelEdit_SelectedBone ? 255 : 180;
        Line2D_Draw(x - 5, y - 5, x + 5, y + 5, g, g, 0, 255);
        Line2D_Draw(x + 5, y - 5, x - 5, y + 5, g, g, 0, 255);
        int parent = m->bones[b].parent;
        // Links to bone 0 are not drawn, and the upper bound keeps a bad parent index out of the
        // bone table.
        if (parent > 0 && parent < bones) {
            Vec3 r = Model2_BonePos(0, parent, Vec3{0, 0, 0});
            Line2D_Draw(x, y, r.x + m->x, r.y + m->y, 164, 164, 0, 255);
        }
    }
}
