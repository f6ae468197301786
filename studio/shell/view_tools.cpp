// What the views draw and do for the model editors and the preview: the ground grid and the 2D grids,
// the fit of a view to the current model, the axis gizmo of the perspective views, and the projection
// and picks of the current model's vertices and bones. Leans on the library's camera, primitives and
// model table, and the shell's views and current pointers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/model/motion.h"
#include "lib/draw/primitives.h"
#include "lib/scene/model2.h"
#include "lib/scene/movie.h"
#include "platform/win/dialog.h"
#include "studio/model_edit/model3_groups.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_texture.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/studio.h"
#include "studio/shell/views.h"

// ---- state ----
int GizmoAxis = 0;
// Values 0 and 5 let the rectangle selection act. In sub-mode 15, value 2, or 1 together with
// ModelingMoveMode 1, makes the gizmo highlight one axis.
int ModelTool = 1;
int CurrentColour[4] = {200, 200, 200, 255};
float FreeCorners[4][3];
int FreeCornerCount = 0;
// 0 picks vertices and 1 picks whole polygons. The mode decides which record of the selection is
// asked: VertexSelection or the polygons' flags.
int ModelFaceMode = 0;
int ModelingMoveMode = 0;
// In sub-modes 13 and 19, 0 makes the gizmo highlight its chosen axis.
int DragMode = 0;

