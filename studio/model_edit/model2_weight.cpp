// The 2D weight sub-mode (10): vertices selected with the rubber band are bound to one or two bones with
// a weight from `2D_WEIGHT_DLG` (bones 0 and 0: back to the automatic binding); a right click without a
// drag picks the nearest bone. Bone numbers outside the model's bones are refused.
// Leans on the library's 2D models and 2D primitives, the shell's views and tool windows, model2_edit.h.
#include <cmath>
#include <cstdlib>

#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model2_edit.h"
#include "studio/resources/resources.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW Weight2DWindow;

namespace {

// Only the command of control 1125 applies anything; the three fields 1126 to 1128 are read at
// that moment, in the order first bone, second bone, weight.
WinLong Weight2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (message == WM_INITDIALOG) {
        Dlg_ItemTextSet(d, 1126, "0");
        Dlg_ItemTextSet(d, 1127, "0");
        Dlg_ItemTextSet(d, 1128, "1.0");
    }
    if (ToolWindow_Message(&Weight2DWindow, d, message)) Studio_RedrawAll();
    if (message != WM_COMMAND || Win_LowWord(wParam) != 1125) return 0;
    float v[3] = {0, 0, 1};
    // The first field that gives no number ends the command before any vertex is changed.
    for (int i = 0; i < 3; ++i)
        if (!Dlg_ItemFloatGet(d, 1126 + i, &v[i])) return 1;
    // The bone fields are read as floats and the cast drops the fraction, so 2.9 binds to bone 2
    // and -0.5 passes as bone 0.
    if (!Edit2D_Weight_Apply((int)v[0], (int)v[1], v[2])) Edit2D_Message("ボーンNoが、範囲外です。");
    return 1;
}

}  // namespace

// ---- public functions ----
bool Edit2D_Weight_Apply(int bone1, int bone2, float weight) {
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return false;
    // A bone the model does not have would be read by the skinning as an index past its bones.
    int bones = m->boneCount < 1 ? 1 : m->boneCount;
    // Every check comes before the loop, so a refused call leaves all weights as they were. With
    // no bones the limit counts as 1, which still lets 0 and 0 through. The weight only has to be
    // finite; it is not clamped to 0..1.
    if (bone1 < 0 || bone2 < 0 || bone1 >= bones || bone2 >= bones || bone1 >= kModel2Bones ||
        bone2 >= kModel2Bones || !std::isfinite(weight))
        return false;
    for (int v = 0; v < m->vertexCount && v < Select_VertexCapacity(); ++v) {
        if (VertexSelection[v] != 1) continue;
        MODEL2_WEIGHT& w = m->weights[(size_t)v];
        w.bone1 = (uint16_t)bone1;
        w.bone2 = (uint16_t)bone2;
        w.weight = weight;
        // Both numbers must be 0 for the automatic binding: bones 0 and 3 give a manual one.
        w.autoBind = bone1 != 0 || bone2 != 0 ? 0 : 1;
    }
    Edit2D_AutoBind();
    Weight2DWindow.refresh = 1;
    return true;
}

void Edit2D_Weight_Enter() {
    Edit2D_ModelSubModeBegin();
    ToolWindow_OpenPlaced(&Weight2DWindow, "2D_WEIGHT_DLG", Weight2DDlgProc, 0, 315, 90, 191);
    Edit2D_SelectionClear(Edit2D_Model());
}

void Edit2D_Weight_Leave() { ToolWindow_Close(&Weight2DWindow); }

void Edit2D_Weight_Frame() {
    if (MODEL2_DATA* m = Edit2D_Model()) m->viewMode = 3;
    Draw3D_Set(1);
}

void Edit2D_Weight_MouseMove(int value) {
    Edit2D_MouseFromMessage(value);
    EDIT2D_POINTER& p = Edit2D_Pointer;
    // The band's end follows the mouse while either button is held; the release handler and the
    // overlay both compare it with the band's start.
    if (ZQ.MouseLeft || ZQ.MouseRight) p.rectEndX = EditMouseX, p.rectEndY = EditMouseY;
    if (ZQ.MouseRight && !ZQ.MouseLeft && !ZQ.MouseMiddle) p.prevX = EditMouseX, p.prevY = EditMouseY;
}

