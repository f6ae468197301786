// The 3D modelling sub-mode: its tool window "モデリング" (133) and the numeric input "数値入力", the
// handlers the editor's frame routes to it (keys, buttons, the move, rotate and scale drags), and the
// drawing of the model and the selection into the views, shared with the texture sub-mode.
// Leans on the modelling operations, the shapes module, the flat views' mapping and the shell's views.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/draw/image_draw.h"
#include "lib/draw/primitives.h"
#include "lib/model/model_texture.h"
#include "lib/model/skinning.h"
#include "platform/win/colour_dialog.h"
#include "studio/model_edit/model3_groups.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/model_edit/model3_modeling.h"
#include "studio/model_edit/model3_paint.h"
#include "studio/model_edit/model3_shapes.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/model_edit/model3_view_map.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/modes.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW ModelingDlgWindow;
TOOL_WINDOW PolyNumDlgWindow;

namespace {
constexpr float kPi = 3.14159265f;
// Mouse positions in pixels. The first pair spans the rubber band, g_prev is where the last drag
// step ended, and g_click is the press point that the flat views turn and scale about.
int g_rectStart[2], g_rectEnd[2], g_prev[2], g_click[2];
// Where the right button went down. The release compares against it to tell a click from a drag.
int g_rightDown[2];
// Frames left in which every view is redrawn. Entering the mode sets it and
// Model3Edit_Modeling_SeenModelCheck counts it down to 0.
int g_enterFrames = 0;
uint32_t g_customColours[16];

// The name is the only thing Model3Edit_Modeling_AddPrimitive receives, so it identifies the shape
// and must not be reworded like a mere caption.
struct SHAPE_BUTTON { int id; const char* name; };
const SHAPE_BUTTON kShapes[] = {{1165, "３角形"}, {1168, "４角形"}, {1169, "立方体"}, {1170, "球"}, {1171, "円柱"}, {1172, "円錐"}};
// Buttons whose check mark is cleared on every fill. The five tool buttons among them (1140, 1145,
// 1148, 1153, 1173) are then checked again from ModelTool.
const int kCommandChecks[] = {1134, 1133, 1135, 1140, 1145, 1148, 1149, 1174, 1173, 1143, 1184, 1146, 81, 1151, 1177,
                              1147, 1144, 1150, 1155, 1186, 1154, 1153, 1166, 1165, 1168, 1169, 1170, 1171, 1172, 1136};
// The position in the array is the value of ModelingMoveMode, and it does not follow the order of
// the ids: 1442 stands for mode 1 and 1441 for mode 2.
const int kMoveModeRadios[4] = {1440, 1442, 1441, 1443};

// Takes the smaller of the stored count and the real array size, so an index below the result is
// valid even when the two disagree.
int PolyCount(const Model3* m) { return std::min(m->polygonCount, (int)m->polygons.size()); }

// Polygon corners hold plain vertex indices, so each one has to pass this test before positions is
// indexed with it.
bool VertexOk(const Model3* m, int v) { return v >= 0 && v < m->vertexCount && v < (int)m->positions.size(); }

// Brings every control in line with the editor's state. With no model, only the editor-wide
// controls are written, and the model's flags and counts keep what they last showed.
void ModelingDlgFill(WinHandle dialog) {
    Model3* m = Model3Edit_Model;
    Model3Edit_GroupDlgMarkRefresh();
    // The clearing has to come before the tool boxes are set, because those ids are in this list
    // as well and their marks would be lost.
    for (int id : kCommandChecks) Dlg_ItemCheckSet(dialog, id, 0);
    Dlg_ItemCheckSet(dialog, 1141, ModelFaceMode == 0);
    Dlg_ItemCheckSet(dialog, 1142, ModelFaceMode == 1);
    for (int k = 0; k < 4; k++) Dlg_ItemCheckSet(dialog, kMoveModeRadios[k], ModelingMoveMode == k);
    // Pairs of tool number and control. A tool without a pair, such as 0 or 5, leaves all five
    // boxes unchecked.
    const int toolBoxes[][2] = {{1, 1140}, {2, 1145}, {3, 1148}, {6, 1153}, {7, 1173}};
    for (const auto& t : toolBoxes) Dlg_ItemCheckSet(dialog, t[1], ModelTool == t[0]);
    for (int k = 0; k < 4; k++) Dlg_ItemIntSet(dialog, 1161 + k, CurrentColour[k], true);
    Dlg_ItemCheckSet(dialog, 1349, Studio.autoSelect);
    Dlg_ItemCheckSet(dialog, 1350, Studio.showNormals);
    if (!m) return;
    Dlg_ItemCheckSet(dialog, 1351, m->autoNormal);
    Dlg_ItemCheckSet(dialog, 1187, m->vertexColourMode);
    Dlg_ItemCheckSet(dialog, 1181, m->lighting);
    Dlg_ItemCheckSet(dialog, 1188, m->edge);
    char text[64];
    const struct { int id; const char* format; int value; } counts[] = {{1160, "頂点数  %5d", m->vertexCount},
                                                                         {1178, "法線数  %5d", m->normalCount},
                                                                         {1179, " 色数   %5d", m->colourCount},
                                                                         {1180, " UV数  %5d", m->uvCount}};
    for (const auto& c : counts) {
        std::snprintf(text, sizeof text, c.format, c.value);
        Dlg_ItemTextSet(dialog, c.id, text);
    }
    Model3Edit_Modeling_CountShow();
}

// The four colour fields; false when one is not a number (nothing is applied then).
bool ColourFieldsRead(WinHandle dialog, int rgba[4]) {
    for (int k = 0; k < 4; k++) {
        bool ok = false;
        int value = Dlg_ItemIntGet(dialog, 1161 + k, &ok, true);
        // The fields before the bad one are already in rgba by now, so a caller must not use the
        // array after false.
        if (!ok) return false;
        rgba[k] = value;
    }
    return true;
}

// The chooser only knows red, green and blue; the fourth component is carried over from
// CurrentColour.
void ColourChooserApply(WinHandle dialog) {
    WinColourDialog cd{dialog, Win_Rgb(CurrentColour[0], CurrentColour[1], CurrentColour[2]), g_customColours};
    // A cancelled chooser leaves the colour and the model as they were.
    if (!Win_ColourDialogRun(&cd)) return;
    // A Windows colour value keeps red in the lowest byte, then green, then blue. For example
    // 0x00C08040 unpacks to red 64, green 128 and blue 192.
    int rgba[4] = {(int)(cd.colour & 255), (int)(cd.colour >> 8 & 255), (int)(cd.colour >> 16 & 255), CurrentColour[3]};
    Model3Edit_Modeling_ColorApply(rgba, "カラー ( モデリング )");
}

void AddFileAsk(WinHandle dialog) {
    const char* name = ZQ.FileOpenDialog(dialog, "ZQP", "読み込む ZQP ファイルを選択して下さい", "");
    if (!name || !*name) return;
    // The path is copied because it is needed twice, for the load and afterwards for the label,
    // and the copy does not depend on the buffer behind the returned pointer.
    std::string path = name;
    // An undo step is recorded only when the file was really added. A path too long for the label
    // is cut off there, while the load still gets the whole path.
    if (Model3Edit_Modeling_AddFile(path.c_str())) {
        char label[600];
        std::snprintf(label, sizeof label, "%s ( モデリング )", path.c_str());
        Model3Edit_Record(label);
    }
    ZQ.FrameTimeReset();
}

// Maps a control id to its action. Shape buttons are handled first and return at once; every other
// id, known or not, runs on to the refresh and redraw at the end.
void ModelingCommand(WinHandle dialog, int id) {
    for (const SHAPE_BUTTON& s : kShapes)
        if (s.id == id) {
            Model3Edit_Modeling_AddPrimitive(s.name);
            return;
        }
    // The move mode ids have no case in the switch below, so after this they drop through its
    // default to the common refresh.
    for (int k = 0; k < 4; k++)
        if (kMoveModeRadios[k] == id) ModelingMoveMode = k;
    Model3* m = Model3Edit_Model;
    switch (id) {
    case 1141: Model3Edit_Modeling_VertexMode(); break;
    case 1142: Model3Edit_Modeling_FaceMode(); break;
    case 1134: Model3Edit_Modeling_SelectAll(); break;
    case 1133: Model3Edit_Modeling_SelectInvert(); break;
    case 1135: Model3Edit_Modeling_LeftHalfDelete(); break;
    case 1140: ModelTool = 1; break;
    case 1145: ModelTool = 2; break;
    case 1148: ModelTool = 3; break;
    case 1149: Model3Edit_Modeling_Delete(); break;
    case 1174: Model3Edit_Modeling_Flip(); break;
    case 1173: Model3Edit_Modeling_FaceCreate(); break;
    case 1143: Model3Edit_Modeling_Split(); break;
    case 1184: Model3Edit_Modeling_FaceRemove(); break;
    case 1146: Model3Edit_Modeling_Merge(); break;
    case 81: Model3Edit_Modeling_Extrude(); break;
    case 1151: Model3Edit_Modeling_ColorNoRotate(); break;
    case 1177:
        Model3Edit_Modeling_Optimize();
        Model3Edit_Record("最適化 ( モデリング )");
        break;
    case 1147:
        // Copying reports whether it did anything, and nothing is recorded when it did not.
        if (Model3Edit_Modeling_Copy()) Model3Edit_Record("コピー ( モデリング )");
        break;
    case 1144: Model3Edit_Modeling_Cut(); break;
    case 1150: Model3Edit_Modeling_Paste(true); break;
    case 1155: FileMenu_CommandRun(40023); break;
    case 1186: FileMenu_CommandRun(40024); break;
    case 1154: AddFileAsk(dialog); break;
    case 1153:
        ModelTool = 6;
        // Free creation starts from its first corner, so corners left over from an earlier,
        // unfinished polygon are not carried into the new one.
        FreeCornerCount = 0;
        break;
    case 1136: Model3Edit_Modeling_Polygonize(); break;
    case 1152: ColourChooserApply(dialog); break;
    case 1159: {
        int rgba[4];
        if (ColourFieldsRead(dialog, rgba)) Model3Edit_Modeling_ColorApply(rgba, "決定ボタン ( モデリング )");
        break;
    }
    case 1349: Model3Edit_Modeling_AutoSelectToggle(); break;
    case 1350: Studio.showNormals = Studio.showNormals ? 0 : 1; break;
    case 1351:
        // Recorded like the other model flags, so that a later undo or redo keeps it.
        if (m) {
            m->autoNormal = m->autoNormal ? 0 : 1;
            // The flag has already been flipped, so the label names the state just reached and the
            // recorded model contains it.
            Model3Edit_Record(m->autoNormal ? "自動法線ON ( モデリング )" : "自動法線OFF ( モデリング )");
        }
        break;
    case 1166: Model3Edit_Modeling_Normals(); break;
    // The numbers 0, 1 and 2 go with the boxes that ModelingDlgFill sets from lighting,
    // vertexColourMode and edge, in that order.
    case 1181: Model3Edit_Modeling_FlagToggle(0); break;
    case 1187: Model3Edit_Modeling_FlagToggle(1); break;
    case 1188: Model3Edit_Modeling_FlagToggle(2); break;
    default: break;
    }
    // The refresh leads to a new fill, which takes the check mark off a plain command button and
    // shows the new tool, mode or flags.
    ModelingDlgWindow.refresh = 1;
    Studio_RedrawAll();
}

// Handles each message in three steps: take over a pending refresh request, refill the controls if
// ToolWindow_Message says so, then run a command. Commands are ignored while there is no model,
// the tool buttons included.
WinLong ModelingDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    Studio_CurrentUpdate();
    // A one-shot request raised elsewhere. It is cleared and passed to the window's own refresh
    // mark before ToolWindow_Message is called, so that call already sees it.
    if (ModelingDlgRefresh) {
        ModelingDlgRefresh = 0;
        ModelingDlgWindow.refresh = 1;
    }
    if (ToolWindow_Message(&ModelingDlgWindow, dialog, message)) ModelingDlgFill(dialog);
    if (message != WM_COMMAND || !Model3Edit_Model) return 0;
    // The low word of wParam is the control id. The notification code in the high word is not
    // looked at.
    ModelingCommand(dialog, Win_LowWord(wParam));
    return 1;
}