// ---- internal helpers ----
namespace {

struct GIZMO { int x[4], y[4]; };
// Screen positions of the gizmo: index 0 is the centre and 1 to 3 are the arm ends for x, y and z.
// They outlive a call because they are not recomputed while the left button is held.
GIZMO g_gizmo;

// Length in pixels of each arm of the 2D views' axis cross.
constexpr float kAxisArm = 64;

// The perspective fit grows the zoom by 10% a step; this many steps take it past any size a model has.
constexpr int kFitSteps = 400;

Model3* FitModel() {
    Studio_CurrentUpdate();
    return Model3_Get(Studio_CurrentModelIndex());
}

// In face mode the polygon's flag answers for all its corners, while in vertex mode each vertex
// answers for itself.
bool Selected(const MODEL3_POLYGON& poly, int v, bool faceMode) {
    if (faceMode) return poly.flag != 0;
    return VertexSelection && v >= 0 && v < Select_VertexCapacity() && VertexSelection[v] != 0;
}

// The corners the fit takes: the selected ones when a selection exists; false when a selection exists
// but none of its corners qualifies.
bool FitPoints(const Model3* m, bool useSelection, std::vector<Vec3>* out) {
    bool faceMode = ModelFaceMode == 1;
    bool anySelected = false;
    int polygons = std::min(m->polygonCount, (int)m->polygons.size());
    if (useSelection && faceMode) {
        for (int p = 0; p < polygons && !anySelected; p++) anySelected = m->polygons[(size_t)p].flag != 0;
    } else if (useSelection && VertexSelection) {
        // Both searches stop at the first hit, since it matters only whether a selection exists,
        // not how large it is.
        for (int v = 0; v < m->vertexCount && v < Select_VertexCapacity() && !anySelected; v++)
            anySelected = VertexSelection[v] != 0;
    }
    for (int p = 0; p < polygons; p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        for (int c = 0; c < poly.cornerCount && c < 4; c++) {
            int v = poly.corners[c].vertex;
            if (v < 0 || v >= m->vertexCount || v >= (int)m->positions.size()) continue;
            // With nothing selected this test passes every corner, so the fit takes the whole
            // model.
            if (anySelected && !Selected(poly, v, faceMode)) continue;
            // A vertex shared by several polygons is added once for each of them, which does not
            // change the bounds taken from the list.
            out->push_back(m->positions[(size_t)v]);
        }
    }
    return !(anySelected && out->empty());
}

// Gives a range without extent a width of 2, so 5 to 5 becomes 4 to 6. Without it a flat model
// would have a volume of 0 in PerspectiveFit, and a single point would give FlatFit no span to
// scale by.
void Widen(float* lo, float* hi) {
    if (*hi - *lo == 0.0f) {
        *lo -= 1.0f;
        *hi += 1.0f;
    }
}

void PerspectiveFit(EDIT_VIEW* view, const std::vector<Vec3>& points) {
    Vec3 lo = points[0], hi = points[0];
    for (const Vec3& p : points) {
        lo.x = std::fmin(lo.x, p.x), lo.y = std::fmin(lo.y, p.y), lo.z = std::fmin(lo.z, p.z);
        hi.x = std::fmax(hi.x, p.x), hi.y = std::fmax(hi.y, p.y), hi.z = std::fmax(hi.z, p.z);
    }
    Widen(&lo.x, &hi.x), Widen(&lo.y, &hi.y), Widen(&lo.z, &hi.z);
    Vec3 c = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    view->centreX = c.x, view->centreY = c.y, view->centreZ = c.z;
    // The starting zoom comes from the box's volume: 100 by 200 by 50 is 1,000,000, which gives
    // 0.2. The loop below can only enlarge it, so it has to start small, and the lower bound keeps
    // it from starting at or near 0.
    float zoom = (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z) * 2e-7f;
    if (zoom < 1e-4f) zoom = 1e-4f;
    // The client size is taken from the main window's rectangle, or from the window's own measures
    // while that holds nothing above 0.
    int width = MainWindowRect[2] > 0 ? MainWindowRect[2] : WindowWidthGet();
    int height = MainWindowRect[3] > 0 ? MainWindowRect[3] : WindowHeightGet();
    Mat4 orbit;
    Vec3 origin = {0, 0, 0}, unit = {1, 1, 1};
    Matrix_World(&orbit, &origin, ViewYaw, ViewPitch, 0, &unit);
    for (int step = 0; step < kFitSteps; step++) {
        // The eye sits 15 * zoom behind the centre, turned by the view's yaw and pitch. A zoom of
        // 0.2 puts it 3 units away.
        Vec3 back = {0, 0, -15 * zoom}, eye;
        Vec3_Transform(&eye, &back, &orbit);
        ZQ.CameraEyeSet(c.x + eye.x, c.y + eye.y, c.z + eye.z);
        ZQ.CameraTargetSet(c.x, c.y, c.z);
        bool inside = true;
        // The three bits of k choose low or high on each axis, so the eight values cover the box's
        // corners: k = 5 is high x, low y, high z. One corner off the screen is enough to move the
        // eye further back.
        for (int k = 0; k < 8 && inside; k++) {
            Vec3 corner = {k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
            Vec3 s = ZQ.WorldTo2D(corner.x, corner.y, corner.z);
            inside = s.x >= 0 && s.x <= width && s.y >= 0 && s.y <= height;
        }
        if (inside) break;
        zoom *= 1.1f;
    }
    view->zoom = zoom;
}

void FlatFit(EDIT_VIEW* view, const std::vector<Vec3>& points, int sub) {
    // Both lambdas map a world point to the view's own axes: view type 3 has z across and -y up,
    // type 2 has x across and -z up, and type 1 has x across and y up.
    auto across = [&](const Vec3& p) { return view->viewType == 3 ? p.z : p.x; };
    auto up = [&](const Vec3& p) { return view->viewType == 2 ? -p.z : view->viewType == 3 ? -p.y : p.y; };
    float aLo = across(points[0]), aHi = aLo, uLo = up(points[0]), uHi = uLo;
    for (const Vec3& p : points) {
        aLo = std::fmin(aLo, across(p)), aHi = std::fmax(aHi, across(p));
        uLo = std::fmin(uLo, up(p)), uHi = std::fmax(uHi, up(p));
    }
    Widen(&aLo, &aHi), Widen(&uLo, &uHi);
    float midA = (aLo + aHi) / 2, midU = (uLo + uHi) / 2;
    // The stored signs match those View_GridDraw uses. For type 3 a z range of 2 to 6 has its
    // middle at 4 and stores centreZ as -4, which the grid adds back. The middle of -y is negated
    // once more, so centreY is the plain middle of y.
    switch (view->viewType) {
    case 1: view->centreX = midA, view->centreY = midU; break;
    case 2: view->centreX = midA, view->centreZ = midU; break;   // up is -z: cZ = -(mid z)
    case 3: view->centreZ = -midA, view->centreY = -midU; break;
    default: break;
    }
    // Sub-modes 17 to 19 use 60 pixels a unit and the whole view, the others 40 pixels and a
    // margin of 48 by 96.
    bool bones = sub >= 17 && sub <= 19;
    float scale = bones ? 60.0f : 40.0f;
    int width = view->width - (bones ? 0 : 48), height = view->height - (bones ? 0 : 96);
    // The centre has been set by now, so a view too small for its margin is still centred but
    // keeps its zoom.
    if (width <= 0 || height <= 0) return;
    // The share of the usable width the points fill at the present zoom. In a view 448 wide, 20
    // units at zoom 1 and scale 40 take 800 of 400 pixels, so h is 2 and, if the height needs no
    // more, the zoom is halved.
    float h = (float)((int)(aHi * scale * view->zoom) - (int)(aLo * scale * view->zoom)) / width;
    float v = (float)((int)(uHi * scale * view->zoom) - (int)(uLo * scale * view->zoom)) / height;
    float m = std::fmax(h, v);
    // The larger share decides, so both directions fit. Spans that truncate to 0 pixels leave the
    // zoom alone, as dividing by 0 would ruin it.
    if (m != 0.0f) view->zoom /= m;
}

// The group of a picked face and its texture become current, and the group and texture windows show them.
void PickedGroupShow(const Model3* m) {
    // The group comes from the file's data, so it is checked against both the count and the array
    // before its texture is read.
    int g = ModelEdit_CurrentGroup;
    if (g >= 0 && g < m->groupCount && g < (int)m->groups.size()) ModelEdit_CurrentTexture = m->groups[(size_t)g].texture;
    Model3Edit_GroupDlgMarkRefresh();
    if (WinHandle groups = Dlg_FindByResource("3D_GROUP_DLG"))
        Dlg_ItemSend(groups, kGroupListId, LB_SETCURSEL, (WinParam)ModelEdit_CurrentGroup, 0);
    Model3Edit_Texture_ListsRefresh();   // selects the current texture in its list
}

}  // namespace

// ---- public functions ----
void View_GroundGridDraw(const EDIT_VIEW* view) {
    if (!view || !view->window) return;
    // Lines at each unit from -20 to 20 in both directions on the plane y = 0, with the two
    // through the origin darker.
    for (int k = -20; k <= 20; k++) {
        int grey = k == 0 ? 80 : 112;
        Line3D_Draw((float)k, 0, -20, grey, grey, grey, 255, 0, 0, (float)k, 0, 20, grey, grey, grey, 255, 0, 0);
        Line3D_Draw(-20, 0, (float)k, grey, grey, grey, 255, 0, 0, 20, 0, (float)k, grey, grey, grey, 255, 0, 0);
    }
}

void View_GridDraw(const EDIT_VIEW* view) {
    if (!view || !view->window) return;
    int mode = ZQ.EditMode;
    if (mode == 3 || (mode == 25 && MovieData.playState == 0)) {
        Line2D_Draw(0, 240, 640, 240, 0, 0, 0, 64);
        Line2D_Draw(320, 0, 320, 480, 0, 0, 0, 64);
        return;
    }
    if (mode == 4) {
        // The 2D model editor edits slot 0: its position is the model's origin on the screen.
        if (const MODEL2_DATA* m = Model2_Get(0)) {
            Line2D_Draw(0, m->y, 640, m->y, 0, 0, 0, 64);
            Line2D_Draw(m->x, 0, m->x, 480, 0, 0, 0, 64);
        }
        return;
    }
    if (mode != 12 || view->viewType < 1 || view->viewType > 3) return;
    // The pointer difference gives the view's index in its sub-mode, so the view passed in must be
    // an element of ZQ.EditViews for the current sub-mode and not a copy.
    float ox = (float)EditViewExtra[ZQ.EditSubMode][view - ZQ.EditViews[ZQ.EditSubMode]].offsetX;
    float oy = (float)EditViewExtra[ZQ.EditSubMode][view - ZQ.EditViews[ZQ.EditSubMode]].offsetY;
    // The same 40 pixels a unit as FlatFit uses outside the bone sub-modes. The two must agree, or
    // a fitted model would not match the grid.
    float s = 40.0f * view->zoom;
    // Screen position of a world value on the view's across and up axes.
    auto sx = [&](float a) {
        return view->viewType == 3 ? ox + (a + view->centreZ) * s : ox + (a - view->centreX) * s;
    };
    auto sy = [&](float u) {
        return view->viewType == 2 ? oy - (u + view->centreZ) * s : oy - (u - view->centreY) * s;
    };
    for (int k = -39; k <= 39; k++) {
        int grey = k == 0 ? 80 : 112;
        Line2D_Draw(sx((float)k), sy(-39), sx((float)k), sy(39), grey, grey, grey, 255);
        Line2D_Draw(sx(-39), sy((float)k), sx(39), sy((float)k), grey, grey, grey, 255);
    }
    int sub = ZQ.EditSubMode;
    if (sub != 15 && sub != 16) return;
    // The axis cross marks where the perspective view looks, each arm in its axis's colour.
    const EDIT_VIEW& pers = ZQ.EditViews[sub][0];
    float cx = sx(view->viewType == 3 ? pers.centreZ : pers.centreX);
    float cy = sy(view->viewType == 2 ? pers.centreZ : pers.centreY);
    const int red[3] = {255, 0, 0}, green[3] = {0, 255, 0}, blue[3] = {0, 0, 255};
    const int* across = view->viewType == 3 ? blue : red;
    const int* up = view->viewType == 2 ? blue : green;
    float acrossArm = view->viewType == 3 ? -kAxisArm : kAxisArm;   // Side: z runs to the left
    float upArm = view->viewType == 2 ? kAxisArm : -kAxisArm;       // Top: z runs downwards
    Line2D_Draw(cx, cy, cx + acrossArm, cy, across[0], across[1], across[2], 196);
    Line2D_Draw(cx, cy, cx, cy + upArm, up[0], up[1], up[2], 196);
}

void View_Fit() {
    Model3* m = FitModel();
    EDIT_VIEW* view = CurrentView;
    if (!m || !view) return;
    int sub = ZQ.EditSubMode;
    bool flat = view->viewType >= 1 && view->viewType <= 3;
    // Flat views are fitted in sub-modes 15 to 19; in the others the request just redraws.
    if (flat && (sub < 15 || sub > 19)) {
        Studio_RedrawAll();
        return;
    }
    // A flat view looks at the selection in sub-modes 15 and 16, and a perspective view does so in
    // each sub-mode.
    bool useSelection = !flat || sub == 15 || sub == 16;
    std::vector<Vec3> points;
    // A selection without one usable corner ends the fit with the view unchanged, instead of
    // falling back to the whole model.
    if (!FitPoints(m, useSelection, &points)) return;
    // Both fits start from points[0], so an empty list must not reach them.
    if (points.empty()) {
        Studio_RedrawAll();
        return;
    }
    if (flat) FlatFit(view, points, sub);
    else PerspectiveFit(view, points);
    Studio_RedrawAll();
}

void Gizmo_AxisDraw() {
    EDIT_VIEW* view = CurrentView;
    if (Playing || !view || view->viewType != 0) return;
    // In edit mode 0 the gizmo shows while a mouse button is held.
    if (ZQ.EditMode == 0 && !ZQ.MouseLeft && !ZQ.MouseMiddle && !ZQ.MouseRight) return;
    // The length follows the zoom as the fit's eye distance does, so after a fit the arms look
    // about equally long whatever the model's size: zoom 0.2 gives arms of 0.7 units seen from 3
    // units away.
    float length = view->zoom * 1.75f;
    // While the left button is held, neither the positions nor GizmoAxis change, so a drag keeps
    // the axis it began with even when the mouse passes another arm.
    if (!ZQ.MouseLeft) {
        Vec3 ends[4] = {{view->centreX, view->centreY, view->centreZ},
                        {view->centreX + 2 * length, view->centreY, view->centreZ},
                        {view->centreX, view->centreY + 2 * length, view->centreZ},
                        {view->centreX, view->centreY, view->centreZ - 2 * length}};
        int best = 0, bestDistance = 0;
        for (int k = 0; k < 4; k++) {
            Vec3 s = ZQ.WorldTo2D(ends[k].x, ends[k].y, ends[k].z);
            g_gizmo.x[k] = (int)s.x;
            g_gizmo.y[k] = (int)s.y;
            if (k == 0) continue;
            int d = std::abs(g_gizmo.x[k] - EditMouseX) + std::abs(g_gizmo.y[k] - EditMouseY);
            // The first arm sets the distance to beat, so one axis is chosen however far the mouse
            // is. With arm ends 20, 10 and 40 pixels away, k = 2 wins and GizmoAxis becomes 1, the
            // y axis.
            if (k == 1 || d < bestDistance) best = k - 1, bestDistance = d;
        }
        GizmoAxis = best;
    }
    int sub = ZQ.EditSubMode;
    bool emphasis = (sub == 15 && (ModelTool == 2 || (ModelTool == 1 && ModelingMoveMode == 1))) ||
                    ((sub == 13 || sub == 19) && DragMode == 0);
    static const int kColour[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int a = 0; a < 3; a++) {
        // The axes not chosen are dimmed when a tool works along one axis; otherwise all three are
        // drawn at full strength.
        int alpha = emphasis && a != GizmoAxis ? 64 : 255;
        Line2D_DrawEx((float)g_gizmo.x[0], (float)g_gizmo.y[0], kColour[a][0], kColour[a][1], kColour[a][2], 0, 0, 0,
                      (float)g_gizmo.x[a + 1], (float)g_gizmo.y[a + 1], kColour[a][0], kColour[a][1], kColour[a][2],
                      alpha, 0, 0);
    }
}

// ---- picks ----
namespace {

// The current model when picks may act: a perspective view of a 3D model sub-mode.
Model3* PickModel(int* id) {
    Studio_CurrentUpdate();
    *id = Studio_CurrentModelIndex();
    Model3* m = Model3_Get(*id);
    // View type 4 is accepted beside 0, while the flat types 1 to 3 are refused.
    if (!m || !CurrentView || (CurrentView->viewType != 0 && CurrentView->viewType != 4)) return nullptr;
    return m;
}


// Falls back to the rest position when the skinned array does not reach the vertex. The caller
// must have checked v against positions, as NearestCorner does.
Vec3 VertexPosition(const Model3* m, int v, bool posed) {
    if (posed && v < (int)m->skinnedPositions.size()) return m->skinnedPositions[(size_t)v];
    return m->positions[(size_t)v];
}

// The corner of a visible group nearest to the mouse by |dx| + |dy|; false when none is nearer than `limit`.
bool NearestCorner(const Model3* m, bool posed, float limit, int* vertex, int* polygon) {
    float best = limit;
    bool found = false;
    int polygons = std::min(m->polygonCount, (int)m->polygons.size());
    for (int p = 0; p < polygons; p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (!Model3Edit_GroupShown(m, poly.group)) continue;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) {
            int v = poly.corners[c].vertex;
            if (v < 0 || v >= m->vertexCount || v >= (int)m->positions.size()) continue;
            Vec3 w = VertexPosition(m, v, posed);
            Vec3 s = ZQ.WorldTo2D(w.x, w.y, w.z);
            float d = std::fabs(s.x - (float)EditMouseX) + std::fabs(s.y - (float)EditMouseY);
            // The strict comparison keeps the first of equal corners. A vertex shared by several
            // shown polygons is therefore reported with the lowest polygon index, and that
            // polygon's group is the one the picks make current.
            if (d < best) {
                best = d;
                *vertex = v;
                *polygon = p;
                found = true;
            }
        }
    }
    return found;
}

// The selection is held twice, as polygon flags and as a vertex buffer, and both are cleared so
// that neither brings the old selection back.
void SelectionClear(Model3* m) {
    int polygons = std::min(m->polygonCount, (int)m->polygons.size());
    for (int p = 0; p < polygons; p++) m->polygons[(size_t)p].flag = 0;
    if (VertexSelection) memset(VertexSelection, 0, sizeof(int) * (size_t)Select_VertexCapacity());
}

void VertexSelect(int v, int on) {
    if (VertexSelection && v >= 0 && v < Select_VertexCapacity()) VertexSelection[v] = on;
}

}  // namespace

