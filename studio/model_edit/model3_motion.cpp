// The 3D motion sub-mode (sub-mode 19): bone and group keys of the current model's motions, created,
// deleted, copied, pasted and re-timed in the key frame window or by the dialog `3D_MOTION_DLG`, changed by
// move, rotate, scale and inverse-kinematics drags in the views, played and stopped; the motion list and
// the ZQM rows of the file menu. Leans on the model slots, the shell's views, timeline rows, key strips,
// motion lists and undo history, and the bone helpers of model3_bone.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/core/sound.h"
#include "lib/draw/primitives.h"
#include "lib/core/paths.h"
#include "lib/draw/render_target.h"
#include "lib/model/motion.h"
#include "lib/model/zqm_file.h"
#include "lib/render/render_frame.h"
#include "platform/text/text.h"
#include "studio/model_edit/model3_bones.h"
#include "studio/model_edit/model3_motion.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/resources/resources.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/timeline.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// Works on the keys at the model's current frame and then re-applies the pose, so views, dialog
// and key strip follow one shared state: the motion and frame, the selected bone or group,
// MotionKind and DragMode. Bone keys sit in a list per bone and motion, group keys in a fixed
// track per group. A press in a view creates keys and takes a snapshot, mouse moves change those
// keys, and the release pushes one undo step. Inverse kinematics spans three hooks: the overlay
// records bone positions, the mouse sets a target, and the frame hook turns bones towards it.
TOOL_WINDOW Motion3DWindow = {};
TOOL_WINDOW MotionKeyWindow = {};
// When non-zero, rotation drags, IK turns, rotation resets and key re-timing also reach the
// selected bone's descendants. Creating, deleting and pasting keys cover the whole subtree
// whatever this says.
int MotionChildrenFollow = 1;
// Holds the ring index from the overlay, not an axis number: 0 is the ring about Y, 1 about X, 2
// about Z, and -1 means no ring has been chosen yet. DragRotate translates it.
int MotionRotateAxis = -1;
// An index into the key list or group track, not a frame. Model3Edit_Motion_KeySelect recomputes
// it from the current frame, so users must still check it against keyCount: it is 0 for an empty
// list too.
int ModelEdit_SelectedKey = 0;
// The frame shown before playback started; stopping returns to it.
int MotionSavedFrame = 0;
// Set between press and release of the left button; the frame hook steps the IK only while it is
// set.
int MotionIKActive = 0;
// Mouse position in the view's pixels, the same space as BoneScreenPositions, so that IKStep can
// subtract one from the other.
int MotionIKTarget[2] = {0, 0};
// Written by the overlay only while it draws view type 3, and read by IKStep. The values are
// therefore those of the last such drawing, not of keys changed since.
int BoneScreenPositions[kModel3Bones][2];

