// The 3D bone sub-mode (sub-mode 17) and the bone list window it shares with the weight sub-mode: picking
// and dragging bones in the orthographic views, adding and deleting bones, their position, name and
// parent, the numeric scale of the whole model, and the bone crosses the weight and motion sub-modes draw
// as well. Leans on the model slots, the shell's views, bone lists, timeline rows and undo history.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/model/mesh_ops.h"
#include "lib/model/motion.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model3_bones.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/resources/resources.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/timeline.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// Edits a model's skeleton from two sides that meet in ModelEdit_SelectedBone: the mouse and keys
// in the views, and the commands of the bone list dialog. A pick in a view, the list or the tree
// changes that number and sets the dialog's refresh flag, and the next fill writes the bone's
// position, name and parent into the fields. Adding, deleting and confirming change the model
// first, then rebuild the pose and the timeline rows, and then record an undo step. Bone 0 is the
// root, which can be neither dragged nor deleted. List lines must stay in bone order, since a
// line's index is read back as a bone number.
extern const DLG_RESOURCE Model3Bones_PolyNumDlg;

// Non-zero lets child bones travel with a dragged bone; zero makes the drag correct their offsets
// so that they stay in place.
uint8_t Edit3D_Bone_ChildrenFollow = 0;
// Compared with the selected bone on each dialog command; a difference means the timeline row and
// the views have yet to follow the new choice.
int BoneListLastSelection = 0;
TOOL_WINDOW BonePolyNumWindow = {};

namespace {
constexpr int kBoneListId = 1;
// Shown for bone 0 in both lists in place of its stored name.
constexpr const char* kRootText = " 0  親ボーン";
constexpr const char* kParentRefused =
    "同じNo 又は、選択しているボーンより\n大きなNoのボーンは、親にすることができません。";
constexpr const char* kRootNotDeleted = "親ボーンは、消去できません。";

// Mouse position at the last button press or drag step; a drag moves the bone by the distance from
// here.
int g_prevX, g_prevY;

// Clamped so that loops can index the fixed bone array whatever count the model holds. A null
// model counts as 0 bones, which lets the dialog procedure call it before checking the model.
int BoneCount(const Model3* m) { return m ? std::clamp(m->boneCount, 0, kModel3Bones) : 0; }

// Turns a view pointer back into its index in the current sub-mode's row, because EditViewExtra is
// a separate array with the same indices. Null, or a view outside that row, gives -1.
int ViewIndex(const EDIT_VIEW* view) {
    int sub = ZQ.EditSubMode;
    if (!view || sub < 0 || sub >= kEditModeCount) return -1;
    long i = view - ZQ.EditViews[sub];
    return i >= 0 && i < kEditViewCount ? (int)i : -1;
}

void ListSelectOnly(int bone) {
    if (BoneListBox) Win_MessageSend(BoneListBox, LB_SETCURSEL, (WinParam)bone, 0);
}

// After a deletion the number may lie one past the end: with 5 bones left, a selection of 5
// becomes 4. With no bones it falls back to 0.
void SelectedBoneClamp(const Model3* m) {
    int n = BoneCount(m);
    if (ModelEdit_SelectedBone >= n) ModelEdit_SelectedBone = n > 0 ? n - 1 : 0;
    if (ModelEdit_SelectedBone < 0) ModelEdit_SelectedBone = 0;
}

// Shared by adding, deleting and confirming, so that each change to the bones runs the same three
// steps in the same order.
void PoseRebuild(Model3* m) {
    Model3_Update();
    Model3_BonePositionsStore(m);
    LinkBuild_Bone3D();
}
}  // namespace

// ---- shared helpers ----
void Model3Edit_UndoStep(const char* label) {
    // The label is cut to the buffer's size if too long. Callers change the model before calling
    // this, so the step is recorded on the finished edit.
    std::snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
    Undo_Push();
}

