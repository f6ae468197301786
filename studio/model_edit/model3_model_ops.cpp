// The 3D modelling operations on the current slot's model (see the header). Operations that append check
// the room for all they add before changing anything, so a refused operation leaves the model and the
// undo history as they were.
#include "studio/model_edit/model3_model_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/core/library.h"
#include "lib/model/displacement.h"
#include "lib/model/mesh_ops.h"
#include "lib/model/skinning.h"
#include "lib/model/zqp_file.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/undo.h"

// ---- state ----
int ModelingClipboard = -1;
// The marked corner as a polygon index and a corner index. -1 means none, and operations that
// erase or renumber polygons reset the mark.
int MarkedCornerPolygon = -1, MarkedCornerIndex = -1;
// Set to 1 by RedrawAndRefresh, so that the modelling window shows the new state.
int ModelingDlgRefresh = 0;

namespace {
const char* const kFaceModeOnly = "面選択モードで、利用できます。";
const char* const kFaceModeOnlyCopy = "面選択モードで利用できます。";
const char* const kNoRoom = "頂点数または面数の上限を超えるため、実行できません。";

// The array may be longer than the counter, as Erase and EraseWhere leave blank polygons at its
// end. The smaller of the two bounds the loops.
int PolyCount(const Model3* m) { return std::min(m->polygonCount, (int)m->polygons.size()); }

bool VertexOk(const Model3* m, int v) { return v >= 0 && v < m->vertexCount && v < (int)m->positions.size(); }

// The selection table holds one mark for each vertex, so a model may not grow past what the table
// can mark. Without a table, VertexMax alone is the limit.
int VertexLimit() {
    int cap = Select_VertexCapacity();
    return cap > 0 ? std::min(VertexMax, cap) : VertexMax;
}

void RedrawAndRefresh() {
    ModelingDlgRefresh = 1;
    Studio_RedrawAll();
}

// The selected polygons' corners also mark their vertices (the invariant of face mode).
void SelectionFromFaces(Model3* m) {
    // This only adds marks. Callers clear the vertex marks first, otherwise old marks would stay
    // beside the new ones.
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (!poly.flag) continue;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) Model3Edit_VertexSelect(poly.corners[c].vertex, 1);
    }
}

float CurrentZoom() {
    // The extrusion divides by this, so no view, a zoom of 0, or one that is not finite counts as
    // 1.
    float s = CurrentView ? CurrentView->zoom : 1.0f;
    return s != 0.0f && std::isfinite(s) ? s : 1.0f;
}

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Mid(const Vec3& a, const Vec3& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
MODEL3_UV UvMid(const MODEL3_UV& a, const MODEL3_UV& b) { return {(a.u + b.u) / 2, (a.v + b.v) / 2}; }

MODEL3_VERTEX_SKIN SkinOf(const Model3* m, int v) {
    // A vertex beyond the skin array gets a default record, so copying a vertex of a model with a
    // short skin array still works.
    if (v >= 0 && v < (int)m->skin.size()) return m->skin[(size_t)v];
    return MODEL3_VERTEX_SKIN{0, 0, 1.0f, 1};
}

// Polygons whose corners all index their arrays; the others are left alone by the appending operations.
bool PolygonValid(const Model3* m, const MODEL3_POLYGON& poly) {
    if (poly.cornerCount < 1 || poly.cornerCount > 4) return false;
    for (int c = 0; c < poly.cornerCount; c++)
        if (!Model3Edit_CornerValid(m, poly.corners[c])) return false;
    return true;
}

void NormalsAfterEdit(Model3* m) { Model3_NormalCalc(m); }
}  // namespace

// ---- helpers ----
Model3* Model3Edit_OpsModel() {
    // Updates the current slot before Model3Edit_Model is read, so an operation does not work on
    // the model that was current before. The result may be null.
    Studio_CurrentUpdate();
    return Model3Edit_Model;
}

// Tells the user itself when there is no room, so callers simply return. Ask for the total of an
// operation before its first change: after that, nothing could be refused cleanly.
bool Model3Edit_Room(const Model3* m, int vertices, int polygons) {
    long long limit = VertexLimit();
    bool ok = m && vertices >= 0 && polygons >= 0;
    if (ok) {
        // A new corner may add one entry to each of the four arrays, so each must have room. With
        // a limit of 1000 and 998 vertices, 4 more are refused. The sum is made in long long so
        // that it cannot overflow.
        for (int count : {m->vertexCount, m->normalCount, m->colourCount, m->uvCount})
            ok = ok && (long long)count + vertices <= limit;
        ok = ok && (long long)m->polygonCount + polygons <= PolygonMax;
    }
    if (!ok) ZQ.MessageShow(kNoRoom);
    return ok;
}

namespace {
// One more entry at the end of one of the vertex arrays.
template <class T> int Append(Model3* m, std::vector<T>& list, int* count, const T& value) {
    // The old count is the new entry's index: with 10 entries the value goes to index 10, the
    // count becomes 11 and 10 is returned.
    int k = *count;
    Model3_VertexArraysReserve(m, k + 1);
    list[(size_t)k] = value;
    *count = k + 1;
    return k;
}
}  // namespace

int Model3Edit_VertexAdd(Model3* m, const Vec3& p, const MODEL3_VERTEX_SKIN& skin) {
    int v = Append(m, m->positions, &m->vertexCount, p);
    // The skin array runs parallel to the positions and has no counter of its own, so its entry is
    // written at the vertex's index.
    m->skin[(size_t)v] = skin;
    return v;
}

// Normals, colours and UVs each have their own counter, so the four indexes of one corner may
// differ and each must be taken from its own call.
int Model3Edit_NormalAdd(Model3* m, const Vec3& n) { return Append(m, m->normals, &m->normalCount, n); }
int Model3Edit_ColourAdd(Model3* m, const MODEL3_RGBA& c) { return Append(m, m->colours, &m->colourCount, c); }
int Model3Edit_UvAdd(Model3* m, const MODEL3_UV& uv) { return Append(m, m->uvs, &m->uvCount, uv); }