namespace {
constexpr int kMotionListId = 1;
constexpr int kStripTop = 28;

// Indexed by bone number, so a paste gives each bone the key copied from the bone of the same
// number.
MODEL3_KEY g_clipboard[kModel3Bones];
bool g_clipboardFull = false;
MODEL3_GROUP_KEY g_groupClipboard;
bool g_groupClipboardFull = false;
// The drag's snapshot of every bone's key at its run-time index, and the angles turned since the press.
MODEL3_KEY g_snapshot[kModel3Bones];
// Tells which g_snapshot entries belong to the present drag; the others may hold keys from an
// earlier one.
bool g_snapshotTaken[kModel3Bones];
// Whole degrees per axis (X, Y, Z), zeroed at each press and held within -90 to 90 by DragRotate.
float g_rotateAccum[3];
// The key frame window's pointer state.
int g_stripRow = -1, g_stripDownFrame = 0, g_stripLastX = 0, g_stripLastY = 0;

// Refreshes the current model before handing it out. The result can be null, and the entry points
// below test it before use.
Model3* Model() {
    Studio_CurrentUpdate();
    return Model3Edit_Model;
}

int BoneCount(const Model3* m) { return m ? std::clamp(m->boneCount, 0, kModel3Bones) : 0; }

// The motion number must lie within both the stored count and the real size of the vector, since
// the two are kept separately and either may be the smaller.
bool MotionValid(const Model3* m) { return m && m->motion >= 0 && m->motion < std::min(m->motionCount, (int)m->motions.size()); }

int MotionLength(const Model3* m) { return MotionValid(m) ? m->motions[(size_t)m->motion].length : 0; }

// The key list of `bone` in the current motion (grown to the motion list when short), null without one.
MODEL3_KEY_LIST* Keys(Model3* m, int bone) {
    if (!MotionValid(m) || bone < 0 || bone >= BoneCount(m)) return nullptr;
    MODEL3_BONE& b = m->bones[bone];
    // A bone may have fewer lists than the model has motions, so its vector is grown before it is
    // indexed. Growing can move the lists, so a pointer returned earlier for this bone should not
    // be kept across it.
    if ((int)b.keysPerMotion.size() <= m->motion) Model3_BoneMotionReserve(&b, m->motion + 1);
    MODEL3_KEY_LIST& list = b.keysPerMotion[(size_t)m->motion];
    // Brings the count back within the vector, which lets the loops elsewhere trust keyCount as
    // their bound.
    list.keyCount = std::clamp(list.keyCount, 0, (int)list.keys.size());
    return &list;
}

// Accepts a null list and answers -1, so callers can pass the result of Keys straight in and test
// only the index.
int KeyAt(const MODEL3_KEY_LIST* list, int frame) {
    for (int k = 0; list && k < list->keyCount; ++k)
        if (list->keys[(size_t)k].frame == frame) return k;
    return -1;
}

// Group keys belong to the motion, one track per group, so switching either the motion or
// ModelEdit_CurrentGroup changes the track. Null means there is no valid motion or the group is
// out of range.
MODEL3_GROUP_TRACK* Track(Model3* m) {
    if (!MotionValid(m) || ModelEdit_CurrentGroup < 0 || ModelEdit_CurrentGroup >= kModel3MaxGroups) return nullptr;
    MODEL3_GROUP_TRACK& t = m->motions[(size_t)m->motion].tracks[ModelEdit_CurrentGroup];
    t.keyCount = std::clamp(t.keyCount, 0, kModel3GroupTrackKeys);
    return &t;
}

int TrackKeyAt(const MODEL3_GROUP_TRACK* t, int frame) {
    for (int k = 0; t && k < t->keyCount; ++k)
        if (t->keys[k].frame == frame) return k;
    return -1;
}

// Turns animation on before applying the frame. Call it after a change of keys or of m->frame, or
// the displayed pose stays the old one.
void PoseApply(Model3* m) {
    m->animate = 1;
    Model3_MotionFrameApply(m);
}

// `bone` and every bone below it, in number order (a child always comes after its parent).
std::vector<int> Tree(const Model3* m, int bone) {
    std::vector<int> out;
    int n = BoneCount(m);
    if (bone < 0 || bone >= n) return out;
    bool in[kModel3Bones] = {};
    in[bone] = true;
    out.push_back(bone);
    for (int i = bone + 1; i < n; ++i) {
        // One pass is enough because a parent has been marked before its children are reached.
        // With parents 0, 1, 0, 2 for bones 1 to 4, Tree(1) gives 1, 2, 4. Bone 0 does not pass
        // membership on, so its tree is only itself.
        int p = BoneParent_Checked(i, m->bones[i].parent, n);
        if (p > 0 && in[p]) in[i] = true, out.push_back(i);
    }
    return out;
}

std::vector<int> Descendants(const Model3* m, int bone) {
    std::vector<int> t = Tree(m, bone);
    // Tree puts the bone itself first, so dropping the front leaves just those below it.
    if (!t.empty()) t.erase(t.begin());
    return t;
}

// A key at the current frame for one bone, holding its pose there. False when none could be made.
bool BoneKeyCreate(Model3* m, int bone) {
    MODEL3_KEY_LIST* list = Keys(m, bone);
    if (!list) return false;
    int at = KeyAt(list, m->frame);
    MODEL3_BONE& b = m->bones[bone];
    // A key already at this frame is kept untouched and counts as success, so callers may ask
    // repeatedly during a drag without losing edits.
    if (at >= 0) {
        b.keyIndex = at;
        return true;
    }
    // The key strip shows 256 keys a bone; more would be keys the user can neither see nor reach.
    if (list->keyCount >= kTimelineKeyMax) return false;
    // Finds the insertion place that keeps the list in frame order: with keys at 0, 10 and 20 and
    // the current frame 15, w ends at 2, before the key at 20.
    int w = 0;
    while (w < list->keyCount && list->keys[(size_t)w].frame < m->frame) ++w;
    // The interpolation below takes the bone's keyIndex and keyFactor, so the pose for this frame
    // is applied first, while the list is still unchanged.
    PoseApply(m);
    MODEL3_KEY key;
    key.frame = m->frame;
    key.position = {0, 0, 0};
    key.rotation = {0, 0, 0, 1};
    key.scale = {1, 1, 1};
    // With no keys there is nothing to interpolate, and the first key keeps the neutral values set
    // above: no offset, identity rotation, scale 1.
    if (list->keyCount > 0) {
        Model3_BoneKeyInterpolate(m, bone, b.keyIndex, b.keyFactor);
        key.position = b.keyPosition;
        key.rotation = b.animRotation;
        key.scale = b.animScale;
    }
    // Cuts off entries beyond keyCount before inserting, so that vector size and count are again
    // equal afterwards and later calls do not pick up stale keys.
    list->keys.resize((size_t)list->keyCount);
    list->keys.insert(list->keys.begin() + w, key);
    list->keyCount += 1;
    b.keyIndex = w;
    return true;
}

// Matches the exact frame only and returns null otherwise. The pointer goes into the bone's
// vector, so it must not be used after a key is inserted in or erased from the same list.
MODEL3_KEY* CurrentKey(Model3* m, int bone) {
    MODEL3_KEY_LIST* list = Keys(m, bone);
    int k = KeyAt(list, m ? m->frame : 0);
    return k >= 0 ? &list->keys[(size_t)k] : nullptr;
}

// The last key at or before the current frame (the run-time key), null without keys.
MODEL3_KEY* RuntimeKey(Model3* m, int bone) {
    MODEL3_KEY_LIST* list = Keys(m, bone);
    if (!list || list->keyCount <= 0) return nullptr;
    // Stays 0 when the first key lies after the current frame, so that key is returned rather than
    // null. Scanning to the end relies on the list being in frame order.
    int at = 0;
    for (int k = 0; k < list->keyCount; ++k)
        if (list->keys[(size_t)k].frame <= m->frame) at = k;
    return &list->keys[(size_t)at];
}

// Marks the windows for refilling and redraws the views without rebuilding the motion list;
// Model3Edit_Motion_ListsRefresh does that as well.
void Refresh() {
    Motion3DWindow.refresh = 1;
    Motion3DKeyRepaint = 1;
    MotionList3DWindow.refresh = 1;
    Studio_RedrawAll();
}

void KeyTurn(MODEL3_KEY* k, const Quat& q) {
    if (!k) return;
    Quaternion_Multiply(&k->rotation, &q);
    // Normalising after each product keeps rounding errors from building up over many small turns,
    // which would leave the quaternion no longer a pure rotation.
    Quaternion_Normalize(&k->rotation);
}

void RotateKey(Model3* m, int bone, const Quat& q) { KeyTurn(CurrentKey(m, bone), q); }

// Axis 0 is X, 1 is Y and any other value is Z; the angle is in degrees.
Quat AxisTurn(int axis, float degrees) {
    Mat4 r;
    if (axis == 0) Matrix_RotationX(&r, degrees);
    else if (axis == 1) Matrix_RotationY(&r, degrees);
    else Matrix_RotationZ(&r, degrees);
    Quat q;
    Quaternion_FromMatrix(&q, &r);
    return q;
}

// The descendants of `bone` get keys at the current frame turned by `q` (positions stay).
void ChildrenRotate(Model3* m, int bone, const Quat& q) {
    for (int c : Descendants(m, bone))
        if (BoneKeyCreate(m, c)) RotateKey(m, c, q);
}

void SnapshotTake(Model3* m) {
    // Runs over the full array, not just this model's bones, so flags left by a model with more
    // bones are cleared.
    for (int b = 0; b < kModel3Bones; ++b) {
        MODEL3_KEY* k = b < BoneCount(m) ? CurrentKey(m, b) : nullptr;
        g_snapshotTaken[b] = k != nullptr;
        if (k) g_snapshot[b] = *k;
    }
}

// Puts back position and rotation but not scale, and only for bones that had a key when the
// snapshot was taken.
void SnapshotRestore(Model3* m) {
    for (int b = 0; b < BoneCount(m); ++b)
        if (g_snapshotTaken[b])
            if (MODEL3_KEY* k = CurrentKey(m, b)) k->position = g_snapshot[b].position, k->rotation = g_snapshot[b].rotation;
}

// If no row carries the selected bone, the selected row stays as it was.
void SelectedRowFollow() {
    for (int r = 0; r < TimelineRowCount; ++r)
        if (TimelineRows[r].index == ModelEdit_SelectedBone) TimelineSelectedRow = r;
}

int FrameFromStrip(const Model3* m, int x) {
    int length = MotionLength(m);
    if (length <= 0) return 0;
    // At a scale of 10 one pixel is one frame. In a motion of 30 frames, a point 50 pixels right
    // of the strip's left edge gives 50 and wraps to 20, while one 5 pixels left of it gives -5
    // and becomes 25.
    int f = (x - KeyStripScrollX - kKeyStripLeft) * TimelineScale / 10;
    // A frame outside the motion comes back into it by whole lengths; a length of 0 has only frame 0.
    f %= length;
    if (f < 0) f += length;
    return f;
}

// Jumps to a nearby key of the selected bone and leaves the frame alone if none is close enough.
void KeySnap(Model3* m) {
    MODEL3_KEY_LIST* list = Keys(m, ModelEdit_SelectedBone);
    int best = 5, found = -1;
    for (int k = 0; list && k < list->keyCount; ++k) {
        // The added 3 shifts the catching range towards earlier frames. At frame 20, keys from 13
        // to 21 qualify and the one nearest to 17 wins; on a tie the first in the list stays.
        int d = std::abs(list->keys[(size_t)k].frame - m->frame + 3);
        if (d < best) best = d, found = list->keys[(size_t)k].frame;
    }
    if (found >= 0) m->frame = found, PoseApply(m);
}

void PlayButtonText() {
    Dlg_ItemTextSet(Motion3DWindow.window, 1255, Playing ? "停止(A)" : "再生(A)");
}

void TextureComboFill(WinHandle dialog, Model3* m) {
    WinHandle combo = Dlg_Item(dialog, 70);
    if (!combo) return;
    Win_MessageSend(combo, CB_RESETCONTENT, 0, 0);
    Win_MessageSend(combo, CB_ADDSTRING, 0, (WinLong)(intptr_t)" 0 : なし");
    char text[300];
    int n = m ? std::min<int>(m->textureCount, (int)m->textures.size()) : 0;
    // Row 0 is the "none" entry, so textures start at 1 and unused ones still get a row. That
    // keeps the row number equal to the texture number, which the dialog reads and writes directly
    // as the selection.
    for (int t = 1; t < n; ++t) {
        if (m->textures[(size_t)t].used) std::snprintf(text, sizeof text, "%2d : %s", t, m->textures[(size_t)t].file);
        else std::snprintf(text, sizeof text, "%2d :", t);
        Win_MessageSend(combo, CB_ADDSTRING, 0, (WinLong)(intptr_t)text);
    }
}

// ---- 3D_MOTION_DLG ----
WinLong Motion3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    bool fill = ToolWindow_Message(&Motion3DWindow, dialog, message);
    Model3* m = Model();
    char text[64];
    if (message == WM_INITDIALOG) {
        WinHandle kind = Dlg_Item(dialog, 72);
        Win_MessageSend(kind, CB_ADDSTRING, 0, (WinLong)(intptr_t)" ボーン　モーション");
        Win_MessageSend(kind, CB_ADDSTRING, 0, (WinLong)(intptr_t)"グループ モーション");
        TextureComboFill(dialog, m);
        return 1;
    }
    if (fill) {
        Dlg_ItemSend(dialog, 72, CB_SETCURSEL, (WinParam)MotionKind, 0);
        // Has to come before the values are read: it moves ModelEdit_SelectedKey to the key in
        // force at the current frame.
        Model3Edit_Motion_KeySelect();
        Dlg_ItemCheckSet(dialog, 1122, DragMode == 0);
        Dlg_ItemCheckSet(dialog, 1123, DragMode == 1);
        Dlg_ItemCheckSet(dialog, 1124, DragMode == 3);
        Dlg_ItemCheckSet(dialog, 1012, DragMode == 2);
        Dlg_ItemCheckSet(dialog, 57, MotionChildrenFollow);
        PlayButtonText();
        if (MotionKind == 0) {
            MODEL3_KEY_LIST* list = Keys(m, ModelEdit_SelectedBone);
            if (list && ModelEdit_SelectedKey >= 0 && ModelEdit_SelectedKey < list->keyCount) {
                const MODEL3_KEY& k = list->keys[(size_t)ModelEdit_SelectedKey];
                const float values[10] = {k.position.x, k.position.y, k.position.z, k.rotation.x, k.rotation.y,
                                          k.rotation.z, k.rotation.w, k.scale.x, k.scale.y, k.scale.z};
                // Control ids in the order of the values array above. The apply button has the
                // same table, and both must stay in step or a number would be written back to a
                // different component.
                static const int kIds[10] = {1290, 1299, 1292, 1293, 1294, 1295, 1300, 1296, 1297, 1298};
                for (int i = 0; i < 10; ++i) {
                    std::snprintf(text, sizeof text, "%3.3f", values[i]);
                    Dlg_ItemTextSet(dialog, kIds[i], text);
                }
            }
        } else if (MODEL3_GROUP_TRACK* t = Track(m)) {
            if (ModelEdit_SelectedKey >= 0 && ModelEdit_SelectedKey < t->keyCount)
                Dlg_ItemSend(dialog, 70, CB_SETCURSEL, (WinParam)t->keys[ModelEdit_SelectedKey].texture, 0);
        }
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam);
    switch (id) {
    case 72:
        if (Win_HighWord(wParam) == CBN_SELCHANGE) {
            int k = (int)Dlg_ItemSend(dialog, 72, CB_GETCURSEL, 0, 0);
            // The combo box reports -1 when nothing is selected, so only the two known kinds are
            // accepted.
            if (k == 0 || k == 1) MotionKind = k;
        }
        break;
    case 1255: Model3Edit_Motion_PlayToggle(); break;
    case 1238: Model3Edit_Motion_KeyCreate(); Model3Edit_UndoStep("キー 作成 ( モーション )"); break;
    case 1239: Model3Edit_Motion_KeyCopy(); break;
    // Copying comes first, because after the deletion the pose or group key to be copied would be
    // gone.
    case 1240: Model3Edit_Motion_KeyCopy(); Model3Edit_Motion_KeyDelete(); Model3Edit_UndoStep("カット ( モーション )"); break;
    case 1241: Model3Edit_Motion_KeyPaste(); Model3Edit_UndoStep("貼り付け ( モーション )"); break;
    case 1242: Model3Edit_Motion_KeyDelete(); Model3Edit_UndoStep("キー 消去 ( モーション )"); break;
    case 57: MotionChildrenFollow = MotionChildrenFollow ? 0 : 1; break;
    case 1122: DragMode = 0; break;
    case 1123: DragMode = 1; break;
    case 1124: DragMode = 3; break;
    case 1012: DragMode = 2; break;
    case 1289: {
        if (MotionKind == 0) {
            MODEL3_KEY_LIST* list = Keys(m, ModelEdit_SelectedBone);
            if (!list || ModelEdit_SelectedKey < 0 || ModelEdit_SelectedKey >= list->keyCount) break;
            MODEL3_KEY& k = list->keys[(size_t)ModelEdit_SelectedKey];
            float* values[10] = {&k.position.x, &k.position.y, &k.position.z, &k.rotation.x, &k.rotation.y,
                                 &k.rotation.z, &k.rotation.w, &k.scale.x, &k.scale.y, &k.scale.z};
            static const int kIds[10] = {1290, 1299, 1292, 1293, 1294, 1295, 1300, 1296, 1297, 1298};
            // A field that is not a number leaves its value as it was.
            for (int i = 0; i < 10; ++i) {
                float v;
                if (Dlg_ItemFloatGet(dialog, kIds[i], &v) && std::isfinite(v)) *values[i] = v;
            }
        } else if (MODEL3_GROUP_TRACK* t = Track(m)) {
            int tex = (int)Dlg_ItemSend(dialog, 70, CB_GETCURSEL, 0, 0);
            // No selection arrives as -1 and falls back to 0, the "none" row, before the value is
            // narrowed to 16 bits.
            if (tex < 0 || tex > 256) tex = 0;
            if (ModelEdit_SelectedKey >= 0 && ModelEdit_SelectedKey < t->keyCount) t->keys[ModelEdit_SelectedKey].texture = (int16_t)tex;
        }
        // The fields were written straight into the key, so the pose is rebuilt before the undo
        // step is recorded.
        PoseApply(m);
        Model3Edit_UndoStep("決定ボタン ( モーション )");
        break;
    }
    case 1243: Model3Edit_Motion_RotationReset(); break;
    case 1431: case 1432: case 1433: case 1434: case 1435: case 1436: Model3Edit_Motion_Turn(id); break;
    default: break;
    }
    Motion3DWindow.refresh = 1;
    Refresh();
    return 1;
}

