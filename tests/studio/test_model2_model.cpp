// The 2D bone model's sub-modes driven through their windows: the sub-mode switch opening and closing
// the windows each sub-mode names, shapes, colours and free creation (with counts that would wrap at
// 65536 refused whole), groups, a texture and its per-face mapping, weights, motion keys that grow past
// their room, snap and playback, and a ZQB file saved, read back and saved again to the same bytes.
#include "lib/scene/model2.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/timeline.h"
#include "tests/studio/model2_fixture.h"

namespace {

class Model2ModelTest : public Model2EditTest {
protected:
    MODEL2_DATA* Square() {
        EXPECT_TRUE(Click("2D_POLY_DLG", 1168));
        return Edit2D_Model();
    }
};

// A playing 2D motion keeps the motion window up to date, as the 3D one does.
TEST_F(Model2ModelTest, PlaybackMarksTheMotionWindowForRefresh) {
    Enter(11);
    ASSERT_NE(Edit2D_Model(), nullptr);
    Motion2DWindow.refresh = 0;
    Playback_StepZQB();
    EXPECT_EQ(Motion2DWindow.refresh, 1);
    EXPECT_EQ(Playing, 1);
    Playing = 0;
}

TEST_F(Model2ModelTest, EachSubModeOpensTheWindowsItNamesAndClosesTheOthers) {
    CurrentModelSlot = 3;
    Enter(5);
    EXPECT_TRUE(Open("2D_OBJ_LIST_DLG"));
    EXPECT_TRUE(Open("OBJ_MOTION_LIST_DLG"));
    struct CASE { int box, subMode; std::vector<const char*> open, closed; };
    const CASE cases[] = {
        {1480, 7, {"2D_POLY_DLG", "2D_GROUP_DLG"}, {"2D_OBJ_LIST_DLG", "2D_OBJ_IMG_DLG", "2D_OBJ_DLG", "2D_OBJ_KEY_DLG", "OBJ_MOTION_LIST_DLG"}},
        {1481, 8, {"2D_TEX_DLG", "2D_GROUP_DLG"}, {"2D_POLY_DLG"}},
        {1482, 9, {"BONE_LIST_DLG"}, {"2D_TEX_DLG", "2D_GROUP_DLG"}},
        {1483, 10, {"2D_WEIGHT_DLG", "BONE_LIST_DLG", "2D_GROUP_DLG"}, {}},
        {1484, 11, {"2D_MOTION_DLG", "MOTION_KEY_DLG", "2D_MOTION_LIST_DLG"}, {"2D_WEIGHT_DLG", "BONE_LIST_DLG", "2D_GROUP_DLG"}},
    };
    for (const CASE& c : cases) {
        ASSERT_TRUE(Click("MODEL_2D_DLG", c.box)) << c.box;
        EXPECT_EQ(ZQ.EditSubMode, c.subMode);
        EXPECT_EQ(ZQ.RenderKind, 3);
        for (const char* name : c.open) EXPECT_TRUE(Open(name)) << c.subMode << " " << name;
        for (const char* name : c.closed) EXPECT_FALSE(Open(name)) << c.subMode << " " << name;
    }
    EXPECT_EQ(CurrentModelSlot, 0);
    // The box of the current sub-mode enters it again: its windows stay where they are.
    WinHandle before = Dlg_FindByResource("2D_MOTION_DLG");
    ASSERT_TRUE(Click("MODEL_2D_DLG", 1484));
    EXPECT_EQ(Dlg_FindByResource("2D_MOTION_DLG"), before);
}

TEST_F(Model2ModelTest, ShapesColoursAndFreeCreation) {
    Enter(7);
    MODEL2_DATA* m = Square();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->polygonCount, 1);
    EXPECT_EQ(m->vertexCount, 4);
    EXPECT_EQ(m->colourCount, 4);
    EXPECT_EQ(m->uvCount, 4);
    EXPECT_EQ(ModelTool, 1);
    ASSERT_TRUE(Click("2D_POLY_DLG", 1170));
    EXPECT_EQ(m->polygonCount, 17);
    EXPECT_EQ(m->vertexCount, 52);
    EXPECT_EQ(m->polygons[0].selected, 0);   // the square gave up its selection to the disc
    EXPECT_EQ(VertexSelection[0], 0);
    EXPECT_EQ(m->polygons[16].selected, 1);
    EXPECT_FLOAT_EQ(m->vertices[4].y, -32);  // the disc's first triangle starts at the top