// Numeric input: each field that holds a number sets, turns or scales the selected vertices by the tool.
void PolyNumApply(WinHandle dialog) {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    float value[3] = {0, 0, 0};
    bool given[3];
    // given remembers which fields held a number, so moving and scaling leave the other axes
    // alone. Turning uses all three values without asking given.
    for (int k = 0; k < 3; k++) given[k] = Dlg_ItemFloatGet(dialog, 1375 + k, &value[k]);
    Mat4 rot;
    Vec3 zero = {0, 0, 0}, one = {1, 1, 1};
    // With no shift and a scale of one the matrix is a pure rotation, so the vertices turn about
    // the model's origin and not about the middle of the selection.
    Matrix_World(&rot, &zero, value[0], value[1], value[2], &one);
    for (int v = 0; v < m->vertexCount && v < (int)m->positions.size(); v++) {
        if (!Model3Edit_VertexSelected(v)) continue;
        Vec3& p = m->positions[(size_t)v];
        // Pointers to the three components let one index k choose both the input field 1375 + k
        // and the matching axis.
        float* c[3] = {&p.x, &p.y, &p.z};
        // The numbers are absolute positions here, not offsets. With 1.5 in the first field only,
        // every selected vertex lands on x = 1.5 and keeps its own y and z, which flattens the
        // selection onto that plane.
        if (ModelTool == 0 || ModelTool == 1) {
            for (int k = 0; k < 3; k++)
                if (given[k]) *c[k] = value[k];
        } else if (ModelTool == 2) {
            Vec3 out;
            Vec3_TransformCoord(&out, &p, &rot);
            p = out;
        } else if (ModelTool == 3) {
            // Scaling is about the model's origin: a vertex at x = 2 with a factor of 1.5 moves to
            // x = 3, and a vertex at 0 stays put.
            for (int k = 0; k < 3; k++)
                if (given[k]) *c[k] *= value[k];
        }
    }
    // The normals depend on the moved positions, so they are recalculated once after the loop and
    // before the record is made.
    Model3_NormalCalc(m);
    Model3Edit_Record("数値入力 ( モデリング )");
}