// ---- MOTION_KEY_DLG ----
int RowAt(int y) {
    int top = KeyStripScrollY + kStripTop;
    if (y < top) return -1;
    int r = (y - top) / kKeyStripRowHeight;
    return r < TimelineRowCount ? r : -1;
}

WinLong MotionKeyDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    ToolWindow_Message(&MotionKeyWindow, dialog, message);
    Model3* m = Model();
    // The casts to 16 signed bits matter while the mouse is captured: to the left of or above the
    // window the coordinates are negative, and would otherwise read as values near 65535.
    int x = (int16_t)Win_LowWord((uintptr_t)lParam), y = (int16_t)Win_HighWord((uintptr_t)lParam);
    switch (message) {
    case WM_SIZE:
        // The canvas fills the window, whatever size the user gives it.
        if (WinHandle canvas = Dlg_Item(dialog, kKeyViewCanvasId)) {
            WinRect r;
            if (Win_ClientRectGet(dialog, &r)) Win_WindowMove(canvas, 0, 0, r.right - r.left, r.bottom - r.top, true);
        }
        Motion3DKeyRepaint = 1;
        return 0;
    case WM_MOUSEMOVE:
        g_stripRow = RowAt(y);
        if (!m) return 0;
        if (ZQ.MouseLeft || (wParam & MK_LBUTTON)) {
            // The comma keeps the pose call under the same test, so moving over the name column
            // does not scrub the frame.
            if (x > kKeyStripLeft) m->frame = FrameFromStrip(m, x), PoseApply(m);
        } else if (wParam & MK_RBUTTON) {
            // Scroll offsets are zero or negative; the limit at 0 stops the content from being
            // dragged past its start.
            KeyStripScrollX = std::min(0, KeyStripScrollX + x - g_stripLastX);
            KeyStripScrollY = std::min(0, KeyStripScrollY + y - g_stripLastY);
        } else if ((wParam & MK_MBUTTON) && x != g_stripLastX) {
            int dx = x - g_stripLastX;
            // Turns pixels into frames by the zoom: at a scale of 10, a move of 5 pixels gives 4
            // frames. Smaller products truncate to 0 and are raised to one frame in the drag's
            // direction, so slow drags still have an effect.
            int n = (int)((float)TimelineScale * (float)dx * 0.08f);
            if (n == 0) n = dx > 0 ? 1 : -1;
            Model3Edit_Motion_KeyTiming(n);
            // The current frame moves by the same offset, also held at 0, so that the next mouse
            // move finds the key at its new place. This must follow the re-timing, which looks for
            // the key at the old frame.
            m->frame = std::max(0, m->frame + n);
            PoseApply(m);
        }
        g_stripLastX = x, g_stripLastY = y;
        Motion3DKeyRepaint = 1;
        Studio_RedrawAll();
        return 0;
    case WM_LBUTTONDOWN: {
        Win_CaptureSet(dialog);
        g_stripLastX = x, g_stripLastY = y;
        if (!m) return 0;
        // Taken before the click changes the frame. On release, snapping to a key runs only if the
        // frame is the same as it was before the press.
        g_stripDownFrame = m->frame;
        int r = RowAt(y);
        if (r >= 0) {
            TIMELINE_ROW& row = TimelineRows[r];
            TimelineSelectedRow = r;
            if (row.index >= 0 && row.index < BoneCount(m)) {
                ModelEdit_SelectedBone = row.index;
                // The expand box is 15 pixels wide and indented 16 per level: at depth 2 it covers
                // x from 33 to 47. Toggling it rebuilds the rows, so the row reference is not used
                // again afterwards.
                int box = 1 + 16 * row.depth;
                if (x >= box && x < box + 15 && row.firstChild > 0) {
                    MODEL3_BONE& b = m->bones[row.index];
                    b.expanded = b.expanded ? 0 : 1;
                    TimelineRows_ResetZQP();
                }
            }
            Model3Edit_BoneListRefresh();
        }
        if (x > kKeyStripLeft) m->frame = FrameFromStrip(m, x);
        else if (m->bones[std::clamp(ModelEdit_SelectedBone, 0, kModel3Bones - 1)].keyIndex == 0) m->frame = 0;
        PoseApply(m);
        Refresh();
        return 0;
    }
    case WM_LBUTTONUP:
        Win_CaptureRelease();
        if (m && m->frame == g_stripDownFrame && x > kKeyStripLeft) KeySnap(m);
        Refresh();
        return 0;
    case WM_LBUTTONDBLCLK:
        if (m && x > kKeyStripLeft) m->frame = FrameFromStrip(m, x);
        Model3Edit_Motion_KeyCreate();
        Model3Edit_UndoStep("キー 作成 ( モーション )");
        Model3Edit_Motion_ListsRefresh();
        return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        Win_CaptureSet(dialog);
        g_stripLastX = x, g_stripLastY = y;
        return 0;
    case WM_RBUTTONUP: Win_CaptureRelease(); return 0;
    case WM_MBUTTONUP:
        Win_CaptureRelease();
        // The moves themselves record no undo, so a whole middle-button drag becomes one step
        // here.
        Model3Edit_UndoStep("キータイミング ( モーション )");
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_DELETE) {
            Model3Edit_Motion_KeyDelete();
            Model3Edit_UndoStep("キー 消去 ( モーション )");
            Refresh();
        }
        return 0;
    default: return 0;
    }
}

