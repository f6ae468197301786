// The scene state machine: start-up, stage change, stage end into the story, the return to the title
// after chapter 11, and the removal requests of the update step.
#include <gtest/gtest.h>

#include "game/input.h"
#include "game/scene.h"
#include "game/world.h"
#include "lib/core/library.h"
#include "lib/scene/mapdata.h"
#include "platform/win/mouse_look.h"

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        World_TestReset();
        Input_ActiveOverride(0);
    }
    void TearDown() override {
        World_TestReset();
        Input_ActiveOverride(-1);
    }
    // At most one scene object is alive, and the one that matches the state.
    void ExpectScenes(bool stage, bool story, bool title) {
        EXPECT_EQ(World.stageScene != nullptr, stage);
        EXPECT_EQ(World.storyScene != nullptr, story);
        EXPECT_EQ(World.titleScene != nullptr, title);
    }
};

TEST_F(SceneTest, FirstUpdateInitialisesSecondLoadsStageZero) {
    World.sceneState = kSceneStart;
    Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneStageStart);
    EXPECT_EQ(World.chapter, 7);
    EXPECT_NE(MapData_Get(World.mapSetId), nullptr);
    EXPECT_EQ(World.soundSlots.size(), 7u);
    EXPECT_EQ(LibConfig.ShaderMode, 1);
    EXPECT_EQ(LibConfig.Bloom, 1);
    ExpectScenes(false, false, false);
    Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneStage);
    EXPECT_EQ(World.stageKind, 0);
    ExpectScenes(true, false, false);
    // Nothing in the stage ends it: it stays.
    for (int i = 0; i < 5; ++i) Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneStage);
}

TEST_F(SceneTest, StageChangeNeverPassesThroughTheStory) {
    World.sceneState = kSceneStart;
    Game_Frame();
    Game_Frame();
    World.stageKind = 3;   // a "MOVE" event chose another stage
    World.sceneState = kSceneStageStart;
    Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneStage);
    EXPECT_EQ(World.chapter, 7);
    EXPECT_EQ(World.stageKind, 3);
    ExpectScenes(true, false, false);
}

TEST_F(SceneTest, ClearedStageLeadsToTheNextChaptersStoryThenStageZero) {
    World.sceneState = kSceneStart;
    Game_Frame();
    Game_Frame();
    World.stageKind = 2;
    World.chapter = 8;
    World.sceneState = kSceneStageEnd;
    Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneStoryStart);
    EXPECT_EQ(World.chapter, 9);
    ExpectScenes(false, false, false);
    Game_Frame();   // this chapter has no story: straight to its end
    EXPECT_EQ(World.sceneState, kSceneStoryEnd);
    ExpectScenes(false, true, false);
    Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneStageStart);
    EXPECT_EQ(World.stageKind, 0);
    ExpectScenes(false, false, false);
}

TEST_F(SceneTest, StoryOfChapterElevenReturnsToTheTitleAtChapterZero) {
    World.chapter = 11;
    World.stageKind = 4;
    World.sceneState = kSceneStoryStart;
    Game_Frame();
    Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneTitleStart);
    EXPECT_EQ(World.chapter, 0);
    EXPECT_EQ(World.stageKind, 0);
    Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneTitle);
    ExpectScenes(false, false, true);
    World.sceneState = kSceneTitleEnd;   // the click and the fade-out
    Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneStoryStart);
    EXPECT_EQ(World.chapter, 0);
    ExpectScenes(false, false, false);
}

TEST_F(SceneTest, StateEightDoesNothing) {
    World.sceneState = kSceneIdle;
    World.chapter = 5;
    Game_Frame();
    EXPECT_EQ(World.sceneState, kSceneIdle);
    EXPECT_EQ(World.chapter, 5);
    ExpectScenes(false, false, false);
}

TEST_F(SceneTest, RemovalRequestsRemoveAllButThePlayer) {
    World.sceneState = kSceneIdle;
    int player = World_CharaAdd(0, 1);
    int enemy = World_CharaAdd(3, 0);
    ASSERT_GE(player, 0);
    ASSERT_GE(enemy, 0);
    World.playerIndex = player;
    World_CharaGet(player)->hp = 0;   // down, never removed: no game-over scene
    World_CharaGet(player)->removalRequest = 1;
    World_CharaGet(enemy)->removalRequest = 1;
    Game_Frame();
    EXPECT_EQ(World_CharaGet(player)->removalRequest, 0);
    EXPECT_EQ(World_CharaGet(player)->active, 1);
    EXPECT_EQ(World_CharaGet(enemy)->removalRequest, 0);
    EXPECT_EQ(World_CharaGet(enemy)->active, 0);
    EXPECT_EQ(World.sceneState, kSceneIdle);
}

TEST_F(SceneTest, InactiveWindowFreesTheMouseAndLeavesNoLook) {
    World.sceneState = kSceneIdle;
    World.mouseCaptured = 1;
    Game_Frame();
    EXPECT_EQ(World.mouseCaptured, 0);
    EXPECT_EQ(World.lookX, 0.0f);
    EXPECT_EQ(World.lookY, 0.0f);
}

TEST_F(SceneTest, ATalkLineStopsTheLookButKeepsTheCapture) {
    Input_ActiveOverride(1);
    World.sceneState = kSceneIdle;
    World.mouseCaptured = 1;
    World.noTalkLine = 0;
    for (int i = 0; i < 3; ++i) {
        Game_Frame();
        EXPECT_EQ(World.mouseCaptured, 1);
        EXPECT_EQ(World.lookX, 0.0f);
        EXPECT_EQ(World.lookY, 0.0f);
    }
}

// The look is the pointer's relative motion, halved; motion made while a line shows is dropped, and the
// relative mode is on only while the game has the mouse.
TEST_F(SceneTest, MouseLookTakesRelativeMotionWhileTheGameHasTheMouse) {
    Input_ActiveOverride(1);
    World.mouseCaptured = 1;
    Win_MouseLookTake(nullptr, nullptr);
    Win_MouseLookAdd(10, -4);
    Input_MouseLook();
    EXPECT_TRUE(Win_MouseLookGet());
    EXPECT_FLOAT_EQ(World.lookX, 5.0f);
    EXPECT_FLOAT_EQ(World.lookY, -2.0f);
    World.lookX = World.lookY = 0;
    Input_MouseLook();
    EXPECT_EQ(World.lookX, 0.0f);   // the motion was taken once
    World.noTalkLine = 0;
    Win_MouseLookAdd(30, 30);
    Input_MouseLook();
    EXPECT_EQ(World.lookX, 0.0f);
    World.noTalkLine = 1;
    Input_MouseLook();
    EXPECT_EQ(World.lookX, 0.0f);   // not kept for after the talk
    Game_WndMsg(nullptr, WM_KEYUP, VK_ESCAPE, 0);   // a window: Esc frees the mouse
    if (WindowedGet()) {
        Input_MouseLook();
        EXPECT_FALSE(Win_MouseLookGet());
    }
    Input_ActiveOverride(0);
    Input_MouseLook();
    EXPECT_FALSE(Win_MouseLookGet());
    EXPECT_EQ(World.mouseCaptured, 0);
}

}  // namespace
