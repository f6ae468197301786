// Stage scene placeholders; lean on the world for the scene state.
#include "game/stage.h"

#include "game/world.h"

STAGE_SCENE* Scene_StageCreate() { return new STAGE_SCENE(); }
void Scene_StageLoad(STAGE_SCENE* scene) {
    if (scene) scene->kind = World.stageKind;
    World.sceneState = 9;
}
void Scene_StageUpdate(STAGE_SCENE*) {}
void Scene_StageDelete(STAGE_SCENE* scene) { delete scene; }