// Growing the array can move it, so a reference to a polygon must not be held across this call.
// The callers work on copies and look the polygon up again afterwards.
int Model3Edit_PolygonAdd(Model3* m, const MODEL3_POLYGON& p) {
    int k = m->polygonCount;
    Model3_PolygonReserve(m, k + 1);
    m->polygons[(size_t)k] = p;
    m->polygonCount = k + 1;
    return k;
}

int Model3Edit_ColourFind(Model3* m, const MODEL3_RGBA& c) {
    // Searches from the newest entry back for an exact match of all four parts, so applying the
    // same colour again does not add another entry.
    for (int k = std::min(m->colourCount, (int)m->colours.size()) - 1; k >= 0; k--) {
        const MODEL3_RGBA& e = m->colours[(size_t)k];
        if (e.r == c.r && e.g == c.g && e.b == c.b && e.a == c.a) return k;
    }
    // Only a colour would be added, so the one extra entry is tested against the colour count
    // alone. Callers must handle -1.
    if (!Model3Edit_Room(m, 0, 0) || m->colourCount + 1 > VertexLimit()) return -1;
    return Model3Edit_ColourAdd(m, c);
}

bool Model3Edit_VertexSelected(int v) { return VertexSelection && v >= 0 && v < Select_VertexCapacity() && VertexSelection[v]; }

void Model3Edit_VertexSelect(int v, int on) {
    // A vertex beyond the table is ignored without a word, so callers need not check the corner
    // indexes they pass.
    if (VertexSelection && v >= 0 && v < Select_VertexCapacity()) VertexSelection[v] = on;
}

// Clears the faces' flags and all vertex marks, but not the corners' own flags. With a null model
// just the vertex marks go, which Model3Edit_Modeling_Split uses to keep its face flags.
void Model3Edit_SelectionClear(Model3* m) {
    if (m)
        for (int p = 0; p < PolyCount(m); p++) m->polygons[(size_t)p].flag = 0;
    if (VertexSelection) std::memset(VertexSelection, 0, sizeof(int) * (size_t)Select_VertexCapacity());
}

bool Model3Edit_GroupShown(const Model3* m, int group) {
    // A group number outside the model counts as hidden, so the selection commands pass over such
    // faces.
    return group >= 0 && group < m->groupCount && group < (int)m->groups.size() && m->groups[(size_t)group].value488 != 0;
}

void Model3Edit_Record(const char* label) {
    // The draw data is rebuilt from the edited arrays before the step is pushed, so call this
    // after the last change of an operation. A second call would make a second undo step.
    Model3Edit_DrawRefresh(Model3Edit_Model);
    // The label is written before Undo_Push, so that it is in place when the step is made.
    std::snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
    Undo_Push();
    RedrawAndRefresh();
}

// Moves one index of every corner on by one place in the selected faces: values a, b, c, d become
// d, a, b, c. The member pointer says which index, so the others stay with their corners.
void Model3Edit_CornersRotate(Model3* m, int MODEL3_CORNER::*field) {
    for (int p = 0; p < PolyCount(m); p++) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        int n = std::min((int)poly.cornerCount, 4);
        if (!poly.flag || n < 1) continue;
        // Saved first, because the loop below overwrites the last corner at once.
        int last = poly.corners[n - 1].*field;
        for (int j = n - 1; j > 0; j--) poly.corners[j].*field = poly.corners[j - 1].*field;
        poly.corners[0].*field = last;
    }
}

void Model3Edit_DrawRefresh(Model3* m) {
    // The skinned draw kinds draw from each group's own copy of its faces: it follows the edited arrays.
    if (!m) return;
    Model3Edit_RenderReady(m);
    // An edit that skips this would go on being drawn with the old faces.
    Model3_GroupGeometryBuild(m);
    m->rebuild = 1;
}

void Model3Edit_RenderReady(Model3* m) {
    // A model made in the editor (a new one) never went through the loader, which sizes its render
    // record: without it the model is not drawn and no texture slot can be loaded.
    MODEL3_RENDER* r = m ? Model3Render_Get(m->id) : nullptr;
    if (!r) return;
    // A record that is already large enough is left alone, so the textures loaded in it are kept.
    if (!r->ready || r->textures.size() < (size_t)kModel3MaxTextures) Model3Render_Resize(r);
    // The slot made at start-up has an object that shows no model yet.
    if (m == Model3Edit_Model && SlotChara && SlotChara->model < 0) SlotChara->model = m->id;
}

bool Model3Edit_CornerValid(const Model3* m, const MODEL3_CORNER& c) {
    // A corner holds four separate indexes, and each must lie within both its counter and its
    // array. One bad index makes the whole corner unusable for copying.
    return VertexOk(m, c.vertex) && c.normal >= 0 && c.normal < std::min(m->normalCount, (int)m->normals.size()) &&
           c.colour >= 0 && c.colour < std::min(m->colourCount, (int)m->colours.size()) && c.uv >= 0 &&
           c.uv < std::min(m->uvCount, (int)m->uvs.size());
}

// ---- selection modes ----
void Model3Edit_Modeling_VertexMode() {
    // The marks and flags stay as they are, so the vertices of the faces just selected remain
    // selected.
    ModelTool = 0;
    ModelFaceMode = 0;
    MarkedCornerPolygon = -1;
    RedrawAndRefresh();
}

// Turns a vertex selection into a face selection. A face is selected when all of its corners are
// marked, then the marks are made again from the faces: a quad with three marked corners is not
// selected, and those marks go unless another selected face needs them.
void Model3Edit_Modeling_FaceMode() {
    Model3* m = Model3Edit_OpsModel();
    ModelFaceMode = 1;
    ModelTool = 0;
    MarkedCornerPolygon = -1;
    if (m) {
        for (int p = 0; p < PolyCount(m); p++) {
            MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            // Starts false for a polygon without corners, which would otherwise pass for fully
            // marked.
            bool all = poly.cornerCount > 0;
            for (int c = 0; c < poly.cornerCount && c < 4; c++) all = all && Model3Edit_VertexSelected(poly.corners[c].vertex);
            poly.flag = all ? 1 : 0;
        }
        // The marks can be wiped only now, because the loop above reads them.
        if (VertexSelection) std::memset(VertexSelection, 0, sizeof(int) * (size_t)Select_VertexCapacity());
        SelectionFromFaces(m);
    }
    RedrawAndRefresh();
}