    // The colour of the edits goes to the selected corners; an empty edit applies nothing.
    const char* colour[4] = {"10", "20", "30", "255"};
    for (int i = 0; i < 4; ++i) Text("2D_POLY_DLG", 1161 + i, colour[i]);
    Click("2D_POLY_DLG", 1159);
    int applied = m->polygons[1].corners[0].colour;
    EXPECT_FLOAT_EQ(m->colours[applied].r, 10);
    EXPECT_EQ(m->polygons[0].corners[0].colour, 0);
    Text("2D_POLY_DLG", 1162, "");
    Text("2D_POLY_DLG", 1161, "99");
    Click("2D_POLY_DLG", 1159);
    EXPECT_EQ(m->polygons[1].corners[0].colour, applied);
    // A cancelled colour chooser leaves the colour alone; a chosen one is applied.
    Win_ScriptAnswerPush("Cancel");
    Click("2D_POLY_DLG", 1152);
    EXPECT_EQ(m->polygons[1].corners[0].colour, applied);
    Text("2D_POLY_DLG", 1162, "20");
    Win_ScriptAnswerPush("1 2 3");
    Click("2D_POLY_DLG", 1152);
    int chosen = m->polygons[1].corners[0].colour;
    EXPECT_NE(chosen, applied);
    EXPECT_FLOAT_EQ(m->colours[chosen].b, 3);

    // Face mode (a change of mode drops the selection): the selected faces are deleted but stay counted.
    Click("2D_POLY_DLG", 1141);
    Click("2D_POLY_DLG", 1142);
    EXPECT_EQ(m->polygons[16].selected, 0);
    m->polygons[0].selected = 1;
    Click("2D_POLY_DLG", 1149);
    EXPECT_EQ(m->polygonCount, 17);
    EXPECT_EQ(m->polygons[0].type, 0);
    EXPECT_EQ(m->polygons[1].type, 1);

    // Free creation: a middle release with no corner placed makes a one-corner polygon at the mouse.
    ModelTool = 6;
    FreeCornerCount = 0;
    EditMouseX = 40, EditMouseY = -80;
    Edit2D_Update();
    Edit2D_MButtonUp(0);
    ASSERT_EQ(m->polygonCount, 18);
    EXPECT_EQ(m->polygons[17].cornerCount, 1);
    EXPECT_FLOAT_EQ(m->vertices[52].x, 1);
    EXPECT_FLOAT_EQ(m->vertices[52].y, 2);
    EXPECT_EQ(FreeCornerCount, 0);
}

TEST_F(Model2ModelTest, AShapeThatWouldWrapASixteenBitCountIsRefusedWhole) {
    Enter(7);
    MODEL2_DATA* m = Edit2D_Model();
    ASSERT_NE(m, nullptr);
    m->vertexCount = m->colourCount = m->uvCount = 65480;
    Click("2D_POLY_DLG", 1170);   // 48 more fit
    EXPECT_EQ(m->vertexCount, 65528);
    EXPECT_EQ(m->polygonCount, 16);
    Click("2D_POLY_DLG", 1170);   // 48 more would wrap
    EXPECT_EQ(m->vertexCount, 65528);
    EXPECT_EQ(m->colourCount, 65528);
    EXPECT_EQ(m->polygonCount, 16);
    ModelTool = 6;
    FreeCornerCount = 3;
    m->vertexCount = m->uvCount = 65534;
    EXPECT_FALSE(Edit2D_Poly_FreeCreate());
    EXPECT_EQ(m->vertexCount, 65534);
    EXPECT_EQ(m->polygonCount, 16);
}

TEST_F(Model2ModelTest, GroupsStopAt256AndATextureMapsEachFaceToTheUnitSquare) {
    Enter(7);
    MODEL2_DATA* m = Square();
    while (m->groupCount < kModel2Groups) ASSERT_TRUE(Click("2D_GROUP_DLG", 1392));
    Click("2D_GROUP_DLG", 1392);
    EXPECT_EQ(m->groupCount, kModel2Groups);
    EXPECT_EQ(ModelEdit_CurrentGroup, 255);
    // Group 0 chosen in the list selects exactly its polygon, also one no longer in use.
    Click("2D_POLY_DLG", 1168);
    m->polygons[1].group = 5;
    m->polygons[0].type = 0;
    Select("2D_GROUP_DLG", 1, 0);
    EXPECT_EQ(m->polygons[0].selected, 1);
    EXPECT_EQ(m->polygons[1].selected, 0);
    m->polygons[0].type = 1;

    ASSERT_TRUE(Click("MODEL_2D_DLG", 1481));
    model2test::TinyBmpWrite(Path("t.bmp"));
    Win_ScriptAnswerPush(Path("t.bmp").c_str());
    ASSERT_TRUE(Click("2D_TEX_DLG", 1133));
    EXPECT_EQ(m->textureCount, 2);
    EXPECT_EQ(m->textures[1].used, 1);
    m->groups[0].uvOffsetU = 0.3f;
    Click("2D_TEX_DLG", 1057);
    EXPECT_EQ(m->groups[0].uvKind, 5);
    const float unit[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(m->uvs[m->polygons[0].corners[c].uv].x, unit[c][0]);
        EXPECT_FLOAT_EQ(m->uvs[m->polygons[0].corners[c].uv].y, unit[c][1]);
    }
    // Entry 0 stands for no texture: nothing is loaded into it.
    Select("2D_TEX_DLG", 1, 0);
    Click("2D_TEX_DLG", 1135);
    EXPECT_TRUE(model2test::BoxShown("０番には、テクスチャを読み込めません。"));
}