// Only button 1378 does anything. The window handle is stored here at creation, since this
// procedure does not go through ToolWindow_Message.
WinLong PolyNumDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    Studio_CurrentUpdate();
    PolyNumDlgWindow.refresh = 0;
    if (message == WM_INITDIALOG) PolyNumDlgWindow.window = dialog;
    if (message != WM_COMMAND || Win_LowWord(wParam) != 1378) return 0;
    PolyNumApply(dialog);
    return 1;
}

// ---- drags ----
bool PerspectiveMain(const EDIT_VIEW* v) { return v && v->viewType == 0; }

// Calls fn with a reference into positions for each selected vertex. fn may change the vertex but
// must not add or remove any, as the array could move and leave the reference dangling.
template <class Fn> void ForSelected(Model3* m, Fn fn) {
    for (int v = 0; v < m->vertexCount && v < (int)m->positions.size(); v++)
        if (Model3Edit_VertexSelected(v)) fn(m->positions[(size_t)v]);
}

// The across and up coordinates of a flat view's plane.
float& Across(Vec3& p, int type) { return type == 3 ? p.z : p.x; }
// Type 1 works in x and y, type 2 in x and z, type 3 in z and y. Both functions return references,
// so the drags can write through them.
float& Up(Vec3& p, int type) { return type == 2 ? p.z : p.y; }

