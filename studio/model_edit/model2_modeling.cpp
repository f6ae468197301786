// The 2D modelling sub-mode (7): vertex and face selection with the rubber band, delete, move, rotate and
// scale drags of the selected vertices, the vertex colour, the ready-made shapes (triangle, square, disc)
// and free creation corner by corner, on the 2D bone model of slot 0. The modelling overlay also serves
// the texture sub-mode. Whatever would take a 16-bit count past 65535 (or the polygons past the polygon
// maximum) is refused whole. Leans on the library's 2D models, the 2D primitives, the shell's views and
// tool windows, model2_edit.h.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model2_edit.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW Poly2DWindow;

namespace {

// Corners hold their vertex, colour and UV numbers in 16 bits, so no count may go past this.
constexpr int kCount16 = 65535;
const int kColourEdits[4] = {1161, 1162, 1163, 1164};
// Results of the last CountersUpdate. The first counts corners, not vertices: a selected vertex
// shared by two polygons adds 2.
int g_selectedCorners = 0, g_selectedFaces = 0;

int PolygonsInUse(const MODEL2_DATA* m) {
    // The smaller of the stored count and the array's real size, and never negative, so loops up
    // to it can index the array directly.
    int n = m->polygonCount < (int)m->polygons.size() ? m->polygonCount : (int)m->polygons.size();
    return n < 0 ? 0 : n;
}

// A vertex number outside the selection buffer reads as not selected, and VertexSelect ignores it,
// so callers needn't check first.
bool VertexSelected(int v) { return v >= 0 && v < Select_VertexCapacity() && VertexSelection[v] == 1; }
void VertexSelect(int v, int flag) {
    if (v >= 0 && v < Select_VertexCapacity()) VertexSelection[v] = flag;
}

// Room for `vertices` more vertices, colours and UVs and `polygons` more polygons; the arrays grow to fit.
bool RoomFor(MODEL2_DATA* m, int vertices, int colours, int uvs, int polygons) {
    // The totals are worked out and tested before anything grows, so a refusal leaves the model
    // unchanged: 65534 vertices plus 3 is 65537 and is turned down. The counts themselves aren't
    // moved; the caller does that as it fills the entries.
    int V = m->vertexCount + vertices, C = m->colourCount + colours, U = m->uvCount + uvs;
    int P = m->polygonCount + polygons;
    if (V > kCount16 || C > kCount16 || U > kCount16 || P > kCount16 || P > PolygonMax) return false;
    // Each vertex needs its flag in the selection buffer, so the buffer's size is a limit as well.
    if (V > Select_VertexCapacity()) return false;
    Model2_ArraysReserve(m, V, C, U, P);
    return true;
}

// The colour entry equal to `c` in all four components (the last one), appended when there is none;
// -1 when the table is full.
int ColourIndex(MODEL2_DATA* m, const float c[4]) {
    // The loop runs to the end, so the last of several equal entries wins. The comparison is
    // exact.
    int found = -1;
    for (int i = 0; i < m->colourCount && i < (int)m->colours.size(); ++i) {
        const MODEL2_COLOUR& k = m->colours[(size_t)i];
        if (k.r == c[0] && k.g == c[1] && k.b == c[2] && k.a == c[3]) found = i;
    }
    if (found >= 0) return found;
    if (!RoomFor(m, 0, 1, 0, 0)) return -1;
    m->colours[m->colourCount] = {c[0], c[1], c[2], c[3]};
    // Returns the old count, which is the index just written: with 5 entries the colour goes to
    // index 5 and the count becomes 6.
    return m->colourCount++;
}

void CountersUpdate(const MODEL2_DATA* m) {
    // Recounts from the polygons each time instead of following single changes, so the figures
    // can't drift from the selection.
    g_selectedCorners = g_selectedFaces = 0;
    int all = 0, faces = 0;
    for (int p = 0; p < PolygonsInUse(m); ++p) {
        const MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.type != 1) continue;
        faces++;
        if (poly.selected) g_selectedFaces++;
        // `all` grows with every corner of a live polygon, so a triangle and a square give 7 even
        // when they share vertices.
        for (int c = 0; c < poly.cornerCount && c < 4; ++c, ++all)
            if (VertexSelected(poly.corners[c].vertex)) g_selectedCorners++;
    }
    WinHandle d = Poly2DWindow.window;
    char text[64];
    if (ModelFaceMode == 1) std::snprintf(text, sizeof text, "面  %4d / %4d", g_selectedFaces, faces);
    else std::snprintf(text, sizeof text, "頂点  %4d / %4d", g_selectedCorners, all);
    Dlg_ItemTextSet(d, 1156, text);
}