void View_ProjectAll() {
    int id;
    Studio_CurrentUpdate();
    id = Studio_CurrentModelIndex();
    Model3* m = Model3_Get(id);
    if (!m || !VertexScreen) return;
    // The smallest of the three sizes keeps the loop inside both the positions and the screen
    // buffer.
    int n = std::min({m->vertexCount, (int)m->positions.size(), Select_VertexCapacity()});
    for (int v = 0; v < n; v++) {
        Vec3 s = ZQ.WorldTo2D(m->positions[(size_t)v].x, m->positions[(size_t)v].y, m->positions[(size_t)v].z);
        // Three floats for each vertex, so vertex 5 takes elements 15 to 17.
        VertexScreen[v * 3] = s.x;
        VertexScreen[v * 3 + 1] = s.y;
        VertexScreen[v * 3 + 2] = s.z;
    }
}

void View_ClickPick() {
    int sub = ZQ.EditSubMode, id;
    if (sub != 15 && sub != 16) return;
    Model3* m = PickModel(&id);
    if (!m) return;
    View_ProjectAll();
    // Control adds to the selection, except in sub-mode 15 with autoSelect on, where each click
    // starts a new one.
    if (!ZQ.Key[VK_CONTROL] || (sub == 15 && Studio.autoSelect)) SelectionClear(m);
    if (ModelFaceMode == 0) {
        PickedVertex = -1;
        int v, p;
        // The limit is so wide that the nearest shown corner is taken wherever on the screen the
        // click lands; there is no small pick radius.
        if (NearestCorner(m, false, 99999.9f, &v, &p)) {
            PickedVertex = ModelEdit_CurrentVertex = v;
            ModelEdit_CurrentGroup = m->polygons[(size_t)p].group;
            VertexSelect(v, 1);
        }
    } else {
        // Face mode sends a ray from the eye through the mouse position and keeps the nearest
        // triangle it meets.
        Vec3 eye = ZQ.CameraEyeGet();
        Vec3 at = ScreenToWorld((float)EditMouseX, (float)EditMouseY, 0);
        Vec3 dir = {at.x - eye.x, at.y - eye.y, at.z - eye.z};
        Vec3_Normalize(&dir);
        float nearest = 0;
        int hit = -1;
        int polygons = std::min(m->polygonCount, (int)m->polygons.size());
        for (int p = 0; p < polygons; p++) {
            const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            if (!Model3Edit_GroupShown(m, poly.group) || poly.cornerCount < 3) continue;
            // Splits the polygon into a fan around corner 0: a triangle is tested once, a quad as
            // corners 0, 1, 2 and then 0, 2, 3.
            for (int k = 0; k + 2 < poly.cornerCount && k + 2 < 4; k++) {
                int a = poly.corners[0].vertex, b = poly.corners[k + 1].vertex, c = poly.corners[k + 2].vertex;
                // A corner index outside the positions skips its triangle before any position is
                // read.
                if (std::max({a, b, c}) >= std::min(m->vertexCount, (int)m->positions.size()) || std::min({a, b, c}) < 0)
                    continue;
                float t, u, v;
                // Hits with t of 0 or less lie behind the eye and don't count. The test on hit
                // lets the first one in, since nearest holds no real distance until then.
                if (Ray_TriangleHit(eye, dir, m->positions[(size_t)a], m->positions[(size_t)b], m->positions[(size_t)c], &t,
                                    &u, &v) &&
                    t > 0 && (hit < 0 || t < nearest)) {
                    nearest = t;
                    hit = p;
                }
            }
        }
        PickedPolygon = hit;
        if (hit >= 0) {
            MODEL3_POLYGON& poly = m->polygons[(size_t)hit];
            ModelEdit_CurrentGroup = poly.group;
            // Toggles the polygon, which matters with Control held: a second click takes it out
            // again. Without Control the flags were cleared above, so the click sets it to 1. The
            // corner vertices follow the new flag.
            poly.flag = poly.flag ? 0 : 1;
            for (int c = 0; c < poly.cornerCount && c < 4; c++) VertexSelect(poly.corners[c].vertex, poly.flag);
            PickedGroupShow(m);
        }
    }
    Studio_RedrawAll();
}

