// Title screen, story pages, talk box and HUD. Not written yet: the title waits, a chapter has no
// story and the overlay draws nothing.
#pragma once
#include <cstdint>

struct TITLE_SCENE {
    int fade = 0;
};
struct STORY_SCENE {
    int chapter = 0;
};
struct TALK_BOX {
    uint8_t open = 0;
};

TITLE_SCENE* Scene_TitleCreate();             // sets scene state 2
void Scene_TitleUpdate(TITLE_SCENE* scene);   // sets 3 after the click and fade-out
void Scene_TitleDelete(TITLE_SCENE* scene);
STORY_SCENE* Scene_StoryCreate();             // sets 5, or 6 when the chapter has no story
void Scene_StoryUpdate(STORY_SCENE* scene);   // sets 6 when the story is done
void Scene_StoryDelete(STORY_SCENE* scene);
void Game_OverlayDraw();
