// Stage scenes: map load, events and the follow camera. Not written yet: a stage loads nothing and
// goes straight to play, where nothing happens until the scene state is changed.
#pragma once

struct STAGE_SCENE {
    int kind = 0;
};

STAGE_SCENE* Scene_StageCreate();
void Scene_StageLoad(STAGE_SCENE* scene);     // sets scene state 9
void Scene_StageUpdate(STAGE_SCENE* scene);   // sets 7 (stage change) or 10 (cleared)
void Scene_StageDelete(STAGE_SCENE* scene);