void Model3Edit_Modeling_SelectModeToggle() {
    if (ModelFaceMode == 1) Model3Edit_Modeling_VertexMode();
    else Model3Edit_Modeling_FaceMode();
}

void Model3Edit_Modeling_SelectAll() {
    Model3* m = Model3Edit_OpsModel();
    Studio.keyGuard = 1;
    if (!m) return;
    // Decides between selecting and clearing: one unselected face or corner in a shown group makes
    // the target 1. If everything shown is already selected it stays 0, and the command clears the
    // selection instead.
    int target = 0;
    for (int p = 0; p < PolyCount(m) && !target; p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (!Model3Edit_GroupShown(m, poly.group)) continue;
        if (!poly.flag) target = 1;
        for (int c = 0; c < poly.cornerCount && c < 4; c++)
            if (poly.corners[c].flag == 0) target = 1;
    }
    for (int p = 0; p < PolyCount(m); p++) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        // Faces of hidden groups count neither for the decision nor for the change.
        if (!Model3Edit_GroupShown(m, poly.group)) continue;
        poly.flag = (uint8_t)target;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) {
            poly.corners[c].flag = (uint8_t)target;
            Model3Edit_VertexSelect(poly.corners[c].vertex, target);
        }
    }
    RedrawAndRefresh();
}

void Model3Edit_Modeling_SelectInvert() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    for (int p = 0; p < PolyCount(m); p++) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (!Model3Edit_GroupShown(m, poly.group)) continue;
        // The flag is compared with 1, so any other value is treated as unselected and becomes 1.
        poly.flag = poly.flag == 1 ? 0 : 1;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) poly.corners[c].flag = poly.corners[c].flag == 1 ? 0 : 1;
    }
    // Any nonzero mark counts as 1 before it is turned round, so the table holds 0 or 1
    // afterwards.
    if (VertexSelection)
        for (int v = 0; v < Select_VertexCapacity(); v++) VertexSelection[v] = 1 - (VertexSelection[v] ? 1 : 0);
    RedrawAndRefresh();
}

void Model3Edit_Modeling_AutoSelectToggle() {
    Studio.autoSelect = Studio.autoSelect ? 0 : 1;
    RedrawAndRefresh();
}

void Model3Edit_Modeling_ToolKey(int tool) {
    // The first press takes the tool. A second press of the same key calls the current mode's
    // function, which puts the tool back to 0 and, in face mode, makes the face selection anew.
    if (ModelTool != tool) {
        ModelTool = tool;
        RedrawAndRefresh();
    } else if (ModelFaceMode == 1) {
        Model3Edit_Modeling_FaceMode();
    } else {
        Model3Edit_Modeling_VertexMode();
    }
}

// ---- delete ----
bool Model3Edit_Modeling_PolygonErase(int n) {
    Model3* m = Model3Edit_OpsModel();
    // The index is tested against the polygons in use. No undo step is made here.
    if (!m || n < 0 || n >= PolyCount(m)) return false;
    return Model3_PolygonDelete(m, n);
}

namespace {
void Erase(Model3* m, int n) {
    if (n < 0 || n >= PolyCount(m)) return;
    m->polygons.erase(m->polygons.begin() + n);
    // A blank polygon at the end makes up for the erased one, so the array keeps its length while
    // the count falls by one.
    m->polygons.push_back(MODEL3_POLYGON{});
    m->polygonCount--;
}

// Keeps the polygons `keep` says to keep, in their order.
template <class Keep> void EraseWhere(Model3* m, Keep erase) {
    // The function passed in answers true for a polygon to be dropped. The others slide down in
    // one pass: dropping 1 and 3 of five moves 2 to place 1 and 4 to place 2, leaves a count of 3,
    // and blanks places 3 and 4.
    int out = 0, n = PolyCount(m);
    for (int p = 0; p < n; p++) {
        if (erase(m->polygons[(size_t)p])) continue;
        if (out != p) m->polygons[(size_t)out] = m->polygons[(size_t)p];
        out++;
    }
    for (int p = out; p < n; p++) m->polygons[(size_t)p] = MODEL3_POLYGON{};
    m->polygonCount = out;
}
}  // namespace

// Removes the selected vertices or faces without an undo step. Delete, Cut and the group deletion
// use it as a part of their own action and record it themselves.
void Model3Edit_Modeling_RemoveSelected() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    if (ModelFaceMode == 0) {
        for (int p = 0; p < PolyCount(m); p++) {
            MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            // The corners that stay are packed to the front in their old order. A quad that loses
            // one corner becomes a triangle. One that loses two has 2 left, which is no face, so
            // its count becomes 0 and it is erased below.
            int keep = 0;
            for (int c = 0; c < poly.cornerCount && c < 4; c++)
                if (!Model3Edit_VertexSelected(poly.corners[c].vertex)) poly.corners[keep++] = poly.corners[c];
            // Polygons that lost nothing are not touched, so those with just one or two corners
            // survive as long as their vertices are not selected.
            if (keep != poly.cornerCount) poly.cornerCount = (uint8_t)(keep <= 2 ? 0 : keep);
        }
        EraseWhere(m, [](const MODEL3_POLYGON& p) { return p.cornerCount == 0; });
    } else {
        EraseWhere(m, [](const MODEL3_POLYGON& p) { return p.flag != 0; });
    }
    // The flags and marks belong to polygons and vertices that have just moved or gone, so they
    // are cleared before the merge.
    Model3Edit_SelectionClear(m);
    Model3Edit_Modeling_Optimize();
    MarkedCornerPolygon = MarkedCornerIndex = -1;
    NormalsAfterEdit(m);
    RedrawAndRefresh();
}

void Model3Edit_Modeling_Delete() {
    // Checked first, so that no undo step is recorded when there is no model.
    if (!Model3Edit_OpsModel()) return;
    Model3Edit_Modeling_RemoveSelected();
    Model3Edit_Record("消去 ( モデリング )");
}

