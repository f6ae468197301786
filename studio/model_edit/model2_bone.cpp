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
#include "studio/shell/modes.h"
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

void Edit2D_AutoBind() {
    MODEL2_DATA* m = Edit2D_Model();
    if (!m || Bones(m) < 1) return;
    for (int v = 0; v < m->vertexCount && v < (int)m->vertices.size(); ++v) {
        MODEL2_WEIGHT& w = m->weights[(size_t)v];
        if (w.autoBind != 1) continue;
        float best = 0;
        int chosen = 0;
        for (int b = 0; b < Bones(m); ++b) {
            float dx = m->bones[b].restX - m->vertices[(size_t)v].x, dy = m->bones[b].restY - m->vertices[(size_t)v].y;
            float d = dx * dx + dy * dy;
            if (b == 0 || d < best) best = d, chosen = b;
        }
        w.bone1 = (uint16_t)chosen;
        w.bone2 = 0;
        w.weight = 1.0f;
    }
}

void Edit2D_Bone_Enter() {
    CurrentModelSlot = 0;
    ZQ.RenderKind = 3;
    Edit2D_SlotIndex = 0;
    Mode_MenuSet(StudioRes_ModeMenu(4, 9));
}

void Edit2D_Bone_Update() {
    MODEL2_DATA* m = Edit2D_Model();
    if (m && ZQ.MouseRight && !ZQ.MouseLeft && !ZQ.MouseMiddle) {
        int b = Edit2D_BoneNearest(EditMouseX, EditMouseY, false);
        if (b >= 0 && b != ModelEdit_SelectedBone) {
            ModelEdit_SelectedBone = b;
            Studio_RedrawAll();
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
        int b = ModelEdit_SelectedBone;
        if (b >= 1 && b < Bones(m)) {
            m->bones[b].restX += EditMouseDeltaX;
            m->bones[b].restY += EditMouseDeltaY;
        }
        Edit2D_AutoBind();
        Studio_RedrawAll();
    }
    Edit2D_Pointer.prevX = EditMouseX, Edit2D_Pointer.prevY = EditMouseY;
}

void Edit2D_Bone_Draw() {
    View_GridDraw(CurrentView);
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return;
    for (int p = 0; p < m->polygonCount && p < (int)m->polygons.size(); ++p) {
        const MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        int n = poly.cornerCount > 4 ? 4 : poly.cornerCount;
        if (poly.type != 1) continue;
        for (int c = 0; c < n; ++c) {
            int a = poly.corners[c].vertex, b = poly.corners[(c + 1) % n].vertex;
            if (a >= m->vertexCount || b >= m->vertexCount) continue;
            float x0 = (float)(int)(m->x + m->vertices[a].x), y0 = (float)(int)(m->y + m->vertices[a].y);
            float x1 = (float)(int)(m->x + m->vertices[b].x), y1 = (float)(int)(m->y + m->vertices[b].y);
            if (x0 == x1 && y0 == y1) Point2D_Draw(x0, y0, 160, 160, 160, 255);
            else Line2D_Draw(x0, y0, x1, y1, 160, 160, 160, 255);
        }
    }
    for (int b = 0; b < Bones(m); ++b)
        BoneCross(m->bones[b].restX + m->x, m->bones[b].restY + m->y, b == ModelEdit_SelectedBone);
    for (int b = 0; b < Bones(m); ++b) {
        int parent = m->bones[b].parent;
        if (parent <= 0 || parent >= Bones(m)) continue;
        Line2D_Draw(m->bones[b].restX + m->x, m->bones[b].restY + m->y, m->bones[parent].restX + m->x,
                    m->bones[parent].restY + m->y, 125, 125, 0, 255);
    }
}