// One step of a move drag. Modes 2 and 3 act the same in every view. Modes 0 and 1 differ only in
// the perspective view; a flat view moves the selection in its own plane for both.
void DragMove(Model3* m, EDIT_VIEW* v, float dx, float dy) {
    float s = Model3Edit_ViewZoom(v);
    int type = v->viewType;
    if (ModelingMoveMode == 2) {
        // Marks vertices already moved in this step. A corner shared by four selected polygons
        // would otherwise travel four times as far; it moves once, along the normal of the first
        // valid corner that uses it.
        std::vector<uint8_t> done((size_t)std::max(m->vertexCount, 0), 0);
        // Dragging right or up pushes outwards and left or down pulls inwards. At zoom 1, ten
        // pixels to the right give 10 * 1 * 0.01 = 0.1 times the normal.
        float step = (EditMouseDeltaX - EditMouseDeltaY) * s * 0.01f;
        for (int p = 0; p < PolyCount(m); p++) {
            const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            // This mode goes by the polygons' own selection flag, so vertices selected without a
            // flagged polygon do not move.
            if (!poly.flag) continue;
            for (int c = 0; c < poly.cornerCount && c < 4; c++) {
                const MODEL3_CORNER& corner = poly.corners[c];
                if (!Model3Edit_CornerValid(m, corner) || done[(size_t)corner.vertex]) continue;
                done[(size_t)corner.vertex] = 1;
                const Vec3& n = m->normals[(size_t)corner.normal];
                Vec3& q = m->positions[(size_t)corner.vertex];
                q = {q.x + n.x * step, q.y + n.y * step, q.z + n.z * step};
            }
        }
        // The normals are left as they are during this drag; releasing the button recalculates
        // them if both autoNormal and lighting are on.
        return;
    }
    if (ModelingMoveMode == 3) {
        View_ClickPick();
        float s0 = Model3Edit_ViewZoom(&ZQ.EditViews[ZQ.EditSubMode][0]);
        Mat4 rot;
        Vec3 zero = {0, 0, 0}, one = {1, 1, 1}, back = {0, 0, -15 * s0}, d;
        Matrix_World(&rot, &zero, ViewYaw, ViewPitch, 0, &one);
        // Turns the line from the origin towards an unrotated eye by the view's yaw and pitch.
        // After normalising only its direction counts, so the length of 15 * s0 has no effect on
        // the step.
        Vec3_TransformCoord(&d, &back, &rot);
        Vec3_Normalize(&d, &d);
        // Each call moves the selection by a fixed amount along the view direction, however far
        // the mouse went. Shift reverses it.
        float f = ZQ.Key[VK_SHIFT] ? -s * 0.01f : s * 0.01f;
        ForSelected(m, [&](Vec3& q) { q = {q.x + d.x * f, q.y + d.y * f, q.z + d.z * f}; });
        Model3_NormalCalc(m);
        return;
    }
    if (PerspectiveMain(v)) {
        if (ModelingMoveMode == 0) {
            Mat4 rot;
            Vec3 zero = {0, 0, 0}, one = {1, 1, 1}, d = {dx, dy, 0}, r;
            // The drag is turned from screen directions into model directions. With yaw and pitch
            // 0 the matrix changes nothing, so at zoom 1 ten pixels right and ten down move a
            // vertex by +0.13 in x and -0.13 in y.
            Matrix_World(&rot, &zero, -ViewYaw, ViewPitch, 0, &one);
            Vec3_TransformCoord(&r, &d, &rot);
            float f = s * 0.013f;
            ForSelected(m, [&](Vec3& q) { q = {q.x + r.x * f, q.y - r.y * f, q.z - r.z * f}; });
        } else {
            // Movement along a single axis needs a single amount: right and up add to the
            // coordinate, left and down subtract from it.
            float step = (dx - dy) * s * 0.0125f;
            ForSelected(m, [&](Vec3& q) { (GizmoAxis == 0 ? q.x : GizmoAxis == 1 ? q.y : q.z) += step; });
        }
        return;
    }
    if (!Model3Edit_ViewFlat(v)) return;
    // A flat view divides by the zoom, since a larger zoom shows less of the model per pixel. At
    // zoom 2, a drag of 40 pixels gives 40 / 2 * 0.025 = 0.5.
    float a = dx / s * 0.025f, b = dy / s * 0.025f;
    ForSelected(m, [&](Vec3& q) {
        Across(q, type) += a;
        // Subtracted because mouse y grows downwards while the plane's up coordinate grows
        // upwards.
        Up(q, type) -= b;
    });
}

// The model point under the pixel where the drag started, in the focused flat view's plane; false for
// a view that is not flat.
bool Pivot(EDIT_VIEW* v, int index, float* pa, float* pb) {
    if (!Model3Edit_ViewFlat(v)) return false;
    Model3Edit_ScreenToPlane(v, index, (float)g_click[0], (float)g_click[1], pa, pb);
    return true;
}

void DragRotate(Model3* m, EDIT_VIEW* v, int index) {
    // Half a degree per pixel, in radians: 20 pixels to the right give 10 degrees, about 0.1745.
    // The angle covers only the latest mouse step, and the steps add up in the positions.
    float t = (EditMouseDeltaX - EditMouseDeltaY) * 0.5f * kPi / 180.0f;
    float c = std::cos(t), s = std::sin(t);
    if (PerspectiveMain(v)) {
        // The perspective view turns about its centre point, while a flat view turns about the
        // point that was clicked.
        Vec3 k = {v->centreX, v->centreY, v->centreZ};
        ForSelected(m, [&](Vec3& q) {
            // The old position is kept because the second line of each branch needs the coordinate
            // that the first has just overwritten.
            Vec3 p = q;
            if (GizmoAxis == 2) {
                q.x = k.x + (p.x - k.x) * c + (p.y - k.y) * s;
                q.y = k.y + (p.y - k.y) * c - (p.x - k.x) * s;
            } else if (GizmoAxis == 0) {
                q.z = k.z + (p.z - k.z) * c + (p.y - k.y) * s;
                q.y = k.y + (p.y - k.y) * c - (p.z - k.z) * s;
            } else {
                q.x = k.x + (p.x - k.x) * c + (p.z - k.z) * s;
                q.z = k.z + (p.z - k.z) * c - (p.x - k.x) * s;
            }
        });
        return;
    }
    float pa, pb;
    if (!Pivot(v, index, &pa, &pb)) return;
    int type = v->viewType;
    ForSelected(m, [&](Vec3& q) {
        float a = Across(q, type), b = Up(q, type);
        // A positive angle turns clockwise on the plane. At 90 degrees c is 0 and s is 1, so a
        // point one unit across from the pivot ends one unit below it.
        Across(q, type) = pa + (a - pa) * c + (b - pb) * s;
        Up(q, type) = pb + (b - pb) * c - (a - pa) * s;
    });
}

// Each vertex moves away from or towards a fixed point, in proportion to its distance. The
// perspective view scales all three axes alike; a flat view lets horizontal mouse movement scale
// across and vertical movement scale up, independently.
void DragScale(Model3* m, EDIT_VIEW* v, int index) {
    if (PerspectiveMain(v)) {
        float k[3] = {v->centreX, v->centreY, v->centreZ};
        ForSelected(m, [&](Vec3& q) {
            float* c[3] = {&q.x, &q.y, &q.z};
            // Right and up enlarge, left and down shrink. 100 pixels to the right multiply the
            // distance from the centre by 1 + 100 * 0.001 = 1.1.
            for (int i = 0; i < 3; i++) {
                *c[i] += (*c[i] - k[i]) * EditMouseDeltaX * 0.001f;
                *c[i] -= (*c[i] - k[i]) * EditMouseDeltaY * 0.001f;
            }
        });
        return;
    }
    float pa, pb;
    if (!Pivot(v, index, &pa, &pb)) return;
    int type = v->viewType;
    ForSelected(m, [&](Vec3& q) {
        // Here 40 pixels are enough for a factor of 1.1, because 40 * 0.0025 = 0.1.
        Across(q, type) += (Across(q, type) - pa) * EditMouseDeltaX * 0.0025f;
        Up(q, type) -= (Up(q, type) - pb) * EditMouseDeltaY * 0.0025f;
    });
}

