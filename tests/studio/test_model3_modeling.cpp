// The 3D modelling, group and texture sub-modes driven by the clicks their windows send: each operation's
// counts and undo label on small built models, refusals past the vertex and polygon maxima, the seams of
// unwraps, 3D painting read back from the texture's pixels and its saved file, and a ZQP save that
// reloads to the same bytes.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/model/model_texture.h"
#include "lib/model/zqp_file.h"
#include "platform/win/controls.h"
#include "platform/win/dialog.h"
#include "studio/model_edit/model3_groups.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/model_edit/model3_paint.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/model_edit/model3_texture.h"
#include "lib/core/camera.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/studio.h"
#include "studio/shell/studio_frame.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"
#include "tests/studio/studio_fixture.h"

namespace {

class Model3ModelingTest : public StudioLibTest {
protected:
    void SetUp() override {
        StudioLibTest::SetUp();
        Model3EditorFresh(15);
        Model3Edit_SelectionClear(Live());
        ModelingClipboard = -1;
        PickedVertex = -1;
        ModelEdit_CurrentGroup = 0;
        ModelTool = 0;
        ModelFaceMode = 0;
        Model3Edit_Modeling_Enter();
        Model3Edit_GroupDlgOpen();
        Pump();
        Model3EditorFirstStep();
    }
    void TearDown() override {
        Model3Edit_Modeling_Leave();
        Model3Edit_GroupDlgClose();
        Model3EditorEnd();
        StudioLibTest::TearDown();
    }
    static Model3* Live() { return Model3_Get(Model3Edit_SlotModelId(0)); }
    static std::string Label() {
        const UNDO_HISTORY& h = UndoHistories[0];
        return h.current >= 0 ? h.entries[h.current].label : "";
    }
    static int Steps() { return UndoHistories[0].current; }
    // What a click posts, dispatched as the loop would.
    static void Pump() {
        WinMsg msg;
        while (Win_MessagePeek(&msg, true)) Win_MessageDispatch(&msg);
    }
    static void Click(const char* dialog, int id) {
        ASSERT_TRUE(Dlg_ItemClick(Dlg_FindByResource(dialog), id)) << dialog << " " << id;
        Pump();
    }
    // "決定" of the numeric input window with the three fields' texts under the tool.
    static void NumericInput(int tool, const char* x, const char* y, const char* z) {
        ModelTool = tool;
        WinHandle num = Dlg_FindByResource("POLY_NUM_DLG");
        Dlg_ItemTextSet(num, 1375, x);
        Dlg_ItemTextSet(num, 1376, y);
        Dlg_ItemTextSet(num, 1377, z);
        Click("POLY_NUM_DLG", 1378);
    }

    // A quad of four new vertices (each corner with its own normal, colour and UV entries).
    static int Quad(Model3* m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, int group = 0) {
        MODEL3_POLYGON p{};
        p.cornerCount = 4;
        p.group = group;
        const Vec3 q[4] = {a, b, c, d};
        const MODEL3_UV uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int k = 0; k < 4; k++) {
            p.corners[k].vertex = Model3Edit_VertexAdd(m, q[k], MODEL3_VERTEX_SKIN{0, 0, 1, 1});
            p.corners[k].normal = Model3Edit_NormalAdd(m, {0, 0, -1});
            p.corners[k].colour = Model3Edit_ColourAdd(m, {200, 200, 200, 255});
            p.corners[k].uv = Model3Edit_UvAdd(m, uv[k]);
        }
        return Model3Edit_PolygonAdd(m, p);
    }
    // Two quads side by side in the plane z = 0 (x 0..1 and 1..2), sharing the positions of one edge, and
    // a second, empty group.
    static void TwoQuads() {
        Model3* m = Live();
        m->groupCount = 2;
        std::snprintf(m->groups[1].name, sizeof m->groups[1].name, "second");
        Quad(m, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0});
        Quad(m, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0});
    }
    static void SelectFace(int p) {
        MODEL3_POLYGON& poly = Live()->polygons[(size_t)p];
        poly.flag = 1;
        for (int c = 0; c < poly.cornerCount; c++) Model3Edit_VertexSelect(poly.corners[c].vertex, 1);
    }
};

struct OP_CASE {
    const char* name;
    int faceMode;
    std::vector<int> faces;     // selected faces
    const char* dialog;
    int control;
    int vertices, polygons, groups;
    const char* label;
};

