// The 3D model editor's undo history, model slots and the file menu's model loads: steps kept and dropped,
// restores of the slot's model, slot switches that must not lose unrecorded changes, and loads that fail
// without costing the model on screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"
#include "platform/text/text.h"
#include "platform/win/win.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/undo.h"
#include "tests/lib/zqp_fixture.h"
#include "tests/studio/studio_fixture.h"

namespace {

class UndoTest : public StudioTest {
protected:
    std::string dir;
    void SetUp() override {
        StudioTest::SetUp();
        Model3_AllRelease();
        Model3_FreeReleased();
        Model3Edit_SlotsReset();
        UndoHistory_Init();
        ZQ.EditMode = 12;
        ZQ.EditSubMode = 15;
        CurrentModelSlot = 0;
        Model3Edit_CreateModelSlot();
        Push("３Ｄモデル編集");
        char tmpl[] = "/tmp/undo_test_XXXXXX";
        dir = mkdtemp(tmpl);
        Win_ScriptAnswersClear();
    }
    void TearDown() override {
        UndoHistory_Free();
        Model3Edit_SlotsReset();
        ZQ.EditMode = 0;
        ZQ.EditSubMode = 0;
        std::filesystem::remove_all(dir);
        StudioTest::TearDown();
    }
    static void Push(const char* label) {
        snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
        Undo_Push();
    }
    static Model3* Live() { return Model3_Get(Model3Edit_SlotModelId(CurrentModelSlot)); }
    static const UNDO_HISTORY& H(int slot = 0) { return UndoHistories[slot]; }
    // Gives the live model `n` vertices (a change an operation would make).
    static void Vertices(int n) {
        Model3* m = Live();
        Model3_VertexArraysReserve(m, n);
        m->vertexCount = n;
    }
    std::vector<std::string> Labels(int slot = 0) {
        std::vector<std::string> out;
        for (int i = 0; i <= H(slot).last; i++) out.push_back(H(slot).entries[i].label);
        return out;
    }
};

TEST_F(UndoTest, ElevenPushesKeepTheNewestTenAndReleaseTheOldest) {
    int first = H().entries[0].snapshot;
    for (int i = 1; i <= 10; i++) Push(("step " + std::to_string(i)).c_str());
    EXPECT_EQ(H().current, 9);
    EXPECT_EQ(H().last, 9);
    EXPECT_EQ(Labels().front(), "step 1");
    EXPECT_EQ(Labels().back(), "step 10");
    Model3_FreeReleased();
    EXPECT_EQ(Model3_Get(first), nullptr);
    // Every kept snapshot is a model of its own.
    for (int i = 0; i < 10; i++)
        for (int j = i + 1; j < 10; j++) EXPECT_NE(H().entries[i].snapshot, H().entries[j].snapshot);
}

TEST_F(UndoTest, UndoRedoRestoreTheModelAndStopAtTheEnds) {
    Vertices(5);
    Push("a");
    Vertices(9);
    Push("b");
    Undo_Undo(0);
    EXPECT_EQ(Live()->vertexCount, 5);
    Undo_Undo(0);
    EXPECT_EQ(Live()->vertexCount, 0);
    Undo_Undo(0);                              // at the oldest entry: nothing changes
    EXPECT_EQ(H().current, 0);
    EXPECT_EQ(Live()->vertexCount, 0);
    Undo_Redo(0);
    Undo_Redo(0);
    Undo_Redo(0);                              // at the newest: nothing changes
    EXPECT_EQ(H().current, 2);
    EXPECT_EQ(Live()->vertexCount, 9);

    // Undo twice, then push: the undone steps leave the list.
    Undo_Undo(0);
    Undo_Undo(0);
    int undone = H().entries[1].snapshot;
    Push("c");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"３Ｄモデル編集", "c"}));
    Model3_FreeReleased();
    EXPECT_EQ(Model3_Get(undone), nullptr);

    // Outside the 3D model mode nothing moves.
    ZQ.EditMode = 0;
    Undo_Undo(0);
    EXPECT_EQ(H().current, 1);
}