void View_VertexPick(bool posed) {
    int id;
    Model3* m = PickModel(&id);
    if (!m || Playing) return;
    int v, p;
    if (!NearestCorner(m, posed, 99999.0f, &v, &p)) return;
    ModelEdit_CurrentVertex = v;
    ModelEdit_CurrentGroup = m->polygons[(size_t)p].group;
    // Replaces the vertex selection with the picked vertex; the polygon flags are left as they
    // are.
    if (VertexSelection) memset(VertexSelection, 0, sizeof(int) * (size_t)Select_VertexCapacity());
    VertexSelect(v, 1);
    Studio_RefreshAfterChange();
}

void View_BonePick(bool posed) {
    int id;
    Model3* m = PickModel(&id);
    if (!m || Playing) return;
    int best = -1;
    int bestDistance = 99999;
    // Starts at 1, so bone 0 cannot be picked with the mouse.
    for (int b = 1; b < m->boneCount && b < kModel3Bones; b++) {
        // The posed position follows the motion shown, the rest position the model without it; the
        // caller passes whichever is on the screen, or the pick would miss the drawn bones.
        Vec3 w = posed ? Model3_BonePositionGet(id, b) : Model3_BoneRestPositionGet(id, b);
        Vec3 s = ZQ.WorldTo2D(w.x, w.y, w.z);
        int d = std::abs((int)s.x - EditMouseX) + std::abs((int)s.y - EditMouseY);
        if (d < bestDistance) {
            bestDistance = d;
            best = b;
        }
    }
    if (best < 0) return;
    ModelEdit_SelectedBone = best;
    Studio_RefreshAfterChange();
}

