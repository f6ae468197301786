// What the 3D bone, weight and motion sub-modes share: the bone list window's state and fills, bone
// addition and deletion, the orthographic views' mapping, the bone crosses drawn into the views, the
// nearest-bone pick and the undo step helper. Leans on the model slots and the shell's views.
#pragma once
#include <cstdint>

#include "lib/model/model3.h"
#include "studio/shell/tool_windows.h"

// ---- state ----
extern uint8_t Edit3D_Bone_ChildrenFollow;
extern int BoneListLastSelection;
extern TOOL_WINDOW BonePolyNumWindow;
extern TOOL_WINDOW Weight3DWindow;
extern TOOL_WINDOW Motion3DWindow;   // 3D_MOTION_DLG

// ---- bone list window ----
WinLong BoneListDlgProc_3D(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
void Model3Edit_FillBoneList();
void Edit3D_FillParentBoneCombo();
// Adds a bone under the selected bone (the A key and 40030).
void Edit3D_AddBone();
// Deletes the selected bone (40031): false for the root bone, which is refused with its message.
bool Edit3D_DeleteBone();
// Sets the bone list window's refresh flag.
void Model3Edit_BoneListRefresh();

// ---- views ----
// The orthographic views' mapping of a model point into the pixels of `view`; false for a perspective view.
bool Edit3D_OrthoMap(const EDIT_VIEW* view, const Vec3& p, int* x, int* y);
// The bone (0..count-1) whose rest position in `view` is nearest to (x, y) by |dx| + |dy| (a later bone
// wins a tie), -1 for a perspective view or no bones.
int Edit3D_NearestBone(const Model3* model, const EDIT_VIEW* view, int x, int y);
// Each edge of the model's polygons between two vertices that exist: fn(polygon, corner, from, to);
// `visibleOnly` skips the polygons of hidden groups.
template <typename Fn>
void Edit3D_ForEachEdge(const Model3* m, bool visibleOnly, Fn fn) {
    int pc = m->polygonCount < (int)m->polygons.size() ? m->polygonCount : (int)m->polygons.size();
    int vc = m->vertexCount < (int)m->positions.size() ? m->vertexCount : (int)m->positions.size();
    for (int p = 0; p < pc; ++p) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (visibleOnly && (poly.group < 0 || poly.group >= m->groupCount || poly.group >= (int)m->groups.size() ||
                            m->groups[(size_t)poly.group].value488 == 0))
            continue;
        int n = poly.cornerCount < 4 ? poly.cornerCount : 4;
        for (int c = 0; c < n; ++c) {
            int a = poly.corners[c].vertex, z = poly.corners[(c + 1) % n].vertex;
            if (a >= 0 && a < vc && z >= 0 && z < vc) fn(p, c, a, z);
        }
    }
}
// A grey wire edge between two mapped points, a point when they fall on one pixel.
void Edit3D_EdgeDraw(int x0, int y0, int x1, int y1);
// Makes `bone` the selected bone when it is another one, remembering the previous for the bone list.
void Edit3D_BoneSelect(int bone);
// The arrow keys step the focused view; false for other keys.
bool Edit3D_ArrowStep(int key);

// The crosses and parent lines of every bone in an orthographic view (rest positions).
void Edit3D_BonesOverlay(const Model3* model, const EDIT_VIEW* view);
// One bone's 3D cross (animated in the motion sub-mode); `axis` 0..2 yellow on the selected bone.
void Edit3D_DrawBoneMarker(int bone, int axis);
// The crosses of the perspective main view: the selected bone's while a button is held, else all bones'.
void Edit3D_PerspectiveMarkers();

// ---- undo ----
// Writes the label and records the step.
void Model3Edit_UndoStep(const char* label);

// The area tool windows are placed in: the main window's client area (every window of the layer lives
// inside it), the screen when there is no main window.
void Model3Edit_ScreenSize(int* width, int* height);