void DialogFill(WinHandle d) {
    Studio_RedrawAll();
    // The boxes are all cleared first, then one is checked for the mode and one for the tool if it
    // has a box.
    for (int id : {1140, 1145, 1148, 1153, 1141, 1142}) Dlg_ItemCheckSet(d, id, 0);
    Dlg_ItemCheckSet(d, ModelFaceMode == 1 ? 1142 : 1141, 1);
    // Indexed by ModelTool; 0 means no box. Tool 3 checks 1148, while the selection tools 0 and 5
    // are shown by the mode boxes above.
    const int toolBoxes[7] = {0, 1140, 1145, 1148, 0, 0, 1153};
    if (ModelTool >= 1 && ModelTool <= 6 && toolBoxes[ModelTool]) Dlg_ItemCheckSet(d, toolBoxes[ModelTool], 1);
    for (int i = 0; i < 4; ++i) Dlg_ItemIntSet(d, kColourEdits[i], CurrentColour[i], false);
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return;
    Dlg_ItemCheckSet(d, 1187, m->vertexColourFlag == 1);
    char text[64];
    std::snprintf(text, sizeof text, "頂点数  %5d", m->vertexCount);
    Dlg_ItemTextSet(d, 1160, text);
    std::snprintf(text, sizeof text, " 色数   %5d", m->colourCount);
    Dlg_ItemTextSet(d, 1179, text);
    std::snprintf(text, sizeof text, "ＵＶ数  %5d", m->uvCount);
    Dlg_ItemTextSet(d, 1180, text);
    CountersUpdate(m);
}

void ColourChooser(WinHandle d) {
    int rgb[3];
    // A cancelled chooser leaves the colour and the model as they were.
    if (!Edit2D_ColourChoose(rgb)) return;
    // The chosen colour goes through the edit fields and is read back from them, so that the alpha
    // already in the fourth field is applied with it.
    for (int i = 0; i < 3; ++i) Dlg_ItemIntSet(d, kColourEdits[i], rgb[i], false);
    int colour[4];
    if (Edit2D_ColourEditsRead(d, kColourEdits, colour) && Edit2D_Poly_ColourApply(colour))
        std::snprintf(UndoLabel, sizeof UndoLabel, "%s", "カラー ( モデリング )");
}

WinLong Poly2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&Poly2DWindow, d, message)) DialogFill(d);
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam);
    switch (id) {
    case 1141: Edit2D_Poly_FaceModeSet(0); break;
    case 1142: Edit2D_Poly_FaceModeSet(1); break;
    // These are the numbers Edit2D_Poly_MouseMove acts on: 1 moves, 2 rotates and 3 scales the
    // selected vertices.
    case 1140: ModelTool = 1; Poly2DWindow.refresh = 1; break;
    case 1145: ModelTool = 2; Poly2DWindow.refresh = 1; break;
    case 1148: ModelTool = 3; Poly2DWindow.refresh = 1; break;
    // Free creation's box is disabled here (the 3D modelling dialog's box chooses it); a command posted
    // to this window still reaches it, as scripted runs do.
    case 1153: ModelTool = 6; FreeCornerCount = 0; Poly2DWindow.refresh = 1; break;
    case 1149: Edit2D_Poly_Delete(); break;
    case 1152: ColourChooser(d); break;
    case 1159: {
        int colour[4];
        if (Edit2D_ColourEditsRead(d, kColourEdits, colour)) Edit2D_Poly_ColourApply(colour);
        std::snprintf(UndoLabel, sizeof UndoLabel, "%s", "決定ボタン ( モデリング )");
        Studio_RedrawAll();
        break;
    }
    case 1165: Edit2D_Poly_ShapeAdd(0); break;
    case 1168: Edit2D_Poly_ShapeAdd(1); break;
    case 1170: Edit2D_Poly_ShapeAdd(2); break;
    // This and the next row run the file menu's own ZQB commands, so loading and saving follow the
    // same path from either place.
    case 1155: FileMenu_CommandRun(40095); Poly2DWindow.refresh = 1; break;
    case 1186: FileMenu_CommandRun(40097); Poly2DWindow.refresh = 1; break;
    case 1187:
        if (MODEL2_DATA* m = Edit2D_Model()) {
            // Any value other than 1 counts as off and becomes 1.
            m->vertexColourFlag = m->vertexColourFlag == 1 ? 0 : 1;
            std::snprintf(UndoLabel, sizeof UndoLabel, "%s",
                          m->vertexColourFlag ? "頂点カラーフラグON ( モデリング )" : "頂点カラーフラグOFF ( モデリング )");
        }
        Studio_RedrawAll();
        break;
    default: break;
    }
    return 1;
}