// Tests one corner, given by its screen position, against the rectangle; the caller goes through
// the polygons and corners.
void Select_RectTestZQP(int polygon, int corner, float x, float y, float left, float top, float right, float bottom) {
    if (ModelTool != 0 && ModelTool != 5) return;
    int id = Studio_CurrentModelIndex();
    Model3* m = Model3_Get(id);
    if (!m || polygon < 0 || polygon >= std::min(m->polygonCount, (int)m->polygons.size())) return;
    MODEL3_POLYGON& poly = m->polygons[(size_t)polygon];
    if (corner < 0 || corner >= poly.cornerCount || corner >= 4) return;
    // Sub-mode 16 limits the rectangle to the current group.
    if (ZQ.EditSubMode == 16 && poly.group != ModelEdit_CurrentGroup) return;
    // The borders themselves count as outside, so a rectangle without width or height selects
    // nothing.
    auto inside = [&](float px, float py) { return left < px && px < right && top < py && py < bottom; };
    int v = poly.corners[corner].vertex;
    // Flag 0 asks for selecting and flag 1 for unselecting. With both set the second pass wins.
    for (int k = 0; k < 2; k++) {
        if (!RectSelectFlags[k]) continue;
        int on = k == 0 ? 1 : 0;
        if (ModelFaceMode == 1) {
            // A polygon is taken as a whole when this corner or its centre is inside, so a large
            // face can be caught by its middle with its corners outside the rectangle.
            bool centre = PolygonCentres && inside(PolygonCentres[polygon * 2], PolygonCentres[polygon * 2 + 1]);
            if (!inside(x, y) && !centre) continue;
            poly.flag = (uint8_t)on;
            for (int c = 0; c < poly.cornerCount && c < 4; c++) VertexSelect(poly.corners[c].vertex, on);
        } else if (inside(x, y)) {
            VertexSelect(v, on);
            if (on) PickedVertex = v;
            else if (PickedVertex == v) PickedVertex = -1;
        }
    }
}