// ---- split ----
void Model3Edit_Modeling_Split() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    if (ModelFaceMode != 1) {
        ZQ.MessageShow(kFaceModeOnly);
        return;
    }
    // The first pass only counts, so the room can be tested before anything changes.
    int quads = 0;
    bool other = false;
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (!poly.flag) continue;
        if (poly.cornerCount == 4 && PolygonValid(m, poly)) quads++;
        else other = true;
    }
    // Each quad becomes four quads with 16 corners, each having its own entries: 3 quads ask for
    // 48 vertices and 12 polygons. The 3 originals that drop out are not subtracted, so slightly
    // more is asked than is used.
    if (!Model3Edit_Room(m, quads * 16, quads * 4)) return;
    // Faces that cannot be split bring up a message but do not stop the others.
    if (other) ZQ.MessageShow("４角形のみ分割できます。");
    if (quads == 0) return;
    // The polygon array is left alone until the end. Faces that stay and faces that are new are
    // gathered apart, so the loop does not meet its own results.
    std::vector<MODEL3_POLYGON> kept, added;
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON poly = m->polygons[(size_t)p];
        if (!poly.flag || poly.cornerCount != 4 || !PolygonValid(m, poly)) {
            kept.push_back(poly);
            continue;
        }
        Vec3 q[4];
        MODEL3_UV t[4];
        for (int k = 0; k < 4; k++) {
            q[k] = m->positions[(size_t)poly.corners[k].vertex];
            t[k] = m->uvs[(size_t)poly.corners[k].uv];
        }
        // The centre is the plain average of the four corners, and its UV is averaged in the same
        // way, so the texture stays in place across the split.
        Vec3 centre = {(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4,
                       (q[0].z + q[1].z + q[2].z + q[3].z) / 4};
        MODEL3_UV tc = {(t[0].u + t[1].u + t[2].u + t[3].u) / 4, (t[0].v + t[1].v + t[2].v + t[3].v) / 4};
        Vec3 e[4] = {Mid(q[0], q[1]), Mid(q[1], q[2]), Mid(q[2], q[3]), Mid(q[3], q[0])};
        MODEL3_UV te[4] = {UvMid(t[0], t[1]), UvMid(t[1], t[2]), UvMid(t[2], t[3]), UvMid(t[3], t[0])};
        // Quad k is built around corner k: (ck, edge after, centre, edge before), rotated to keep the winding.
        const Vec3 qp[4][4] = {{q[0], e[0], centre, e[3]}, {e[0], q[1], e[1], centre}, {centre, e[1], q[2], e[2]},
                               {e[3], centre, e[2], q[3]}};
        const MODEL3_UV qt[4][4] = {{t[0], te[0], tc, te[3]}, {te[0], t[1], te[1], tc}, {tc, te[1], t[2], te[2]},
                                    {te[3], tc, te[2], t[3]}};
        for (int k = 0; k < 4; k++) {
            const MODEL3_CORNER& ck = poly.corners[k];
            // The whole of small quad k takes the normal, colour and skin of original corner k.
            // Only positions and UVs are interpolated. The values are read out here because the
            // appends below can move the arrays.
            Vec3 normal = m->normals[(size_t)ck.normal];
            MODEL3_RGBA colour = m->colours[(size_t)ck.colour];
            MODEL3_VERTEX_SKIN skin = SkinOf(m, ck.vertex);
            // Starting from the original face carries its group and its other settings over to the
            // four parts.
            MODEL3_POLYGON out = poly;
            out.flag = 1;
            for (int j = 0; j < 4; j++) {
                MODEL3_CORNER& c = out.corners[j];
                c.vertex = Model3Edit_VertexAdd(m, qp[k][j], skin);
                c.normal = Model3Edit_NormalAdd(m, normal);
                c.colour = Model3Edit_ColourAdd(m, colour);
                c.uv = Model3Edit_UvAdd(m, qt[k][j]);
                c.flag = 0;
            }
            added.push_back(out);
        }
    }
    int n = 0;
    // The kept faces are never more than there were, so they fit before the array grows. The new
    // ones follow after the reserve.
    for (const MODEL3_POLYGON& p : kept) m->polygons[(size_t)n++] = p;
    Model3_PolygonReserve(m, (int)(kept.size() + added.size()));
    for (const MODEL3_POLYGON& p : added) m->polygons[(size_t)n++] = p;
    m->polygonCount = n;
    // Null leaves the face flags alone, since the new quads are already flagged. Only the vertex
    // marks are wiped, and the next line makes them from the flagged faces.
    Model3Edit_SelectionClear(nullptr);
    SelectionFromFaces(m);
    MarkedCornerPolygon = -1;
    NormalsAfterEdit(m);
    Model3Edit_Record("分割 ( モデリング )");
}

// ---- corner order ----
void Model3Edit_Modeling_ColorNoRotate() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    if (ModelFaceMode != 1) {
        ZQ.MessageShow(kFaceModeOnly);
        return;
    }
    // Moves just the colour indexes round each selected face, so the positions and the texture
    // stay where they are.
    Model3Edit_CornersRotate(m, &MODEL3_CORNER::colour);
    Model3Edit_Record("色No回転 ( モデリング )");
}

void Model3Edit_Modeling_Flip() {
    Model3* m = Model3Edit_OpsModel();
    if (!m || ModelFaceMode != 1) return;
    for (int p = 0; p < PolyCount(m); p++) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        int n = std::min((int)poly.cornerCount, 4);
        if (!poly.flag) continue;
        // Exchanges the corners from the outside in, which reverses the winding: a quad 0, 1, 2, 3
        // becomes 3, 2, 1, 0, and a triangle keeps its middle corner. The normal indexes are not
        // exchanged, as the normals are calculated anew below.
        for (int k = 0; k < n / 2; k++) {
            MODEL3_CORNER& a = poly.corners[k];
            MODEL3_CORNER& b = poly.corners[n - 1 - k];
            std::swap(a.vertex, b.vertex);
            std::swap(a.colour, b.colour);
            std::swap(a.uv, b.uv);
        }
    }
    NormalsAfterEdit(m);
    Model3Edit_Record("反転 ( モデリング )");
}