// Only raises a flag: the fields are rewritten when BoneListDlgProc_3D next handles a message and
// is told to fill.
void Model3Edit_BoneListRefresh() { BoneListWindow.refresh = 1; }

void Model3Edit_ScreenSize(int* width, int* height) {
    // An empty client rectangle, like a missing main window, falls through to the screen size, so
    // callers do not place windows from a zero width or height.
    WinRect r{};
    if (Win_MainWindow() && Win_ClientRectGet(Win_MainWindow(), &r) && r.right > r.left && r.bottom > r.top) {
        *width = r.right - r.left, *height = r.bottom - r.top;
        return;
    }
    Win_ScreenSizeGet(width, height);
}

// Scales by 40 pixels per model unit at zoom 1. With centreX 0.5, zoom 2 and offsetX 400, a point
// at x 1.5 lands on 400 + 1.0 * 40 * 2 = 480. On false, x and y are left untouched, so callers
// that ignore the result set them beforehand. Edit3D_Bone_MouseMove uses the inverse factor, and
// the two must change together.
bool Edit3D_OrthoMap(const EDIT_VIEW* view, const Vec3& p, int* x, int* y) {
    int i = ViewIndex(view);
    if (i < 0 || view->viewType < 1 || view->viewType > 3) return false;
    const VIEW_EXTRA& e = EditViewExtra[ZQ.EditSubMode][i];
    float a, b;
    // View 1 shows x across and y up, view 2 x across and z up, view 3 z across and y up. centreZ
    // is kept with the opposite sign to centreX and centreY, hence the plus.
    switch (view->viewType) {
    case 1: a = p.x - view->centreX, b = p.y - view->centreY; break;
    case 2: a = p.x - view->centreX, b = p.z + view->centreZ; break;
    default: a = p.z + view->centreZ, b = p.y - view->centreY; break;
    }
    *x = (int)((float)e.offsetX + a * 40.0f * view->zoom);
    *y = (int)((float)e.offsetY - b * 40.0f * view->zoom);
    return true;
}

int Edit3D_NearestBone(const Model3* m, const EDIT_VIEW* view, int x, int y) {
    if (!m || !view || view->viewType < 1 || view->viewType > 3) return -1;
    Vec3 rest[kModel3Bones];
    Model3_BoneRestPositions(m, rest);
    // The starting distance acts as the only limit, so a click far from the bones still picks the
    // closest one. For a click at (100, 100), bones at (103, 98) and (96, 101) are both 5 away,
    // and the one with the higher number is taken.
    float best = 99999.9f;
    int found = -1;
    for (int b = 0; b < BoneCount(m); ++b) {
        int sx = 0, sy = 0;
        // Fails on the first bone when the view is not one of the current sub-mode's, and the pick
        // then reports no bone.
        if (!Edit3D_OrthoMap(view, rest[b], &sx, &sy)) return -1;
        float d = (float)(std::abs(sx - x) + std::abs(sy - y));
        if (d <= best) best = d, found = b;
    }
    return found;
}

void Edit3D_BonesOverlay(const Model3* m, const EDIT_VIEW* view) {
    if (!m || !view || view->viewType < 1 || view->viewType > 3) return;
    Vec3 rest[kModel3Bones];
    Model3_BoneRestPositions(m, rest);
    int n = BoneCount(m);
    for (int b = 0; b < n; ++b) {
        int x = 0, y = 0;
        // The result is not checked: the coordinates start at 0, so a view that cannot be mapped
        // still gives defined values.
        Edit3D_OrthoMap(view, rest[b], &x, &y);
        int c = b == ModelEdit_SelectedBone ? 255 : 180;
        Line2D_Draw((float)x - 5, (float)y - 5, (float)x + 5, (float)y + 5, c, c, 0, 255);
        Line2D_Draw((float)x + 5, (float)y - 5, (float)x - 5, (float)y + 5, c, c, 0, 255);
        // Bones directly under the root get no line. The test against b also keeps the index
        // inside the positions, as a parent must have a lower number than its child.
        int p = m->bones[b].parent;
        if (p > 0 && p < b) {
            int px = 0, py = 0;
            Edit3D_OrthoMap(view, rest[p], &px, &py);
            Line2D_Draw((float)x, (float)y, (float)px, (float)py, 125, 125, 0, 255);
        }
    }
}

