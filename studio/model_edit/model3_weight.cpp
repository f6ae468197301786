// The 3D weight sub-mode (sub-mode 18): vertices chosen with the rubber band or a click in the perspective
// view get two bone numbers and a weight from `3D_WEIGHT_DLG`. Bone numbers are kept inside the model's
// bones and weights inside 0..1 before they reach the skin entries' byte and float fields.
// Leans on the model slots, the shell's views and selection buffers and the bone helpers of model3_bone.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/model/mesh_ops.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model3_bones.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/resources/resources.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/views.h"

// Gives selected vertices two bone numbers and a weight: the views gather the selection, the
// dialog procedure writes the typed numbers to it, and the overlay shows the outcome. A button
// press plants both corners of a rectangle, mouse movement drags one of them, and the overlay
// tests vertices against it while drawing, so selecting depends on a redraw. Entering resets the
// tool, the polygon flags and the selection and opens the dialog; leaving closes it. The window's
// refresh flag is raised after picks and edits so that its fields can follow the current vertex.
TOOL_WINDOW Weight3DWindow = {};

namespace {
int g_rect[4];   // start x, y, moving corner x, y

// A missing model counts as zero bones, and a stored count outside 0..kModel3Bones is pulled into
// that range, so the result can bound a bone number.
int BoneCount(const Model3* m) { return m ? std::clamp(m->boneCount, 0, kModel3Bones) : 0; }

void RectFrom(int x, int y) { g_rect[0] = g_rect[2] = x, g_rect[1] = g_rect[3] = y; }

void Box(float x, float y, int half, int r, int g, int b) {
    Line2D_Draw(x - half, y - half, x + half, y - half, r, g, b, 255);
    Line2D_Draw(x + half, y - half, x + half, y + half, r, g, b, 255);
    Line2D_Draw(x + half, y + half, x - half, y + half, r, g, b, 255);
    Line2D_Draw(x - half, y + half, x - half, y - half, r, g, b, 255);
}

// Serves two cases in turn: when ToolWindow_Message reports a fill, the boxes are loaded from the
// current vertex; otherwise only a command from control 1125 is acted on, and it writes to the
// selected vertices, not to the current one alone.
WinLong Weight3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    bool fill = ToolWindow_Message(&Weight3DWindow, dialog, message);
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    char text[64];
    if (fill) {
        int v = ModelEdit_CurrentVertex;
        // Both counts bound the index because they are kept separately: with 100 vertices and 80
        // skin entries, vertex 90 gets the default texts.
        if (m && v >= 0 && v < std::min(m->vertexCount, (int)m->skin.size())) {
            const MODEL3_VERTEX_SKIN& s = m->skin[(size_t)v];
            std::snprintf(text, sizeof text, "%d", s.bone1);
            Dlg_ItemTextSet(dialog, 1126, text);
            std::snprintf(text, sizeof text, "%d", s.bone2);
            Dlg_ItemTextSet(dialog, 1127, text);
            // Two decimals are shown, so a stored 0.333 appears as 0.33, and applying the
            // untouched text stores 0.33.
            std::snprintf(text, sizeof text, "%1.2f", s.weight);
            Dlg_ItemTextSet(dialog, 1128, text);
        } else {
            Dlg_ItemTextSet(dialog, 1126, "0");
            Dlg_ItemTextSet(dialog, 1127, "0");
            Dlg_ItemTextSet(dialog, 1128, "1.0");
        }
        return 0;
    }
    if (message != WM_COMMAND || Win_LowWord(wParam) != 1125) return 0;
    if (!m) return 1;
    // A bone number outside the model's bones, or a weight that is not a number, changes no vertex: the
    // skinning indexes its bone table with these bytes.
    bool ok1 = false, ok2 = false;
    int b1 = Dlg_ItemIntGet(dialog, 1126, &ok1, true), b2 = Dlg_ItemIntGet(dialog, 1127, &ok2, true);
    float w = 0;
    bool okW = Dlg_ItemFloatGet(dialog, 1128, &w) && std::isfinite(w);
    int n = BoneCount(m);
    // The lower limit of 1 keeps bone 0 valid for a model without bones. With 5 bones, 0 to 4 pass
    // and 5 is refused.
    if (!ok1 || !ok2 || !okW || b1 < 0 || b2 < 0 || b1 >= std::max(n, 1) || b2 >= std::max(n, 1)) {
        ZQ.MessageShow("ボーンNo または ウエイトが正しくありません。");
        Weight3DWindow.refresh = 1;
        return 1;
    }
    // Finite values are pulled into range rather than refused: 1.7 becomes 1 and -0.2 becomes 0.
    // NaN has to be rejected before this, as clamp would let it through.
    w = std::clamp(w, 0.0f, 1.0f);
    int vc = std::min({m->vertexCount, (int)m->skin.size(), Select_VertexCapacity()});
    for (int v = 0; v < vc; ++v) {
        if (!VertexSelection || VertexSelection[v] != 1) continue;
        MODEL3_VERTEX_SKIN& s = m->skin[(size_t)v];
        s.bone1 = (uint8_t)b1;
        s.bone2 = (uint8_t)b2;
        s.weight = w;
        // Two zero bone numbers turn autoBind on; a pair such as 0 and 3 turns it off. The weight
        // plays no part.
        s.autoBind = (b1 == 0 && b2 == 0) ? 1 : 0;
    }
    m->rebuild = 1;
    Model3_BonePositionsStore(m);
    Model3Edit_UndoStep("数値入力 ( ウエイト )");
    Weight3DWindow.refresh = 1;
    Studio_RedrawAll();
    return 1;
}
}  // namespace