void Model3Edit_Modeling_FaceRemove() {
    Model3* m = Model3Edit_OpsModel();
    if (!m || ModelFaceMode != 1) return;
    // A face keeps its first corner in its own record and needs one new polygon for each other
    // corner: 3 for a quad, 2 for a triangle.
    int adds = 0;
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.flag && poly.cornerCount > 1) adds += std::min((int)poly.cornerCount, 4) - 1;
    }
    // No vertices are asked for, because the single points use the corners' existing indexes.
    if (!Model3Edit_Room(m, 0, adds)) return;
    // The count is fixed here, so the single points appended below are not visited.
    int n = PolyCount(m);
    for (int p = 0; p < n; p++) {
        MODEL3_POLYGON poly = m->polygons[(size_t)p];
        int corners = std::min((int)poly.cornerCount, 4);
        if (!poly.flag || corners <= 1) continue;
        for (int j = 1; j < corners; j++) {
            MODEL3_POLYGON one = poly;
            one.cornerCount = 1;
            one.corners[0] = poly.corners[j];
            Model3Edit_PolygonAdd(m, one);
        }
        // The face is reached by its index again, since the appends may have moved the array.
        m->polygons[(size_t)p].cornerCount = 1;
    }
    NormalsAfterEdit(m);
    Model3Edit_Record("面撤去 ( モデリング )");
}

void Model3Edit_Modeling_LeftHalfDelete() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    Model3Edit_SelectionClear(m);
    EraseWhere(m, [m](const MODEL3_POLYGON& poly) {
        if (poly.cornerCount < 1) return false;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) {
            int v = poly.corners[c].vertex;
            // A face goes only when every corner has x at or below 0. One that reaches across the
            // middle stays, while one lying exactly in the plane x = 0 goes. A face with a bad
            // vertex index is kept.
            if (!VertexOk(m, v) || m->positions[(size_t)v].x > 0) return false;
        }
        return true;
    });
    MarkedCornerPolygon = -1;
    Model3Edit_Record("左半分消 ( モデリング )");
}

// ---- merge ----
namespace {
// Compares the coordinates, not the indexes, since split or pasted faces have their own vertices
// in the same place. The match must be exact: there is no tolerance.
bool SamePosition(const Model3* m, int a, int b) {
    if (!VertexOk(m, a) || !VertexOk(m, b)) return false;
    const Vec3 &p = m->positions[(size_t)a], &q = m->positions[(size_t)b];
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

void TakeCorner(MODEL3_CORNER* to, const MODEL3_CORNER& from) {
    // The normal and the flag are not taken, because the normals are calculated again after the
    // merging.
    to->vertex = from.vertex;
    to->colour = from.colour;
    to->uv = from.uv;
}

// One merge pass over the selected pairs; true when a pair merged.
bool MergePass(Model3* m) {
    for (int a = 0; a < PolyCount(m); a++) {
        if (!m->polygons[(size_t)a].flag) continue;
        // Starting after a looks at each pair once. The first pair that fits is merged and the
        // pass ends, since erasing b shifts the polygons behind it.
        for (int b = a + 1; b < PolyCount(m); b++) {
            MODEL3_POLYGON& pa = m->polygons[(size_t)a];
            const MODEL3_POLYGON pb = m->polygons[(size_t)b];
            if (!pb.flag) continue;
            int na = std::min((int)pa.cornerCount, 4), nb = std::min((int)pb.cornerCount, 4);
            int matches = 0, a1 = -1, b1 = -1, a2 = -1, b2 = -1;
            for (int i = 0; i < na; i++)
                for (int j = 0; j < nb; j++) {
                    if (!SamePosition(m, pa.corners[i].vertex, pb.corners[j].vertex)) continue;
                    // Remembers the first two matching corner pairs. The count runs on, so that a
                    // third match can rule the pair out.
                    if (matches == 0) a1 = i, b1 = j;
                    else if (matches == 1) a2 = i, b2 = j;
                    matches++;
                }
            // Exactly two shared places mean one common edge. Faces that touch in a single point
            // or lie on each other are left alone.
            if (matches != 2 || nb < 3) continue;
            auto matched = [&](int j) { return j == b1 || j == b2; };
            if (na == 3 && nb == 3) {
                // Looks for the corner of b that is not on the common edge. With b1 = 0 and b2 = 2
                // the next corner is 0, which is on the edge, so the one before, 1, is taken.
                int other = (b2 + 1) % nb;
                if (matched(other)) other = (b2 + nb - 1) % nb;
                if (matched(other)) other = 3 - b1 - b2;
                // Two triangles give a triangle: the second shared corner gives way to the free
                // corner of b.
                TakeCorner(&pa.corners[a2], pb.corners[other]);
            } else {
                // Each shared corner of a is replaced by its neighbour in b on the far side of the
                // edge. For a quad with b1 = 0 and b2 = 1, n1 first gives 1, which is shared, and
                // so becomes 3, while n2 is 2. Two quads side by side become one that spans both.
                int n1 = (b1 + 1) % nb;
                if (matched(n1)) n1 = (b1 + nb - 1) % nb;
                int n2 = (b2 + 1) % nb;
                if (matched(n2)) n2 = (b2 + nb - 1) % nb;
                MODEL3_CORNER c1 = pb.corners[n1], c2 = pb.corners[n2];
                TakeCorner(&pa.corners[a1], c1);
                TakeCorner(&pa.corners[a2], c2);
            }
            // The merged face leaves the selection, so later passes do not merge it again: four
            // selected quads in a row become two.
            pa.flag = 0;
            Erase(m, b);
            return true;
        }
    }
    return false;
}
}  // namespace

void Model3Edit_Modeling_Merge() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    if (ModelFaceMode == 1) {
        // Every successful pass erases one polygon, so the loop comes to an end.
        while (MergePass(m)) {}
        Model3Edit_SelectionClear(m);
        NormalsAfterEdit(m);
        Model3Edit_Record("統合:面 ( モデリング )");
        return;
    }
    // Counts corners, not separate vertices: one vertex used by two faces counts as 2.
    int corners = 0;
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        for (int c = 0; c < poly.cornerCount && c < 4; c++) corners += Model3Edit_VertexSelected(poly.corners[c].vertex);
    }
    // The target must still be a vertex of the model (an edit since the pick may have removed it).
    if (corners < 2 || !VertexOk(m, PickedVertex)) {
        RedrawAndRefresh();
        return;
    }
    // The corners are pointed at the picked vertex, which itself does not move. The other vertices
    // stay in the arrays but lose these corners.
    for (int p = 0; p < PolyCount(m); p++) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        for (int c = 0; c < poly.cornerCount && c < 4; c++)
            if (Model3Edit_VertexSelected(poly.corners[c].vertex)) poly.corners[c].vertex = PickedVertex;
    }
    // The merged vertices are no longer in use here, so the picked one is left as the only mark.
    for (int v = 0; v < m->vertexCount; v++) Model3Edit_VertexSelect(v, 0);
    Model3Edit_VertexSelect(PickedVertex, 1);
    NormalsAfterEdit(m);
    Model3Edit_Record("統合:頂点 ( モデリング )");
}