void Edit3D_EdgeDraw(int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) Point2D_Draw((float)x0, (float)y0, 160, 160, 160, 255);
    else Line2D_Draw((float)x0, (float)y0, (float)x1, (float)y1, 160, 160, 160, 255);
}

void Edit3D_BoneSelect(int bone) {
    // Accepts the -1 of a failed pick, so Edit3D_NearestBone's result can be passed in directly.
    // Picking the same bone again costs no redraw.
    if (bone < 0 || bone == ModelEdit_SelectedBone) return;
    // Storing the old bone keeps the two numbers different, so the dialog's next command also
    // moves the timeline row to the new bone.
    BoneListLastSelection = ModelEdit_SelectedBone;
    ModelEdit_SelectedBone = bone;
    Model3Edit_BoneListRefresh();
    Studio_RedrawAll();
}

// The step numbers 0 to 3 for left, right, up and down are the ones ViewStepBy in the editor frame
// tests for. The result tells the caller whether the key has been used up.
bool Edit3D_ArrowStep(int key) {
    switch (key) {
    case VK_LEFT: Model3Edit_ViewStep(0); return true;
    case VK_RIGHT: Model3Edit_ViewStep(1); return true;
    case VK_UP: Model3Edit_ViewStep(2); return true;
    case VK_DOWN: Model3Edit_ViewStep(3); return true;
    default: return false;
    }
}

