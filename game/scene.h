// The scene state machine that sequences title, story chapters and stages, the per-update step of
// the game and the clean-up between scenes. Leans on the world object and the library's pools.
#pragma once

enum SceneState {
    kSceneStart = 0,
    kSceneTitleStart = 1,
    kSceneTitle = 2,
    kSceneTitleEnd = 3,
    kSceneStoryStart = 4,
    kSceneStory = 5,
    kSceneStoryEnd = 6,
    kSceneStageStart = 7,
    kSceneIdle = 8,
    kSceneStage = 9,
    kSceneStageEnd = 10,
};

void Game_Frame();
void Game_SceneDraw();
void Game_SceneFree();
// The action of the current scene state alone (Game_Frame runs it between mouse look and ageing).
void Game_SceneStep();