// ---- extrude ----
void Model3Edit_Modeling_Extrude() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    if (ModelFaceMode == 1) {
        // Each corner of a face brings one new vertex and one side face, so the same number serves
        // for both: a quad asks for 4 vertices and 4 polygons.
        int corners = 0;
        for (int p = 0; p < PolyCount(m); p++) {
            const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            if (poly.flag && poly.cornerCount > 2 && PolygonValid(m, poly)) corners += poly.cornerCount;
        }
        if (!Model3Edit_Room(m, corners, corners)) return;
        float s = CurrentZoom();
        // Fixed before the side faces are appended, so they are not extruded in turn.
        int n = PolyCount(m);
        for (int p = 0; p < n; p++) {
            MODEL3_POLYGON poly = m->polygons[(size_t)p];
            if (!poly.flag || poly.cornerCount <= 2 || !PolygonValid(m, poly)) continue;
            int k = poly.cornerCount;
            Vec3 q0 = m->positions[(size_t)poly.corners[0].vertex], q1 = m->positions[(size_t)poly.corners[1].vertex],
                 q2 = m->positions[(size_t)poly.corners[2].vertex];
            // The cross product of the first two edges gives the direction in which the face is
            // pushed, so it depends on the winding.
            Vec3 e1 = Sub(q1, q0), e2 = Sub(q2, q1), d;
            Vec3_Cross(&d, &e1, &e2);
            float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // The step is 0.25 divided by the zoom: 0.25 at zoom 1 and 0.125 at zoom 2. A face
            // without area has no direction, and its new vertices stay on the old ones instead of
            // dividing by zero.
            Vec3 off = len > 0 ? Vec3{d.x / len / s * 0.25f, d.y / len / s * 0.25f, d.z / len / s * 0.25f} : Vec3{0, 0, 0};
            int fresh[4];
            for (int c = 0; c < k; c++) {
                int old = poly.corners[c].vertex;
                Vec3 p0 = m->positions[(size_t)old];
                fresh[c] = Model3Edit_VertexAdd(m, {p0.x + off.x, p0.y + off.y, p0.z + off.z}, SkinOf(m, old));
            }
            for (int c = 0; c < k; c++) {
                // The remainder joins the last corner to the first: for a quad, corner 3 pairs
                // with corner 0.
                int c1 = (c + 1) % k;
                MODEL3_POLYGON side = poly;
                side.cornerCount = 4;
                side.flag = 0;
                // The side runs along the old edge and back along the new one: old c, old c1, new
                // c1, new c. The new corners take the colour and UV of the old corner they rose
                // from.
                side.corners[0] = poly.corners[c];
                side.corners[1] = poly.corners[c1];
                side.corners[2] = poly.corners[c1];
                side.corners[2].vertex = fresh[c1];
                side.corners[3] = poly.corners[c];
                side.corners[3].vertex = fresh[c];
                for (MODEL3_CORNER& sc : side.corners) sc.flag = 0;
                Model3Edit_PolygonAdd(m, side);
            }
            // Fetched only now, because appending the sides may have moved the array. The original
            // face becomes the cap: it moves to the new vertices and takes the selection along.
            MODEL3_POLYGON& moved = m->polygons[(size_t)p];
            for (int c = 0; c < k; c++) {
                Model3Edit_VertexSelect(moved.corners[c].vertex, 0);
                moved.corners[c].vertex = fresh[c];
                Model3Edit_VertexSelect(fresh[c], 1);
            }
        }
        NormalsAfterEdit(m);
        ModelTool = 1;
        Model3Edit_Record("面押出し ( モデリング )");
        return;
    }
    // One note for each vertex that it has been pushed. Without it, a vertex shared by four faces
    // would move four times.
    std::vector<uint8_t> moved((size_t)std::max(m->vertexCount, 0), 0);
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.cornerCount <= 2) continue;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) {
            const MODEL3_CORNER& corner = poly.corners[c];
            // The corner is tested before moved is read, so the index is known to lie within it.
            if (!Model3Edit_CornerValid(m, corner) || !Model3Edit_VertexSelected(corner.vertex) || moved[(size_t)corner.vertex])
                continue;
            moved[(size_t)corner.vertex] = 1;
            Vec3& pos = m->positions[(size_t)corner.vertex];
            const Vec3& n = m->normals[(size_t)corner.normal];
            // The vertex moves by the full length of the normal held by the first corner found for
            // it. Normals that other faces hold for the same vertex have no part in it.
            pos = {pos.x + n.x, pos.y + n.y, pos.z + n.z};
        }
    }
    NormalsAfterEdit(m);
    ModelTool = 1;
    Model3Edit_Record("頂点押出し ( モデリング )");
}

void Model3Edit_Modeling_Optimize() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    // The selection is dropped before the merge because the marks go by vertex number. No undo
    // step is made: callers such as Model3Edit_Modeling_RemoveSelected leave that to the action
    // they belong to.
    for (int p = 0; p < PolyCount(m); p++) m->polygons[(size_t)p].flag = 0;
    for (int v = 0; v < m->vertexCount; v++) Model3Edit_VertexSelect(v, 0);
    Model3_VertexMerge(m);
    MarkedCornerPolygon = -1;
    // Renumbered vertices: the picked one no longer names what it named.
    PickedVertex = -1;
    RedrawAndRefresh();
}