// ---- drawing ----
void ProjectFlat(const EDIT_VIEW* v, int index, const Model3* m, int vertex, float* x, float* y) {
    // Indexes positions without a check, so callers first test the vertex with PolygonDrawable or
    // VertexOk.
    Model3Edit_ViewToScreen(v, index, m->positions[(size_t)vertex], x, y);
}

bool PolygonDrawable(const Model3* m, const MODEL3_POLYGON& poly) {
    // Callers keep the projected corners in arrays of four, so a larger count must not get
    // through.
    if (poly.cornerCount < 1 || poly.cornerCount > 4) return false;
    for (int c = 0; c < poly.cornerCount; c++)
        if (!VertexOk(m, poly.corners[c].vertex)) return false;
    return true;
}

// The view's underlay picture, white, centred on the model origin and scaled with the view, under the lines.
void SketchDraw(const EDIT_VIEW* v, int index) {
    if (!SketchShow || v->viewType < 1 || v->viewType > 3) return;
    // Flat view types run from 1 to 3 and the pictures from 0 to 2. A negative handle counts as no
    // picture.
    const int* image = &SketchImages[v->viewType - 1];
    if (*image < 0) return;
    float x = 0, y = 0;
    Model3Edit_ViewToScreen(v, index, Vec3{0, 0, 0}, &x, &y);
    float scale = 4 * v->zoom;
    Image_DrawRotate(image, x, y, 0, scale, scale, 255, 255, 255, 255);
}

void RubberBandRect(float* l, float* t, float* r, float* b) {
    *l = (float)std::min(g_rectStart[0], g_rectEnd[0]);
    *r = (float)std::max(g_rectStart[0], g_rectEnd[0]);
    *t = (float)std::min(g_rectStart[1], g_rectEnd[1]);
    *b = (float)std::max(g_rectStart[1], g_rectEnd[1]);
}

// The two flags are the selecting and the deselecting band, in that order. Either one is enough,
// but only with tools 0 and 5.
bool RubberBandOn() { return (ModelTool == 0 || ModelTool == 5) && (RectSelectFlags[0] || RectSelectFlags[1]); }

// The wireframe of a flat view, with the selection and the rubber band's test in the focused view.
void FlatDraw(const EDIT_VIEW* v, int index, const Model3* m, bool withSelection) {
    // Drawing also does the selecting: while a band is on, the corners are tested as they are
    // drawn. Limiting this to the focused view keeps a band from picking at the same pixel
    // positions in the other views.
    bool focused = index == FocusViewIndex && withSelection && RubberBandOn();
    float l, t, r, b;
    RubberBandRect(&l, &t, &r, &b);
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        // Skipped polygons never reach the band test below either, so a hidden group cannot be
        // selected with the band in a flat view.
        if (!Model3Edit_GroupShown(m, poly.group) || !PolygonDrawable(m, poly)) continue;
        int n = poly.cornerCount;
        float x[4], y[4];
        for (int c = 0; c < n; c++) ProjectFlat(v, index, m, poly.corners[c].vertex, &x[c], &y[c]);
        if (withSelection && ModelFaceMode == 1 && poly.flag && n >= 3) {
            if (n == 3)
                Triangle2D_Draw(x[0], y[0], 0, 255, 255, 96, 0, 0, x[1], y[1], 0, 255, 255, 96, 0, 0, x[2], y[2], 0, 255, 255,
                                96, 0, 0);
            else
                Quad2D_Draw(x[0], y[0], 0, 255, 255, 96, 0, 0, x[1], y[1], 0, 255, 255, 96, 0, 0, x[2], y[2], 0, 255, 255, 96,
                            0, 0, x[3], y[3], 0, 255, 255, 96, 0, 0);
        }
        bool outline = withSelection && ModelFaceMode == 1 && poly.flag;
        for (int c = 0; c < n; c++) {
            // The next corner wraps round to 0, which closes the outline.
            int d = (c + 1) % n;
            // An edge whose ends fall on the same pixel, for example one seen end-on, is drawn as
            // a dot so that it does not vanish.
            if ((int)x[c] == (int)x[d] && (int)y[c] == (int)y[d]) Point2D_Draw(x[c], y[c], 196, 196, 196, 255);
            else if (outline) Line2D_Draw(x[c], y[c], x[d], y[d], 128, 255, 255, 255);
            else Line2D_Draw(x[c], y[c], x[d], y[d], 196, 196, 196, 255);
            if (withSelection && ModelFaceMode == 0 && Model3Edit_VertexSelected(poly.corners[c].vertex))
                Box2D_Draw(x[c] - 2, y[c] - 2, x[c] + 2, y[c] + 2, 255, 255, 0, 255);
            if (focused) Select_RectTestZQP(p, c, x[c], y[c], l, t, r, b);
        }
        if (withSelection && Studio.showNormals && n >= 3) {
            Vec3 mean = {0, 0, 0};
            float cx = 0, cy = 0;
            for (int c = 0; c < n; c++) {
                int k = poly.corners[c].normal;
                // A normal index out of range adds nothing to the sum. The sum is not divided by n
                // because only its direction is used.
                if (k >= 0 && k < std::min(m->normalCount, (int)m->normals.size()))
                    mean = {mean.x + m->normals[(size_t)k].x, mean.y + m->normals[(size_t)k].y, mean.z + m->normals[(size_t)k].z};
                cx += x[c] / (float)n, cy += y[c] / (float)n;
            }
            float nx, ny, ox, oy;
            Model3Edit_ViewToScreen(v, index, mean, &nx, &ny);
            // The origin is projected too, and the difference between the two points is the
            // normal's direction on screen, free of the view's offset.
            Model3Edit_ViewToScreen(v, index, {0, 0, 0}, &ox, &oy);
            float len = std::hypot(nx - ox, ny - oy);
            // The line is always 12 pixels long. A length of 0 means the normal points straight
            // along the view or the sum cancelled out, and there is no direction to divide by.
            if (len > 0) Line2D_Draw(cx, cy, cx + (nx - ox) / len * 12, cy + (ny - oy) / len * 12, 0, 255, 255, 128);
        }
    }
    // The mark is kept as indices outside the model, so polygon, corner and vertex are all checked
    // against the present model before they are used.
    if (withSelection && v->viewType == 1 && MarkedCornerPolygon >= 0 && MarkedCornerPolygon < PolyCount(m)) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)MarkedCornerPolygon];
        if (MarkedCornerIndex >= 0 && MarkedCornerIndex < poly.cornerCount && MarkedCornerIndex < 4 &&
            VertexOk(m, poly.corners[MarkedCornerIndex].vertex)) {
            float x, y;
            ProjectFlat(v, index, m, poly.corners[MarkedCornerIndex].vertex, &x, &y);
            Line2D_Draw(x - 6, y, x + 6, y, 255, 255, 0, 255);
            Line2D_Draw(x, y - 6, x, y + 6, 255, 255, 0, 255);
        }
    }
}

