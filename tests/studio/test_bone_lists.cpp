// The shell's bone lists and timeline rows of the 2D bone model: the automatic binding of vertices to
// the nearest bone centre, the list texts with their parent suffix, and the rows of a collapsed bone.
#include <gtest/gtest.h>

#include <string>

#include "lib/core/library.h"
#include "lib/scene/model2.h"
#include "studio/resources/resources.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/timeline.h"
#include "tests/studio/studio_fixture.h"

namespace {

class BoneLists2DTest : public StudioLibTest {
protected:
    MODEL2_DATA* m = nullptr;
    void SetUp() override {
        StudioLibTest::SetUp();
        Model2_New(0);
        Model2Active[0] = 1;
        m = Model2_Get(0);
        ASSERT_TRUE(m);
        m->motionCount = 1;
        // Bones 1..4 at x 0, 10, 20, 100 with parents 0, 0, 0, 3 (bone 4 80 past its parent); vertices to
        // bind on the x axis.
        m->boneCount = 5;
        const float x[5] = {0, 0, 10, 20, 80};
        const int parent[5] = {0, 0, 0, 0, 3};
        for (int b = 0; b < 5; ++b) {
            std::snprintf(m->bones[b].name, sizeof m->bones[b].name, "b%d", b);
            m->bones[b].restX = x[b], m->bones[b].restY = 0;
            m->bones[b].restScaleX = m->bones[b].restScaleY = 1;
            m->bones[b].parent = parent[b];
        }
        Model2_ArraysReserve(m, 4, 1, 1, 1);
        m->vertexCount = 4;
        const float vx[4] = {4, 5, 40, 61};
        for (int v = 0; v < 4; ++v) {
            m->vertices[(size_t)v] = {vx[v], 0};
            m->weights[(size_t)v] = {0, 0, 0.5f, v == 3 ? 0 : 1};
        }
        Model2_Update();
        ModelEdit_SelectedBone = 0;
    }
    void TearDown() override {
        BoneListBox = BoneTreeView = BoneParentCombo = nullptr;
        Model2_FreeAll();
        StudioLibTest::TearDown();
    }
};

TEST_F(BoneLists2DTest, AutoBindTakesTheNearestCentreAndLeavesUnbindableVertices) {
    // Centres: bone 1 at 0, bone 2 at 10, bone 3 at (20 + 100) / 2 = 60 with its child, bone 4 at 100.
    // Vertex 0 (x 4) goes to bone 1; vertex 1 (x 5, halfway) to the lower bone 1; vertex 2 (x 40) to
    // bone 3; vertex 3 has no bind flag and keeps its entry.
    BoneList_AutoBindZQB();
    const int expect[4][2] = {{1, 0}, {1, 0}, {3, 0}, {0, 0}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(m->weights[(size_t)v].bone1, expect[v][0]) << v;
        EXPECT_EQ(m->weights[(size_t)v].bone2, expect[v][1]) << v;
    }
    EXPECT_FLOAT_EQ(m->weights[0].weight, 1.0f);
    EXPECT_FLOAT_EQ(m->weights[3].weight, 0.5f);
    // With the root alone there is no bone to bind to: nothing changes.
    m->weights[0] = {0, 0, 0.5f, 1};
    m->boneCount = 1;
    BoneList_AutoBindZQB();
    EXPECT_EQ(m->weights[0].bone1, 0);
    EXPECT_FLOAT_EQ(m->weights[0].weight, 0.5f);
}

TEST_F(BoneLists2DTest, ListTextsShowTheParentAndRowsFollowTheChildrenShownFlags) {
    WinHandle dlg = ToolWindow_Open(&BoneListWindow, StudioRes_Dialog("BONE_LIST_DLG"), BoneListDlgProc, false);
    ASSERT_TRUE(dlg);
    BoneListBox = Dlg_ControlCreate(dlg, DLGC_LIST, 1, "", 0, 60, 100, 200, DLGS_EXTENDEDSEL);
    BoneParentCombo = Dlg_Item(dlg, kBoneParentComboId);
    ModelEdit_SelectedBone = 4;
    BoneList_FillZQB();
    const char* const lines[5] = {" 0  親ボーン", " 1  b1", " 2  b2", " 3  b3", " 4  b4 ( 3 )"};
    ASSERT_EQ(Win_MessageSend(BoneListBox, LB_GETCOUNT, 0, 0), 5);
    for (int i = 0; i < 5; ++i) {
        char text[64] = {};
        Win_MessageSend(BoneListBox, LB_GETTEXT, (WinParam)i, (WinLong)(intptr_t)text);
        EXPECT_STREQ(text, lines[i]);
    }
    EXPECT_EQ(Win_MessageSend(BoneParentCombo, CB_GETCURSEL, 0, 0), 3);
    // Rows: every bone under the root, bone 4 under bone 3; with bone 3 collapsed bone 4 has none.
    TimelineRows_ResetZQB();
    ASSERT_EQ(TimelineRowCount, 5);
    EXPECT_EQ(TimelineRows[4].index, 4);
    EXPECT_EQ(TimelineRows[4].depth, 2);
    TimelineExpandedZQB[3] = 0;
    TimelineRows_ResetZQB();
    EXPECT_EQ(TimelineRowCount, 4);
    TimelineExpandedZQB[3] = 1;
    ToolWindow_Close(&BoneListWindow);
}

}  // namespace
