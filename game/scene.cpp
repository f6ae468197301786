// Scene state machine and the game's update step: mouse look, the current scene's action, input
// ageing, removal requests and shots. Leans on the world, the pending scene modules and the
// library's pools for the clean-up between scenes.
#include "game/scene.h"

#include "game/input.h"
#include "game/shot.h"
#include "game/world.h"
#include "lib/core/image_pool.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/map3.h"

void Game_SceneFree() {
    Map3_FreeAll();
    World_CharaFreeAll();
    Game_WeaponClearAll();
    Effect_DataFreeAll();
    Effect_InstanceClearAll();
    Image_FreeAll();
    Model3_AllRelease();
    Chara_ReleaseAll();
    // Shots outlive the scene; the object ids they hold are about to be reused.
    Shot_ObjectsForget();
}

void Game_SceneStep() {
    switch (World.sceneState) {
        case kSceneStart:
            Game_Init();
            break;
        case kSceneTitleStart:
            if (!World.titleScene) World.titleScene = Scene_TitleCreate();
            break;
        case kSceneTitle:
            Scene_TitleUpdate(World.titleScene);
            break;
        case kSceneTitleEnd:
            Scene_TitleDelete(World.titleScene);
            World.titleScene = nullptr;
            World.sceneState = kSceneStoryStart;
            break;
        case kSceneStoryStart:
            if (!World.storyScene) World.storyScene = Scene_StoryCreate();
            break;
        case kSceneStory:
            Scene_StoryUpdate(World.storyScene);
            break;
        case kSceneStoryEnd:
            Game_SceneFree();
            Scene_StoryDelete(World.storyScene);
            World.storyScene = nullptr;
            if (World.chapter == 11) {
                World.sceneState = kSceneTitleStart;
                World.chapter = 0;
            } else {
                World.sceneState = kSceneStageStart;
            }
            World.stageKind = 0;
            break;
        case kSceneStageStart:
            // A stage change comes back here with the old stage scene still alive: it goes first, so
            // that only one scene object lives at a time.
            Scene_StageDelete(World.stageScene);
            World.stageScene = Scene_StageCreate();
            Scene_StageLoad(World.stageScene);
            break;
        case kSceneStage:
            Scene_StageUpdate(World.stageScene);
            break;
        case kSceneStageEnd:
            Game_SceneFree();
            Scene_StageDelete(World.stageScene);
            World.stageScene = nullptr;
            World.chapter += 1;
            World.sceneState = kSceneStoryStart;
            break;
        default:
            break;
    }
}

void Game_Frame() {
    World_ModelsPrepareLoaded();
    World.lookX = World.lookY = 0;
    Input_MouseLook();
    Game_SceneStep();
    for (Chara::Base* c : World.characters) Chara_InputAge(c);
    for (size_t i = 0; i < World.characters.size(); ++i) {
        Chara::Base* c = World.characters[i];
        if (c && c->removalRequest) {
            c->removalRequest = 0;
            World_CharaRemove((int)i);
        }
    }
    Shot_UpdateAll();
    World.lookX = World.lookY = 0;
}

// Shots draw themselves only while no movie plays.
void Game_SceneDraw() { Shot_DrawAll(); }