void Model3Edit_Modeling_Normals() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    Model3_NormalCalc(m);
    Model3Edit_Record("法線計算 ( モデリング )");
}

void Model3Edit_Modeling_FaceCreate() {
    const char* const kPick = "３又は４頂点を選択して下さい。";
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    // The new face is put together from corners of existing faces, so a model without polygons has
    // nothing to offer.
    if (PolyCount(m) == 0) {
        ZQ.MessageShow(kPick);
        return;
    }
    MODEL3_POLYGON poly{};
    int count = 0;
    // The vertices already used, so that one shared by several faces gives a single corner.
    std::vector<int> taken;
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& src = m->polygons[(size_t)p];
        for (int c = 0; c < src.cornerCount && c < 4; c++) {
            const MODEL3_CORNER& corner = src.corners[c];
            // The corners come in the order in which the polygons list them, not in the order of
            // picking, and that order sets the winding of the new face.
            if (!Model3Edit_VertexSelected(corner.vertex) || !Model3Edit_CornerValid(m, corner)) continue;
            if (std::find(taken.begin(), taken.end(), corner.vertex) != taken.end()) continue;
            taken.push_back(corner.vertex);
            // Only four corners are stored, but the count goes on, so five selected vertices are
            // refused below and not cut to four.
            if (count < 4) {
                poly.corners[count] = corner;
                poly.corners[count].flag = 0;
            }
            count++;
        }
    }
    if (count != 3 && count != 4) {
        ZQ.MessageShow(kPick);
        return;
    }
    // The corners reuse existing indexes, so room for one polygon is all that is needed.
    if (!Model3Edit_Room(m, 0, 1)) return;
    poly.cornerCount = (uint8_t)count;
    // The face joins the current group, or group 0 when the current index names none.
    poly.group = ModelEdit_CurrentGroup >= 0 && ModelEdit_CurrentGroup < m->groupCount ? ModelEdit_CurrentGroup : 0;
    Model3Edit_PolygonAdd(m, poly);
    NormalsAfterEdit(m);
    Model3Edit_Record("作成 ( モデリング )");
}

// ---- colours ----
void Model3Edit_Modeling_ColorApply(const int rgba[4], const char* label) {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    // The clamped colour also becomes the current colour, and it stays so even if no entry can be
    // had for it below.
    for (int k = 0; k < 4; k++) CurrentColour[k] = std::clamp(rgba[k], 0, 255);
    MODEL3_RGBA c = {(float)CurrentColour[0], (float)CurrentColour[1], (float)CurrentColour[2], (float)CurrentColour[3]};
    // Corners are pointed at a shared entry and the old entry is not overwritten, so other corners
    // that use the old colour keep it.
    int index = Model3Edit_ColourFind(m, c);
    if (index < 0) return;
    for (int p = 0; p < PolyCount(m); p++) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        // In face mode a marked vertex is not enough, because an unselected neighbour may share
        // it. Its corners must keep their colour.
        if (ModelFaceMode == 1 && !poly.flag) continue;
        for (int k = 0; k < poly.cornerCount && k < 4; k++)
            if (Model3Edit_VertexSelected(poly.corners[k].vertex)) poly.corners[k].colour = index;
    }
    Model3Edit_Record(label);
}

// ---- clipboard ----
bool Model3Edit_Modeling_Copy() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return false;
    if (ModelFaceMode != 1) {
        ZQ.MessageShow(kFaceModeOnlyCopy);
        return false;
    }
    // The clipboard is a model of its own, made at the first copy and used again after that.
    // Model3FullArrays is raised just for this one creation.
    if (!Model3_Get(ModelingClipboard)) {
        Model3FullArrays = 1;
        ModelingClipboard = Model3_Create();
        Model3FullArrays = 0;
    }
    Model3* clip = Model3_Get(ModelingClipboard);
    if (!clip) return false;
    // The vertex arrays are copied whole, so the copied faces can keep their indexes without any
    // renumbering. The largest of the four counts serves as the size for all of them.
    int n = std::max({m->vertexCount, m->normalCount, m->colourCount, m->uvCount, 0});
    Model3_VertexArraysReserve(clip, n);
    auto copy = [](auto& to, const auto& from, int count) {
        for (int i = 0; i < count && i < (int)from.size(); i++) to[(size_t)i] = from[(size_t)i];
    };
    copy(clip->positions, m->positions, m->vertexCount);
    copy(clip->skin, m->skin, m->vertexCount);
    copy(clip->normals, m->normals, m->normalCount);
    copy(clip->colours, m->colours, m->colourCount);
    copy(clip->uvs, m->uvs, m->uvCount);
    clip->vertexCount = m->vertexCount;
    clip->normalCount = m->normalCount;
    clip->colourCount = m->colourCount;
    clip->uvCount = m->uvCount;
    // The previous copy's faces are dropped. With no face selected, the clipboard ends up empty
    // and the copy still succeeds.
    clip->polygonCount = 0;
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.flag && PolygonValid(m, poly)) Model3Edit_PolygonAdd(clip, poly);
    }
    return true;
}

void Model3Edit_Modeling_Cut() {
    // A refused copy stops the cut before anything is removed.
    if (!Model3Edit_Modeling_Copy()) return;
    Model3Edit_Modeling_RemoveSelected();
    Model3Edit_Record("カット ( モデリング )");
}