// ---- drags ----
void DragMove(Model3* m, MODEL3_KEY* k, float dx, float dy) {
    int type = CurrentView ? CurrentView->viewType : 4;
    if (type == 0) {
        if (GizmoAxis == 0) k->position.x += (dx - dy) * 0.05f;
        else if (GizmoAxis == 1) k->position.y += (dx - dy) * 0.05f;
        else k->position.z -= (dx + dy) * 0.05f;
    } else if (type == 1) {
        k->position.x += dx * 0.05f, k->position.y -= dy * 0.05f;
    } else if (type == 2) {
        k->position.x += dx * 0.05f, k->position.z -= dy * 0.05f;
    } else if (type == 3) {
        k->position.z += dx * 0.05f, k->position.y -= dy * 0.05f;
    }
    (void)m;
}

// Adds 0.01 per pixel to the scale rather than multiplying it. View type 0 changes the three
// components together, while the flat views change the two axes they show.
void DragScale(MODEL3_KEY* k, float dx, float dy) {
    int type = CurrentView ? CurrentView->viewType : 4;
    if (type == 0) {
        float s = dx * 0.01f - dy * 0.01f;
        k->scale = {k->scale.x + s, k->scale.y + s, k->scale.z + s};
    } else if (type == 1) {
        k->scale.x += dx * 0.01f, k->scale.y -= dy * 0.01f;
    } else if (type == 2) {
        k->scale.x += dx * 0.01f, k->scale.z -= dy * 0.01f;
    } else if (type == 3) {
        k->scale.z += dx * 0.01f, k->scale.y -= dy * 0.01f;
    }
}

void DragRotate(Model3* m, int bone, float dx, float dy) {
    int type = CurrentView ? CurrentView->viewType : 4;
    // Only whole degrees count. A combined move of 3 pixels gives 0.9 and is dropped, while 15
    // pixels give 4.5 and turn by 4.
    int step = (int)((dx - dy) * 0.3f);
    if (step == 0 || type == 4) return;
    // 0 about X, 1 about Y, 2 about Z.
    int axis = type == 3 ? 0 : type == 2 ? 1 : type == 1 ? 2 : (MotionRotateAxis == 1 ? 0 : MotionRotateAxis == 2 ? 2 : 1);
    // Each step starts again from the keys as they were at the press and applies the total angle.
    // Without the restore, the accumulated angle would be added anew on every mouse move.
    SnapshotRestore(m);
    g_rotateAccum[axis] = std::clamp(g_rotateAccum[axis] + (float)step, -90.0f, 90.0f);
    Quat q = AxisTurn(axis, axis == 2 ? -g_rotateAccum[axis] : g_rotateAccum[axis]);
    RotateKey(m, bone, q);
    // The children are in the snapshot too, because the press creates keys for the whole subtree
    // before taking it.
    if (MotionChildrenFollow) ChildrenRotate(m, bone, q);
}