void PendingUndo(const char* label) {
    // Called on every step of a drag: it names the change and raises the pending flag, and
    // repeating it does no harm.
    std::snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
    Studio.pendingUndo = 1;
}

// The rubber band in the 640 x 480 frame the model is drawn in, smaller corner first.
void RubberBand(float r[4]) {
    // The offsets are the margins around the centred 640 x 480 frame. In a window 1280 wide ox is
    // 320, so a band edge at 400 becomes 80.
    float ox = (float)(WindowWidthGet() - 640) * 0.5f, oy = (float)(WindowHeightGet() - 480) * 0.5f;
    const EDIT2D_POINTER& p = Edit2D_Pointer;
    float x0 = (float)p.rectStartX - ox, y0 = (float)p.rectStartY - oy;
    float x1 = (float)p.rectEndX - ox, y1 = (float)p.rectEndY - oy;
    // Sorting the corners lets the user drag in any direction.
    r[0] = x0 < x1 ? x0 : x1, r[2] = x0 < x1 ? x1 : x0;
    r[1] = y0 < y1 ? y0 : y1, r[3] = y0 < y1 ? y1 : y0;
}

// The comparisons are strict, so a point on the border is outside and a band without width or
// height, as after a plain click, holds nothing.
bool InsideBand(const float r[4], float x, float y) { return r[0] < x && x < r[2] && r[1] < y && y < r[3]; }

// The rubber band over every corner of every polygon in use (the left button selects, the right one
// deselects): vertices in vertex mode; in face mode whole polygons, taken when a corner or the polygon's
// centre lies inside.
void RectSelect(MODEL2_DATA* m) {
    bool left = ZQ.MouseLeft != 0, right = ZQ.MouseRight != 0;
    // Exactly one of the two buttons must be held, and the tool must be a selecting one: 0 for
    // vertices, 5 for faces.
    if (left == right || (ModelTool != 0 && ModelTool != 5)) return;
    int flag = left ? 1 : 0;
    float r[4];
    RubberBand(r);
    // The centres are kept at 32 x zoom pixels a unit about the model; the band works in the frame the
    // corners are drawn in, so they are brought back into it.
    float scale = 32.0f * View2DZoom;
    // Nothing is cleared first, so what the band has passed over stays selected when it shrinks
    // again during the same drag.
    for (int p = 0; p < PolygonsInUse(m); ++p) {
        MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.type != 1) continue;
        bool centreInside = false;
        if (ModelFaceMode == 1 && PolygonCentres && p < PolygonMax && scale != 0)
            centreInside = InsideBand(r, m->x + PolygonCentres[p * 2] / scale, m->y + PolygonCentres[p * 2 + 1] / scale);
        for (int c = 0; c < poly.cornerCount && c < 4; ++c) {
            int v = poly.corners[c].vertex;
            // A corner pointing past the vertices is skipped, as its position can't be read.
            if (v >= m->vertexCount || v >= (int)m->vertices.size()) continue;
            float x = (float)(int)(m->x + m->vertices[v].x), y = (float)(int)(m->y + m->vertices[v].y);
            bool inside = InsideBand(r, x, y);
            // One hit takes the whole face with all its vertices. Deselecting a face also clears
            // vertices it shares with a face still selected; the edge pass in Edit2D_Poly_Overlay
            // sets those again.
            if (ModelFaceMode == 1 && (inside || centreInside)) {
                poly.selected = (uint8_t)flag;
                for (int k = 0; k < poly.cornerCount && k < 4; ++k) VertexSelect(poly.corners[k].vertex, flag);
            } else if (ModelFaceMode != 1 && inside) {
                VertexSelect(v, flag);
            }
        }
    }
}