void Edit3D_DrawBoneMarker(int bone, int axis) {
    Model3* m = Model3Edit_Model;
    if (!m || bone < 0 || bone >= BoneCount(m)) return;
    int id = Studio_CurrentModelIndex();
    // The motion sub-mode, 19, shows bones where the current pose puts them; the others show the
    // rest position.
    Vec3 c = ZQ.EditSubMode == 19 ? Model3_BonePositionGet(id, bone) : Model3_BoneRestPositionGet(id, bone);
    static const int kColour[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Each pass draws one arm, one unit long and centred on the bone: x in red, y in green, z in
    // blue. Passing -1 as axis matches no arm, so none turns yellow.
    for (int a = 0; a < 3; ++a) {
        Vec3 p0 = c, p1 = c;
        float* f0 = a == 0 ? &p0.x : a == 1 ? &p0.y : &p0.z;
        float* f1 = a == 0 ? &p1.x : a == 1 ? &p1.y : &p1.z;
        *f0 += a == 2 ? 0.5f : -0.5f;
        *f1 += a == 2 ? -0.5f : 0.5f;
        Vec3 s0 = ZQ.WorldTo2D(p0.x, p0.y, p0.z), s1 = ZQ.WorldTo2D(p1.x, p1.y, p1.z);
        // An arm with either end at a negative projected depth is dropped whole, not clipped.
        if (s0.z < 0 || s1.z < 0) continue;
        bool yellow = a == axis && bone == ModelEdit_SelectedBone;
        Line2D_Draw(s0.x, s0.y, s1.x, s1.y, yellow ? 255 : kColour[a][0], yellow ? 255 : kColour[a][1],
                    yellow ? 0 : kColour[a][2], 255);
    }
}

void Edit3D_PerspectiveMarkers() {
    Model3* m = Model3Edit_Model;
    if (!m || !CurrentView || CurrentView->viewType != 0) return;
    // While dragging or moving the view only the selected bone is marked. The root has no cross
    // here, so with bone 0 selected nothing is drawn until the button is released.
    if (ZQ.MouseLeft || ZQ.MouseMiddle) {
        if (ModelEdit_SelectedBone > 0) Edit3D_DrawBoneMarker(ModelEdit_SelectedBone, -1);
        return;
    }
    for (int b = 1; b < BoneCount(m); ++b) Edit3D_DrawBoneMarker(b, -1);
}

// ---- the bone list window ----
void Edit3D_FillParentBoneCombo() {
    Model3* m = Model3Edit_Model;
    if (!m || !BoneParentCombo) return;
    Win_MessageSend(BoneParentCombo, CB_RESETCONTENT, 0, 0);
    char text[300];
    for (int i = 0; i < BoneCount(m); ++i) {
        if (i == 0) std::snprintf(text, sizeof text, "%s", kRootText);
        else std::snprintf(text, sizeof text, "%2d  %s", i, m->bones[i].name);
        Win_MessageSend(BoneParentCombo, CB_ADDSTRING, 0, (WinLong)(intptr_t)text);
    }
    int b = ModelEdit_SelectedBone;
    // The stored parent goes through BoneParent_Checked before it becomes a line index, as
    // everywhere in this code where it is shown or reused.
    if (b >= 0 && b < BoneCount(m))
        Win_MessageSend(BoneParentCombo, CB_SETCURSEL, (WinParam)BoneParent_Checked(b, m->bones[b].parent, BoneCount(m)), 0);
}

// Emptying the list also loses its selection, so the selected bone is marked again once the lines
// are back. A bone below another non-root bone shows that parent's number in brackets: bone 3
// under bone 1 ends in "( 1 )".
void Model3Edit_FillBoneList() {
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    if (BoneListBox) {
        Win_MessageSend(BoneListBox, LB_RESETCONTENT, 0, 0);
        char text[320];
        for (int i = 0; m && i < BoneCount(m); ++i) {
            if (i == 0) std::snprintf(text, sizeof text, "%s", kRootText);
            else if (m->bones[i].parent > 0)
                std::snprintf(text, sizeof text, "%2d  %s ( %d )", i, m->bones[i].name, m->bones[i].parent);
            else std::snprintf(text, sizeof text, "%2d  %s", i, m->bones[i].name);
            Win_MessageSend(BoneListBox, LB_ADDSTRING, 0, (WinLong)(intptr_t)text);
        }
        ListSelectOnly(ModelEdit_SelectedBone);
    }
    Edit3D_FillParentBoneCombo();
}

void Edit3D_AddBone() {
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    if (!m) return;
    if (m->boneCount < kModel3Bones) {
        int n = std::max(m->boneCount, 0);
        MODEL3_BONE& b = m->bones[n];
        // Read before the selection moves to the new bone. With 5 bones and bone 2 selected, the
        // new bone is number 5 with parent 2; the clamp keeps the parent below n, and at 0 for the
        // very first bone.
        b.parent = std::clamp(ModelEdit_SelectedBone, 0, std::max(n - 1, 0));
        ModelEdit_SelectedBone = n;
        m->boneCount = n + 1;
        // The larger of the two counts is used, so that the bone has a key list for each motion,
        // whichever count is ahead.
        int motions = std::max(m->motionCount, (int)m->motions.size());
        Model3_BoneMotionReserve(&b, motions);
        // The reserve has to come first, because this loop walks the lists it provides. Each
        // motion starts with one key for the new bone.
        for (MODEL3_KEY_LIST& list : b.keysPerMotion) Model3_KeyCountSet(&list, 1);
    }
    PoseRebuild(m);
    TimelineRows_ResetZQP();
    Model3Edit_UndoStep("ボーン追加");
    Studio_RefreshAfterChange();
    Model3Edit_BoneListRefresh();
}

bool Edit3D_DeleteBone() {
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    if (!m) return false;
    int n = ModelEdit_SelectedBone;
    if (n <= 0) {
        ZQ.MessageShow(kRootNotDeleted);
        return false;
    }
    if (n >= BoneCount(m)) return false;
    // Vertices bound to the deleted bone go to its parent instead of the bone that takes its number.
    int parent = BoneParent_Checked(n, m->bones[n].parent, BoneCount(m));
    // Limited by both the count and the array's size, as the two are stored separately.
    int vc = std::min(m->vertexCount, (int)m->skin.size());
    for (int v = 0; v < vc; ++v) {
        MODEL3_VERTEX_SKIN& s = m->skin[(size_t)v];
        if (s.bone1 == n) s.bone1 = (uint8_t)parent;
        if (s.bone2 == n) s.bone2 = (uint8_t)parent;
    }
    // The rebinding above must be finished by now: after the deletion, n is the number of the bone
    // that followed.
    Model3_BoneDelete(m, n);
    SelectedBoneClamp(m);
    PoseRebuild(m);
    TimelineRows_ResetZQP();
    Model3Edit_UndoStep("ボーン消去");
    Studio_RefreshAfterChange();
    Model3Edit_BoneListRefresh();
    return true;
}

// Handles a message in three stages: refill the fields when due, take a pick from the tree, then
// run a command on the selected bone. Each command ends by asking for another refill, so the
// fields show what was stored and not what was typed.
WinLong BoneListDlgProc_3D(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    bool fill = ToolWindow_Message(&BoneListWindow, dialog, message);
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    int count = BoneCount(m);
    char text[300];
    if (fill) {
        std::snprintf(text, sizeof text, "ボーンNo.%d", ModelEdit_SelectedBone);
        Dlg_ItemTextSet(dialog, 1097, text);
        int b = ModelEdit_SelectedBone;
        if (m && b >= 0 && b < count) {
            ListSelectOnly(b);
            Dlg_ItemCheckSet(dialog, 76, Edit3D_Bone_ChildrenFollow);
            // Relies on x, y and z lying one after another in Vec3; fields 1108 to 1110 follow the
            // same order.
            const float* p = &m->bones[b].position.x;
            for (int k = 0; k < 3; ++k) {
                std::snprintf(text, sizeof text, "%3.3f", p[k]);
                Dlg_ItemTextSet(dialog, 1108 + k, text);
            }
            Dlg_ItemTextSet(dialog, 1140, m->bones[b].name);
            if (BoneParentCombo)
                Win_MessageSend(BoneParentCombo, CB_SETCURSEL, (WinParam)BoneParent_Checked(b, m->bones[b].parent, count), 0);
        }
        // A tree notification that arrives with the refresh due is still the user's pick.
        if (message != WM_NOTIFY) return 0;
    }
    if (message == WM_NOTIFY) {
        const NMTREEVIEW* nm = (const NMTREEVIEW*)(intptr_t)lParam;
        if (!nm || nm->hdr.code != TVN_SELCHANGED) return 0;
        char itemText[40] = {};
        std::snprintf(itemText, sizeof itemText, "%s", nm->itemNew.pszText ? nm->itemNew.pszText : "");
        // With -1 as the line, this clears the whole list selection; the refill requested below
        // then marks the bone picked in the tree.
        if (BoneListBox) Win_MessageSend(BoneListBox, LB_SETSEL, 0, -1);
        int b = BoneTree_BoneOfText(itemText);
        if (b >= 0 && b < count) {
            // BoneListLastSelection stays as it was, so the next command notices the change and
            // moves the timeline row.
            ModelEdit_SelectedBone = b;
            BoneListWindow.refresh = 1;
            Studio_RedrawAll();
        }
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam);
    // The list's current line is the user's choice only when the list itself reports (a view pick may
    // have chosen another bone since the list was last filled).
    if (id == kBoneListId && BoneListBox) {
        int cur = (int)Win_MessageSend(BoneListBox, LB_GETCURSEL, 0, 0);
        if (cur >= 0 && cur < count) ModelEdit_SelectedBone = cur;
    }
    // Also catches a bone picked in a view or the tree since the last command, not just a click in
    // the list.
    if (ModelEdit_SelectedBone != BoneListLastSelection) {
        BoneListLastSelection = TimelineSelectedRow = ModelEdit_SelectedBone;
        Studio_RedrawAll();
        BoneListWindow.refresh = 1;
    }
    // Taken after the list has been read, so the command works on the bone the user sees as
    // selected.
    int b = ModelEdit_SelectedBone;
    switch (id) {
    case 76: Edit3D_Bone_ChildrenFollow = Edit3D_Bone_ChildrenFollow ? 0 : 1; break;
    case 1117: {
        if (!m || b < 0 || b >= count) break;
        // A field that is not a number leaves its coordinate alone.
        float* p = &m->bones[b].position.x;
        for (int k = 0; k < 3; ++k) {
            float v;
            if (Dlg_ItemFloatGet(dialog, 1108 + k, &v) && std::isfinite(v)) p[k] = v;
        }
        Dlg_ItemTextGet(dialog, 1140, text, 256);
        std::snprintf(m->bones[b].name, sizeof m->bones[b].name, "%.255s", text);
        if (BoneParentCombo) {
            int choice = (int)Win_MessageSend(BoneParentCombo, CB_GETCURSEL, 0, 0);
            // No line chosen keeps the parent; a line past the bones means the root.
            if (choice < 0) choice = BoneParent_Checked(b, m->bones[b].parent, count);
            if (choice >= count) choice = 0;
            if (choice < b) m->bones[b].parent = choice;
            else if (b > 0 || choice > 0) Win_MessageBox(Win_MainWindow(), kParentRefused, AppTitle, MB_OK);
        }
        PoseRebuild(m);
        Model3Edit_FillBoneList();
        BoneTree_BuildZQP();
        Edit3D_FillParentBoneCombo();
        TimelineRows_ResetZQP();
        // One step covers position, name and parent together.
        Model3Edit_UndoStep("ボーン 決定ボタン");
        Studio_RedrawAll();
        break;
    }
    case 40030: Edit3D_AddBone(); break;
    case 40031: Edit3D_DeleteBone(); break;
    default: break;
    }
    BoneListWindow.refresh = 1;
    return 1;
}

void Model3Edit_BoneListOpen() {
    if (Win_WindowExists(BoneListWindow.window)) return;
    // Opening the window can already send messages through the dialog procedure, so the selection
    // is saved and put back.
    int kept = ModelEdit_SelectedBone;
    WinHandle w = ToolWindow_Open(&BoneListWindow, StudioRes_Dialog("BONE_LIST_DLG"), BoneListDlgProc_3D, false);
    ModelEdit_SelectedBone = kept;
    if (!w) return;
    Win_WindowMove(w, WindowWidthGet() - 356, 26, 356, 584, true);
    int listPixels = Dlg_UnitsToPixelsY(33);
    BoneTreeView = Dlg_Item(w, 1438);
    // Controls the template does not contain are created here, with their top 33 dialog units
    // down. The handles must be set before the fills below, which skip a control whose handle is
    // null.
    if (!BoneTreeView) BoneTreeView = Dlg_ControlCreate(w, DLGC_TREE, 1438, "", 0, listPixels, 168, 360, 0);
    BoneListBox = Dlg_Item(w, kBoneListId);
    if (!BoneListBox) BoneListBox = Dlg_ControlCreate(w, DLGC_LIST, kBoneListId, "", 169, listPixels, 180, 360, DLGS_EXTENDEDSEL);
    BoneParentCombo = Dlg_Item(w, kBoneParentComboId);
    LinkBuild_Bone3D();
    Model3Edit_FillBoneList();
    BoneTree_BuildZQP();
    ListSelectOnly(ModelEdit_SelectedBone);
}

void Model3Edit_BoneListClose() {
    ToolWindow_Close(&BoneListWindow);
    // The fills and ListSelectOnly test these handles, so clearing them turns later calls into
    // no-ops while the window is closed.
    BoneTreeView = BoneListBox = BoneParentCombo = nullptr;
}

// ---- the numeric scale window ----
namespace {
// Reacts only to its button, 1378, and scales about the model's origin: a factor of 2 for x moves
// a vertex from 1.5 to 3. Zero and negative factors are taken as typed, flattening or mirroring
// the model.
WinLong PolyNumDlgProc_Bone(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    ToolWindow_Message(&BonePolyNumWindow, dialog, message);
    Studio_CurrentUpdate();
    if (message != WM_COMMAND || Win_LowWord(wParam) != 1378) return 0;
    Model3* m = Model3Edit_Model;
    if (!m) return 1;
    // An empty field, or one that is not a number, leaves its axis unscaled.
    float f[3] = {1, 1, 1};
    for (int k = 0; k < 3; ++k) {
        float v;
        if (Dlg_ItemFloatGet(dialog, 1375 + k, &v) && std::isfinite(v)) f[k] = v;
    }
    int vc = std::min(m->vertexCount, (int)m->positions.size());
    for (int v = 0; v < vc; ++v) {
        Vec3& p = m->positions[(size_t)v];
        p = {p.x * f[0], p.y * f[1], p.z * f[2]};
    }
    // The root keeps its position. The others hold offsets from their parents, so scaling each
    // offset scales the sums as well: offsets 2 and 1 reach 3, and doubled they reach 6. Slots
    // beyond the current bone count are scaled too.
    for (int b = 1; b < kModel3Bones; ++b) {
        Vec3& p = m->bones[b].position;
        p = {p.x * f[0], p.y * f[1], p.z * f[2]};
    }
    // The vertices have moved, not just the bones, so the model is marked for rebuilding.
    m->rebuild = 1;
    Model3_BonePositionsStore(m);
    Model3Edit_UndoStep("数値入力 ( ボーン )");
    Studio_RedrawAll();
    return 1;
}
}  // namespace

// ---- sub-mode handlers ----
void Edit3D_Bone_Enter() {
    ZQ.RenderKind = 5;
    // Entering the sub-mode again without leaving it finds the window open and leaves it where the
    // user put it.
    if (!Win_WindowExists(BonePolyNumWindow.window)) {
        int sw, sh;
        Model3Edit_ScreenSize(&sw, &sh);
        WinHandle w = ToolWindow_Open(&BonePolyNumWindow, &Model3Bones_PolyNumDlg, PolyNumDlgProc_Bone, false);
        if (w) Win_WindowMove(w, sw - 172, sh - 130, 172, 111, true);
    }
    Studio_RedrawAll();
}

void Edit3D_Bone_Leave() { ToolWindow_Close(&BonePolyNumWindow); }

void Edit3D_Bone_Frame() {
    Model3* m = Model3Edit_Model;
    if (!m) return;
    // Set again on each frame, so a value left by another sub-mode lasts no longer than one.
    m->displayMode = 3;
    Draw3D_Set(1);
    // Picks with the right button alone and without Z. As this runs per frame, moving the mouse
    // with the button held passes the selection from bone to bone. In a perspective view the
    // search returns -1 and nothing changes.
    if (!ZQ.MouseRight || ZQ.MouseLeft || ZQ.MouseMiddle || ZQ.Key['Z']) return;
    Edit3D_BoneSelect(Edit3D_NearestBone(m, CurrentView, EditMouseX, EditMouseY));
}

void Edit3D_Bone_Draw() {
    EDIT_VIEW* view = CurrentView;
    Model3* m = Model3Edit_Model;
    View_GridDraw(view);
    if (!m || !view) return;
    if (view->viewType >= 1 && view->viewType <= 3) {
        // Edges of hidden groups are included. They are drawn before the bones so that the crosses
        // stay on top.
        Edit3D_ForEachEdge(m, false, [&](int, int, int a, int z) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            Edit3D_OrthoMap(view, m->positions[(size_t)a], &x0, &y0);
            Edit3D_OrthoMap(view, m->positions[(size_t)z], &x1, &y1);
            Edit3D_EdgeDraw(x0, y0, x1, y1);
        });
        Edit3D_BonesOverlay(m, view);
    }
    if (view->viewType == 0) Edit3D_PerspectiveMarkers();
}