TEST_F(Model3ModelingTest, EveryOperationGivesItsCountsAndOneUndoStep) {
    const OP_CASE cases[] = {
        {"split", 1, {0}, "133", 1143, 24, 5, 2, "分割 ( モデリング )"},
        {"extrude", 1, {0}, "133", 81, 12, 6, 2, "面押出し ( モデリング )"},
        {"delete", 1, {0}, "133", 1149, 4, 1, 2, "消去 ( モデリング )"},
        {"merge faces", 1, {0, 1}, "133", 1146, 8, 1, 2, "統合:面 ( モデリング )"},
        {"flip", 1, {0}, "133", 1174, 8, 2, 2, "反転 ( モデリング )"},
        {"face removal", 1, {0}, "133", 1184, 8, 5, 2, "面撤去 ( モデリング )"},
        {"left half", 0, {}, "133", 1135, 8, 2, 2, "左半分消 ( モデリング )"},
        {"colour rotate", 1, {1}, "133", 1151, 8, 2, 2, "色No回転 ( モデリング )"},
        {"vertex extrude", 0, {0}, "133", 81, 8, 2, 2, "頂点押出し ( モデリング )"},
        {"lighting", 0, {}, "133", 1181, 8, 2, 2, "ライトOFF ( モデリング )"},
        {"auto normal", 0, {}, "133", 1351, 8, 2, 2, "自動法線ON ( モデリング )"},
        {"mirror copy", 1, {}, "3D_GROUP_DLG", 1068, 10, 4, 2, "鏡面 ( グループ )"},
        {"copy group with faces", 1, {1}, "3D_GROUP_DLG", 1395, 12, 3, 3, "グループ コピー"},
        {"copy group record", 1, {}, "3D_GROUP_DLG", 1398, 8, 2, 3, "グループ コピー"},
        {"delete group", 1, {}, "3D_GROUP_DLG", 1399, 8, 2, 1, "グループ 消去"},
        {"group down", 1, {}, "3D_GROUP_DLG", 1397, 8, 2, 2, "グループ ↓"},
        {"specular", 1, {}, "3D_GROUP_DLG", 1387, 8, 2, 2, "スペキュラーON ( グループ )"},
    };
    for (const OP_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        TwoQuads();
        Model3* m = Live();
        m->autoNormal = 0;
        m->lighting = 1;
        Undo_Push();   // the built model is the step an undo goes back to
        ModelFaceMode = c.faceMode;
        for (int f : c.faces) SelectFace(f);
        int before = Steps();
        Click(c.dialog, c.control);
        EXPECT_EQ(m->vertexCount, c.vertices);
        EXPECT_EQ(m->polygonCount, c.polygons);
        EXPECT_EQ(m->groupCount, c.groups);
        EXPECT_EQ(Steps(), before + 1);
        EXPECT_EQ(Label(), c.label);
        char reason[256];
        EXPECT_TRUE(Model3_Validate(m, reason, sizeof reason)) << reason;
        // The step holds the edit: an undo goes back to the two quads, a redo forward again.
        Undo_Undo(0);
        EXPECT_EQ(Live()->polygonCount, 2);
        Undo_Redo(0);
        EXPECT_EQ(Live()->polygonCount, c.polygons);
    }
}

TEST_F(Model3ModelingTest, SplitAndMergeKeepTheirGeometry) {
    TwoQuads();
    Model3* m = Live();
    ModelFaceMode = 1;
    SelectFace(0);
    SelectFace(1);
    Click("133", 1146);   // the shared edge welds the quads into the quad of their outer corners
    ASSERT_EQ(m->polygonCount, 1);
    float xs[4];
    for (int k = 0; k < 4; k++) xs[k] = m->positions[(size_t)m->polygons[0].corners[k].vertex].x;
    std::sort(xs, xs + 4);
    EXPECT_EQ(xs[0], 0);
    EXPECT_EQ(xs[1], 0);
    EXPECT_EQ(xs[2], 2);
    EXPECT_EQ(xs[3], 2);
    // A split quad gives four quads around its centre, each with a corner of its own there.
    SelectFace(0);
    Click("133", 1143);
    ASSERT_EQ(m->polygonCount, 4);
    int atCentre = 0;
    for (int p = 0; p < 4; p++)
        for (int k = 0; k < 4; k++) {
            const Vec3& q = m->positions[(size_t)m->polygons[p].corners[k].vertex];
            atCentre += q.x == 1.0f && q.y == 0.5f;
        }
    EXPECT_EQ(atCentre, 4);
}