void Model3Edit_Weight_Enter() {
    ZQ.RenderKind = 5;
    CurrentModelSlot = 0;
    Studio_CurrentUpdate();
    ModelTool = 0;
    ModelFaceMode = 0;
    // A window that is still open keeps its place, since the move is made just after opening one.
    if (!Win_WindowExists(Weight3DWindow.window)) {
        WinHandle w = ToolWindow_Open(&Weight3DWindow, StudioRes_Dialog("3D_WEIGHT_DLG"), Weight3DDlgProc, false);
        if (w) Win_WindowMove(w, 0, 315, 90, 191, true);
    }
    Weight3DWindow.refresh = 1;
    if (Model3* m = Model3Edit_Model) {
        int pc = std::min(m->polygonCount, (int)m->polygons.size());
        for (int p = 0; p < pc; ++p) m->polygons[(size_t)p].flag = 0;
    }
    Select_All(0);
    Studio_RedrawAll();
}

void Model3Edit_Weight_Leave() { ToolWindow_Close(&Weight3DWindow); }

void Model3Edit_Weight_Frame() {
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    if (!m) return;
    if (ModelTool == 0 || ModelTool == 5) Select_RectMode();
    m->displayMode = 3;
    Draw3D_Set(1);
}

void Model3Edit_Weight_Overlay() {
    EDIT_VIEW* view = CurrentView;
    Model3* m = Model3Edit_Model;
    View_GridDraw(view);
    if (!m || !view) return;
    // A drag may run in any direction, so the corners are sorted: start (200, 50) and moving
    // corner (120, 90) give left 120, right 200, top 50, bottom 90.
    float left = (float)std::min(g_rect[0], g_rect[2]), right = (float)std::max(g_rect[0], g_rect[2]);
    float top = (float)std::min(g_rect[1], g_rect[3]), bottom = (float)std::max(g_rect[1], g_rect[3]);
    int sub = ZQ.EditSubMode;
    bool focused = view == &ZQ.EditViews[sub][std::clamp(FocusViewIndex, 0, kEditViewCount - 1)];
    int vc = std::min(m->vertexCount, (int)std::min(m->positions.size(), m->skin.size()));
    bool ortho = view->viewType >= 1 && view->viewType <= 3;
    if (ortho) {
        Edit3D_ForEachEdge(m, true, [&](int p, int c, int a, int z) {
            if (a >= vc || z >= vc) return;
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            Edit3D_OrthoMap(view, m->positions[(size_t)a], &x0, &y0);
            Edit3D_OrthoMap(view, m->positions[(size_t)z], &x1, &y1);
            // Only the edge's start vertex is tested, marked and boxed; the other end just
            // completes the line.
            if (focused) Select_RectTestZQP(p, c, (float)x0, (float)y0, left, top, right, bottom);
            Edit3D_EdgeDraw(x0, y0, x1, y1);
            const MODEL3_VERTEX_SKIN& s = m->skin[(size_t)a];
            // Either bone number is enough for the yellow mark, whatever the weight. The four
            // points form a diamond that leaves the vertex pixel itself uncovered.
            if (s.bone1 == ModelEdit_SelectedBone || s.bone2 == ModelEdit_SelectedBone) {
                Point2D_Draw((float)x0, (float)y0 - 1, 255, 255, 0, 255);
                Point2D_Draw((float)x0 + 1, (float)y0, 255, 255, 0, 255);
                Point2D_Draw((float)x0, (float)y0 + 1, 255, 255, 0, 255);
                Point2D_Draw((float)x0 - 1, (float)y0, 255, 255, 0, 255);
            }
            if (VertexSelection && a < Select_VertexCapacity() && VertexSelection[a] == 1) Box((float)x0, (float)y0, 3, 255, 255, 0);
        });
        Edit3D_BonesOverlay(m, view);
    }
    if (view->viewType == 0) {
        // Projection comes first because the loop reads its x and y from VertexScreen, which holds
        // three floats per vertex.
        View_ProjectAll();
        int cap = std::min(vc, Select_VertexCapacity());
        for (int v = 0; v < cap && VertexScreen && VertexSelection; ++v) {
            float x = VertexScreen[v * 3], y = VertexScreen[v * 3 + 1];
            // The comparisons are strict, so the zero-sized rectangle left by a plain press
            // catches no vertex.
            if (left < x && x < right && top < y && y < bottom) {
                if (RectSelectFlags[0]) VertexSelection[v] = 1;
                if (RectSelectFlags[1]) VertexSelection[v] = 0;
            }
            if (VertexSelection[v] == 1) Box(x, y, 3, 255, 255, 0);
        }
    }
    if (focused) {
        if (RectSelectFlags[0]) Box2D_Draw(left, top, right, bottom, 0, 0, 255, 255);
        else if (RectSelectFlags[1]) Box2D_Draw(left, top, right, bottom, 255, 0, 0, 255);
    }
    if (view->viewType == 0) Edit3D_PerspectiveMarkers();
}