void Edit3D_Bone_KeyUp(int key) {
    // Arrow keys are tried first; a key they use is not looked at again.
    if (!Edit3D_ArrowStep(key) && key == 'A') Edit3D_AddBone();
}

// Without a fresh start position, the first drag step would jump by the distance moved since the
// last one.
void Edit3D_Bone_LButtonDown() { g_prevX = EditMouseX, g_prevY = EditMouseY; }
void Edit3D_Bone_MButtonDown() { g_prevX = EditMouseX, g_prevY = EditMouseY; }
void Edit3D_Bone_RButtonDown() { g_prevX = EditMouseX, g_prevY = EditMouseY; }

void Edit3D_Bone_MouseMove() {
    Model3* m = Model3Edit_Model;
    int b = ModelEdit_SelectedBone;
    EDIT_VIEW* view = CurrentView;
    // Bone 0 stays put, and a second button held together with the left one stops the drag.
    if (!m || b <= 0 || b >= BoneCount(m) || !ZQ.MouseLeft || ZQ.MouseRight || ZQ.MouseMiddle) return;
    DragMode = 0;
    float dx = (float)(EditMouseX - g_prevX), dy = (float)(EditMouseY - g_prevY);
    float z = 1.0f;
    int sub = ZQ.EditSubMode;
    // Without a focused view, or with its zoom at 0, the factor stays 1 and the divisions below
    // remain valid.
    if (FocusViewIndex >= 0 && FocusViewIndex < kEditViewCount && ZQ.EditViews[sub][FocusViewIndex].zoom != 0)
        z = ZQ.EditViews[sub][FocusViewIndex].zoom;
    Vec3 d = {0, 0, 0};
    // 0.025 is 1/40, the inverse of the view mapping: 80 pixels at zoom 2 are 80 / 2 * 0.025 = 1
    // unit. Vertical movement is negated because screen y grows downwards. In a perspective view
    // the bone does not move.
    switch (view ? view->viewType : 0) {
    case 1: d.x = dx / z * 0.025f, d.y = -dy / z * 0.025f; break;
    case 2: d.x = dx / z * 0.025f, d.z = -dy / z * 0.025f; break;
    case 3: d.z = dx / z * 0.025f, d.y = -dy / z * 0.025f; break;
    default: break;
    }
    Vec3& p = m->bones[b].position;
    p = {p.x + d.x, p.y + d.y, p.z + d.z};
    // Positions are offsets from the parent: children stay where they are unless they are to follow.
    if (!Edit3D_Bone_ChildrenFollow)
        for (int c = 1; c < BoneCount(m); ++c)
            if (m->bones[c].parent == b) {
                // If the bone goes from 2 to 3, a child offset of 1 becomes 0 and the child still
                // sits at 3. Direct children are enough, since deeper bones are measured from
                // them.
                Vec3& q = m->bones[c].position;
                q = {q.x - d.x, q.y - d.y, q.z - d.z};
            }
    Model3_BonePositionsStore(m);
    // Each step covers the distance since the previous event; without this reset the earlier
    // distance would be added again.
    g_prevX = EditMouseX, g_prevY = EditMouseY;
    Model3Edit_BoneListRefresh();
    Studio_RedrawAll();
}

// The drag itself records nothing, so a whole movement becomes one undo step on release.
void Edit3D_Bone_LButtonUp() { Model3Edit_UndoStep("移動 ( ボーン )"); }

void Edit3D_Bone_RButtonUp() { View_BonePick(false); }