// The rubber band of the perspective view over the projected vertices.
void PerspectiveRubberBand(Model3* m) {
    if (!RubberBandOn() || Paint3DOn) return;
    float l, t, r, b;
    RubberBandRect(&l, &t, &r, &b);
    int n = std::min({m->vertexCount, (int)m->positions.size()});
    // Each vertex is projected once, and the result serves both bands and every polygon that
    // shares the vertex.
    std::vector<uint8_t> inside((size_t)std::max(n, 0), 0);
    for (int v = 0; v < n; v++) {
        Vec3 s = ZQ.WorldTo2D(m->positions[(size_t)v].x, m->positions[(size_t)v].y, m->positions[(size_t)v].z);
        // The comparison is strict, so a band without width or height, as after a plain click,
        // catches nothing. Depth is not considered: vertices on the far side are caught as well.
        inside[(size_t)v] = l < s.x && s.x < r && t < s.y && s.y < b;
    }
    for (int k = 0; k < 2; k++) {
        if (!RectSelectFlags[k]) continue;
        // The first flag selects and the second deselects. If both are set, the deselecting pass
        // runs last and wins.
        int on = k == 0 ? 1 : 0;
        if (ModelFaceMode == 0) {
            for (int v = 0; v < n; v++) {
                if (!inside[(size_t)v]) continue;
                Model3Edit_VertexSelect(v, on);
                // PickedVertex follows the last vertex selected and is cleared when that very
                // vertex is deselected.
                if (on) PickedVertex = v;
                else if (PickedVertex == v) PickedVertex = -1;
            }
            continue;
        }
        for (int p = 0; p < PolyCount(m); p++) {
            MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            // In sub-mode 16 the band only reaches polygons of the current group.
            if (ZQ.EditSubMode == 16 && poly.group != ModelEdit_CurrentGroup) continue;
            bool hit = false;
            for (int c = 0; c < poly.cornerCount && c < 4; c++) {
                int v = poly.corners[c].vertex;
                // One corner inside the band is enough to take the whole polygon.
                hit = hit || (v >= 0 && v < n && inside[(size_t)v]);
            }
            if (!hit) continue;
            poly.flag = (uint8_t)on;
            for (int c = 0; c < poly.cornerCount && c < 4; c++) Model3Edit_VertexSelect(poly.corners[c].vertex, on);
        }
    }
    if (ModelFaceMode == 1)
        for (int p = 0; p < PolyCount(m); p++) {
            // Deselecting a polygon also deselects the corners it shares with neighbours that are
            // still flagged. This pass selects them again: of two quads with a common edge,
            // dropping one would otherwise cost the other two of its vertices.
            const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            if (poly.flag)
                for (int c = 0; c < poly.cornerCount && c < 4; c++) Model3Edit_VertexSelect(poly.corners[c].vertex, 1);
        }
}

void FreeCreationDraw() {
    int index = 0;
    EDIT_VIEW* v = Model3Edit_RenderView(&index);
    if (ModelTool != 6 || !Model3Edit_ViewFlat(v) || index != FocusViewIndex) return;
    // Corners below this index are fixed and the one at it is still being placed. The clamp keeps
    // the index within the four corners.
    int placed = std::clamp(FreeCornerCount, 0, 3);
    float x[4], y[4];
    Vec3 c = {v->centreX, v->centreY, v->centreZ};
    for (int k = 0; k <= placed; k++)
        Model3Edit_ViewToScreen(v, index, {c.x + FreeCorners[k][0], c.y + FreeCorners[k][1], FreeCorners[k][2] - c.z}, &x[k],
                                &y[k]);
    if (placed == 0) {
        Point2D_Draw(x[0], y[0], 255, 255, 255, 255);
        return;
    }
    for (int k = 0; k < placed; k++) Line2D_Draw(x[k], y[k], x[k + 1], y[k + 1], 255, 255, 255, 255);
    // The closing edge is drawn fainter than the edges between successive corners.
    Line2D_Draw(x[placed], y[placed], x[0], y[0], 255, 255, 255, 128);
}
}  // namespace

void Model3Edit_Modeling_SeenModelCheck() {
    // The first frames after entering draw every view again: a view drawn before the mode's first frame
    // set its background would stay as it was until something else asked for it.
    if (g_enterFrames > 0) {
        g_enterFrames--;
        Studio_RedrawAll();
    }
    // A model that came in by a load, an undo or a slot switch shows in every view at once.
    static int seen[4] = {-1, -1, -1, -1};
    Model3* m = Model3Edit_Model;
    // Without a model all four values are -1, so gaining or losing one counts as a change. An edit
    // that keeps the id and the counts, such as a move, is not noticed here and has to ask for its
    // own redraw.
    int now[4] = {m ? m->id : -1, m ? m->vertexCount : -1, m ? m->polygonCount : -1, m ? (int)m->loaded : -1};
    if (std::equal(now, now + 4, seen)) return;
    std::copy(now, now + 4, seen);
    Studio_RedrawAll();
}