// The yellow X on the marked corner (the 3D modelling sub-mode names it) when the 2D model has it.
void MarkedCornerDraw(const MODEL2_DATA* m) {
    // The mark is set for another model, so its polygon and corner may not exist in this one and
    // every index is checked before use.
    int p = MarkedCornerPolygon, c = MarkedCornerIndex;
    if (p < 0 || p >= PolygonsInUse(m) || c < 0 || c >= 4) return;
    const MODEL2_POLYGON& poly = m->polygons[(size_t)p];
    if (poly.type != 1 || c >= poly.cornerCount) return;
    int v = poly.corners[c].vertex;
    if (v >= m->vertexCount || v >= (int)m->vertices.size()) return;
    float x = (float)(int)(m->x + m->vertices[(size_t)v].x), y = (float)(int)(m->y + m->vertices[(size_t)v].y);
    Line2D_Draw(x - 6, y - 6, x + 6, y + 6, 255, 255, 0, 255);
    Line2D_Draw(x - 6, y + 6, x + 6, y - 6, 255, 255, 0, 255);
}

// One new vertex with its own colour and UV for a shape or free creation (room checked by the caller).
int VertexAdd(MODEL2_DATA* m, float x, float y, int colour, float u, float v, int selectFlag) {
    // Writes at the current counts and then raises them, so RoomFor must have succeeded first. A
    // negative `colour` appends a white entry, whose index the caller must note beforehand; the UV
    // is always appended and is afterwards found at uvCount - 1.
    int i = m->vertexCount++;
    m->vertices[(size_t)i] = {x, y};
    m->weights[(size_t)i] = MODEL2_WEIGHT{0, 0, 0, 1};
    VertexSelect(i, selectFlag);
    if (colour < 0) {
        m->colours[m->colourCount] = {255, 255, 255, 255};
        m->colourCount++;
    }
    m->uvs[m->uvCount] = {u, v};
    m->uvCount++;
    return i;
}

}  // namespace

// ---- public functions ----
void Edit2D_SelectionClear(MODEL2_DATA* m) {
    if (!m) return;
    // Goes over the whole arrays, not just the part in use, so no old flag can reappear when the
    // counts grow.
    for (size_t p = 0; p < m->polygons.size(); ++p) m->polygons[p].selected = 0;
    for (int v = 0; v < Select_VertexCapacity(); ++v) VertexSelection[v] = 0;
}

void Edit2D_Poly_Enter() {
    Edit2D_ModelSubModeBegin();
    ToolWindow_OpenPlaced(&Poly2DWindow, "2D_POLY_DLG", Poly2DDlgProc, 0, WindowHeightGet() - 210, 740, 191);
    Poly2DWindow.refresh = 1;
}

void Edit2D_Poly_Leave() { ToolWindow_Close(&Poly2DWindow); }

void Edit2D_Modeling_RefreshViews() {
    Poly2DWindow.refresh = 1;
    // Without an open group window this returns at once, so the function also serves sub-modes
    // that don't show one.
    Group2D_ListFill();
    Studio_RedrawAll();
}

void Edit2D_Poly_FaceModeSet(int faceMode) {
    int tool = faceMode ? 5 : 0;
    // The selection is dropped only on a real change of mode, since faces and vertices are
    // selected differently. Choosing the same mode again keeps it but still returns to the
    // selecting tool.
    if (ModelFaceMode != faceMode) Edit2D_SelectionClear(Edit2D_Model());
    MarkedCornerPolygon = -1;
    ModelTool = tool;
    ModelFaceMode = faceMode;
    g_selectedCorners = g_selectedFaces = 0;
    // An empty band holds no point, so the last drag can't select anything in the new mode.
    Edit2D_Pointer.rectStartX = Edit2D_Pointer.rectStartY = Edit2D_Pointer.rectEndX = Edit2D_Pointer.rectEndY = 0;
    Poly2DWindow.refresh = 1;
}