void Model3Edit_Weight_KeyDown(int key) { Edit3D_ArrowStep(key); }

void Model3Edit_Weight_LButtonDown() { RectFrom(EditMouseX, EditMouseY); }
void Model3Edit_Weight_MButtonDown() { RectFrom(EditMouseX, EditMouseY); }
void Model3Edit_Weight_RButtonDown() { RectFrom(EditMouseX, EditMouseY); }

void Model3Edit_Weight_MouseMove() {
    if (!ZQ.MouseLeft && !ZQ.MouseRight) return;
    g_rect[2] = EditMouseX, g_rect[3] = EditMouseY;
    Studio_RedrawAll();
}

void Model3Edit_Weight_RButtonUp() {
    // Nothing is picked while Z is held.
    if (ZQ.Key['Z'] || !CurrentView) return;
    if (CurrentView->viewType == 0) {
        View_BonePick(false);
        View_VertexPick(false);
        Weight3DWindow.refresh = 1;
        return;
    }
    // In the other views a press counts as a bone click only if the moving corner ends where it
    // started; a drag leaves the selected bone alone.
    if (g_rect[0] != g_rect[2] || g_rect[1] != g_rect[3]) return;
    Edit3D_BoneSelect(Edit3D_NearestBone(Model3Edit_Model, CurrentView, EditMouseX, EditMouseY));
}