TEST_F(Model2ModelTest, ABoneDragMovesTheListsSelectedBonesButNeverBoneZero) {
    Enter(9);
    MODEL2_DATA* m = Edit2D_Model();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(BoneListBox, nullptr);
    Win_MessageSend(BoneListBox, LB_SETSEL, 1, 0);
    Win_MessageSend(BoneListBox, LB_SETSEL, 1, 1);
    ZQ.MouseLeft = 1;
    EditMouseDeltaX = 5, EditMouseDeltaY = 3;
    Edit2D_MouseMove(0);
    ZQ.MouseLeft = 0;
    EXPECT_FLOAT_EQ(m->bones[0].restX, 0);
    EXPECT_FLOAT_EQ(m->bones[1].restX, 5);
    EXPECT_FLOAT_EQ(m->bones[1].restY, 3);
    // Held right button: the nearest bone is picked, the later one on a tie.
    m->bones[1].restX = m->bones[1].restY = 0;
    Model2_Update();
    ModelEdit_SelectedBone = 0;
    EditMouseX = EditMouseY = 0;
    ZQ.MouseRight = 1;
    Edit2D_Update();
    ZQ.MouseRight = 0;
    EXPECT_EQ(ModelEdit_SelectedBone, 1);
}

TEST_F(Model2ModelTest, WeightsTakeBoneNumbersTheModelHas) {
    Enter(7);
    MODEL2_DATA* m = Square();
    ASSERT_TRUE(Click("MODEL_2D_DLG", 1483));
    ASSERT_TRUE(Click("BONE_LIST_DLG", 40030));
    EXPECT_EQ(m->boneCount, 3);
    for (int v = 0; v < 4; ++v) VertexSelection[v] = 1;
    struct CASE { const char *b1, *b2, *w; bool taken; int bone1, bone2; float weight; int autoBind; };
    const CASE cases[] = {
        {"1", "2", "0.5", true, 1, 2, 0.5f, 0},
        {"9", "0", "1.0", false, 1, 2, 0.5f, 0},     // no bone 9: refused, the binding stays
        {"1", "-1", "1.0", false, 1, 2, 0.5f, 0},
    };
    for (const CASE& c : cases) {
        model2test::Boxes.clear();
        Text("2D_WEIGHT_DLG", 1126, c.b1);
        Text("2D_WEIGHT_DLG", 1127, c.b2);
        Text("2D_WEIGHT_DLG", 1128, c.w);
        Click("2D_WEIGHT_DLG", 1125);
        EXPECT_EQ(m->weights[0].bone1, c.bone1) << c.b1;
        EXPECT_EQ(m->weights[0].bone2, c.bone2) << c.b2;
        EXPECT_FLOAT_EQ(m->weights[0].weight, c.weight);
        EXPECT_EQ(m->weights[0].autoBind, c.autoBind);
        EXPECT_EQ(model2test::Boxes.empty(), c.taken);
    }
    // Bones 0 and 0: the vertices are bound at once to their nearest bone again.
    EXPECT_TRUE(Edit2D_Weight_Apply(0, 0, 1.0f));
    EXPECT_EQ(m->weights[0].autoBind, 1);
    EXPECT_GE(m->weights[0].bone1, 1);
}