void Edit2D_Poly_Delete() {
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return;
    for (int p = 0; p < PolygonsInUse(m); ++p) {
        MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        if (ModelFaceMode == 1) {
            // A deleted polygon stays in the array with type 0, so the numbers of the others and
            // the polygon count don't shift.
            if (poly.selected == 1) poly.type = 0;
            continue;
        }
        // In vertex mode the corners that stay are moved up over the removed ones: a square that
        // loses corner 1 keeps 0, 2 and 3 and becomes a triangle. The vertices themselves remain
        // in the model.
        int kept = 0;
        for (int c = 0; c < poly.cornerCount && c < 4; ++c)
            if (!VertexSelected(poly.corners[c].vertex)) poly.corners[kept++] = poly.corners[c];
        poly.cornerCount = (uint8_t)kept;
        // A polygon left with one or two corners is kept; it goes only when none remain.
        if (kept == 0) poly.type = 0;
    }
    std::snprintf(UndoLabel, sizeof UndoLabel, "%s", "消去 ( モデリング )");
    Edit2D_SelectionClear(m);
    Poly2DWindow.refresh = 1;
    Studio_RedrawAll();
}

bool Edit2D_Poly_ColourApply(const int colour[4]) {
    MODEL2_DATA* m = Edit2D_Model();
    // The current colour is clamped and stored even without a model, so later work starts from it.
    // False means that no corner was changed.
    for (int i = 0; i < 4; ++i) CurrentColour[i] = colour[i] < 0 ? 0 : colour[i] > 255 ? 255 : colour[i];
    if (!m) return false;
    const float c[4] = {(float)CurrentColour[0], (float)CurrentColour[1], (float)CurrentColour[2], (float)CurrentColour[3]};
    int index = ColourIndex(m, c);
    if (index < 0) return false;
    for (int p = 0; p < PolygonsInUse(m); ++p) {
        MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        // In face mode a selected vertex isn't enough: a neighbour sharing it keeps its colour
        // unless that face is selected too.
        if (ModelFaceMode == 1 && (poly.type != 1 || !poly.selected)) continue;
        for (int k = 0; k < poly.cornerCount && k < 4; ++k)
            if (VertexSelected(poly.corners[k].vertex)) poly.corners[k].colour = (uint16_t)index;
    }
    Studio_RedrawAll();
    return true;
}

bool Edit2D_Poly_ShapeAdd(int shape) {
    MODEL2_DATA* m = Edit2D_Model();
    if (!m || shape < 0 || shape > 2) return false;
    // Each corner gets a vertex, a colour and a UV of its own, so the disc takes 16 x 3 = 48 of
    // each although its triangles meet.
    int polygons = shape == 2 ? 16 : 1, corners = shape == 0 ? 3 : shape == 1 ? 4 : 3;
    int vertices = polygons * corners;
    // The whole shape or nothing: a count that would wrap leaves the model as it was.
    if (!RoomFor(m, vertices, vertices, vertices, polygons)) return false;
    // The old selection goes first, so that only the new shape is selected and the move tool
    // chosen below drags it alone.
    Edit2D_SelectionClear(m);
    // Each row is x, y, u, v. The model's y grows downwards, so -32 is the top edge, where v is 0.
    static const float kTri[3][4] = {{0, -32, 0.5f, 0}, {32, 32, 1, 1}, {-32, 32, 0, 1}};
    static const float kSquare[4][4] = {{-32, -32, 0, 0}, {32, -32, 1, 0}, {32, 32, 1, 1}, {-32, 32, 0, 1}};
    auto polygonAdd = [&](const float (*pts)[4], int n) {
        // The reference stays good while corners are added, because RoomFor has already grown the
        // arrays and VertexAdd doesn't touch the polygons.
        MODEL2_POLYGON& poly = m->polygons[(size_t)m->polygonCount++];
        // The record may hold data of an earlier polygon, so it is reset before it is filled.
        poly = MODEL2_POLYGON{};
        poly.type = 1;
        poly.cornerCount = (uint8_t)n;
        poly.group = ModelEdit_CurrentGroup;
        poly.selected = 1;
        for (int c = 0; c < n; ++c) {
            // The colour's index is taken before VertexAdd appends it; after the call the count
            // has already moved on.
            int colour = m->colourCount;
            int v = VertexAdd(m, pts[c][0], pts[c][1], -1, pts[c][2], pts[c][3], 1);
            poly.corners[c] = {(uint16_t)v, (uint16_t)colour, (uint16_t)(m->uvCount - 1)};
        }
    };
    const char* label = "３角形 追加 ( モデリング )";
    if (shape == 0) polygonAdd(kTri, 3);
    else if (shape == 1) polygonAdd(kSquare, 4), label = "４角形 追加 ( モデリング )";
    else {
        label = "円 追加 ( モデリング )";
        const float kPi = 3.14159265f;
        // The disc starts at its top and goes round in steps of 22.5 degrees. Step 4 is 90 degrees
        // and gives (32, 0); step 16 comes back to the top. Each triangle joins two neighbouring
        // rim points to the centre.
        float prev[2] = {0, -32};
        for (int s = 1; s <= 16; ++s) {
            float a = 22.5f * (float)s * kPi / 180.0f;
            float pt[2] = {32 * std::sin(a), -32 * std::cos(a)};
            const float tri[3][4] = {{prev[0], prev[1], 0, 0}, {pt[0], pt[1], 0, 0}, {0, 0, 0, 0}};
            polygonAdd(tri, 3);
            prev[0] = pt[0], prev[1] = pt[1];
        }
    }
    ModelTool = 1;
    Edit2D_AutoBind();
    Group2D_ListFill();   // the use counts
    Poly2DWindow.refresh = 1;
    std::snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
    Win_FocusSet(Win_MainWindow());
    Studio_RedrawAll();
    return true;
}

