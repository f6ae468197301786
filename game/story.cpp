// Title, story and HUD placeholders; lean on the world for the scene state and chapter.
#include "game/story.h"

#include "game/world.h"

TITLE_SCENE* Scene_TitleCreate() {
    World.sceneState = 2;
    return new TITLE_SCENE();
}
void Scene_TitleUpdate(TITLE_SCENE*) {}
void Scene_TitleDelete(TITLE_SCENE* scene) { delete scene; }

STORY_SCENE* Scene_StoryCreate() {
    STORY_SCENE* s = new STORY_SCENE();
    s->chapter = World.chapter;
    World.sceneState = 6;
    return s;
}
void Scene_StoryUpdate(STORY_SCENE*) {}
void Scene_StoryDelete(STORY_SCENE* scene) { delete scene; }

void Game_OverlayDraw() {}