int Model3Edit_Modeling_Paste(bool record) {
    Model3* m = Model3Edit_OpsModel();
    Model3* clip = Model3_Get(ModelingClipboard);
    // -1 is the sign of refusal, given here when there is no model or nothing has been copied yet,
    // and below when there is no room.
    if (!m || !clip) return -1;
    int corners = 0;
    for (int p = 0; p < PolyCount(clip); p++) corners += std::min((int)clip->polygons[(size_t)p].cornerCount, 4);
    if (!Model3Edit_Room(m, corners, PolyCount(clip))) return -1;
    Model3Edit_SelectionClear(m);
    Select_All(0);
    // The pasted faces go to the end, so they run from this index to the last.
    // Edit3D_CopyGroupWithFaces relies on that.
    int first = m->polygonCount;
    int group = ModelEdit_CurrentGroup >= 0 && ModelEdit_CurrentGroup < m->groupCount ? ModelEdit_CurrentGroup : 0;
    for (int p = 0; p < PolyCount(clip); p++) {
        MODEL3_POLYGON poly = clip->polygons[(size_t)p];
        // The faces join the current group, not the one they were copied from.
        poly.group = group;
        poly.flag = 1;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) {
            // A copy is needed because dst is the same corner: its indexes into the clipboard are
            // overwritten one by one while they are still being read.
            const MODEL3_CORNER src = poly.corners[c];
            MODEL3_CORNER& dst = poly.corners[c];
            // Each corner gets its own entries, so corners that shared a vertex in the source no
            // longer do: a pasted cube of 6 quads adds 24 vertices.
            dst.vertex = Model3Edit_VertexAdd(m, clip->positions[(size_t)src.vertex], SkinOf(clip, src.vertex));
            dst.normal = Model3Edit_NormalAdd(m, clip->normals[(size_t)src.normal]);
            dst.colour = Model3Edit_ColourAdd(m, clip->colours[(size_t)src.colour]);
            dst.uv = Model3Edit_UvAdd(m, clip->uvs[(size_t)src.uv]);
            dst.flag = 0;
            Model3Edit_VertexSelect(dst.vertex, 1);
        }
        Model3Edit_PolygonAdd(m, poly);
    }
    // The group copy passes false and records one step for the whole action.
    if (record) Model3Edit_Record("ペースト ( モデリング )");
    return first;
}

// ---- model flags ----
void Model3Edit_Modeling_FlagToggle(int which) {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    static const char* const kLabels[3][2] = {{"ライトOFF ( モデリング )", "ライトON ( モデリング )"},
                                              {"頂点カラーフラグOFF ( モデリング )", "頂点カラーフラグON ( モデリング )"},
                                              {"エッジOFF ( モデリング )", "エッジON ( モデリング )"}};
    // which must be 0 to 2, as it also picks a row of kLabels: 0 is the lighting, 1 the vertex
    // colour and 2 the edge.
    int* flag = which == 0 ? &m->lighting : which == 1 ? &m->vertexColourMode : &m->edge;
    *flag = *flag ? 0 : 1;
    // The new state picks the text, which is why each row starts with its OFF label.
    Model3Edit_Record(kLabels[which][*flag]);
}

// The displaced copy of render kind 8 becomes the model's own geometry.
void Model3Edit_Modeling_Polygonize() {
    Model3* m = Model3Edit_OpsModel();
    if (!m || m->groupCount < 1) return;
    int g = ModelEdit_CurrentGroup >= 0 && ModelEdit_CurrentGroup < m->groupCount ? ModelEdit_CurrentGroup : 0;
    // Both the chosen group and group 0 must have displacement on, otherwise nothing happens.
    if (!m->groups[(size_t)g].displacementMap || !m->groups[0].displacementMap) return;
    Model3* copy = Model3_Get(Model3Draw_DisplacementCopy(m->id));
    if (!copy) return;
    // The displaced copy can be far larger than the model, so its counts are tested before the
    // first array is overwritten.
    if (copy->vertexCount > VertexLimit() || copy->normalCount > VertexLimit() || copy->colourCount > VertexLimit() ||
        copy->uvCount > VertexLimit() || copy->polygonCount > PolygonMax) {
        ZQ.MessageShow(kNoRoom);
        return;
    }
    int n = std::max({copy->vertexCount, copy->normalCount, copy->colourCount, copy->uvCount, 0});
    Model3_VertexArraysReserve(m, n);
    // The copy replaces the geometry of the whole model, not just that of the current group.
    for (int i = 0; i < copy->vertexCount; i++) {
        m->positions[(size_t)i] = copy->positions[(size_t)i];
        m->skin[(size_t)i] = SkinOf(copy, i);
    }
    for (int i = 0; i < copy->normalCount; i++) m->normals[(size_t)i] = copy->normals[(size_t)i];
    for (int i = 0; i < copy->colourCount; i++) m->colours[(size_t)i] = copy->colours[(size_t)i];
    for (int i = 0; i < copy->uvCount; i++) m->uvs[(size_t)i] = copy->uvs[(size_t)i];
    m->vertexCount = copy->vertexCount;
    m->normalCount = copy->normalCount;
    m->colourCount = copy->colourCount;
    m->uvCount = copy->uvCount;
    Model3_PolygonReserve(m, copy->polygonCount);
    for (int p = 0; p < copy->polygonCount; p++) m->polygons[(size_t)p] = copy->polygons[(size_t)p];
    m->polygonCount = copy->polygonCount;
    m->groups[0].displacementMap = 0;
    // The heights are now part of the positions, so the render kind goes back to 0 and they are
    // not applied a second time.
    Model3_RenderKindSet(m, 0);
    // The old flags and marks belong to polygons and vertices that have been replaced.
    Model3Edit_SelectionClear(m);
    Model3Edit_Record("ポリゴン化 ( グループ )");
}

void Model3Edit_Modeling_CountText(char* out, int size) {
    Model3* m = Model3Edit_Model;
    int selected = 0, all = 0;
    // In face mode faces are counted, otherwise vertices. Without a model the vertex text is used,
    // with 0 / 0.
    if (m && ModelFaceMode == 1) {
        all = PolyCount(m);
        for (int p = 0; p < all; p++) selected += m->polygons[(size_t)p].flag ? 1 : 0;
        std::snprintf(out, (size_t)size, "面  %4d / %4d", selected, all);
        return;
    }
    if (m) {
        all = m->vertexCount;
        for (int v = 0; v < all; v++) selected += Model3Edit_VertexSelected(v) ? 1 : 0;
    }
    std::snprintf(out, (size_t)size, "頂点  %4d / %4d", selected, all);
}