bool Edit2D_Poly_FreeCreate() {
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return false;
    // The corner under the pointer counts as well as those already clicked: two clicks and a press
    // of the middle button make a triangle. Four is the most a polygon holds.
    int n = FreeCornerCount + 1;
    if (n > 4) n = 4;
    const float white[4] = {255, 255, 255, 255};
    // White is looked for beforehand so that RoomFor is asked for a colour entry only when one
    // will be added. ColourIndex then finds or appends it within the room already checked.
    bool haveWhite = false;
    for (int i = 0; i < m->colourCount; ++i) {
        const MODEL2_COLOUR& k = m->colours[(size_t)i];
        if (k.r == 255 && k.g == 255 && k.b == 255 && k.a == 255) haveWhite = true;
    }
    if (!RoomFor(m, n, haveWhite ? 0 : 1, n, 1)) {
        // A refusal also drops the corners placed so far, so the next click starts a new polygon.
        FreeCornerCount = 0;
        return false;
    }
    int colour = ColourIndex(m, white);
    MODEL2_POLYGON& poly = m->polygons[(size_t)m->polygonCount++];
    poly = MODEL2_POLYGON{};
    poly.type = 1;
    poly.cornerCount = (uint8_t)n;
    poly.group = ModelEdit_CurrentGroup;
    // What gets selected follows the mode: the polygon in face mode, the new vertices in vertex
    // mode.
    poly.selected = ModelFaceMode == 1 ? 1 : 0;
    for (int c = 0; c < n; ++c) {
        // With a colour index given, VertexAdd appends no colour, so all corners share the one
        // white entry.
        int v = VertexAdd(m, FreeCorners[c][0], FreeCorners[c][1], colour, 0, 0, ModelFaceMode == 0 ? 1 : 0);
        poly.corners[c] = {(uint16_t)v, (uint16_t)colour, (uint16_t)(m->uvCount - 1)};
    }
    std::snprintf(UndoLabel, sizeof UndoLabel, "自由作成:%d ( モデリング )", n);
    FreeCornerCount = 0;
    Group2D_ListFill();
    Poly2DWindow.refresh = 1;
    Studio_RedrawAll();
    return true;
}

void Edit2D_Poly_LButtonUp() {
    if (ModelTool != 6) return;
    // The first three releases each fix a corner; the fourth completes a quad and creates it at
    // once.
    if (FreeCornerCount >= 3) Edit2D_Poly_FreeCreate();
    else FreeCornerCount++;
}

void Edit2D_Poly_MButtonUp() {
    // Ends the polygon early, with the pointer's position as its last corner.
    if (ModelTool == 6) Edit2D_Poly_FreeCreate();
}