TEST_F(Model2ModelTest, MotionKeysGrowPastTheirRoomSnapAndPlay) {
    Enter(11);
    MODEL2_DATA* m = Edit2D_Model();
    ASSERT_NE(m, nullptr);
    ModelEdit_SelectedBone = 0;
    m->frame = 10;
    Click("2D_MOTION_DLG", 1238);
    EXPECT_EQ(m->bones[0].keyTable[0].count, 1);   // bone 0 takes no keys
    ModelEdit_SelectedBone = 1;
    MODEL2_KEYLIST& l = m->bones[1].keyTable[0];
    for (int f = 10; f < 40; ++f) {
        m->frame = f;
        ASSERT_TRUE(Edit2D_Motion_KeyCreate()) << f;
    }
    EXPECT_EQ(l.count, 31);
    EXPECT_GE(l.capacity, 31);
    m->frame = 10;
    Click("2D_MOTION_DLG", 1238);
    EXPECT_EQ(l.count, 31);   // one key a frame
    l.keys[1].x = 7;
    Click("2D_MOTION_DLG", 1239);
    m->frame = 50;
    Click("2D_MOTION_DLG", 1241);
    ASSERT_EQ(l.count, 32);
    EXPECT_EQ(l.keys[31].frame, 50);
    EXPECT_FLOAT_EQ(l.keys[31].x, 7);
    Click("2D_MOTION_DLG", 1242);
    EXPECT_EQ(l.count, 31);

    // Snap: from 7 frames after a key to 1 frame before it.
    struct SNAP { int from, to; };
    for (const SNAP& s : {SNAP{46, 39}, SNAP{47, 47}, SNAP{0, 0}}) {
        m->frame = s.from;
        Edit2D_Motion_Snap();
        EXPECT_EQ(m->frame, s.to) << s.from;
    }
    EXPECT_EQ(Edit2D_FrameWrap(65, 60), 5);
    EXPECT_EQ(Edit2D_FrameWrap(-1, 60), 59);
    EXPECT_EQ(Edit2D_FrameWrap(12, 0), 0);

    m->frame = 20;
    Click("2D_MOTION_DLG", 1255);
    EXPECT_EQ(Playing, 1);
    EXPECT_EQ(m->frame, 0);
    Click("2D_MOTION_DLG", 1256);
    EXPECT_EQ(Playing, 0);
    EXPECT_EQ(m->frame, 20);
}

TEST_F(Model2ModelTest, TheWheelStepsBetweenKeysAndAMiddleDragMovesAKeyOntoAFreeFrame) {
    Enter(11);
    MODEL2_DATA* m = Edit2D_Model();
    ASSERT_NE(m, nullptr);
    ModelEdit_SelectedBone = 1;
    for (int f : {10, 20}) {
        m->frame = f;
        ASSERT_TRUE(Edit2D_Motion_KeyCreate());
    }
    TimelineRows_ResetZQB();
    TimelineRows_KeysZQAZQB();
    for (int r = 0; r < TimelineRowCount; ++r)
        if (TimelineRows[r].index == 1) TimelineSelectedRow = r;
    struct STEP { int from; bool next; int to; };
    for (const STEP& s : {STEP{12, true, 20}, STEP{12, false, 10}, STEP{10, false, 0}, STEP{0, false, 0}, STEP{20, true, 20}}) {
        m->frame = s.from;
        Edit2D_WheelStep(s.next);
        EXPECT_EQ(m->frame, s.to) << s.from << (s.next ? " next" : " previous");
    }
    MODEL2_KEYLIST& l = m->bones[1].keyTable[0];
    m->frame = 10;
    EXPECT_FALSE(Edit2D_KeyMove(true, 10));   // frame 20 holds a key already
    EXPECT_TRUE(Edit2D_KeyMove(true, 5));
    EXPECT_EQ(m->frame, 15);
    ASSERT_EQ(l.count, 3);
    EXPECT_EQ(l.keys[1].frame, 15);
    EXPECT_EQ(l.keys[2].frame, 20);
}

TEST_F(Model2ModelTest, AZqbSavedAndReadBackSavesToTheSameBytes) {
    Enter(7);
    MODEL2_DATA* m = Square();
    Click("2D_POLY_DLG", 1170);
    m->bones[1].keyTable[0].count = 1;
    for (int f = 1; f < 20; ++f) {
        m->frame = f;
        ModelEdit_SelectedBone = 1;
        Edit2D_Motion_KeyCreate();
    }
    std::string first = Path("first.ZQB"), second = Path("second.ZQB");
    Win_ScriptAnswerPush(first.c_str());
    FileMenu_CommandRun(40097);
    Win_ScriptAnswerPush(first.c_str());
    FileMenu_CommandRun(40095);
    MODEL2_DATA* loaded = Edit2D_Model();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->vertexCount, 52);
    EXPECT_EQ(loaded->bones[1].keyTable[0].count, 20);
    EXPECT_EQ(ModelEdit_SelectedBone, 0);
    Win_ScriptAnswerPush(second.c_str());
    FileMenu_CommandRun(40097);
    std::string a = model2test::FileBytes(first);
    ASSERT_GT(a.size(), 100u);
    EXPECT_TRUE(a == model2test::FileBytes(second));
}

}  // namespace