TEST_F(UndoTest, ListClickStepsToTheEntryAndEmptySlotsAreHarmless) {
    for (int i = 1; i <= 4; i++) {
        Vertices(i);
        Push(("v" + std::to_string(i)).c_str());
    }
    Undo_StepTo(1);
    EXPECT_EQ(H().current, 1);
    EXPECT_EQ(Live()->vertexCount, 1);
    Undo_StepTo(99);                           // past the list: nothing
    Undo_StepTo(-1);
    EXPECT_EQ(H().current, 1);
    Undo_Undo(7);                              // a slot that never recorded a step
    Undo_Redo(7);
    Undo_Restore(7);
    EXPECT_EQ(H(7).current, -1);
}

TEST_F(UndoTest, LayerSwitchCreatesSlotsAndKeepsUnrecordedChanges) {
    Edit3D_SelectModelSlot(3);
    EXPECT_EQ(Model3Editor.modelSlotCount, 4);
    EXPECT_EQ(CurrentModelSlot, 3);
    for (int s = 1; s <= 3; s++) EXPECT_EQ(Labels(s), (std::vector<std::string>{"記録開始"})) << s;
    Edit3D_SelectModelSlot(0);
    Vertices(7);                                // changed, no step recorded
    Edit3D_SelectModelSlot(2);
    Edit3D_SelectModelSlot(0);
    EXPECT_EQ(Live()->vertexCount, 7);
    EXPECT_EQ(Labels().back(), "変更");
    EXPECT_EQ(H().current, 1);
    // Slots show their own model through their own object.
    EXPECT_NE(Model3Edit_SlotModelId(0), Model3Edit_SlotModelId(2));
    ASSERT_NE(SlotChara, nullptr);
    EXPECT_EQ(SlotChara->model, Model3Edit_SlotModelId(0));
}

TEST_F(UndoTest, ModelLoadsReplaceTheModelOnlyWhenTheyWork) {
    int sample = zqpfix::SampleModelMake();
    ASSERT_GE(sample, 0);
    std::string path = dir + "/sample.zqp";
    ASSERT_TRUE(ZQP_Save(Model3_Get(sample), path.c_str()));
    int vertices = Model3_Get(sample)->vertexCount;
    Model3_Release(sample);
    Text_FolderChange(dir.c_str());

    FileMenu_LoadModel3Name("sample.zqp");
    ASSERT_NE(Live(), nullptr);
    EXPECT_EQ(Live()->vertexCount, vertices);
    EXPECT_EQ(Labels().back(), "sample.zqp 読み込み");
    int loaded = Model3Edit_SlotModelId(0);

    // A truncated copy, a missing file and a file of another format: the model stays, no step.
    std::vector<uint8_t> bytes = zqpfix::FileRead(path);
    bytes.resize(bytes.size() / 2);
    zqpfix::FileWrite(dir + "/cut.zqp", bytes);
    zqpfix::FileWrite(dir + "/text.zqp", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    int steps = H().last;
    for (const char* bad : {"cut.zqp", "missing.zqp", "text.zqp"}) {
        FileMenu_LoadModel3Name(bad);
        EXPECT_EQ(Model3Edit_SlotModelId(0), loaded) << bad;
        ASSERT_NE(Live(), nullptr) << bad;
        EXPECT_EQ(Live()->vertexCount, vertices) << bad;
        EXPECT_EQ(H().last, steps) << bad;
    }

    // Saving: nothing loaded in the preview gives the message; with a model the save is byte-equal.
    Win_ScriptAnswerPush((dir + "/again.ZQP").c_str());
    FileMenu_CommandRun(40024);
    std::vector<uint8_t> a = zqpfix::FileRead(dir + "/again.ZQP");
    Win_ScriptAnswerPush((dir + "/again2.ZQP").c_str());
    FileMenu_CommandRun(40024);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, zqpfix::FileRead(dir + "/again2.ZQP"));
}

}  // namespace