void Edit2D_Poly_RButtonUp() {
    if (ModelTool == 6) FreeCornerCount = 0;
}

void Edit2D_Poly_Frame() {
    // Until it is clicked, the next corner follows the pointer. EditMouseX of 80 at zoom 1 gives
    // 2, and y changes sign so that it grows upwards. A pointer exactly at the centre keeps the
    // corner's former position.
    if (ModelTool == 6 && FreeCornerCount < 4) {
        float x = (float)EditMouseX / 40.0f / View2DZoom, y = -(float)EditMouseY / 40.0f / View2DZoom;
        if (x != 0 || y != 0) {
            FreeCorners[FreeCornerCount][0] = x;
            FreeCorners[FreeCornerCount][1] = y;
            FreeCorners[FreeCornerCount][2] = 0;
        }
    }
    if (MODEL2_DATA* m = Edit2D_Model()) m->viewMode = 2;
    Draw3D_Set(1);
}

void Edit2D_Poly_MouseMove(int value) {
    bool selecting = ModelTool == 0 || ModelTool == 5;
    if (FocusViewIndex == 0 && Studio.autoSelect && selecting) Studio_RedrawAll();
    if (ModelTool == 6 || (ModelTool == 1 && FocusViewIndex == 0)) StudioRedrawRequest = 1;
    Edit2D_MouseFromMessage(value);
    EDIT2D_POINTER& p = Edit2D_Pointer;
    // A drag acts only while a single button is held; any combination changes neither the model
    // nor the band.
    bool leftOnly = ZQ.MouseLeft && !ZQ.MouseMiddle && !ZQ.MouseRight;
    bool rightOnly = ZQ.MouseRight && !ZQ.MouseLeft && !ZQ.MouseMiddle;
    MODEL2_DATA* m = Edit2D_Model();
    if (leftOnly && m) {
        p.rectEndX = EditMouseX, p.rectEndY = EditMouseY;
        float dx = EditMouseDeltaX, dy = EditMouseDeltaY;
        // The point where the drag began is the fixed centre for rotating and scaling.
        float px = (float)p.rectStartX, py = (float)p.rectStartY;
        const char* label = nullptr;
        if (ModelTool == 2) {
            // Half a degree for each pixel: 20 pixels down with no sideways movement turn by 10
            // degrees, anticlockwise on the screen since y grows downwards.
            float angle = (dy - dx) * 0.5f;
            float rad = angle * 3.14159265f / 180.0f, c = std::cos(rad), s = std::sin(rad);
            for (int v = 0; v < m->vertexCount; ++v) {
                if (!VertexSelected(v)) continue;
                // D and E are the vertex's distance from the centre in frame coordinates. After
                // the turn the centre is added and the model's position taken off again, as
                // vertices are stored relative to the model.
                float D = m->x + m->vertices[v].x - px, E = m->y + m->vertices[v].y - py;
                m->vertices[v].x = D * c + E * s - m->x + px;
                m->vertices[v].y = E * c - D * s - m->y + py;
            }
            label = "回転 ( モデリング )";
        } else if (ModelTool == 1 || ModelTool == 3) {
            for (int v = 0; v < m->vertexCount; ++v) {
                if (!VertexSelected(v)) continue;
                MODEL2_XY& q = m->vertices[v];
                if (ModelTool == 1) q.x += dx, q.y += dy;
                else {
                    // Each pixel changes the distance from the centre by half a percent: at
                    // distance 100, 20 pixels to the right move the vertex out by 10. For y the
                    // sign is reversed, so dragging up enlarges. As each step uses the movement
                    // since the last one, the changes build on one another.
                    float nx = q.x + (m->x + q.x - px) * dx * 0.005f;
                    q.y = q.y - dy * (q.y + m->y - py) * 0.005f;
                    q.x = nx;
                }
            }
            label = ModelTool == 1 ? "移動 ( モデリング )" : "拡大 ( モデリング )";
        }
        // A selecting drag leaves `label` null and so marks no change to undo.
        if (label) PendingUndo(label);
        p.prevX = EditMouseX, p.prevY = EditMouseY;
    } else if (rightOnly) {
        // With the right button only the band follows the pointer; the deselecting is done by
        // RectSelect when the overlay is drawn.
        p.rectEndX = p.prevX = EditMouseX;
        p.rectEndY = p.prevY = EditMouseY;
    }
}