// One inverse-kinematics step on the Side view's bone positions (see the frame hook).
void IKStep(Model3* m) {
    int end = ModelEdit_SelectedBone, n = BoneCount(m);
    if (end <= 0 || end >= n) return;
    int mid = BoneParent_Checked(end, m->bones[end].parent, n);
    int root = BoneParent_Checked(mid, m->bones[mid].parent, n);
    if (mid <= 0) return;
    auto sq = [](float a, float b) { return a * a + b * b; };
    const int* pe = BoneScreenPositions[end];
    const int* pm = BoneScreenPositions[mid];
    // Both distances are squared, measured from the middle joint, which avoids the square roots
    // since they are only compared.
    float reach = sq((float)(pe[0] - pm[0]), (float)(pe[1] - pm[1]));
    float want = sq((float)(MotionIKTarget[0] - pm[0]), (float)(MotionIKTarget[1] - pm[1]));
    auto turn = [&](int bone, float degrees) {
        // Bone 0 is never turned, so a chain without a usable upper bone still gets the direction
        // step.
        if (bone <= 0 || !BoneKeyCreate(m, bone)) return;
        Quat q = AxisTurn(0, degrees);
        RotateKey(m, bone, q);
        if (MotionChildrenFollow) ChildrenRotate(m, bone, q);
    };
    // The margin of 20 squared pixels prevents endless swinging around the goal. With the end 100
    // pixels away and the target 90, 10000 - 20 exceeds 8100 and the root turns by 0.3 degrees.
    if (reach - 20 > want) turn(root, 0.3f);
    else if (want > reach + 20) turn(root, -0.3f);
    float e = std::atan2((float)(pe[0] - pm[0]), (float)(pe[1] - pm[1]));
    float h = std::atan2((float)(MotionIKTarget[0] - pm[0]), (float)(MotionIKTarget[1] - pm[1]));
    // Nothing turns while the two directions are within 0.1 radian of each other, about 6 degrees.
    if (e > h + 0.1f) turn(mid, 0.6f);
    else if (e < h - 0.1f) turn(mid, -0.6f);
    PoseApply(m);
    Studio_RedrawAll();
}

// True when focus is nowhere, on the main window, on one of the two key windows themselves or in a
// view. A text field with focus is a different window handle, so typing there does not trigger the
// shortcuts.
bool MenuActiveForKeys() {
    WinHandle f = Win_FocusGet();
    return !f || f == Win_MainWindow() || f == Motion3DWindow.window || f == MotionKeyWindow.window || FocusViewIndex > 0;
}

void ZqmLoad() {
    Model3* m = Model();
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "ZQM", "読み込む ZQM ファイルを選択して下さい", "");
    if (m && name && name[0] && ZQM_Load(Studio_CurrentModelIndex(), name)) {
        int motions = std::min(m->motionCount, (int)m->motions.size());
        // The loaded file may bring more motions than the bones had lists for, so each bone is
        // extended to the new count before the pose is applied.
        for (int b = 0; b < BoneCount(m); ++b) Model3_BoneMotionReserve(&m->bones[b], motions);
        if (m->motion < 0 || m->motion >= motions) m->motion = 0;
        m->frame = 0;
        PoseApply(m);
        Model3Edit_UndoStep("モーションリスト読み込み");
        Model3Edit_Motion_ListsRefresh();
    }
    ZQ.FrameTimeReset();
}

void ZqmSave() {
    Model3* m = Model();
    if (!m) {
        ZQ.MessageShow(kFileMenuNothingToSave);
        return;
    }
    std::string def = m->file[0] ? std::string(FileExtensionRemove(m->file)) + ".ZQM" : std::string("新規.ZQM");
    const char* name = ZQ.FileSaveDialog(Win_MainWindow(), "ZQM", "名前を付けてファイルに保存", def.c_str());
    if (name && name[0]) ZQM_Save(Studio_CurrentModelIndex(), name);
    // Runs after a cancelled dialog as well, as does the matching call in ZqmLoad.
    ZQ.FrameTimeReset();
}
}  // namespace

// ---- operations ----
void Model3Edit_Motion_KeySelect() {
    Model3* m = Model3Edit_Model;
    // The index stays 0 both when there are no keys and when the first key lies after the current
    // frame.
    ModelEdit_SelectedKey = 0;
    if (!m) return;
    if (MotionKind == 0) {
        MODEL3_KEY_LIST* list = Keys(m, ModelEdit_SelectedBone);
        for (int k = 0; list && k < list->keyCount; ++k)
            if (list->keys[(size_t)k].frame <= m->frame) ModelEdit_SelectedKey = k;
    } else if (MODEL3_GROUP_TRACK* t = Track(m)) {
        for (int k = 0; k < t->keyCount; ++k)
            if (t->keys[k].frame <= m->frame) ModelEdit_SelectedKey = k;
    }
}

void Model3Edit_Motion_KeyCreate() {
    Model3* m = Model();
    if (!m || Playing || !MotionValid(m)) return;
    if (MotionKind == 0) {
        // Bone 0 and "no selection" are refused alike, so bone keys start at bone 1 for this
        // operation, as they do for deleting and pasting.
        if (ModelEdit_SelectedBone <= 0) return;
        for (int b : Tree(m, ModelEdit_SelectedBone)) BoneKeyCreate(m, b);
        PoseApply(m);
    } else if (MODEL3_GROUP_TRACK* t = Track(m)) {
        // A track holds 16 keys; a 17th has nowhere to go and is not made.
        if (TrackKeyAt(t, m->frame) >= 0 || t->keyCount >= kModel3GroupTrackKeys) return;
        int w = 0;
        while (w < t->keyCount && t->keys[w].frame <= m->frame) ++w;
        // Moves later keys up from the back so that none is overwritten. Inserting frame 15 into
        // 0, 10, 20 shifts 20 to slot 3 and frees slot 2; the limit test above guarantees the
        // extra slot.
        for (int k = t->keyCount; k > w; --k) t->keys[k] = t->keys[k - 1];
        t->keys[w] = MODEL3_GROUP_KEY{};
        t->keys[w].frame = m->frame;
        t->keyCount += 1;
    }
    Refresh();
}

void Model3Edit_Motion_KeyDelete() {
    Model3* m = Model();
    if (!m || Playing || !MotionValid(m)) return;
    if (MotionKind == 0) {
        if (ModelEdit_SelectedBone <= 0) return;
        for (int b : Tree(m, ModelEdit_SelectedBone)) {
            MODEL3_KEY_LIST* list = Keys(m, b);
            int k = KeyAt(list, m->frame);
            // Descendants without a key at this frame are passed over, and the deletion goes on
            // with the rest of the tree.
            if (k < 0) continue;
            list->keys.erase(list->keys.begin() + k);
            list->keyCount -= 1;
        }
        PoseApply(m);
    } else if (MODEL3_GROUP_TRACK* t = Track(m)) {
        int k = TrackKeyAt(t, m->frame);
        if (k < 0) return;
        // Closes the gap by moving later keys down one slot, which keeps the track in frame order.
        for (int i = k; i + 1 < t->keyCount; ++i) t->keys[i] = t->keys[i + 1];
        t->keyCount -= 1;
    }
    Refresh();
}

void Model3Edit_Motion_KeyCopy() {
    Model3* m = Model();
    if (!m || !MotionValid(m)) return;
    if (MotionKind == 0) {
        // Samples the pose of all bones at this frame, so copying works between keys too and does
        // not depend on the selected bone. The paste decides which of them are used.
        PoseApply(m);
        for (int b = 0; b < BoneCount(m); ++b) {
            MODEL3_BONE& bone = m->bones[b];
            Model3_BoneKeyInterpolate(m, b, bone.keyIndex, bone.keyFactor);
            g_clipboard[b] = MODEL3_KEY{m->frame, bone.keyPosition, bone.animRotation, bone.animScale};
        }
        g_clipboardFull = true;
    } else if (MODEL3_GROUP_TRACK* t = Track(m)) {
        // Group copy keeps the current group's key at the current frame.
        int k = TrackKeyAt(t, m->frame);
        // Copying where there is no group key empties the group clipboard, so a later paste does
        // nothing instead of bringing back an older key.
        g_groupClipboardFull = k >= 0;
        if (k >= 0) g_groupClipboard = t->keys[k];
    }
}

