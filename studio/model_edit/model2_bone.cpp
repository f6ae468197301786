// The 2D bone sub-mode (9): picking the nearest bone with the right button held, dragging the selected
// bones' rest positions (bone 0 never moves) with the vertices bound again to their nearest bones, and
// the overlay of outlines, bones and links; also the automatic binding the modelling and weight
// sub-modes run. Leans on the library's 2D models and 2D primitives, the shell's views, model2_edit.h.
#include <cmath>
#include <cstdlib>

#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model2_edit.h"
#include "studio/resources/resources.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/views.h"

namespace {

int Bones(const MODEL2_DATA* m) { return m->boneCount < 0 ? 0 : m->boneCount > kModel2Bones ? kModel2Bones : m->boneCount; }

void BoneCross(float x, float y, bool selected) {
    int g = selected ? 255 : 180;
    Line2D_Draw(x - 5, y - 5, x + 5, y + 5, g, g, 0, 255);
    Line2D_Draw(x + 5, y - 5, x - 5, y + 5, g, g, 0, 255);
}

}  // namespace

// ---- public functions ----
void Edit2D_BoneListSelect(int bone) {
    if (BoneListBox) {
        Win_MessageSend(BoneListBox, LB_SETSEL, 0, -1);
        Win_MessageSend(BoneListBox, LB_SETSEL, 1, bone);
    }
    BoneListWindow.refresh = 1;
    Studio_RedrawAll();
}

void Edit2D_BoneListOpen() {
    if (Win_WindowExists(BoneListWindow.window)) return;
    int kept = ModelEdit_SelectedBone;
    WinHandle w = ToolWindow_Open(&BoneListWindow, StudioRes_Dialog("BONE_LIST_DLG"), BoneListDlgProc, false);
    ModelEdit_SelectedBone = kept;
    if (!w) return;
    Win_WindowMove(w, WindowWidthGet() - 356, 26, 356, 584, true);
    BoneListBox = Dlg_ControlCreate(w, DLGC_LIST, 1, "", 0, 49, 211, 360, DLGS_EXTENDEDSEL);
    BoneTreeView = Dlg_ControlCreate(w, DLGC_TREE, 1438, "", 211, 49, 138, 360, 0);
    BoneParentCombo = Dlg_Item(w, kBoneParentComboId);
    LinkBuild_Bone2D();
    BoneList_FillZQB();
    BoneTree_BuildZQB();
    Edit2D_BoneListSelect(ModelEdit_SelectedBone);
}

void Edit2D_BoneListClose() {
    ToolWindow_Close(&BoneListWindow);
    BoneListBox = BoneTreeView = BoneParentCombo = nullptr;
}

int Edit2D_BoneNearest(int mouseX, int mouseY, bool animated) {
    MODEL2_DATA* m = Edit2D_Model();
    if (!m || Bones(m) < 1) return -1;
    float best = 99999.9f;
    int chosen = -1;
    float s = 32.0f * View2DZoom;
    for (int i = 0; i < Bones(m); ++i) {
        Vec3 p = animated ? Model2_BonePos(0, i, Vec3{0, 0, 0}) : Model2_BonePosRest(0, i, Vec3{0, 0, 0});
        int sx = (int)(p.x * s), sy = (int)(-p.y * s);
        float d = (float)(std::abs(sy - mouseY) + std::abs(sx - mouseX));
        // Not above the best: on a tie the later bone wins.
        if (d <= best) best = d, chosen = i;
    }
    return chosen;
}

void Edit2D_Bone_Enter() {
    Edit2D_ModelSubModeBegin();
}

void Edit2D_Bone_Update() {
    MODEL2_DATA* m = Edit2D_Model();
    if (m && ZQ.MouseRight && !ZQ.MouseLeft && !ZQ.MouseMiddle) {
        int b = Edit2D_BoneNearest(EditMouseX, EditMouseY, false);
        if (b >= 0 && b != ModelEdit_SelectedBone) {
            ModelEdit_SelectedBone = b;
            Edit2D_BoneListSelect(b);
        }
    }
    if (m) m->viewMode = 3;
    Draw3D_Set(1);
}

void Edit2D_Bone_Drag(int value) {
    Edit2D_MouseFromMessage(value);
    MODEL2_DATA* m = Edit2D_Model();
    bool leftOnly = ZQ.MouseLeft && !ZQ.MouseMiddle && !ZQ.MouseRight;
    if (m && leftOnly) {
        // The rows selected in the bone list move; without the list, the selected bone. Bone 0 stays.
        for (int b = 1; b < Bones(m); ++b) {
            bool selected = BoneListBox ? Win_MessageSend(BoneListBox, LB_GETSEL, (WinParam)b, 0) > 0
                                        : b == ModelEdit_SelectedBone;
            if (!selected) continue;
            m->bones[b].restX += EditMouseDeltaX;
            m->bones[b].restY += EditMouseDeltaY;
        }
        BoneList_AutoBindZQB();
        BoneListWindow.refresh = 1;
        Studio_RedrawAll();
    }
    Edit2D_Pointer.prevX = EditMouseX, Edit2D_Pointer.prevY = EditMouseY;
}

void Edit2D_Bone_Draw() {
    View_GridDraw(CurrentView);
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return;
    Edit2D_OutlineDraw(m, 160);
    for (int b = 0; b < Bones(m); ++b)
        BoneCross(m->bones[b].restX + m->x, m->bones[b].restY + m->y, b == ModelEdit_SelectedBone);
    for (int b = 0; b < Bones(m); ++b) {
        int parent = m->bones[b].parent;
        if (parent <= 0 || parent >= Bones(m)) continue;
        Line2D_Draw(m->bones[b].restX + m->x, m->bones[b].restY + m->y, m->bones[parent].restX + m->x,
                    m->bones[parent].restY + m->y, 125, 125, 0, 255);
    }
}