void Edit2D_Poly_Overlay() {
    View_GridDraw(CurrentView);
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return;
    float s = 32.0f * View2DZoom;
    // The centres come first because RectSelect, just below, tests them in face mode. The edges
    // are drawn after it, so they show the selection as it stands in this frame.
    for (int p = 0; p < PolygonsInUse(m) && PolygonCentres; ++p) {
        const MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        // Polygons without corners are skipped, which also keeps the division below from being by
        // zero. PolygonMax guards the array of centres.
        if (poly.type != 1 || poly.cornerCount == 0 || p >= PolygonMax) continue;
        float cx = 0, cy = 0;
        for (int c = 0; c < poly.cornerCount && c < 4; ++c) {
            const MODEL2_XY& q = m->vertices[poly.corners[c].vertex < m->vertexCount ? poly.corners[c].vertex : 0];
            // Centres are kept in zoomed pixels about the model. For the ready-made triangle at
            // zoom 1 the y values -32, 32 and 32 add up to 1024, giving about 341.3; RectSelect
            // divides by 32 and gets about 10.7.
            cx += (float)(int)(q.x * s), cy += (float)(int)(q.y * s);
        }
        PolygonCentres[p * 2] = cx / (float)poly.cornerCount;
        PolygonCentres[p * 2 + 1] = cy / (float)poly.cornerCount;
    }
    // The selection is made here and not in the mouse handler, so it follows the band whenever the
    // overlay is drawn with a button held.
    if (ZQ.MouseLeft || ZQ.MouseRight) RectSelect(m);
    Edit2D_PolygonEdges(m, [&](int p, int a, int b) {
        float x0 = (float)(int)(m->x + m->vertices[(size_t)a].x), y0 = (float)(int)(m->y + m->vertices[(size_t)a].y);
        float x1 = (float)(int)(m->x + m->vertices[(size_t)b].x), y1 = (float)(int)(m->y + m->vertices[(size_t)b].y);
        if (x0 == x1 && y0 == y1) Point2D_Draw(x0, y0, 196, 196, 196, 255);
        else if (ModelFaceMode == 1 && m->polygons[(size_t)p].selected) Line2D_Draw(x0, y0, x1, y1, 128, 255, 255, 255);
        else Line2D_Draw(x0, y0, x1, y1, 0, 0, 0, 128);
        // Marks just the first end of the edge.
        if (ModelFaceMode == 0 && VertexSelected(a)) Box2D_Draw(x0 - 2, y0 - 2, x0 + 2, y0 + 2, 255, 255, 0, 255);
        // In face mode the vertices of a selected face count as selected.
        if (ModelFaceMode == 1 && m->polygons[(size_t)p].selected) VertexSelect(a, 1);
    });
    MarkedCornerDraw(m);
    if (ModelTool == 0 || ModelTool == 5) Edit2D_RubberBandDraw();
    if (ModelTool == 6) {
        auto sx = [&](int c) { return FreeCorners[c][0] * s; };
        auto sy = [&](int c) { return -FreeCorners[c][1] * s; };
        if (FreeCornerCount == 0) Point2D_Draw(sx(0), sy(0), 255, 255, 255, 255);
        // Solid lines join the clicked corners and run on to the pointer. The fainter line below
        // closes the outline from the pointer back to the first corner, and is the only one while
        // a single corner is placed.
        for (int c = 1; FreeCornerCount >= 2 && c <= FreeCornerCount && c < 4; ++c) Line2D_Draw(sx(c - 1), sy(c - 1), sx(c), sy(c), 255, 255, 255, 255);
        if (FreeCornerCount > 0 && FreeCornerCount < 4)
            Line2D_Draw(sx(FreeCornerCount), sy(FreeCornerCount), sx(0), sy(0), 255, 255, 255, 128);
    }
    // Selection can change while a button is held, so the dialog's figures are recounted during
    // the drag.
    if (ZQ.MouseLeft || ZQ.MouseRight || ZQ.MouseMiddle) CountersUpdate(m);
}
