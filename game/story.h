// Everything the game shows in 2D and the scenes between stages: the overlay hook with its debug lines,
// the stage HUD, the talk box fed by "MSG" objects of the stage map, the story scenes (chapter texts
// page by page, or the cut-scene movie) and the title screen. Leans on the world (scene state, chapter,
// player), the library's images, text queue, 2D quads, fade, movie and 3D maps.
#pragma once
#include <cstdint>

struct STAGE_SCENE;
namespace Chara {
struct Base;
}

// ---- types ----
struct TALK_BOX {
    uint8_t shown = 0;
    char line[256] = {};        // UTF-8, as the map holds its text lines
    int32_t event = -1;         // placed object whose lines are shown, -1 none
    int32_t lineIndex = -1;     // its line shown now, -1 none
    int32_t map = -1;           // the 3D map that holds that object
};

struct TITLE_SCENE {
    int16_t done = 0;
    int32_t blink = 0;          // 1..100; "スタート" shows below 70
    int32_t image = -1;         // first image pool
};

inline constexpr int kStoryLineMax = 256;
inline constexpr int kStoryLineSize = 256;
inline constexpr int kStoryPageMax = 128;

// A chapter's text: lines as the file holds them (Shift-JIS, line break kept), and where pages start.
struct STORY_TEXT {
    int16_t done = 0;
    char lines[kStoryLineMax][kStoryLineSize] = {};
    int32_t lineCount = 0;
    int32_t pageStart[kStoryPageMax] = {};
    int32_t pageCount = 0;
    int32_t page = 0;
};

// Present while the chapter's story is the movie; the movie itself is the library's.
struct STORY_MOVIE {
    uint8_t failed = 0;         // the movie did not load: the chapter ends on the next update
};

struct STORY_SCENE {
    int32_t movieFlag = 0;
    STORY_TEXT* text = nullptr;
    STORY_MOVIE* movie = nullptr;

    STORY_SCENE() = default;
    ~STORY_SCENE();   // its text and movie go with it, however the scene ends
    STORY_SCENE(const STORY_SCENE&) = delete;
    STORY_SCENE& operator=(const STORY_SCENE&) = delete;
};

// ---- public functions ----
void Game_OverlayDraw();
void Hud_Draw(STAGE_SCENE* stage);

void TalkBox_Close();
void TalkBox_Set(const char* text);
// The talk of the "MSG" object nearest the player, on a right-button press with no line shown; true
// when it started (the same press then picks nothing up).
bool TalkBox_Start(Chara::Base* player);
void TalkBox_Advance();
void TalkBox_Draw();
// The x where a line of this many Shift-JIS bytes starts, centred on the screen.
int TalkBox_LineX(const char* utf8);

STORY_SCENE* Scene_StoryCreate();               // sets scene state 5, or 6 when the chapter has no story
void Scene_StoryLoad(STORY_SCENE* story);
void Scene_StoryUpdate(STORY_SCENE* story);     // next chapter's story once one ends; 6 when none is left
void Scene_StoryDelete(STORY_SCENE* story);
// The story file of a chapter: its folder under the data folder, file name and whether it is the movie;
// false for a chapter without a story.
bool Story_FileOf(int chapter, const char** folder, const char** file, bool* movie);
void StoryText_Load(STORY_TEXT* text, const char* folder, const char* file);
void StoryText_Update(STORY_TEXT* text);
void StoryText_Draw(STORY_SCENE* story);
// The lines page `page` prints (from its first line up to its '*' line) and the count the centring
// uses (the '*' line included); 0 lines for a page that does not exist.
void StoryText_PageLines(const STORY_TEXT* text, int page, int* first, int* printed, int* span);
void StoryMovie_Load(STORY_MOVIE* movie, const char* folder, const char* file);
void StoryMovie_Update(STORY_MOVIE* movie);

TITLE_SCENE* Scene_TitleCreate();               // sets scene state 2
void Scene_TitleUpdate(TITLE_SCENE* title);     // sets 3 after the click and fade-out
void Scene_TitleDraw(TITLE_SCENE* title);
void Scene_TitleDelete(TITLE_SCENE* title);