void Model3Edit_Modeling_CountShow() {
    char text[64];
    Model3Edit_Modeling_CountText(text, sizeof text);
    // The overlay calls this during drawing, when the window need not be open.
    if (Win_WindowExists(ModelingDlgWindow.window)) Dlg_ItemTextSet(ModelingDlgWindow.window, 1156, text);
}

void Model3Edit_Modeling_Enter() {
    ZQ.RenderKind = 5;
    CurrentModelSlot = 0;
    Studio_CurrentUpdate();
    ZQ.CameraEyeSet(0, 0, -15);
    ZQ.CameraTargetSet(0, 0, 0);
    int h = WindowHeightGet();
    ToolWindow_OpenPlaced(&ModelingDlgWindow, "133", ModelingDlgProc, 0, h - 188, 750, 188);
    // The main window sits on the bottom edge and this one at the right, ending 110 pixels above
    // it. In a window 900 high it spans y = 660 to 790.
    ToolWindow_OpenPlaced(&PolyNumDlgWindow, "POLY_NUM_DLG", PolyNumDlgProc, WindowWidthGet() - 172, h - 110 - 130, 172, 130);
    ModelingDlgWindow.refresh = 1;
    g_enterFrames = 3;
    Studio_RedrawAll();
}

void Model3Edit_Modeling_Leave() {
    ToolWindow_Close(&ModelingDlgWindow);
    ToolWindow_Close(&PolyNumDlgWindow);
}

void Model3Edit_Modeling_Frame() {
    Studio_CurrentUpdate();
    Model3Edit_Modeling_SeenModelCheck();
    // Updates the band for the tools that use one, ahead of the drawing code that reads its flags.
    if (ModelTool == 0 || ModelTool == 5) Select_RectMode();
    if (ModelTool == 6) Model3Edit_Modeling_FreeCornerTrack();
    if (Model3Edit_Model) Model3_DisplayModeSet(Model3Edit_Model->id, 2);
}

void Model3Edit_Modeling_KeyUp(int key) {
    switch (key) {
    case VK_LEFT: Model3Edit_ViewStepFine(0); break;
    case VK_RIGHT: Model3Edit_ViewStepFine(1); break;
    case VK_UP: Model3Edit_ViewStepFine(2); break;
    case VK_DOWN: Model3Edit_ViewStepFine(3); break;
    case VK_DELETE:
    case 'D': Model3Edit_Modeling_Delete(); break;
    case 'A': Model3Edit_Modeling_AutoSelectToggle(); break;
    case 'E': Model3Edit_Modeling_SelectModeToggle(); break;
    case 'G': Model3Edit_Modeling_ToolKey(3); break;
    case 'R': Model3Edit_Modeling_ToolKey(2); break;
    case 'T': Model3Edit_Modeling_ToolKey(1); break;
    case 'M': Model3Edit_Modeling_Merge(); break;
    case 'S': Model3Edit_Modeling_SelectAll(); break;
    // Other keys leave without the refresh and redraw that follow.
    default: return;
    }
    ModelingDlgWindow.refresh = 1;
    Studio_RedrawAll();
}

void Model3Edit_Modeling_LButtonDown() {
    // All points start at the press, so the band begins empty and the first drag step is measured
    // from here.
    g_rectStart[0] = g_rectEnd[0] = g_prev[0] = g_click[0] = EditMouseX;
    g_rectStart[1] = g_rectEnd[1] = g_prev[1] = g_click[1] = EditMouseY;
    DragLastX = EditMouseX;
    DragLastY = EditMouseY;
    ModelingDlgWindow.refresh = 1;
}

void Model3Edit_Modeling_LButtonUp() {
    // The band's start jumps to the release point, where the last drag step normally left its end,
    // so the band closes up.
    g_rectStart[0] = EditMouseX;
    g_rectStart[1] = EditMouseY;
    Model3* m = Model3Edit_OpsModel();
    int index = 0;
    EDIT_VIEW* v = Model3Edit_FocusView(&index);
    if (ModelTool == 6 && Model3Edit_ViewFlat(v)) {
        // The first three releases each fix a corner; the fourth leaves the count alone and hands
        // over to Model3Edit_Modeling_FreeCreateStep.
        if (FreeCornerCount < 3) FreeCornerCount++;
        else Model3Edit_Modeling_FreeCreateStep();
    }
    if (m) {
        if (m->autoNormal && m->lighting) Model3_NormalCalc(m);
        m->rebuild = 1;
    }
    // A drag only marks its undo step as pending, so any number of mouse moves become one step
    // here. It is pushed after the normals are recalculated, so that they belong to it.
    if (Studio.pendingUndo) Undo_Push();
    ModelingDlgWindow.refresh = 1;
}

void Model3Edit_Modeling_MButtonDown() {
    g_rectStart[0] = g_rectEnd[0] = g_prev[0] = g_click[0] = EditMouseX;
    g_rectStart[1] = g_rectEnd[1] = g_prev[1] = g_click[1] = EditMouseY;
    ModelingDlgWindow.refresh = 1;
    Studio_RedrawAll();
}

void Model3Edit_Modeling_RButtonDown() {
    g_prev[0] = g_rightDown[0] = EditMouseX;
    g_prev[1] = g_rightDown[1] = EditMouseY;
    g_rectStart[0] = g_rectEnd[0] = EditMouseX;
    g_rectStart[1] = g_rectEnd[1] = EditMouseY;
    ModelingDlgWindow.refresh = 1;
}

void Model3Edit_Modeling_RButtonUp() {
    int index = 0;
    EDIT_VIEW* v = Model3Edit_FocusView(&index);
    // A release on the very pixel of the press is a click: it drops the corners placed so far in
    // free creation and picks under the mouse. Any movement in between means a drag, and neither
    // happens.
    bool still = EditMouseX == g_rightDown[0] && EditMouseY == g_rightDown[1];
    if (ModelTool == 6 && Model3Edit_ViewFlat(v) && still) FreeCornerCount = 0;
    if (still && !ZQ.Key['Z']) View_ClickPick();
    ModelingDlgWindow.refresh = 1;
}

