// The 3D model editor's bones, weights, motions, timeline rows and key strip, driven by the messages a
// user's clicks send to their windows: expected tables of links, rows, bones, skin entries and keys, the
// strip's pixels at their coordinates, and the damaged inputs that must change nothing (parents naming
// themselves or later bones, lengths of 0, a 17th group key, bone numbers past the bones, text for numbers).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/motion.h"
#include "lib/model/zqp_file.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "platform/win/win.h"
#include "studio/model_edit/model3_bones.h"
#include "studio/model_edit/model3_motion.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/resources/resources.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/timeline.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"
#include "tests/lib/zqp_fixture.h"
#include "tests/studio/studio_fixture.h"

namespace {

// ---- links and rows over plain parents ----
struct LINK_CASE {
    std::vector<int> parent;
    std::vector<int> first, next;
};

TEST(BoneLinks, ChildrenChainInNumberOrderAndBadParentsHangFromTheRoot) {
    const LINK_CASE cases[] = {
        // Bones 1..4 with parents 0, 0, 1, 1: bone 1's children are 3 then 4, the root's 1 then 2.
        {{0, 0, 0, 1, 1}, {1, 3, 0, 0, 0}, {0, 2, 0, 4, 0}},
        // A bone naming itself, a later bone, one past the count and a negative one: all under the root.
        {{0, 1, 3, 9, -2}, {1, 0, 0, 0, 0}, {0, 2, 3, 4, 0}},
        // A loop through two bones (1 under 2, 2 under 1) cannot form: 2 stays under 1, 1 under the root.
        {{0, 2, 1}, {1, 2, 0}, {0, 0, 0}},
    };
    for (const LINK_CASE& c : cases) {
        int n = (int)c.parent.size();
        std::vector<int> first(n, -1), next(n, -1);
        LinkBuild_Arrays(n, c.parent.data(), first.data(), next.data());
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(next, c.next);
    }
}

TEST(Playback, WrapsOnceAndALengthOfZeroOrLessGivesFrameZero) {
    const int cases[][3] = {{29, 30, 29}, {30, 30, 0}, {35, 30, 5}, {75, 30, 0}, {5, 0, 0}, {5, -4, 0}, {-3, 30, 0}};
    for (const auto& c : cases) EXPECT_EQ(Playback_Wrap(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

// ---- the editor on the sample model ----
class Bones3DTest : public StudioLibTest {
protected:
    Model3* m = nullptr;
    void SetUp() override {
        StudioLibTest::SetUp();
        Select_BuffersAlloc();
        Model3Edit_SlotsReset();
        UndoHistory_Init();
        ZQ.EditMode = 12;
        ZQ.EditSubMode = 17;
        CurrentModelSlot = 0;
        Model3Edit_CreateModelSlot();
        int sample = zqpfix::SampleModelMake();
        ASSERT_TRUE(Model3_Copy(sample, Model3Edit_SlotModelId(0), true));
        Model3_Release(sample);
        Model3_FreeReleased();
        Model3Edit_CurrentUpdate();
        m = Model3Edit_Model;
        ASSERT_TRUE(m);
        m->inUse = 1, m->loaded = 1;
        for (int b = 0; b < m->boneCount; ++b) m->bones[b].expanded = 1;
        ModelEdit_SelectedBone = 1;
        Playing = 0;
        MotionKind = 0;
        MotionChildrenFollow = 1;
        ZQ.EditViews[17][0].used = 1;
        ZQ.EditViews[19][0].used = 1;
    }
    void TearDown() override {
        if (ZQ.EditMode == 12) Model3Edit_Leave();
        UndoHistory_Free();
        Model3Edit_SlotsReset();
        ZQ.EditMode = ZQ.EditSubMode = 0;
        Playing = 0;
        StudioLibTest::TearDown();
    }
    void Enter(int sub) {
        ZQ.EditSubMode = sub;
        Model3Edit_Enter();
        Model3Edit_CurrentUpdate();
        m = Model3Edit_Model;
    }
    static void Pump() {
        WinMsg msg;
        while (Win_MessagePeek(&msg, true)) Win_MessageDispatch(&msg);
    }
    static WinHandle Dialog(const char* name) { return Dlg_FindByResource(name); }
    // A click or a pick as the interface makes it; the control's notification is posted, so the queue runs.
    static bool Click(WinHandle dialog, int id) {
        bool ok = Dlg_ItemClick(dialog, id);
        Pump();
        return ok;
    }
    static bool Pick(WinHandle dialog, int id, int index) {
        bool ok = Dlg_ItemSelect(dialog, id, index);
        Pump();
        return ok;
    }
    std::vector<int> KeyFrames(int bone, int motion = 0) {
        std::vector<int> out;
        const MODEL3_KEY_LIST& l = m->bones[bone].keysPerMotion[(size_t)motion];
        for (int k = 0; k < l.keyCount; ++k) out.push_back(l.keys[(size_t)k].frame);
        return out;
    }
};

TEST_F(Bones3DTest, TheBoneListAddsMovesAndDeletesBonesAndRefusesBadParents) {
    Enter(17);
    WinHandle list = Dialog("BONE_LIST_DLG");
    ASSERT_TRUE(list);
    // Bone 2 from the tree (items in order: root, 腕, 手), then a bone added under it.
    ASSERT_TRUE(Pick(list, 1438, 2));
    EXPECT_EQ(ModelEdit_SelectedBone, 2);
    ASSERT_TRUE(Click(list, 40030));
    ASSERT_EQ(m->boneCount, 4);
    EXPECT_EQ(m->bones[3].parent, 2);
    EXPECT_EQ(ModelEdit_SelectedBone, 3);
    EXPECT_EQ(KeyFrames(3, 1).size(), 1u);
    // 決定 with the parent combo showing no line keeps the parent; a later bone as parent is refused.
    Dlg_ItemSend(list, kBoneParentComboId, CB_SETCURSEL, (WinParam)-1, 0);
    Dlg_ItemTextSet(list, 1108, "x");
    Dlg_ItemTextSet(list, 1109, "1.5");
    ASSERT_TRUE(Click(list, 1117));
    EXPECT_EQ(m->bones[3].parent, 2);
    EXPECT_FLOAT_EQ(m->bones[3].position.y, 1.5f);
    ModelEdit_SelectedBone = 1;
    Dlg_ItemSend(list, kBoneParentComboId, CB_SETCURSEL, 3, 0);
    ASSERT_TRUE(Click(list, 1117));
    EXPECT_EQ(m->bones[1].parent, 0);
    // Deleting bone 2: its vertices go to its parent, bone 3 moves down and hangs from the root; deleting
    // the last bone leaves the selection on a bone that exists.
    const std::vector<MODEL3_VERTEX_SKIN> before(m->skin.begin(), m->skin.begin() + 6);
    ModelEdit_SelectedBone = 2;
    ASSERT_TRUE(Click(list, 40031));
    ASSERT_EQ(m->boneCount, 3);
    EXPECT_EQ(m->bones[2].parent, 0);
    for (int v = 0; v < 6; ++v) {
        if (before[(size_t)v].bone1 == 2) EXPECT_EQ(m->skin[(size_t)v].bone1, 1) << v;
        EXPECT_LT(m->skin[(size_t)v].bone1, m->boneCount) << v;
        EXPECT_LT(m->skin[(size_t)v].bone2, m->boneCount) << v;
    }
    ModelEdit_SelectedBone = 2;
    ASSERT_TRUE(Click(list, 40031));
    EXPECT_EQ(m->boneCount, 2);
    EXPECT_EQ(ModelEdit_SelectedBone, 1);
    // The root is never deleted.
    ModelEdit_SelectedBone = 0;
    ASSERT_TRUE(Click(list, 40031));
    EXPECT_EQ(m->boneCount, 2);
}

TEST_F(Bones3DTest, ANumericScaleSkipsFieldsThatAreNoNumberAndTheRootBone) {
    Enter(17);
    WinHandle num = Dialog("POLY_NUM_DLG");
    ASSERT_TRUE(num);
    Dlg_ItemTextSet(num, 1375, "2");
    Dlg_ItemTextSet(num, 1376, "abc");
    Dlg_ItemTextSet(num, 1377, "");
    m->bones[0].position = {1, 1, 1};
    ASSERT_TRUE(Click(num, 1378));
    EXPECT_FLOAT_EQ(m->positions[1].x, 2.0f);
    EXPECT_FLOAT_EQ(m->positions[1].y, -1.0f);
    EXPECT_FLOAT_EQ(m->bones[1].position.x, 2.0f);
    EXPECT_FLOAT_EQ(m->bones[1].position.y, 2.0f);
    EXPECT_FLOAT_EQ(m->bones[0].position.x, 1.0f);
    EXPECT_EQ(std::string(UndoHistories[0].entries[UndoHistories[0].current].label), "数値入力 ( ボーン )");
}

TEST_F(Bones3DTest, TheWeightDialogBindsSelectedVerticesAndRefusesBonesPastTheModel) {
    Enter(18);
    WinHandle dlg = Dialog("3D_WEIGHT_DLG");
    ASSERT_TRUE(dlg);
    VertexSelection[1] = VertexSelection[3] = 1;
    // Bones 0 and 0 mark the vertex for the library's automatic binding (its own bones then).
    struct { const char *b1, *b2, *w; int e1, e2; float ew; uint8_t flag; } cases[] = {
        {"2", "0", "1.0", 2, 0, 1.0f, 0},
        {"0", "0", "0.5", -1, -1, -1.0f, 1},
        {"1", "2", "1.5", 1, 2, 1.0f, 0},   // a weight past 1 is kept at 1
        {"3", "0", "1.0", 1, 2, 1.0f, 0},   // bone 3 does not exist: nothing changes
        {"300", "0", "1.0", 1, 2, 1.0f, 0},
        {"1", "x", "1.0", 1, 2, 1.0f, 0},
    };
    const MODEL3_VERTEX_SKIN untouched = m->skin[2];
    for (const auto& c : cases) {
        Dlg_ItemTextSet(dlg, 1126, c.b1);
        Dlg_ItemTextSet(dlg, 1127, c.b2);
        Dlg_ItemTextSet(dlg, 1128, c.w);
        ASSERT_TRUE(Click(dlg, 1125));
        for (int v : {1, 3}) {
            EXPECT_EQ(m->skin[(size_t)v].autoBind, c.flag) << c.b1;
            if (c.e1 < 0) continue;
            EXPECT_EQ(m->skin[(size_t)v].bone1, c.e1) << c.b1;
            EXPECT_EQ(m->skin[(size_t)v].bone2, c.e2) << c.b1;
            EXPECT_FLOAT_EQ(m->skin[(size_t)v].weight, c.ew) << c.b1;
        }
    }
    EXPECT_EQ(m->skin[2].bone1, untouched.bone1);
    EXPECT_FLOAT_EQ(m->skin[2].weight, untouched.weight);
}

TEST_F(Bones3DTest, KeysAreMadeForTheBoneAndItsDescendantsAndDeletedFromAll) {
    Enter(19);
    // Motion 0: bone 1 has keys at 0 and 10, bone 2 one key at 0; a key at 5 interpolates bone 1.
    m->motion = 0;
    m->frame = 5;
    Model3Edit_Motion_KeyCreate();
    EXPECT_EQ(KeyFrames(1), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(KeyFrames(2), (std::vector<int>{0, 5}));
    const MODEL3_KEY& k = m->bones[1].keysPerMotion[0].keys[1];
    EXPECT_GT(k.position.x, 0.0f);
    EXPECT_LT(k.position.x, 1.0f);
    // Again at 5: nothing new.
    Model3Edit_Motion_KeyCreate();
    EXPECT_EQ(KeyFrames(1).size(), 3u);
    // Delete from bone 1 removes the keys at 5 from bone 2 as well, even with the option off.
    MotionChildrenFollow = 0;
    Model3Edit_Motion_KeyDelete();
    EXPECT_EQ(KeyFrames(1), (std::vector<int>{0, 10}));
    EXPECT_EQ(KeyFrames(2), (std::vector<int>{0}));
    // A bone holds at most 256 keys a motion.
    MODEL3_KEY_LIST& list = m->bones[2].keysPerMotion[0];
    Model3_KeyCountSet(&list, 256);
    for (int i = 0; i < 256; ++i) list.keys[(size_t)i].frame = i * 2;
    ModelEdit_SelectedBone = 2;
    m->frame = 511;
    Model3Edit_Motion_KeyCreate();
    EXPECT_EQ(list.keyCount, 256);
    // Nothing for the root bone or while playing.
    ModelEdit_SelectedBone = 1;
    m->frame = 20;
    Playing = 1;
    Model3Edit_Motion_KeyCreate();
    Playing = 0;
    EXPECT_EQ(KeyFrames(1), (std::vector<int>{0, 10}));
}

TEST_F(Bones3DTest, GroupTracksHoldSixteenKeysAndPasteWritesOnlyACopiedKey) {
    Enter(19);
    MotionKind = 1;
    ModelEdit_CurrentGroup = 0;
    m->motion = 0;
    MODEL3_GROUP_TRACK& t = m->motions[0].tracks[0];   // keys at 0 and 15
    const MODEL3_GROUP_KEY first = t.keys[0];
    // Paste with nothing copied writes nothing over the first key.
    m->frame = 7;
    Model3Edit_Motion_KeyPaste();
    EXPECT_EQ(t.keys[0].values[0], first.values[0]);
    EXPECT_EQ(t.keyCount, 2);
    // Copy at 0, paste at 7: the copy lands at 7, in frame order.
    m->frame = 0;
    Model3Edit_Motion_KeyCopy();
    m->frame = 7;
    Model3Edit_Motion_KeyPaste();
    ASSERT_EQ(t.keyCount, 3);
    EXPECT_EQ(t.keys[1].frame, 7);
    EXPECT_EQ(t.keys[1].values[0], first.values[0]);
    EXPECT_EQ(t.keys[0].frame, 0);
    // Up to sixteen keys, then no more.
    for (int f = 20; f < 40; ++f) {
        m->frame = f;
        Model3Edit_Motion_KeyCreate();
    }
    EXPECT_EQ(t.keyCount, kModel3GroupTrackKeys);
    EXPECT_EQ(t.keys[15].frame, 32);
}

TEST_F(Bones3DTest, TheMotionListCopiesDeletesAndMovesMotionsWithTheirKeys) {
    Enter(19);
    WinHandle dlg = Dialog("3D_MOTION_LIST_DLG");
    ASSERT_TRUE(dlg && MotionListBox);
    ASSERT_TRUE(Pick(dlg, 1, 1));   // motion 1 from the list: bone 2 has three keys in it
    EXPECT_EQ(m->motion, 1);
    ASSERT_TRUE(Click(dlg, 1059));
    ASSERT_EQ(m->motionCount, 3);
    EXPECT_EQ(m->motion, 2);
    EXPECT_STREQ(m->motions[2].name, "走る");
    EXPECT_EQ(KeyFrames(2, 2), (std::vector<int>{0, 7, 14}));
    EXPECT_EQ(Win_MessageSend(MotionListBox, LB_GETCOUNT, 0, 0), 3);
    // Up to the list's hundred motions.
    Model3_MotionCountSet(m, kMotionListMax - 1);
    for (int b = 0; b < m->boneCount; ++b) Model3_BoneMotionReserve(&m->bones[b], kMotionListMax);
    Click(dlg, 1059);
    Click(dlg, 1059);
    EXPECT_EQ(m->motionCount, kMotionListMax);
    // ↑ on the second swaps it with the first, keys and all.
    ASSERT_TRUE(Pick(dlg, 1, 1));
    Click(dlg, 1060);
    EXPECT_EQ(m->motion, 0);
    EXPECT_STREQ(m->motions[0].name, "走る");
    EXPECT_EQ(KeyFrames(2, 0), (std::vector<int>{0, 7, 14}));
    // 決定 with a length that is not a number keeps the length.
    Dlg_ItemTextSet(dlg, 1048, "abc");
    Dlg_ItemTextSet(dlg, 1010, "泳ぐ");
    Click(dlg, 1054);
    EXPECT_EQ(m->motions[0].length, 20);
    EXPECT_STREQ(m->motions[0].name, "泳ぐ");
    // Deleting down to one motion, then no further.
    m->motionCount = 3;
    for (int i = 0; i < 4; ++i) Click(dlg, 1058);
    EXPECT_EQ(m->motionCount, 1);
}

TEST_F(Bones3DTest, PlaybackStepsWholeFramesWrapsAndStopComesBack) {
    Enter(19);
    m->motion = 0;   // length 30
    m->frame = 10;
    Model3Edit_Motion_PlayToggle();
    EXPECT_EQ(Playing, 1);
    EXPECT_EQ(m->frame, 0);
    FrameStep = 2.5f;
    Playback_StepZQP();
    EXPECT_EQ(m->frame, 2);
    EXPECT_FLOAT_EQ(m->frameFraction, 0.5f);
    m->frame = 29;
    m->frameFraction = 0;
    FrameStep = 1.0f;
    Playback_StepZQP();
    EXPECT_EQ(m->frame, 0);
    // A length of 0 plays frame 0 and ends the step.
    m->motions[0].length = 0;
    m->frame = 3;
    FrameStep = 1000000.0f;
    Playback_StepZQP();
    EXPECT_EQ(m->frame, 0);
    FrameStep = 0;
    Model3Edit_Motion_PlayToggle();
    EXPECT_EQ(Playing, 0);
    EXPECT_EQ(m->frame, 10);
}

TEST_F(Bones3DTest, AnEffectOfThirtyFramesPlaysFromTwentyNineToZero) {
    int data = Effect_DataCreate();
    EFFECT_DATA* e = Effect_DataGet(data);
    ASSERT_TRUE(e);
    e->frames = 30;
    e->inUse = 1;
    int index = Effect_InstanceCreate(0);
    EFFECT_INSTANCE* instance = Effect_InstanceGet(index);
    ASSERT_TRUE(instance);
    instance->active = 1, instance->effect = data, instance->frame = 29, instance->fraction = 0;
    EffectEditDataIndex = data;
    FrameStep = 1.0f;
    Playback_StepEffect();
    EXPECT_EQ(Effect_InstanceGet(index)->frame, 0);
    EXPECT_EQ(Playing, 1);
    FrameStep = 0;
    Playing = 0;
    EffectEditDataIndex = -1;
    Effect_InstanceClearAll();
    Effect_DataFreeAll();
}

TEST_F(Bones3DTest, ARotateDragTurnsTheKeyByStepsFromItsStartAndStopsAtNinetyDegrees) {
    Enter(19);
    m->motion = 0;
    m->frame = 10;   // bone 1's second key
    EDIT_VIEW side = {};
    side.used = 1, side.viewType = 3, side.zoom = 1;
    CurrentView = &side;
    ZQ.MouseLeft = 1;
    Model3Edit_Motion_LButtonDown();
    const Quat start = m->bones[1].keysPerMotion[0].keys[1].rotation;
    auto angle = [&]() {
        Quat q = m->bones[1].keysPerMotion[0].keys[1].rotation, inv;
        Quaternion_Inverse(&inv, &start);
        Quaternion_Multiply(&inv, &q);
        return 2.0f * std::acos(std::min(1.0f, std::fabs(inv.w))) * 57.29578f;
    };
    const int moves[][2] = {{150, 45}, {250, 90}, {-400, 30}};
    for (const auto& mv : moves) {
        EditMouseDeltaX = (float)mv[0], EditMouseDeltaY = 0;
        Model3Edit_Motion_MouseMove();
        EXPECT_NEAR(angle(), (float)mv[1], 0.1f) << mv[0];
    }
    ZQ.MouseLeft = 0;
    Model3Edit_Motion_LButtonUp();
    EXPECT_EQ(std::string(UndoHistories[0].entries[UndoHistories[0].current].label), "回転 ( モーション )");
    CurrentView = nullptr;
}

TEST_F(Bones3DTest, TheEightDegreeButtonsTurnTheRunTimeKeyAboutTheirAxes) {
    Enter(19);
    WinHandle dlg = Dialog("3D_MOTION_DLG");
    ASSERT_TRUE(dlg);
    m->motion = 0;
    m->frame = 12;   // past bone 1's key at 10: that key turns
    // Button, axis (0 x, 1 y, 2 z), degrees: the X row turns about Y, the Y row about X, the Z row's "<" forward.
    const int cases[][3] = {{1431, 1, -8}, {1432, 1, 8}, {1433, 0, -8}, {1434, 0, 8}, {1435, 2, 8}, {1436, 2, -8}};
    for (const auto& c : cases) {
        MODEL3_KEY& k = m->bones[1].keysPerMotion[0].keys[1];
        k.rotation = {0, 0, 0, 1};
        ASSERT_TRUE(Click(dlg, c[0]));
        Mat4 r;
        if (c[1] == 0) Matrix_RotationX(&r, (float)c[2]);
        else if (c[1] == 1) Matrix_RotationY(&r, (float)c[2]);
        else Matrix_RotationZ(&r, (float)c[2]);
        Quat q;
        Quaternion_FromMatrix(&q, &r);
        float dot = q.x * k.rotation.x + q.y * k.rotation.y + q.z * k.rotation.z + q.w * k.rotation.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << c[0];
    }
}

TEST_F(Bones3DTest, TheIKDragTurnsTheChainsRootTowardsAFartherTargetEveryFrame) {
    Enter(19);
    ModelEdit_SelectedBone = 2;
    ASSERT_TRUE(Click(Dialog("3D_MOTION_DLG"), 1124));
    ASSERT_EQ(DragMode, 3);
    // A third bone under 手 ends the chain 腕 (root) - 手 (middle) - new bone (end).
    m->bones[3] = m->bones[2];
    m->bones[3].parent = 2;
    m->boneCount = 4;
    Model3_BoneMotionReserve(&m->bones[3], 2);
    ModelEdit_SelectedBone = 3;
    MotionChildrenFollow = 0;
    m->motion = 0;
    m->frame = 10;   // bone 1's second key
    EDIT_VIEW& side = ZQ.EditViews[19][1];
    side.used = 1, side.viewType = 3, side.zoom = 1;
    FocusViewIndex = 1;
    ZQ.MouseLeft = 1;
    MotionIKActive = 1;
    const Quat start = m->bones[1].keysPerMotion[0].keys[1].rotation;
    // The end bone reaches 10 pixels below the middle; the target lies 50 below: the root turns -0.3
    // degrees a frame, the middle (already pointing at it) not at all.
    BoneScreenPositions[2][0] = 100, BoneScreenPositions[2][1] = 100;
    BoneScreenPositions[3][0] = 100, BoneScreenPositions[3][1] = 110;
    MotionIKTarget[0] = 100, MotionIKTarget[1] = 150;
    for (int i = 0; i < 10; ++i) Model3Edit_Motion_Frame();
    Quat turn, expect = start;
    Mat4 r;
    Matrix_RotationX(&r, -3.0f);
    Quaternion_FromMatrix(&turn, &r);
    Quaternion_Multiply(&expect, &turn);
    const Quat& got = m->bones[1].keysPerMotion[0].keys[1].rotation;
    EXPECT_NEAR(std::fabs(got.x * expect.x + got.y * expect.y + got.z * expect.z + got.w * expect.w), 1.0f, 1e-4f);
    EXPECT_EQ(KeyFrames(2), (std::vector<int>{0}));
    ZQ.MouseLeft = 0;
    MotionIKActive = 0;
}

TEST_F(Bones3DTest, ACollapsedBoneKeepsItsRowAndHidesItsDescendants) {
    m->bones[1].expanded = 0;
    TimelineRows_ResetZQP();
    ASSERT_EQ(TimelineRowCount, 2);
    EXPECT_EQ(TimelineRows[1].index, 1);
    EXPECT_EQ(TimelineRows[1].firstChild, 2);
    m->bones[1].expanded = 1;
    TimelineRows_ResetZQP();
    ASSERT_EQ(TimelineRowCount, 3);
    EXPECT_EQ(TimelineRows[2].depth, 2);
}

TEST_F(Bones3DTest, TheStripDrawsKeysAtTheirFramesOnlyInsideTheKeyArea) {
    Enter(19);
    m->motion = 0;
    m->frame = 0;
    ModelEdit_SelectedBone = 1;
    TimelineRows_ResetZQP();
    ASSERT_EQ(TimelineRowCount, 3);   // root, 腕, 手
    ZQ.EditSubMode = 19;
    TimelineRows_KeysZQOZQP();
    TimelineScale = 4, KeyStripScrollX = 0, KeyStripScrollY = 0;
    Win_WindowMove(MotionKeyWindow.window, 0, 0, 800, 600, true);
    // Keys at 0 and 10 of bone 1 (row 1), and one at 100 pushed in to find it at 189 + 250.
    MODEL3_KEY_LIST& l = m->bones[1].keysPerMotion[0];
    l.keys[1].frame = 100;
    TimelineRows_KeysZQOZQP();
    KeyView_Fill(0, 0, kKeyViewWidth, kKeyViewHeight, 0);
    KeyView_Motion3DStrip();
    int row = 28 + 21;
    const uint32_t blue = 0x00A0FF;
    EXPECT_EQ(KeyView_PixelGet(190, row + 10), blue);
    EXPECT_EQ(KeyView_PixelGet(189 + 250 + 1, row + 10), blue);
    EXPECT_EQ(KeyView_PixelGet(189 + 250 + 7, row + 10), blue);
    EXPECT_NE(KeyView_PixelGet(189 + 250 + 4, row + 10), blue);
    // A key scrolled left of the key area, and one past the window's width, are not drawn.
    KeyStripScrollX = -20;
    l.keys[1].frame = 2000;
    TimelineRows_KeysZQOZQP();
    KeyView_Fill(0, 0, kKeyViewWidth, kKeyViewHeight, 0);
    KeyView_Motion3DStrip();
    for (int x = 0; x < 188; ++x) EXPECT_NE(KeyView_PixelGet(x, row + 10), blue) << x;
    for (int x = 800; x < kKeyViewWidth; ++x) ASSERT_NE(KeyView_PixelGet(x, row + 10), blue) << x;
    KeyStripScrollX = 0;
    // Lines far outside the canvas draw nothing and end.
    KeyView_Line(-100000, 5, 100000, 5, 255, 0, 0);
    KeyView_Line(-5000000, -5000000, 5000000, 4000000, 255, 0, 0);
    KeyView_Fill(-50, -50, 5000, 5000, 0x123456);
    EXPECT_EQ(KeyView_PixelGet(kKeyViewWidth - 1, kKeyViewHeight - 1), 0x123456u);
    EXPECT_EQ(KeyView_PixelGet(kKeyViewWidth, 0), 0u);
}

WinLong NoProc(WinHandle, unsigned, WinParam, WinLong) { return 0; }

TEST_F(Bones3DTest, TheGroupStripShowsFifteenGroupsFromItsTopRowWithTheirColours) {
    Enter(18);
    TOOL_WINDOW& group = Studio.modeTools[18][1];
    if (!Win_WindowExists(group.window)) ToolWindow_Open(&group, StudioRes_Dialog("3D_GROUP_DLG"), NoProc, false);
    ASSERT_TRUE(Win_WindowExists(group.window));
    m->groups[1].colour = {10, 20, 30, 255};
    m->groups[1].value488 = 0;   // hidden (the visible flag; the display style does not count): no check mark
    struct { int top; uint32_t row0; bool mark; } cases[] = {{0, 0xC86432, true}, {1, 0x0A141E, false}, {2, 0x808080, false}};
    for (const auto& c : cases) {
        GroupStripTop = c.top;
        GroupStripRepaint = 1;
        KeyView_PaintAll();
        EXPECT_EQ(GroupStripRepaint, 0);
        EXPECT_EQ(KeyView_PixelGet(20, 2), c.row0) << c.top;
        EXPECT_EQ(KeyView_PixelGet(4, 9) == 0xFFFFFF, c.mark) << c.top;
    }
    GroupStripTop = 0;
    ToolWindow_Close(&group);
}

TEST_F(Bones3DTest, AFileWithParentsNamingThemselvesOrLaterBonesLoadsWithThemUnderTheRoot) {
    // Bone 1 names bone 2 (later) and bone 2 names itself: a loop the links must not follow.
    m->bones[1].parent = 2;
    m->bones[2].parent = 2;
    std::string path = folder + "/bad_parents.ZQP";
    ASSERT_TRUE(ZQP_Save(m, path.c_str()));
    Enter(19);
    Win_ScriptAnswersClear();
    FileMenu_LoadModel3Name(path.c_str());
    Model3Edit_CurrentUpdate();
    m = Model3Edit_Model;
    ASSERT_TRUE(m);
    ASSERT_EQ(m->boneCount, 3);
    EXPECT_EQ(m->bones[1].parent, 0);
    EXPECT_EQ(m->bones[2].parent, 0);
    EXPECT_EQ(TimelineRowCount, 3);
    // Key creation walks the bones below the selected one and ends.
    ModelEdit_SelectedBone = 1;
    m->motion = 0;
    m->frame = 3;
    Model3Edit_Motion_KeyCreate();
    EXPECT_EQ(KeyFrames(2).size(), 1u);
}

TEST_F(Bones3DTest, AFileWithAMotionOfLengthZeroPlaysAndTakesStripClicksAtFrameZero) {
    m->motions[0].length = 0;
    std::string path = folder + "/length0.ZQP";
    ASSERT_TRUE(ZQP_Save(m, path.c_str()));
    Enter(19);
    FileMenu_LoadModel3Name(path.c_str());
    Model3Edit_CurrentUpdate();
    m = Model3Edit_Model;
    ASSERT_TRUE(m);
    ASSERT_EQ(m->motions[0].length, 0);
    m->motion = 0;
    // A click and a drag on the strip far right of the key area's start.
    WinHandle keys = MotionKeyWindow.window;
    ASSERT_TRUE(keys);
    Win_MessageSend(keys, WM_LBUTTONDOWN, MK_LBUTTON, Win_MakeLong(390, 300));
    EXPECT_EQ(m->frame, 0);
    Win_MessageSend(keys, WM_MOUSEMOVE, MK_LBUTTON, Win_MakeLong(395, 300));
    Win_MessageSend(keys, WM_LBUTTONUP, 0, Win_MakeLong(395, 300));
    EXPECT_EQ(m->frame, 0);
    Model3Edit_Motion_PlayToggle();
    FrameStep = 3.0f;
    for (int i = 0; i < 5; ++i) Playback_StepZQP();
    FrameStep = 0;
    EXPECT_EQ(m->frame, 0);
    Model3Edit_Motion_PlayToggle();
    KeyView_Motion3DStrip();
}

}  // namespace

namespace {

// The A key plays only while a side view, the main window, the motion window or the keyframe window has the
// keys; typed into the motion list's name field it is a letter.
TEST_F(Bones3DTest, TheAKeyPlaysOnlyFromTheMainWindowAndTheMotionWindows) {
    Enter(19);
    WinHandle list = Dialog("3D_MOTION_LIST_DLG");
    WinHandle motion = Dialog("3D_MOTION_DLG");
    ASSERT_TRUE(list && motion);
    FocusViewIndex = 0;
    Win_FocusSet(list);
    Model3Edit_Motion_Shortcut('A');
    EXPECT_EQ(Playing, 0);
    Win_FocusSet(motion);
    Model3Edit_Motion_Shortcut('A');
    EXPECT_EQ(Playing, 1);
    Win_FocusSet(Win_MainWindow());
    Model3Edit_Motion_Shortcut('A');
    EXPECT_EQ(Playing, 0);
}

}  // namespace
