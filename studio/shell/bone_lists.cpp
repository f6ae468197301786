// Bone lists and hierarchy links (see bone_lists.h). The content records keep parent numbers only; the
// links are derived here whenever a tree is shown. A parent number from a file is never used as an index
// unless it names a smaller bone, so a bone naming itself, a later bone or one past the count hangs from
// the root. Leans on the 2D and 3D model records, the 2D objects, the composite objects and the dialog layer.
#include "studio/shell/bone_lists.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/core/library.h"
#include "lib/model/obj3.h"
#include "lib/scene/model2.h"
#include "lib/scene/obj2.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/timeline.h"

// These handles may be null: the code below tests them before sending messages, so the lists can
// be refreshed without their controls.
WinHandle BoneListBox = nullptr;
WinHandle BoneTreeView = nullptr;
WinHandle BoneParentCombo = nullptr;
HTREEITEM BoneTreeItems[kBoneListMax];
// Indexed by bone, like BoneTreeItems. The texts label the tree items and are also the keys by
// which BoneTree_BoneOfText finds a bone.
char BoneTreeTexts[kBoneListMax][kBoneTextSize];
TOOL_WINDOW BoneListWindow = {};

namespace {
constexpr const char* kRootText = " 0  親ボーン";
constexpr const char* kParentRefused =
    "同じNo 又は、選択しているボーンより\n大きなNoのボーンは、親にすることができません。";
// Starting at -1 makes the first command with a valid selection count as a change.
int g_lastSelected2D = -1;

MODEL2_DATA* Model2Edited() { return Model2_Get(0); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Parents, first children and next siblings of `count` nodes read through the field pointers of a record.
template <typename ParentOf, typename Write>
void LinkBuildNodes(int count, ParentOf parentOf, Write write) {
    int parent[kBoneListMax], first[kBoneListMax], next[kBoneListMax];
    // The local arrays hold kBoneListMax entries, so nodes past that keep their old links. Copying
    // the parents out first lets one algorithm serve four records with different layouts.
    count = Clamp(count, 0, kBoneListMax);
    for (int i = 0; i < count; ++i) parent[i] = parentOf(i);
    LinkBuild_Arrays(count, parent, first, next);
    for (int i = 0; i < count; ++i) write(i, first[i], next[i]);
}

void TreeClear() {
    if (BoneTreeView) Win_MessageSend(BoneTreeView, TVM_DELETEITEM, 0, (WinLong)(intptr_t)TVI_ROOT);
    // The deleted items' handles must go too, since TreeInsert and TreeSelectBone take a non-null
    // handle for a live item.
    for (HTREEITEM& h : BoneTreeItems) h = nullptr;
}

// Adds one bone under its parent's item, which must already exist, so callers insert in increasing
// bone order. Bone 3 with parent 1 goes under item 1; with parent 0 or 5 it stands at the top
// level, beside bone 0 rather than beneath it.
void TreeInsert(int bone, int parent, const char* name) {
    if (!BoneTreeView || bone < 0 || bone >= kBoneListMax) return;
    if (bone == 0) std::snprintf(BoneTreeTexts[0], kBoneTextSize, "%s", kRootText);
    else std::snprintf(BoneTreeTexts[bone], kBoneTextSize, "%2d  %s", bone, name);
    TVINSERTSTRUCT ins = {};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    bool under = parent > 0 && parent < bone && BoneTreeItems[parent];
    if (under) ins.hParent = BoneTreeItems[parent];
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = BoneTreeTexts[bone];
    ins.item.lParam = bone;
    BoneTreeItems[bone] = (HTREEITEM)(intptr_t)Win_MessageSend(BoneTreeView, TVM_INSERTITEM, 0, (WinLong)(intptr_t)&ins);
    // Expanding has to follow the insertion, because an item without children has nothing to
    // expand.
    if (under) Win_MessageSend(BoneTreeView, TVM_EXPAND, TVE_EXPAND, (WinLong)(intptr_t)BoneTreeItems[parent]);
}

void TreeSelectBone() {
    int b = ModelEdit_SelectedBone;
    if (BoneTreeView && b >= 0 && b < kBoneListMax && BoneTreeItems[b])
        Win_MessageSend(BoneTreeView, TVM_SELECTITEM, TVGN_CARET, (WinLong)(intptr_t)BoneTreeItems[b]);
}

void ListAdd(WinHandle list, unsigned message, const char* text) {
    if (list) Win_MessageSend(list, message, 0, (WinLong)(intptr_t)text);
}
}  // namespace

// Gives a parent that is strictly smaller than the bone, or 0 for the root. With 5 bones, bone 3
// keeps parent 2, but parents 3, 4 and -1 become 0. Since each step up lowers the number, no cycle
// can form.
int BoneParent_Checked(int i, int parent, int count) {
    if (i <= 0 || i >= count || parent < 0 || parent >= i) return 0;
    return parent;
}

// Zero means "none" in both results, which works because bone 0 is never a child. Parents {0, 0,
// 0, 1} give firstChild[0] = 1, nextSibling[1] = 2 and firstChild[1] = 3.
void LinkBuild_Arrays(int count, const int* parent, int* firstChild, int* nextSibling) {
    for (int i = 0; i < count; ++i) firstChild[i] = nextSibling[i] = 0;
    for (int i = 1; i < count; ++i) {
        int p = BoneParent_Checked(i, parent[i], count);
        if (firstChild[p] == 0) {
            firstChild[p] = i;
            continue;
        }
        // Children join in increasing number, so every chain is short of i and ends.
        int c = firstChild[p];
        while (nextSibling[c] != 0) c = nextSibling[c];
        nextSibling[c] = i;
    }
}

// ---- link builds ----
void LinkBuild_Bone2D() {
    MODEL2_DATA* m = Model2Edited();
    if (!m || m->boneCount < 2) return;
    LinkBuildNodes(
        std::min<int>(m->boneCount, kModel2Bones), [&](int i) { return (int)m->bones[i].parent; },
        [&](int i, int f, int n) { m->bones[i].firstChild = f, m->bones[i].nextSibling = n; });
}

void LinkBuild_Bone3D() {
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    if (!m) return;
    int count = Clamp(m->boneCount, 0, kModel3Bones);
    // A parent that is not a smaller bone cannot be shown or posed; it is repaired to the root.
    for (int i = 1; i < count; ++i) m->bones[i].parent = BoneParent_Checked(i, m->bones[i].parent, count);
    // The loop above starts at 1, so the root is reset on its own, and only if there is a bone at
    // all.
    if (count > 0) m->bones[0].parent = 0;
    LinkBuildNodes(
        count, [&](int i) { return m->bones[i].parent; },
        [&](int i, int f, int n) { m->bones[i].firstChild = f, m->bones[i].nextSibling = n; });
}

void LinkBuild_Obj2D() {
    Obj2* o = Edit2D_Obj2Id >= 0 ? Obj2_Get(Edit2D_Obj2Id) : nullptr;
    if (!o) return;
    LinkBuildNodes(
        std::min<int>(o->partCount, kObj2Parts), [&](int i) { return (int)o->parent[i]; },
        [&](int i, int f, int n) { o->firstChild[i] = f, o->nextSibling[i] = n; });
}

void LinkBuild_Obj3D() {
    OBJ3_DATA* o = Obj3_Get(0);
    if (!o) return;
    LinkBuildNodes(
        std::min<int>(o->partCount, kObj3Parts), [&](int i) { return o->parts[i].parent; },
        [&](int i, int f, int n) { o->parts[i].firstChild = f, o->parts[i].nextSibling = n; });
}

// ---- lists and trees ----
void BoneParent_ComboFill() {
    MODEL2_DATA* m = Model2Edited();
    if (!m || !BoneParentCombo) return;
    Win_MessageSend(BoneParentCombo, CB_RESETCONTENT, 0, 0);
    char text[300];
    int count = Clamp(m->boneCount, 0, kModel2Bones);
    for (int i = 0; i < count; ++i) {
        if (i == 0) std::snprintf(text, sizeof text, "%s", kRootText);
        else std::snprintf(text, sizeof text, "%2d  %s", i, m->bones[i].name);
        ListAdd(BoneParentCombo, CB_ADDSTRING, text);
    }
    int b = ModelEdit_SelectedBone;
    // With a selection out of range the combo stays without a chosen line, which the dialog reads
    // as "keep the parent".
    if (b >= 0 && b < count) Win_MessageSend(BoneParentCombo, CB_SETCURSEL, (WinParam)BoneParent_Checked(b, m->bones[b].parent, count), 0);
}

// Line index and bone number agree here as well, and BoneListDlgProc turns the list's current line
// straight into the selected bone. The number in brackets is the stored parent, unchecked, and is
// left out for children of the root.
void BoneList_FillZQB() {
    MODEL2_DATA* m = Model2Edited();
    if (!m || !BoneListBox) return;
    Win_MessageSend(BoneListBox, LB_RESETCONTENT, 0, 0);
    char text[320];
    int count = Clamp(m->boneCount, 0, kModel2Bones);
    for (int i = 0; i < count; ++i) {
        if (i == 0) std::snprintf(text, sizeof text, "%s", kRootText);
        else if (m->bones[i].parent > 0)
            std::snprintf(text, sizeof text, "%2d  %s ( %d )", i, m->bones[i].name, (int)m->bones[i].parent);
        else std::snprintf(text, sizeof text, "%2d  %s", i, m->bones[i].name);
        ListAdd(BoneListBox, LB_ADDSTRING, text);
    }
    Win_MessageSend(BoneListBox, LB_SETSEL, 1, ModelEdit_SelectedBone);
    BoneParent_ComboFill();
}

void BoneTree_InsertZQB(int bone) {
    MODEL2_DATA* m = Model2Edited();
    if (!m || bone < 0 || bone >= std::min<int>(m->boneCount, kModel2Bones)) return;
    TreeInsert(bone, m->bones[bone].parent, m->bones[bone].name);
}

void BoneTree_InsertZQP(int bone) {
    Model3* m = Model3Edit_Model;
    if (!m || bone < 0 || bone >= std::min(m->boneCount, kModel3Bones)) return;
    TreeInsert(bone, m->bones[bone].parent, m->bones[bone].name);
}

void BoneTree_BuildZQB() {
    MODEL2_DATA* m = Model2Edited();
    if (!m) return;
    TreeClear();
    for (int i = 0; i < std::min<int>(m->boneCount, kModel2Bones); ++i) BoneTree_InsertZQB(i);
    TreeSelectBone();
}

// Uses the same tree control and tables as BoneTree_BuildZQB, so building either tree replaces the
// other.
void BoneTree_BuildZQP() {
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    if (!m) return;
    TreeClear();
    for (int i = 0; i < std::min(m->boneCount, kModel3Bones); ++i) BoneTree_InsertZQP(i);
    TreeSelectBone();
}

// Each text starts with its bone number, so bones with equal names still differ. The match is
// exact: after a rename the tree must be rebuilt before the new text is found.
int BoneTree_BoneOfText(const char* text) {
    if (!text) return -1;
    for (int i = 0; i < kBoneListMax; ++i)
        if (BoneTreeItems[i] && std::strcmp(BoneTreeTexts[i], text) == 0) return i;
    return -1;
}

// ---- the 2D model editor's bone list window ----
WinLong BoneListDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    bool fill = ToolWindow_Message(&BoneListWindow, dialog, message);
    Studio_CurrentUpdate();
    MODEL2_DATA* m = Model2Edited();
    int count = m ? Clamp(m->boneCount, 0, kModel2Bones) : 0;
    char text[300];
    if (fill) {
        std::snprintf(text, sizeof text, "ボーンNo.%d", ModelEdit_SelectedBone);
        Dlg_ItemTextSet(dialog, 1097, text);
        int b = ModelEdit_SelectedBone;
        if (m && b >= 0 && b < count) {
            if (BoneListBox) {
                // The list can hold several selected lines; index -1 clears them all before the
                // one bone is selected.
                Win_MessageSend(BoneListBox, LB_SETSEL, 0, -1);
                Win_MessageSend(BoneListBox, LB_SETSEL, 1, b);
            }
            // The version is kept in thousandths: 1234 shows as 1.234.
            std::snprintf(text, sizeof text, "バージョン %4.3f", m->version / 1000.0);
            Dlg_ItemTextSet(dialog, 1098, text);
            std::snprintf(text, sizeof text, "%3.3f", m->bones[b].restX);
            Dlg_ItemTextSet(dialog, 1108, text);
            std::snprintf(text, sizeof text, "%3.3f", m->bones[b].restY);
            Dlg_ItemTextSet(dialog, 1109, text);
            Dlg_ItemTextSet(dialog, 1140, m->bones[b].name);
        }
        // A tree notification that arrives with the refresh due is still the user's pick.
        if (message != WM_NOTIFY) return 0;
    }
    if (message == WM_NOTIFY) {
        const NMTREEVIEW* nm = (const NMTREEVIEW*)(intptr_t)lParam;
        if (!nm || nm->hdr.code != TVN_SELCHANGED) return 0;
        int b = BoneTree_BoneOfText(nm->itemNew.pszText);
        if (b < 0) return 0;
        ModelEdit_SelectedBone = b;
        if (BoneListBox) {
            Win_MessageSend(BoneListBox, LB_SETSEL, 0, -1);
            Win_MessageSend(BoneListBox, LB_SETSEL, 1, b);
        }
        // The combo marks the parent of the selected bone, so it has to follow each new pick.
        BoneParent_ComboFill();
        Studio_RedrawAll();
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    if (BoneListBox) {
        // Every command first takes over the list's current line, so the cases below act on the
        // bone chosen there. With no current line the selection stays as it was.
        int cur = (int)Win_MessageSend(BoneListBox, LB_GETCURSEL, 0, 0);
        if (cur >= 0 && cur < count) ModelEdit_SelectedBone = cur;
    }
    // Commands also arrive without a change of bone; remembering the last one limits this redraw
    // to real changes.
    if (ModelEdit_SelectedBone != g_lastSelected2D) {
        g_lastSelected2D = ModelEdit_SelectedBone;
        Studio_RedrawAll();
        BoneListWindow.refresh = 1;
        BoneParent_ComboFill();
    }
    int b = ModelEdit_SelectedBone;
    switch (Win_LowWord(wParam)) {
    case 1117: {
        if (!m || b < 0 || b >= count) break;
        Dlg_ItemTextGet(dialog, 1140, text, 255);
        std::snprintf(m->bones[b].name, sizeof m->bones[b].name, "%.255s", text);
        // No line chosen in the combo leaves the parent as it is.
        int choice = BoneParentCombo ? (int)Win_MessageSend(BoneParentCombo, CB_GETCURSEL, 0, 0) : m->bones[b].parent;
        if (choice < 0) choice = m->bones[b].parent;
        // Catches a stored parent past the bone count that was kept by the line above.
        if (choice >= count) choice = 0;
        // Bone 3 accepts 0 to 2 and refuses 3 and up. Bone 0 with choice 0 fails this test too but
        // is no mistake, so the message is held back for it. A refused parent does not undo the
        // new name.
        if (choice < b) m->bones[b].parent = choice;
        else if (b > 0 || choice > 0) Win_MessageBox(Win_MainWindow(), kParentRefused, AppTitle, MB_OK);
        BoneList_FillZQB();
        BoneTree_BuildZQB();
        BoneParent_ComboFill();
        break;
    }
    case 40030:
        // The count changes first because the binding, lists, links and timeline rows that follow
        // are built from it. At the limit no bone is added, but they are still rebuilt.
        if (m && m->boneCount < kModel2Bones) m->boneCount += 1;
        BoneList_AutoBindZQB();
        BoneList_FillZQB();
        BoneTree_BuildZQB();
        LinkBuild_Bone2D();
        TimelineRows_ResetZQB();
        break;
    default: break;
    }
    BoneListWindow.refresh = 1;
    return 1;
}

// Binds each vertex marked for it to one bone, the one with the nearest centre. A centre is the
// average of the bone's own rest position and those of its direct children: a bone at x 0 with
// children at 10 and 20 has its centre at 10.
void BoneList_AutoBindZQB() {
    MODEL2_DATA* m = Model2Edited();
    // With fewer than two bones there is no bone to bind to (bone 0 is never chosen).
    if (!m || !ObjectUpdateEnabled() || !Model2Active[0] || m->boneCount < 2) return;
    int count = Clamp(m->boneCount, 0, kModel2Bones);
    float cx[kModel2Bones], cy[kModel2Bones];
    int n[kModel2Bones];
    for (int i = 0; i < count; ++i) {
        Vec3 p = Model2_BonePosRest(0, i, Vec3{0, 0, 0});
        // The bone counts itself, so the divisor below is at least 1.
        cx[i] = p.x, cy[i] = p.y, n[i] = 1;
    }
    for (int i = 1; i < count; ++i) {
        int p = BoneParent_Checked(i, m->bones[i].parent, count);
        // Children of bone 0 are left out, since its centre is never compared.
        if (p <= 0) continue;
        Vec3 q = Model2_BonePosRest(0, i, Vec3{0, 0, 0});
        cx[p] += q.x, cy[p] += q.y, n[p] += 1;
    }
    for (int i = 0; i < count; ++i) cx[i] /= (float)n[i], cy[i] /= (float)n[i];
    // The smallest of the three sizes is the limit, so a vertex count larger than either array
    // cannot lead past its end.
    int vc = std::min<int>(m->vertexCount, (int)std::min(m->vertices.size(), m->weights.size()));
    for (int v = 0; v < vc; ++v) {
        MODEL2_WEIGHT& w = m->weights[(size_t)v];
        // Vertices with any other mark keep their bones and weights.
        if (w.autoBind != 1) continue;
        // A vertex farther than this from every centre stays with bone 1.
        float best = 99999.9f;
        int bone = 1;
        for (int i = 1; i < count; ++i) {
            // Distance is the sum of both offsets, not the straight line: 3 across and 4 down
            // count as 7. The strict test below gives a tie to the lower bone number.
            float d = std::fabs(m->vertices[(size_t)v].x - cx[i]) + std::fabs(m->vertices[(size_t)v].y - cy[i]);
            if (d < best) best = d, bone = i;
        }
        w.bone1 = (uint16_t)bone;
        w.bone2 = 0;
        w.weight = 1.0f;
    }
}