void Model3Edit_Modeling_MouseMove() {
    int index = 0;
    EDIT_VIEW* v = Model3Edit_FocusView(&index);
    // The current view follows the mouse even when nothing is being dragged.
    if (v) CurrentView = v;
    int sub = ZQ.EditSubMode;
    if (ModelTool == 1 && index == 0) ZQ.EditViews[sub][0].redraw = 1;
    if (ModelTool == 6) Studio_RedrawAll();
    // Only the left button alone edits. Holding Z or another button as well keeps the model
    // untouched.
    bool drag = ZQ.MouseLeft && !ZQ.MouseRight && !ZQ.MouseMiddle && !ZQ.Key['Z'];
    Model3* m = Model3Edit_OpsModel();
    if (!drag || !m || !v) return;
    g_rectEnd[0] = EditMouseX;
    g_rectEnd[1] = EditMouseY;
    float dx = (float)(EditMouseX - g_prev[0]), dy = (float)(EditMouseY - g_prev[1]);
    const char* label = nullptr;
    switch (ModelTool) {
    case 1:
        DragMove(m, v, dx, dy);
        label = "移動 ( モデリング )";
        break;
    case 2:
        DragRotate(m, v, index);
        label = "回転 ( モデリング )";
        break;
    case 3:
        DragScale(m, v, index);
        label = "拡大 ( モデリング )";
        break;
    case 10: m->rebuild = 1; break;
    default: break;
    }
    // A label means that a tool has worked on the model. It is stored for the undo step that the
    // button release pushes.
    if (label) {
        std::snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
        Studio.pendingUndo = 1;
        Model3Edit_DrawRefresh(m);
        Studio_RedrawAll();
    }
    g_prev[0] = EditMouseX;
    g_prev[1] = EditMouseY;
}

void Model3Edit_Modeling_Render() {
    Model3* m = Model3Edit_Model;
    int index = 0, sub = ZQ.EditSubMode;
    EDIT_VIEW* v = Model3Edit_RenderView(&index);
    if (!m || !v) return;
    // The bone, weight and motion sub-modes draw their own overlays; the model's outline in their flat
    // views comes from here, so the model shows in every view of the editor.
    if (Model3Edit_ViewFlat(v)) {
        // Drawn without selection marks, normals or the band test, so these sub-modes cannot
        // change the selection through it.
        if (sub >= 17 && sub <= 19) FlatDraw(v, index, m, false);
        return;
    }
    if (index != 0 || (sub != 15 && sub != 16)) return;
    Model3_TextureSet(m, 0);
    if (ModelFaceMode == 1) {
        for (int p = 0; p < PolyCount(m); p++) {
            const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            if (!poly.flag || poly.cornerCount < 3 || !PolygonDrawable(m, poly)) continue;
            Vec3 q[4];
            for (int c = 0; c < poly.cornerCount; c++) q[c] = m->positions[(size_t)poly.corners[c].vertex];
            const Vec3& n = poly.faceNormal;
            // Splits the polygon into a fan from corner 0: a quad gives the triangles 0, 1, 2 and
            // 0, 2, 3.
            for (int k = 0; k + 2 < poly.cornerCount; k++)
                Triangle3D_Draw(q[0].x, q[0].y, q[0].z, n.x, n.y, n.z, 0, 255, 255, 64, 0, 0, q[k + 1].x, q[k + 1].y, q[k + 1].z,
                                n.x, n.y, n.z, 0, 255, 255, 64, 0, 0, q[k + 2].x, q[k + 2].y, q[k + 2].z, n.x, n.y, n.z, 0,
                                255, 255, 64, 0, 0);
            // Lifts the outline slightly off the face along its normal, so that the lines do not
            // fight with the surface for the same depth.
            Vec3 o = {n.x * 0.005f, n.y * 0.005f, n.z * 0.005f};
            for (int c = 0; c < poly.cornerCount; c++) {
                const Vec3 &a = q[c], &b = q[(c + 1) % poly.cornerCount];
                Line3D_Draw(a.x + o.x, a.y + o.y, a.z + o.z, 0, 255, 255, 200, 0, 0, b.x + o.x, b.y + o.y, b.z + o.z, 0, 255,
                            255, 200, 0, 0);
            }
        }
        return;
    }
    for (int k = 0; k < m->vertexCount && k < (int)m->positions.size(); k++) {
        if (!Model3Edit_VertexSelected(k)) continue;
        Vec3 s = ZQ.WorldTo2D(m->positions[(size_t)k].x, m->positions[(size_t)k].y, m->positions[(size_t)k].z);
        // The mark is drawn in screen pixels, so it stays four pixels wide however far away the
        // vertex is.
        Box2D_Draw(s.x - 2, s.y - 2, s.x + 2, s.y + 2, 255, 255, 0, 255);
    }
}

void Model3Edit_Modeling_Overlay() {
    Model3* m = Model3Edit_Model;
    int index = 0;
    EDIT_VIEW* v = Model3Edit_RenderView(&index);
    if (!m || !v) return;
    SketchDraw(v, index);
    if (Model3Edit_ViewFlat(v)) FlatDraw(v, index, m, true);
    else if (v->viewType == 0) PerspectiveRubberBand(m);
    if ((ModelTool == 0 || ModelTool == 5) && index == FocusViewIndex && ZQ.MouseLeft) {
        bool deselect = RectSelectFlags[1] != 0;
        float l, t, r, b;
        RubberBandRect(&l, &t, &r, &b);
        // Red for a deselecting band, blue for a selecting one.
        Box2D_Draw(l, t, r, b, deselect ? 255 : 0, 0, deselect ? 0 : 255, 255);
    }
    FreeCreationDraw();
    // The band changes the selection while the views are drawn, without any command, so the count
    // is written again for as long as a button is held.
    if (ZQ.MouseLeft || ZQ.MouseMiddle || ZQ.MouseRight) Model3Edit_Modeling_CountShow();
}

void Model3Edit_Modeling_DlgRefresh() {
    ModelingDlgWindow.refresh = 1;
    Model3Edit_GroupDlgMarkRefresh();
    Studio_RedrawAll();
}