TEST_F(Model3ModelingTest, OperationsPastTheMaximaAreRefusedWhole) {
    TwoQuads();
    Model3* m = Live();
    ModelFaceMode = 1;
    SelectFace(0);
    ASSERT_TRUE(Model3Edit_Modeling_Copy());
    int savedVertexMax = VertexMax, savedPolygonMax = PolygonMax;
    struct { const char* name; std::function<void()> run; int vertexMax, polygonMax; } cases[] = {
        {"split", [] { Click("133", 1143); }, 8 + 15, 100},
        {"extrude", [] { Click("133", 81); }, 8 + 3, 100},
        {"paste", [] { Click("133", 1150); }, 100, 2},
        {"mirror", [] { Click("3D_GROUP_DLG", 1068); }, 8 + 7, 100},
        {"copy with faces", [] { Click("3D_GROUP_DLG", 1395); }, 8 + 3, 100},
        {"face removal", [] { Click("133", 1184); }, 100, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model3Edit_SelectionClear(m);
        SelectFace(0);
        VertexMax = c.vertexMax;
        PolygonMax = c.polygonMax;
        int steps = Steps();
        c.run();
        EXPECT_EQ(m->vertexCount, 8);
        EXPECT_EQ(m->normalCount, 8);
        EXPECT_EQ(m->polygonCount, 2);
        EXPECT_EQ(m->groupCount, 2);
        EXPECT_EQ(Steps(), steps);
    }
    VertexMax = savedVertexMax;
    PolygonMax = savedPolygonMax;
    // At 256 groups both copies refuse and change nothing.
    m->groupCount = kModel3MaxGroups;
    int steps = Steps();
    Click("3D_GROUP_DLG", 1395);
    Click("3D_GROUP_DLG", 1398);
    EXPECT_EQ(m->groupCount, kModel3MaxGroups);
    EXPECT_EQ(m->polygonCount, 2);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(Model3ModelingTest, AppendedVerticesGetASkinEntryAndMergeForgetsAStalePick) {
    TwoQuads();
    Model3* m = Live();
    m->skin[0] = {3, 0, 1.0f, 0};
    for (int v = 8; v < 12; v++) m->skin[(size_t)v] = {9, 9, 0.5f, 0};   // what the slots held before
    ModelFaceMode = 1;
    SelectFace(0);
    Click("133", 1147);
    Click("133", 1150);
    ASSERT_EQ(m->vertexCount, 12);
    EXPECT_EQ(m->skin[8].bone1, 3);   // the copy of vertex 0 keeps its binding
    for (int v = 9; v < 12; v++) EXPECT_EQ(m->skin[(size_t)v].bone1, 0) << v;
    // An optimise renumbers the vertices: the merge then has no target and records nothing.
    ModelFaceMode = 0;
    PickedVertex = 11;
    Click("133", 1177);
    EXPECT_EQ(PickedVertex, -1);
    Model3Edit_VertexSelect(0, 1);
    Model3Edit_VertexSelect(1, 1);
    int steps = Steps();
    Click("133", 1146);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(Model3ModelingTest, ColourFieldsAreAppliedOnlyWhenAllAreNumbers) {
    TwoQuads();
    Model3* m = Live();
    ModelFaceMode = 0;
    Model3Edit_VertexSelect(0, 1);
    WinHandle dlg = Dlg_FindByResource("133");
    const char* rows[][4] = {{"300", "-", "20", "255"}, {"300", "0", "20", "255"}, {"-5", "0", "20", "255"}};
    const MODEL3_RGBA want[] = {{0, 0, 0, 0}, {255, 0, 20, 255}, {0, 0, 20, 255}};
    for (int r = 0; r < 3; r++) {
        for (int k = 0; k < 4; k++) Dlg_ItemTextSet(dlg, 1161 + k, rows[r][k]);
        int steps = Steps();
        Click("133", 1159);
        const MODEL3_RGBA& c = m->colours[(size_t)m->polygons[0].corners[0].colour];
        if (r == 0) {
            EXPECT_EQ(Steps(), steps);
            EXPECT_EQ(c.r, 200);
            continue;
        }
        EXPECT_EQ(Label(), "決定ボタン ( モデリング )");
        EXPECT_EQ(c.r, want[r].r);
        EXPECT_EQ(c.g, want[r].g);
        EXPECT_EQ(c.b, want[r].b);
    }
    // A cancelled chooser writes nothing.
    Win_ScriptAnswerPush("Cancel");
    int steps = Steps();
    Click("133", 1152);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(Model3ModelingTest, BlendModeIsAnUndoStep) {
    TwoQuads();
    WinHandle dlg = Dlg_FindByResource("3D_GROUP_DLG");
    ASSERT_TRUE(Dlg_ItemSelect(dlg, 1416, 1));
    Pump();
    EXPECT_EQ(Live()->groups[0].drawMode, 1);
    EXPECT_EQ(Label(), "描画モード ( グループ )");
    Undo_Undo(0);
    EXPECT_EQ(Live()->groups[0].drawMode, 0);
    Undo_Redo(0);
    EXPECT_EQ(Live()->groups[0].drawMode, 1);
}

// The strip beside the group list, clicked as a user clicks it (the dialog's own button messages at
// the strip's pixels): column 0 shows or hides a row's group, column 1 asks for its colour.
TEST_F(Model3ModelingTest, TheGroupStripHidesAGroupAndSetsItsColour) {
    Model3* m = Live();
    m->groupCount = 2;
    Quad(m, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0});
    Quad(m, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, 1);
    SelectFace(1);
    m->polygons[1].corners[0].flag = 1;
    WinHandle dlg = Dlg_FindByResource("3D_GROUP_DLG");
    ASSERT_NE(dlg, nullptr);
    Edit3D_FillGroupList();
    WinRect strip{};
    ASSERT_TRUE(Dlg_ItemRectGet(dlg, kGroupStripCanvas, &strip));
    auto click = [&](int row, int column) {
        WinLong at = Win_MakeLong(strip.left + column * 18 + 9, strip.top + row * 18 + 9);
        Win_MessagePost(dlg, WM_LBUTTONDOWN, MK_LBUTTON, at);
        Win_MessagePost(dlg, WM_LBUTTONUP, 0, at);
        Pump();
    };
    int steps = Steps();
    click(1, 0);
    EXPECT_EQ(m->groups[1].value488, 0);
    EXPECT_EQ(Label(), "非表示 ( グループ )");
    EXPECT_EQ(m->polygons[1].flag, 0);
    EXPECT_EQ(m->polygons[1].corners[0].flag, 0);
    for (int c = 0; c < 4; c++) EXPECT_FALSE(Model3Edit_VertexSelected(m->polygons[1].corners[c].vertex));
    EXPECT_FALSE(Model3Edit_GroupShown(m, 1));
    click(1, 0);
    EXPECT_EQ(m->groups[1].value488, 1);
    EXPECT_EQ(Label(), "表示 ( グループ )");
    Undo_Undo(0);
    EXPECT_EQ(Live()->groups[1].value488, 0);
    Undo_Redo(0);
    m = Live();

    Win_ScriptAnswerPush("10 20 30");
    click(0, 1);
    EXPECT_EQ(Label(), "カラー ( グループ )");
    EXPECT_EQ((int)m->groups[0].colour.r, 10);
    EXPECT_EQ((int)m->groups[0].colour.g, 20);
    EXPECT_EQ((int)m->groups[0].colour.b, 30);
    steps = Steps();
    click(0, 1);   // nothing queued: cancelled, no step
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ((int)m->groups[0].colour.r, 10);
    click(5, 0);   // a row without a group
    click(0, 2);   // past the strip
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(m->groups[0].value488, 1);

    // The strip is painted into its canvas: row 0's swatch in the group's colour, row 1 checked.
    GroupStripRepaint = 1;
    KeyView_PaintAll();
    int cw = 0, ch = 0;
    const uint8_t* px = Canvas_Pixels(Dlg_Item(dlg, kGroupStripCanvas), &cw, &ch);
    ASSERT_NE(px, nullptr);
    const uint8_t* swatch = px + ((size_t)8 * cw + 26) * 4;
    EXPECT_EQ(swatch[0], 10);
    EXPECT_EQ(swatch[1], 20);
    EXPECT_EQ(swatch[2], 30);
}

// The strip starts at the list's first visible line, which the studio frame follows.
TEST_F(Model3ModelingTest, TheGroupStripFollowsTheListsFirstLine) {
    Model3* m = Live();
    m->groupCount = 20;
    Edit3D_FillGroupList();
    WinHandle dlg = Dlg_FindByResource("3D_GROUP_DLG");
    ASSERT_EQ(Dlg_ItemSend(dlg, 1373, LB_SETTOPINDEX, 10, 0), 0);
    Studio_Frame();
    EXPECT_EQ(GroupStripTop, 10);
    WinRect strip{};
    ASSERT_TRUE(Dlg_ItemRectGet(dlg, kGroupStripCanvas, &strip));
    WinLong at = Win_MakeLong(strip.left + 9, strip.top + 9);
    Win_MessagePost(dlg, WM_LBUTTONDOWN, MK_LBUTTON, at);
    Win_MessagePost(dlg, WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(m->groups[10].value488, 0);
    EXPECT_EQ(m->groups[0].value488, 1);
    GroupStripTop = 0;
}

TEST_F(Model3ModelingTest, UnwrapsOfAFlatSelectionStayFinite) {
    Model3* m = Live();
    // A face lying in x = 0 has no x extent; one in y = 0 has no y extent.
    Quad(m, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1});
    Quad(m, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1});
    for (int which = 0; which < 3; which++) {
        for (int p = 0; p < 2; p++) {
            Model3Edit_SelectionClear(m);
            SelectFace(p);
            Model3Edit_Texture_Unwrap(which);
            for (int k = 0; k < m->uvCount; k++) {
                EXPECT_TRUE(std::isfinite(m->uvs[(size_t)k].u)) << which << " " << p;
                EXPECT_TRUE(std::isfinite(m->uvs[(size_t)k].v)) << which << " " << p;
            }
        }
    }
    EXPECT_EQ(Label(), "法線展開 ( テクスチャ )");
}

TEST_F(Model3ModelingTest, APaintStrokeReachesTheTexturePixelsAndItsFile) {
    std::string png = folder + "/tex.png";
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    ASSERT_TRUE(stbi_write_png(png.c_str(), 16, 16, 4, white.data(), 16 * 4));
    Model3* m = Live();
    Quad(m, {-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0});
    ASSERT_TRUE(Model3Edit_Texture_Add(png.c_str()));
    EXPECT_EQ(Label(), "追加 " + png + " ( テクスチャ )");
    m = Live();
    m->groups[0].texture = 1;
    ModelEdit_CurrentTexture = 1;
    Paint3DBrush = 2;   // squares of 3 texels
    const int red[3] = {255, 0, 0};
    // The ray through (0.5, -0.5) crosses one of the quad's triangles, at UV (0.25, 0.25).
    EXPECT_EQ(Paint3D_Ray({0.5f, -0.5f, -5}, {0, 0, 1}, red), 1);
    Model3_TexturePixelsRead(m->id);
    int w = 0, h = 0;
    TexturePixelSizeGet(1, &w, &h);
    ASSERT_EQ(w, 16);
    EXPECT_EQ(TexturePixelGet(1, 4 * 16 + 4) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(TexturePixelGet(1, 5 * 16 + 5) & 0xFFFFFF, 0x0000FFu);   // a square of 3
    EXPECT_EQ(TexturePixelGet(1, 4 * 16 + 6) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(TexturePixelGet(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    // Saved over its PNG file: the red texel is there when the file is read back.
    ASSERT_TRUE(Model3_TextureSave(m->id, 1));
    int fw, fh, n;
    unsigned char* px = stbi_load(png.c_str(), &fw, &fh, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[(4 * 16 + 4) * 4], 255);
    EXPECT_EQ(px[(4 * 16 + 4) * 4 + 1], 0);
    EXPECT_EQ(px[(0) * 4 + 1], 255);
    stbi_image_free(px);
}

TEST_F(Model3ModelingTest, ASavedModelReloadsToTheSameModel) {
    TwoQuads();
    ModelFaceMode = 1;
    SelectFace(0);
    Click("133", 1143);
    Click("3D_GROUP_DLG", 1068);
    Model3* live = Live();
    std::string first = folder + "/edited.ZQP", second = folder + "/again.ZQP";
    ASSERT_TRUE(ZQP_Save(live, first.c_str()));
    int id = Model3_FileLoad(-1, first.c_str());
    Model3* back = Model3_Get(id);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->vertexCount, live->vertexCount);
    ASSERT_EQ(back->polygonCount, live->polygonCount);
    EXPECT_EQ(back->groupCount, live->groupCount);
    for (int v = 0; v < live->vertexCount; v++) {
        EXPECT_EQ(back->positions[(size_t)v].x, live->positions[(size_t)v].x) << v;
        EXPECT_EQ(back->positions[(size_t)v].y, live->positions[(size_t)v].y) << v;
    }
    for (int p = 0; p < live->polygonCount; p++)
        for (int k = 0; k < live->polygons[(size_t)p].cornerCount; k++)
            EXPECT_EQ(back->polygons[(size_t)p].corners[k].vertex, live->polygons[(size_t)p].corners[k].vertex);
    // The reloaded model saves to the bytes it was read from (a load binds free vertices to the nearest
    // bone, so the first file may differ there; from then on the bytes stay).
    ASSERT_TRUE(ZQP_Save(back, second.c_str()));
    int again = Model3_FileLoad(-1, second.c_str());
    ASSERT_GE(again, 0);
    uint8_t *a = nullptr, *b = nullptr;
    size_t na = 0, nb = 0;
    ASSERT_TRUE(ZQP_SaveMemory(back, &a, &na));
    ASSERT_TRUE(ZQP_SaveMemory(Model3_Get(again), &b, &nb));
    ASSERT_EQ(na, nb);
    EXPECT_EQ(std::memcmp(a, b, na), 0);
    std::free(a);
    std::free(b);
}

TEST_F(Model3ModelingTest, ARotateDragInTheFrontViewTurnsAboutWhereItStarted) {
    Model3* m = Live();
    Quad(m, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0});
    for (int v = 0; v < 4; v++) Model3Edit_VertexSelect(v, 1);
    EDIT_VIEW& front = ZQ.EditViews[15][1];
    front.used = 1;
    front.viewType = 1;
    front.zoom = 1;
    front.centreX = front.centreY = front.centreZ = 0;
    EditViewExtra[15][1].offsetX = 100;
    EditViewExtra[15][1].offsetY = 100;
    FocusViewIndex = 1;
    ModelTool = 2;
    int steps = Steps();
    // Pressed on the model origin (the view's centre), then 20 pixels to the right in two moves.
    EditMouseX = EditMouseY = 100;
    Model3Edit_Modeling_LButtonDown();
    ZQ.MouseLeft = 1;
    for (int k = 1; k <= 2; k++) {
        EditMouseX = 100 + 10 * k;
        EditMouseDeltaX = 10;
        EditMouseDeltaY = 0;
        Model3Edit_Modeling_MouseMove();
    }
    ZQ.MouseLeft = 0;
    Model3Edit_Modeling_LButtonUp();
    // (1, 0) turned by 10 degrees: a' = a cos t + b sin t, b' = b cos t - a sin t.
    const float t = 10.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(m->positions[0].x, std::cos(t), 1e-4);
    EXPECT_NEAR(m->positions[0].y, -std::sin(t), 1e-4);
    EXPECT_EQ(m->positions[0].z, 0);
    EXPECT_EQ(Steps(), steps + 1);   // one step for the whole drag
    EXPECT_EQ(Label(), "回転 ( モデリング )");
    // Holding Z moves nothing.
    Vec3 before = m->positions[0];
    ZQ.Key['Z'] = 1;
    ZQ.MouseLeft = 1;
    Model3Edit_Modeling_MouseMove();
    ZQ.MouseLeft = 0;
    ZQ.Key['Z'] = 0;
    EXPECT_EQ(m->positions[0].x, before.x);
}

TEST_F(Model3ModelingTest, TextureSlotsRenumberAndTheImageViewMovesUvs) {
    std::string png = folder + "/t.png";
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    ASSERT_TRUE(stbi_write_png(png.c_str(), 8, 8, 4, px.data(), 8 * 4));
    Model3* m = Live();
    Quad(m, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0});
    for (int k = 0; k < 3; k++) ASSERT_TRUE(Model3Edit_Texture_Add(png.c_str()));
    ASSERT_EQ(m->textureCount, 4);
    m->groupCount = 3;
    m->groups[0].texture = 3;
    m->groups[1].texture = 2;
    m->groups[2].texture = 1;
    ModelEdit_CurrentTexture = 2;
    ASSERT_TRUE(Model3Edit_Texture_Delete());
    EXPECT_EQ(m->textureCount, 3);
    EXPECT_EQ(m->groups[0].texture, 2);
    EXPECT_EQ(m->groups[1].texture, 1);
    EXPECT_EQ(m->groups[2].texture, 1);
    EXPECT_EQ(ModelEdit_CurrentTexture, 1);
    // Slot 0 is never deleted.
    ModelEdit_CurrentTexture = 0;
    EXPECT_FALSE(Model3Edit_Texture_Delete());

    // The UV move tool through the image view: marked corners of the selected face move with the mouse.
    ZQ.EditSubMode = 16;
    Model3Edit_Texture_Enter();
    Pump();
    SelectFace(0);
    Model3Edit_Texture_Unwrap(2);   // marks the corners
    Click("3D_TEX_DLG", 1052);
    EXPECT_EQ(UVTool, 12);
    Click("3D_TEX_DLG", 1052);      // the same tool again returns to UV select
    EXPECT_EQ(UVTool, 11);
    Click("3D_TEX_DLG", 1055);      // and UV select to the tool it came from
    EXPECT_EQ(UVTool, 12);
    MODEL3_UV before = m->uvs[(size_t)m->polygons[0].corners[0].uv];
    WinHandle image = Dlg_FindByResource("3D_TEX_IMAGE_DLG");
    ASSERT_TRUE(image);
    TextureViewZoom = 1;
    Win_MessageSend(image, WM_LBUTTONDOWN, MK_LBUTTON, Win_MakeLong(10, 10));
    Win_MessageSend(image, WM_MOUSEMOVE, MK_LBUTTON, Win_MakeLong(20, 10));
    Win_MessageSend(image, WM_LBUTTONUP, 0, Win_MakeLong(20, 10));
    MODEL3_UV after = m->uvs[(size_t)m->polygons[0].corners[0].uv];
    EXPECT_NEAR(after.u - before.u, 128.0f / 8 * 10 * 0.01f, 1e-4);
    EXPECT_EQ(after.v, before.v);
    EXPECT_EQ(Label(), "UV ( テクスチャ )");
    Model3Edit_Texture_Leave();
    Model3Edit_PaintDlgClose();
}

TEST_F(Model3ModelingTest, NumericInputSetsOnlyTheFilledCoordinatesAndGroupEndsDoNothing) {
    TwoQuads();
    Model3* m = Live();
    Model3Edit_VertexSelect(0, 1);
    NumericInput(1, "5", "", "-2.5");
    EXPECT_EQ(m->positions[0].x, 5);
    EXPECT_EQ(m->positions[0].y, 0);   // an empty field leaves its coordinate
    EXPECT_EQ(m->positions[0].z, -2.5f);
    EXPECT_EQ(m->positions[1].x, 0);   // unselected vertices stay
    EXPECT_EQ(Label(), "数値入力 ( モデリング )");
    // "↑" on the first group and "↓" on the last record nothing.
    int steps = Steps();
    ModelEdit_CurrentGroup = 0;
    Click("3D_GROUP_DLG", 1396);
    ModelEdit_CurrentGroup = 1;
    Click("3D_GROUP_DLG", 1397);
    EXPECT_EQ(Steps(), steps);
}

}  // namespace

namespace {

// The arrow keys move the focused view of the sub-mode on screen, by 1 / zoom here (the bone and weight
// sub-modes step 2 / zoom), and wait while the left or middle button is held.
TEST_F(Model3ModelingTest, ArrowKeysStepTheFocusedViewOfThisSubMode) {
    struct Case { int type, key; float x, y, z; };
    const Case cases[] = {
        {1, VK_LEFT, -0.5f, 0, 0}, {1, VK_UP, 0, 0.5f, 0},
        {2, VK_RIGHT, 0.5f, 0, 0}, {2, VK_UP, 0, 0, -0.5f},
        {3, VK_LEFT, 0, 0, 0.5f}, {3, VK_DOWN, 0, -0.5f, 0},
        {0, VK_LEFT, 0, 0, 0},
    };
    FocusViewIndex = 1;
    for (const Case& c : cases) {
        EDIT_VIEW& v = ZQ.EditViews[15][1];
        v.used = 1;
        v.viewType = c.type;
        v.zoom = 2;
        v.centreX = v.centreY = v.centreZ = 0;
        ZQ.EditViews[12][1] = v;   // the editor's own slot is not the one shown
        CurrentView = &v;
        Model3Edit_Modeling_KeyUp(c.key);
        EXPECT_FLOAT_EQ(v.centreX, c.x) << c.type << " " << c.key;
        EXPECT_FLOAT_EQ(v.centreY, c.y) << c.type << " " << c.key;
        EXPECT_FLOAT_EQ(v.centreZ, c.z) << c.type << " " << c.key;
        EXPECT_EQ(ZQ.EditViews[12][1].centreX, 0);
    }
    EDIT_VIEW& v = ZQ.EditViews[15][1];
    v.viewType = 1;
    v.centreX = 0;
    ZQ.MouseMiddle = 1;
    Model3Edit_Modeling_KeyUp(VK_LEFT);
    ZQ.MouseMiddle = 0;
    EXPECT_EQ(v.centreX, 0);
    ZQ.MouseRight = 1;   // the right button does not hold this sub-mode's step
    Model3Edit_Modeling_KeyUp(VK_LEFT);
    ZQ.MouseRight = 0;
    EXPECT_FLOAT_EQ(v.centreX, -0.5f);
    // The bone sub-mode's step: 2 / zoom, held by the right button.
    ZQ.EditSubMode = 17;
    ZQ.EditViews[17][1] = v;
    EDIT_VIEW& b = ZQ.EditViews[17][1];
    b.centreX = 0;
    CurrentView = &b;
    Model3Edit_ViewStep(1);
    EXPECT_FLOAT_EQ(b.centreX, 1.0f);
    ZQ.MouseRight = 1;
    Model3Edit_ViewStep(1);
    ZQ.MouseRight = 0;
    EXPECT_FLOAT_EQ(b.centreX, 1.0f);
    ZQ.EditSubMode = 15;
}

// A numeric rotation of (0, 0, 90) turns a vertex as the world matrix with those angles does: Z once negated.
TEST_F(Model3ModelingTest, NumericRotationTurnsByTheWorldMatrixOfTheFields) {
    TwoQuads();
    Model3* m = Live();
    m->positions[0] = {1, 0, 0};
    Model3Edit_VertexSelect(0, 1);
    NumericInput(2, "0", "0", "90");
    Mat4 r;
    Vec3 p = {1, 0, 0}, want;
    Matrix_RotationZ(&r, -90);
    Vec3_TransformCoord(&want, &p, &r);
    EXPECT_NEAR(m->positions[0].x, want.x, 1e-5);
    EXPECT_NEAR(m->positions[0].y, want.y, 1e-5);
    EXPECT_NEAR(m->positions[0].z, want.z, 1e-5);
    // X turns about y, Y about x.
    m->positions[0] = {0, 0, 1};
    NumericInput(2, "90", "0", "0");
    p = {0, 0, 1};
    Matrix_RotationY(&r, 90);
    Vec3_TransformCoord(&want, &p, &r);
    EXPECT_NEAR(m->positions[0].x, want.x, 1e-5);
    EXPECT_NEAR(m->positions[0].z, want.z, 1e-5);
}

}  // namespace

namespace {

// The group window reopens where the user left it in each sub-mode, after a switch away and back.
TEST_F(Model3ModelingTest, TheGroupWindowKeepsItsPlacePerSubMode) {
    WinHandle w = Dlg_FindByResource("3D_GROUP_DLG");
    ASSERT_TRUE(w);
    WinRect r;
    ASSERT_TRUE(Win_WindowRectGet(w, &r));
    Win_WindowMove(w, 123, 145, r.right - r.left, r.bottom - r.top, true);
    Win_MessageSend(w, WM_MOUSEMOVE, 0, 0);   // any message the window gets
    Model3Edit_GroupDlgClose();
    ZQ.EditSubMode = 18;
    Model3Edit_GroupDlgOpen();
    w = Dlg_FindByResource("3D_GROUP_DLG");
    ASSERT_TRUE(w && Win_WindowRectGet(w, &r));
    EXPECT_FALSE(r.left == 123 && r.top == 145);   // the weight sub-mode keeps its own place
    Model3Edit_GroupDlgClose();
    ZQ.EditSubMode = 15;
    Model3Edit_GroupDlgOpen();
    w = Dlg_FindByResource("3D_GROUP_DLG");
    ASSERT_TRUE(w && Win_WindowRectGet(w, &r));
    EXPECT_EQ(r.left, 123);
    EXPECT_EQ(r.top, 145);
    EXPECT_EQ(Studio.modeTools[15][1].x, 123);
}

}  // namespace

namespace {

// Leaving the modelling sub-mode selects slot 0 again even when it is current: group, texture, picks and
// selection start afresh and the slot's figure is shown.
TEST_F(Model3ModelingTest, LeavingSelectsSlotZeroAfreshEvenWhenItIsCurrent) {
    TwoQuads();
    ASSERT_EQ(CurrentModelSlot, 0);
    Model3Edit_VertexSelect(0, 1);
    ModelEdit_CurrentGroup = 1;
    ModelEdit_CurrentTexture = 1;
    PickedVertex = 2;
    PickedPolygon = 1;
    Model3Edit_Leave();
    EXPECT_EQ(CurrentModelSlot, 0);
    EXPECT_EQ(ModelEdit_CurrentGroup, 0);
    EXPECT_EQ(ModelEdit_CurrentTexture, 0);
    EXPECT_EQ(PickedVertex, -1);
    EXPECT_EQ(PickedPolygon, -1);
    EXPECT_FALSE(Model3Edit_VertexSelected(0));
    ASSERT_TRUE(SlotChara);
    EXPECT_EQ(SlotChara->visible, 1);
}

}  // namespace