void Model3Edit_Motion_KeyPaste() {
    Model3* m = Model();
    if (!m || Playing || !MotionValid(m)) return;
    if (MotionKind == 0) {
        if (ModelEdit_SelectedBone <= 0 || !g_clipboardFull) return;
        // Makes sure there are keys to overwrite at this frame, for the selected bone and those
        // below it. A bone whose list is full and has no key here yields null below and is
        // skipped.
        Model3Edit_Motion_KeyCreate();
        for (int b : Tree(m, ModelEdit_SelectedBone))
            if (MODEL3_KEY* k = CurrentKey(m, b)) {
                *k = g_clipboard[b];
                // The copied key still carries the frame it came from. Leaving it would put the
                // key at the wrong time and break the list's frame order.
                k->frame = m->frame;
            }
        PoseApply(m);
    } else {
        // Pasting writes the copied group key at the current frame, never an empty one over another key.
        if (!g_groupClipboardFull) return;
        Model3Edit_Motion_KeyCreate();
        MODEL3_GROUP_TRACK* t = Track(m);
        int k = TrackKeyAt(t, m->frame);
        if (k < 0) return;
        t->keys[k] = g_groupClipboard;
        t->keys[k].frame = m->frame;
    }
    Refresh();
}

// Shifts the keys at the current frame by an offset in frames, stopping at 0: from frame 3 with an
// offset of -5 the target is 0. It neither moves m->frame nor records undo; the key window does
// both.
void Model3Edit_Motion_KeyTiming(int offset) {
    Model3* m = Model();
    if (!m || !MotionValid(m)) return;
    int target = std::max(0, m->frame + offset);
    if (MotionKind == 0) {
        std::vector<int> bones = {ModelEdit_SelectedBone};
        if (MotionChildrenFollow) {
            std::vector<int> d = Descendants(m, ModelEdit_SelectedBone);
            bones.insert(bones.end(), d.begin(), d.end());
        }
        for (int b : bones) {
            MODEL3_KEY_LIST* list = Keys(m, b);
            int k = KeyAt(list, m->frame);
            // A move onto a frame that holds another key of the same bone is refused.
            if (k < 0 || KeyAt(list, target) >= 0) continue;
            list->keys[(size_t)k].frame = target;
            // Passing over a neighbouring key changes the order, and the lookups for the key in
            // force depend on ascending frames, so the list is sorted again.
            std::stable_sort(list->keys.begin(), list->keys.begin() + list->keyCount,
                             [](const MODEL3_KEY& a, const MODEL3_KEY& b) { return a.frame < b.frame; });
        }
    } else if (MODEL3_GROUP_TRACK* t = Track(m)) {
        int k = TrackKeyAt(t, m->frame);
        if (k >= 0 && TrackKeyAt(t, target) < 0) {
            t->keys[k].frame = target;
            std::stable_sort(t->keys, t->keys + t->keyCount,
                             [](const MODEL3_GROUP_KEY& a, const MODEL3_GROUP_KEY& b) { return a.frame < b.frame; });
        }
    }
    Motion3DKeyRepaint = 1;
}

void Model3Edit_Motion_RotationReset() {
    Model3* m = Model();
    if (!m || Playing) return;
    // Resets the key in force, which may lie before the current frame, and creates none for the
    // selected bone. The descendants below do get keys at the current frame.
    if (MODEL3_KEY* k = RuntimeKey(m, ModelEdit_SelectedBone)) k->rotation = {0, 0, 0, 1};
    if (MotionChildrenFollow)
        for (int c : Descendants(m, ModelEdit_SelectedBone))
            if (BoneKeyCreate(m, c)) CurrentKey(m, c)->rotation = {0, 0, 0, 1};
    PoseApply(m);
    Model3Edit_UndoStep("回転リセット ( モーション )");
}

void Model3Edit_Motion_Turn(int button) {
    Model3* m = Model();
    if (!m || button < 1431 || button > 1436) return;
    static const char* const kLabels[6] = {"回転Ｘ Down ( モーション )", "回転Ｘ Up ( モーション )", "回転Ｙ Down ( モーション )",
                                           "回転Ｙ Up ( モーション )",   "回転Ｚ Down ( モーション )", "回転Ｚ Up ( モーション )"};
    int i = button - 1431;
    // The X row turns about Y, the Y row about X; the Z row's "<" turns forward.
    int axis = i < 2 ? 1 : i < 4 ? 0 : 2;
    // Buttons 1431 to 1434 alternate -8 and 8 degrees and the last pair is reversed. For example
    // 1433 has index 2, so it turns about X by -8, and 1435 turns about Z by 8.
    float degrees = i < 4 ? (i % 2 == 0 ? -8.0f : 8.0f) : (i == 4 ? 8.0f : -8.0f);
    KeyTurn(RuntimeKey(m, ModelEdit_SelectedBone), AxisTurn(axis, degrees));
    PoseApply(m);
    Model3Edit_UndoStep(kLabels[i]);
}

// Answers -1 when there is no earlier key, since 0 is a valid frame. With keys at 0, 10 and 20 and
// the current frame 10, the result is 0. In bone mode the keys come from the selected timeline
// row, not from the bone's list.
int Model3Edit_Motion_PrevKeyFrame() {
    Model3* m = Model3Edit_Model;
    int best = -1;
    if (!m) return best;
    if (MotionKind == 0) {
        if (TimelineSelectedRow < 0 || TimelineSelectedRow >= TimelineRowCount) return best;
        const TIMELINE_ROW& r = TimelineRows[TimelineSelectedRow];
        for (int k = 0; k < r.keyCount; ++k)
            if (r.keyFrame[k] < m->frame) best = std::max(best, r.keyFrame[k]);
    } else if (MODEL3_GROUP_TRACK* t = Track(m)) {
        for (int k = 0; k < t->keyCount; ++k)
            if (t->keys[k].frame < m->frame) best = std::max(best, t->keys[k].frame);
    }
    return best;
}

int Model3Edit_Motion_NextKeyFrame() {
    Model3* m = Model3Edit_Model;
    int best = -1;
    if (!m) return best;
    // Keeps the smallest frame after the current one, so the keys need not be in order; best below
    // 0 means none has been found yet.
    auto take = [&](int f) { if (f > m->frame && (best < 0 || f < best)) best = f; };
    if (MotionKind == 0) {
        if (TimelineSelectedRow < 0 || TimelineSelectedRow >= TimelineRowCount) return best;
        const TIMELINE_ROW& r = TimelineRows[TimelineSelectedRow];
        for (int k = 0; k < r.keyCount; ++k) take(r.keyFrame[k]);
    } else if (MODEL3_GROUP_TRACK* t = Track(m)) {
        for (int k = 0; k < t->keyCount; ++k) take(t->keys[k].frame);
    }
    return best;
}

void Model3Edit_Motion_GotoPrevKey() {
    Model3* m = Model();
    // Refused while the left or middle button is down: drags look up their key at the current
    // frame, and a jump would make them lose it or change another.
    if (!m || ZQ.MouseLeft || ZQ.MouseMiddle || !MenuActiveForKeys()) return;
    int f = Model3Edit_Motion_PrevKeyFrame();
    if (f >= 0) m->frame = f;
    PoseApply(m);
    Model3Edit_BoneListRefresh();
    Model3Edit_Motion_ListsRefresh();
}

void Model3Edit_Motion_GotoNextKey() {
    Model3* m = Model();
    if (!m || ZQ.MouseLeft || ZQ.MouseMiddle || !MenuActiveForKeys()) return;
    int f = Model3Edit_Motion_NextKeyFrame();
    if (f >= 0) m->frame = f;
    PoseApply(m);
    Model3Edit_BoneListRefresh();
    Model3Edit_Motion_ListsRefresh();
}

// Playback starts from frame 0, and stopping goes back to the frame being edited. Creating,
// deleting and pasting keys are refused while Playing is set.
void Model3Edit_Motion_PlayToggle() {
    Model3* m = Model();
    if (!m) return;
    if (!Playing) {
        MotionSavedFrame = m->frame;
        m->frame = 0;
        m->frameFraction = 0;
        Playing = 1;
        PoseApply(m);
    } else {
        Playing = 0;
        m->frame = MotionSavedFrame;
        PoseApply(m);
        Motion3DKeyRepaint = 1;
        RenderTex_Request(0);
        ToolDlg_RefreshAll();
    }
    PlayButtonText();
    Refresh();
}