void Edit2D_Weight_RButtonUp() {
    const EDIT2D_POINTER& p = Edit2D_Pointer;
    // A difference of a single pixel between start and end already counts as a drag and picks
    // nothing.
    if (p.rectStartX != p.rectEndX || p.rectStartY != p.rectEndY) return;
    MODEL2_DATA* m = Edit2D_Model();
    if (!m || m->boneCount < 1) return;
    float best = 99999.9f, s = 32.0f * View2DZoom;
    int chosen = ModelEdit_SelectedBone;
    for (int i = 0; i < m->boneCount && i < kModel2Bones; ++i) {
        Vec3 q = Model2_BonePos(0, i, Vec3{0, 0, 0});
        // Distance is the horizontal plus the vertical pixel gap. At zoom 1 a bone at (1, 2) lies
        // at x 32 + 160 = 192 and y 360 - 64 = 296, so a click at (190, 300) is 2 + 4 = 6 away.
        float d = (float)(std::abs(-EditMouseY - (int)(q.y * s - 360)) + std::abs((int)(q.x * s + 160) - EditMouseX));
        // On equal distances the higher bone number wins, because of the <=.
        if (d <= best) best = d, chosen = i;
    }
    if (chosen != ModelEdit_SelectedBone) {
        ModelEdit_SelectedBone = chosen;
        Edit2D_BoneListSelect(chosen);
    }
}

// Besides drawing, this pass changes the selection: while a band is open, each redraw marks or
// unmarks the vertices inside it.
void Edit2D_Weight_Overlay() {
    View_GridDraw(CurrentView);
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return;
    const EDIT2D_POINTER& p = Edit2D_Pointer;
    // The corners are sorted so that a drag in any direction works: from 300 back to 120 gives x0
    // = 120 and x1 = 300.
    float x0 = (float)(p.rectStartX < p.rectEndX ? p.rectStartX : p.rectEndX);
    float x1 = (float)(p.rectStartX < p.rectEndX ? p.rectEndX : p.rectStartX);
    float y0 = (float)(p.rectStartY < p.rectEndY ? p.rectStartY : p.rectEndY);
    float y1 = (float)(p.rectStartY < p.rectEndY ? p.rectEndY : p.rectStartY);
    bool leftOnly = ZQ.MouseLeft && !ZQ.MouseRight && !ZQ.MouseMiddle;
    bool rightOnly = ZQ.MouseRight && !ZQ.MouseLeft && !ZQ.MouseMiddle;
    Edit2D_PolygonEdges(m, [&](int, int a, int b) {
        if (a >= Select_VertexCapacity()) return;
        float x = (float)(int)(m->x + m->vertices[(size_t)a].x), y = (float)(int)(m->y + m->vertices[(size_t)a].y);
        // The comparisons are strict, so a vertex on the border is not taken, and a click without
        // a drag, whose band has no area, changes nothing. Left adds to the selection and right
        // removes from it; vertices outside keep their state.
        if ((leftOnly || rightOnly) && x > x0 && x < x1 && y > y0 && y < y1) VertexSelection[a] = leftOnly ? 1 : 0;
        float xb = (float)(int)(m->x + m->vertices[(size_t)b].x), yb = (float)(int)(m->y + m->vertices[(size_t)b].y);
        Edit2D_EdgeDraw(x, y, xb, yb, 160, 160, 160, 255);
        // The four-point marker looks at the first bone only; a vertex tied to the selected bone
        // through bone2 gets none.
        if (m->weights[(size_t)a].bone1 == ModelEdit_SelectedBone) {
            Point2D_Draw(x, y - 1, 255, 255, 0, 255);
            Point2D_Draw(x + 1, y, 255, 255, 0, 255);
            Point2D_Draw(x, y + 1, 255, 255, 0, 255);
            Point2D_Draw(x - 1, y, 255, 255, 0, 255);
        }
        if (VertexSelection[a] == 1) Box2D_Draw(x - 3, y - 3, x + 3, y + 3, 255, 255, 0, 255);
    });
    Edit2D_Bone_Draw();
    Edit2D_RubberBandDraw();
}
