// Stage scenes: the table of stages, the stage load (map or map set, characters, weapons, the player
// and its arrival), the per-update step with the clear check and the "MOVE" events that lead to
// another stage, the light and post-effect animation, and the follow camera.
#pragma once
#include <cstdint>

struct STAGE_SCENE {
    int32_t petIcon = -1;        // second image pool
    int32_t sparkImage = -1;     // first image pool (also the world's)
    int32_t sparkImage2 = -1;    // second image pool, not drawn
    int32_t crosshair = -1;      // second image pool
    uint8_t moveLatch = 0;       // 1 once the player has stood outside every "MOVE" box
    uint8_t cleared = 0;
    uint8_t clearCheck = 0;      // the stage ends when no foe is left
    uint8_t randomSpawn = 0;     // butler robots appear at random
    float clock = 0;             // drives the post effect
};

STAGE_SCENE* Scene_StageCreate();
void Scene_StageLoad(STAGE_SCENE* scene);     // ends in scene state 9
void Scene_StageUpdate(STAGE_SCENE* scene);   // sets 7 (another stage) or 10 (cleared) after a fade-out
void Scene_StageDelete(STAGE_SCENE* scene);
void Camera_Follow();

// The stage kind a "MOVE" box's destination name leads to; `current` for an unknown name.
int Stage_MoveDestination(const char* name, int current);