void Model3Edit_Motion_ListsRefresh() {
    Motion3DWindow.refresh = 1;
    MotionKeyWindow.refresh = 1;
    Motion3DKeyRepaint = 1;
    MotionList3DWindow.refresh = 1;
    MotionList_FillZQP();
    Studio_RedrawAll();
}

void Model3Edit_Motion_Shortcut(int key) {
    switch (key) {
    case VK_LEFT: Model3Edit_Motion_GotoPrevKey(); break;
    case VK_RIGHT: Model3Edit_Motion_GotoNextKey(); break;
    case VK_UP:
        if (!ZQ.MouseLeft && !ZQ.MouseMiddle) Studio_RedrawAll();
        break;
    case 'A':
        // Not while the letter is typed into another window's field (the motion list's name).
        if (MenuActiveForKeys()) Model3Edit_Motion_PlayToggle();
        break;
    case 'G': DragMode = 2; break;
    // Toggles between rotating and IK: from mode 1 it goes to 3, and from any other mode to 1.
    case 'R': DragMode = DragMode == 1 ? 3 : 1; break;
    case 'T': DragMode = 0; break;
    // Keys not handled here leave without marking the dialog for refilling.
    default: return;
    }
    Motion3DWindow.refresh = 1;
}

// ---- sub-mode handlers ----
void Model3Edit_Motion_Enter() {
    ZQ.RenderKind = 5;
    // The slot is chosen before Model() is called, because that call refreshes which model is
    // current.
    CurrentModelSlot = 0;
    Model3* m = Model();
    if (m && m->boneCount > 1 && ModelEdit_SelectedBone < 1) ModelEdit_SelectedBone = 1;
    if (TimelineSelectedRow < 1) TimelineSelectedRow = 1;
    if (m) {
        if (!MotionValid(m)) m->motion = 0;
        m->frame = 0;
        PoseApply(m);
    }
    DragMode = 1;
    KeyStripNameWidth = 0, KeyStripTop = 90;
    int sw, sh;
    Model3Edit_ScreenSize(&sw, &sh);
    // Windows already open are kept where the user put them; only newly opened ones are placed.
    // The same holds for the two below.
    if (!Win_WindowExists(Motion3DWindow.window)) {
        WinHandle w = ToolWindow_Open(&Motion3DWindow, StudioRes_Dialog("3D_MOTION_DLG"), Motion3DDlgProc, false);
        if (w) Win_WindowMove(w, sw - 283, sh - 400, 283, 381, true);
    }
    if (!Win_WindowExists(MotionKeyWindow.window)) {
        WinHandle w = ToolWindow_Open(&MotionKeyWindow, StudioRes_Dialog("MOTION_KEY_DLG"), MotionKeyDlgProc, false);
        if (w) Win_WindowMove(w, 0, sh - 600, 400, 581, true);
    }
    if (!Win_WindowExists(MotionList3DWindow.window)) {
        WinHandle w = ToolWindow_Open(&MotionList3DWindow, StudioRes_Dialog("3D_MOTION_LIST_DLG"), MotionList3DDlgProc, false);
        if (w) {
            Win_WindowMove(w, sw - 228, 47, 228, 393, true);
            MotionListBox = Dlg_Item(w, kMotionListId);
            // The list box is created by hand only if the dialog template has no control with that
            // id.
            if (!MotionListBox) MotionListBox = Dlg_ControlCreate(w, DLGC_LIST, kMotionListId, "", 0, 105, 222, 265, 0);
        }
    }
    TimelineRows_ResetZQP();
    SelectedRowFollow();
    Model3Edit_Motion_ListsRefresh();
}

void Model3Edit_Motion_Leave() {
    Playing = 0;
    ToolWindow_Close(&Motion3DWindow);
    ToolWindow_Close(&MotionList3DWindow);
    // The list box is a child of the window just closed, so the handle is dropped with it and not
    // used afterwards.
    MotionListBox = nullptr;
    ToolWindow_Close(&MotionKeyWindow);
}

void Model3Edit_Motion_Frame() {
    Model3* m = Model();
    Motion3DKeyRepaint = 1;
    SelectedRowFollow();
    Model3Edit_Motion_KeySelect();
    Draw3D_Set(1);
    if (!m) return;
    m->animate = 1;
    if (DragMode == 3 && MotionIKActive && CurrentView && CurrentView->viewType == 3) IKStep(m);
    // Display mode 2 applies during playback and while the left button is held, mode 3 otherwise.
    m->displayMode = (Playing || ZQ.MouseLeft) ? 2 : 3;
    // From here on the hook picks a bone with the middle button alone, in a flat view and with
    // playback stopped; Z together with the mouse is left out.
    if (Playing || !ZQ.MouseMiddle || ZQ.MouseLeft || ZQ.MouseRight || ZQ.Key['Z']) return;
    if (!CurrentView || CurrentView->viewType < 1 || CurrentView->viewType > 3) return;
    int id = Studio_CurrentModelIndex(), best = -1;
    float bestD = 99999.9f;
    for (int b = 0; b < BoneCount(m); ++b) {
        int x, y;
        // If one bone cannot be mapped, the pick is given up and the selection stays as it was.
        if (!Edit3D_OrthoMap(CurrentView, Model3_BonePositionGet(id, b), &x, &y)) return;
        float d = (float)(std::abs(x - EditMouseX) + std::abs(y - EditMouseY));
        // Compares horizontal plus vertical distance; at equal distance the higher bone number
        // wins.
        if (d <= bestD) bestD = d, best = b;
    }
    Edit3D_BoneSelect(best);
    SelectedRowFollow();
}

void Model3Edit_Motion_Overlay() {
    EDIT_VIEW* view = CurrentView;
    Model3* m = Model3Edit_Model;
    if (!m || !view) return;
    int type = view->viewType, id = Studio_CurrentModelIndex();
    bool ortho = type >= 1 && type <= 3;
    // Gives one way to reach the screen from both kinds of view. A false result means the point
    // must not be drawn: the flat mapping failed, or the projected depth is negative.
    auto map = [&](const Vec3& p, int* x, int* y) {
        if (ortho) return Edit3D_OrthoMap(view, p, x, y);
        Vec3 s = ZQ.WorldTo2D(p.x, p.y, p.z);
        *x = (int)s.x, *y = (int)s.y;
        return s.z >= 0;
    };
    if (ortho || Playing) {
        // Positions and skin entries are both indexed by vertex, so the smallest of the three
        // sizes is the safe bound for the edges below.
        int vc = std::min({m->vertexCount, (int)m->positions.size(), (int)m->skin.size()});
        bool skinned = m->animate && (int)m->skinnedPositions.size() >= vc;
        int sel = ModelEdit_SelectedBone;
        auto colour = [&](int v, int* rgb) {
            const MODEL3_VERTEX_SKIN& s = m->skin[(size_t)v];
            // A vertex stores one weight: bone1 gets it and bone2 gets the remainder. -1 marks a
            // vertex not tied to the selected bone, which is drawn grey.
            float w = s.bone1 == sel ? s.weight : s.bone2 == sel ? 1.0f - s.weight : -1.0f;
            // Blends from blue to red with the influence: weight 1 gives 224, 0, 0 and weight 0.25
            // gives 56, 0, 168.
            if (BoneCount(m) > 1 && sel > 0 && w >= 0) rgb[0] = (int)(w * 224), rgb[1] = 0, rgb[2] = (int)((1 - w) * 224);
            else rgb[0] = rgb[1] = rgb[2] = 146;
        };
        Edit3D_ForEachEdge(m, false, [&](int, int, int a, int z) {
            if (a >= vc || z >= vc) return;
            const Vec3& pa = skinned ? m->skinnedPositions[(size_t)a] : m->positions[(size_t)a];
            const Vec3& pz = skinned ? m->skinnedPositions[(size_t)z] : m->positions[(size_t)z];
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0, c0[3], c1[3];
            if (!map(pa, &x0, &y0) || !map(pz, &x1, &y1)) return;
            colour(a, c0), colour(z, c1);
            Line2D_DrawEx((float)x0, (float)y0, c0[0], c0[1], c0[2], 255, 0, 0, (float)x1, (float)y1, c1[0], c1[1], c1[2], 255,
                          0, 0);
        });
        for (int b = 0; b < BoneCount(m); ++b) {
            int x, y;
            if (!map(Model3_BonePositionGet(id, b), &x, &y)) continue;
            // Only this view type feeds IKStep, so the positions of other views must not overwrite
            // these.
            if (type == 3) BoneScreenPositions[b][0] = x, BoneScreenPositions[b][1] = y;
            int c = b == sel ? 255 : 180;
            Line2D_Draw((float)x - 5, (float)y - 5, (float)x + 5, (float)y + 5, c, c, 0, 255);
            Line2D_Draw((float)x + 5, (float)y - 5, (float)x - 5, (float)y + 5, c, c, 0, 255);
            int p = m->bones[b].parent, px, py;
            // Bones whose parent is bone 0 get no connecting line.
            if (p > 0 && p < b && map(Model3_BonePositionGet(id, p), &px, &py))
                Line2D_Draw((float)x, (float)y, (float)px, (float)py, 164, 164, 0, 255);
        }
    }
    if (type == 0 && DragMode == 1 && ModelEdit_SelectedBone > 0) {
        Vec3 c = Model3_BonePositionGet(id, ModelEdit_SelectedBone);
        int nearest = -1;
        float nearestD = 1e9f;
        // Rings in the order: about Y (in x-z), about X (in y-z), about Z (in x-y).
        for (int ring = 0; ring < 3; ++ring) {
            int hl = ring == MotionRotateAxis ? 255 : 128;
            Vec3 prev{};
            // Goes to 32 inclusive so that the last segment closes the circle; step 0 only
            // supplies the first point.
            for (int s = 0; s <= 32; ++s) {
                float a = (float)s / 32.0f * 6.2831853f, u = std::cos(a) * 1.5f, v = std::sin(a) * 1.5f;
                Vec3 p = ring == 0 ? Vec3{c.x + u, c.y, c.z + v} : ring == 1 ? Vec3{c.x, c.y + u, c.z + v} : Vec3{c.x + u, c.y + v, c.z};
                Vec3 sp = ZQ.WorldTo2D(p.x, p.y, p.z);
                // The distance is taken to the 33 sampled points, not to the segments between
                // them.
                float d = std::fabs(sp.x - (float)EditMouseX) + std::fabs(sp.y - (float)EditMouseY);
                if (d < nearestD) nearestD = d, nearest = ring;
                if (s > 0 && sp.z >= 0 && prev.z >= 0)
                    Line2D_Draw(prev.x, prev.y, sp.x, sp.y, ring == 1 ? hl : 0, ring == 0 ? hl : 0, ring == 2 ? hl : 0, 255);
                prev = sp;
            }
        }
        // The choice is frozen while a button is down, so a drag keeps its axis even when the
        // mouse comes nearer to another ring.
        if (!ZQ.MouseLeft && !ZQ.MouseMiddle && !ZQ.MouseRight && nearest >= 0) MotionRotateAxis = nearest;
    }
    if (type == 0) Edit3D_PerspectiveMarkers();
}

void Model3Edit_Motion_LButtonDown() {
    Model3* m = Model();
    if (!m || Playing) return;
    g_rotateAccum[0] = g_rotateAccum[1] = g_rotateAccum[2] = 0;
    if (MotionKind == 0 && ModelEdit_SelectedBone > 0) {
        // Keys are created before the snapshot, or the drag would have nothing to change and
        // nothing to return to.
        Model3Edit_Motion_KeyCreate();
        SnapshotTake(m);
    }
    MotionIKActive = 1;
    MotionIKTarget[0] = EditMouseX, MotionIKTarget[1] = EditMouseY;
    Studio_RedrawAll();
}

void Model3Edit_Motion_LButtonUp() {
    MotionIKActive = 0;
    // The mouse moves only set this flag and the label, so a drag of any length becomes a single
    // undo step, and a click without movement adds none from here.
    if (Studio.pendingUndo) {
        Studio.pendingUndo = 0;
        Undo_Push();
    }
    Studio_RedrawAll();
}

void Model3Edit_Motion_MButtonDown() {}

void Model3Edit_Motion_MouseMove() {
    Model3* m = Model();
    int b = ModelEdit_SelectedBone;
    if (!m || !ZQ.MouseLeft || ZQ.MouseRight || ZQ.MouseMiddle || Playing || ZQ.Key['Z'] || b <= 0 || MotionKind != 0) return;
    // Drags change a key at exactly the current frame, normally the one made at the press; without
    // it the move is ignored.
    MODEL3_KEY* k = CurrentKey(m, b);
    if (!k) return;
    float dx = EditMouseDeltaX, dy = EditMouseDeltaY;
    int type = CurrentView ? CurrentView->viewType : 4;
    const char* label = nullptr;
    switch (DragMode) {
    case 0:
        if (type != 4) DragMove(m, k, dx, dy), label = "移動 ( モーション )";
        break;
    case 1:
        DragRotate(m, b, dx, dy), label = "回転 ( モーション )";
        break;
    case 2:
        if (type != 4) DragScale(k, dx, dy), label = "拡大 ( モーション )";
        break;
    case 3:
        // Stores the target only; the frame hook does the turning, so the bones go on moving while
        // the mouse rests. All three assignments hang on the view test.
        if (type == 3) MotionIKTarget[0] = EditMouseX, MotionIKTarget[1] = EditMouseY, label = "IK ( モーション )";
        break;
    default: break;
    }
    // No label means that the mode did nothing in this view, so neither undo nor a redraw is asked
    // for.
    if (!label) return;
    std::snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
    Studio.pendingUndo = 1;
    PoseApply(m);
    Motion3DWindow.refresh = 1;
    Motion3DKeyRepaint = 1;
    Studio_RedrawAll();
}

void Model3Edit_Motion_RButtonDown() {}
void Model3Edit_Motion_RButtonUp() { View_BonePick(true), SelectedRowFollow(); }

void Model3Edit_Motion_Command(int command) {
    if (command != 40072) return;
    Model3* m = Model();
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "ZQP", "コピー元 ZQP ファイルを選択して下さい", "");
    if (m && name && name[0]) {
        Model3_WeightTransfer(Studio_CurrentModelIndex(), name);
        m->frame = 0;
        Model3Edit_UndoStep("モーションデータ読み込み");
        // With bone 0 selected, key operations and drags are refused until the user picks another
        // bone.
        ModelEdit_SelectedBone = 0;
        for (int i = 1; i < std::min(m->soundNameCount, kModel3SoundNames); ++i) Wave_LoadStub(i, m->soundNames[i]);
        TimelineRows_ResetZQP();
        Model3Edit_Motion_ListsRefresh();
    }
    ZQ.FrameTimeReset();
}

// Returns true when the command was one of the two, even if the user cancelled the dialog, and
// false so that the caller can try other handlers.
bool Model3Edit_MotionFileCommand(int command) {
    if (command == kCommandLoadZQM) ZqmLoad();
    else if (command == kCommandSaveZQM) ZqmSave();
    else return false;
    return true;
}
