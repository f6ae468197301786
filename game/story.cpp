// The game's 2D: overlay hook and debug lines, stage HUD, talk box, story scenes and title. Leans on the
// world, the library's image pools, text queue, 2D quads, fade, movie and 3D maps, and the CP932 text
// layer (story files and centring count Shift-JIS bytes, as the screen layout was made for them).
#include "game/story.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/scene.h"
#include "game/stage.h"
#include "game/world.h"
#include "lib/core/image_pool.h"
#include "lib/draw/image_draw.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model3.h"
#include "lib/draw/light.h"
#include "lib/draw/primitives.h"
#include "lib/render/render_frame.h"
#include "lib/draw/text.h"
#include "lib/scene/chara.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "lib/scene/movie.h"
#include "platform/text/text.h"

// ---- state ----
namespace {

// Draws the 2D layer and runs the talk box, the story chapters and the title. Game_OverlayDraw
// picks the drawing by World.sceneState, while the update functions turn clicks into page turns or
// a fade-out and set an end state once the screen is dark. A story scene plays one chapter after
// another, stepping World.chapter, until it meets a chapter without a table row. The talk box
// lives in World.talkBox, and World.noTalkLine is kept as the opposite of its `shown` flag.
struct StoryFile {
    int chapter;
    const char* folder;
    const char* file;
    bool movie;
};

// A chapter without a row ends the run of stories. Starting at 0, chapters 0, 1 and 2 play in turn
// and the lookup for 3 fails, which sets kSceneStoryEnd.
const StoryFile kStories[] = {
    {0, "Vantelmoride/Story", "opening.txt", false},   {1, "Vantelmoride/Story", "story1.txt", false},
    {2, "Vantelmoride/Movie", "兵士.ZQV", true},         {5, "Vantelmoride/Story", "story1_end.txt", false},
    {6, "Vantelmoride/Story", "story2.txt", false},    {8, "Vantelmoride/Story", "story2_mirel.txt", false},
    {10, "Vantelmoride/Story", "ending.txt", false},
};

const char kHelpPet[] = "移動(矢印キー,WASD)　攻撃(マウス左)　防御(マウス右)";
const char kHelpAction[] =
    "移動(矢印キー,WASD)　走る(マウス右を押しながら移動)　攻撃(マウス左)　武器を拾う(マウス右)　終了(ESC)";

// ---- internal helpers ----
Chara::Base* Player() { return World_CharaGet(World.playerIndex); }

void DataSubFolderEnter(const char* folder) {
    char path[768];
    std::snprintf(path, sizeof path, "%s/%s", ZQ.DataFolder, folder);
    FolderChange(path);
}

// A fade-out that has reached 0 (a fade-in that has yet to rise is not one).
bool FadedOut() { return ZQ.FadeLevel <= 0 && ZQ.FadeSpeed <= 0; }

// These are the two ranges of first bytes of two-byte characters. The values from 0xA0 to 0xDF
// between them are single bytes, which include half-width katakana.
bool Cp932Lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The length of `s` up to the last whole Shift-JIS character: a cut lead byte is left out.
size_t Cp932WholeLength(const char* s, size_t length) {
    // Walks from the start because a second byte may have the same value as a lead byte or a plain
    // letter, so the end alone tells nothing. The bytes 41 82 A0 82 give 3: the last one is a lead
    // byte without its partner.
    size_t i = 0;
    while (i < length) {
        size_t step = Cp932Lead((uint8_t)s[i]) ? 2 : 1;
        if (i + step > length) break;
        i += step;
    }
    return i;
}

// One stored line for the screen: UTF-8, without its line break; bad bytes become the text layer's
// replacement.
void LineForScreen(const char* line, char* out, int outSize) {
    // The search for the end is bounded by the size of a stored line.
    size_t n = strnlen(line, kStoryLineSize);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
    Text_Cp932ToUtf8(line, (int)n, out, outSize);
}

// The placed object nearest to `p` in x-z among the maps a talk can come from: the stage map, or each
// map of the map set when the stage has none.
bool TalkNearest(const Vec3& p, int* mapId, int* place, float* distance) {
    // A stage map rules out the map set. From a set, at most 64 maps are looked at and further
    // ones are ignored.
    int candidates[64];
    int count = 0;
    if (Map3_Get(World.stageMapId)) {
        candidates[count++] = World.stageMapId;
    } else if (MAPDATA* set = MapData_Get(World.mapSetId)) {
        for (const MAPDATA_ENTRY& e : set->entries)
            if (count < 64 && Map3_Get(e.map)) candidates[count++] = e.map;
    }
    // The three outputs are written only when something is found, so they may be used only after a
    // true result.
    bool found = false;
    for (int k = 0; k < count; ++k) {
        MAP3_DATA* map = Map3_Get(candidates[k]);
        for (size_t i = 0; i < map->places.size(); ++i) {
            // Places without a character object cannot be talked to and are skipped. Whether the
            // object has a message is not looked at here.
            CHARA_OBJECT* o = Chara_Get(map->places[i].chara);
            if (!o) continue;
            float d = std::hypot(o->position.x - p.x, o->position.z - p.z);
            if (!found || d < *distance) {
                found = true;
                *distance = d;
                *mapId = candidates[k];
                *place = (int)i;
            }
        }
    }
    return found;
}

// Looks the place up again from the stored ids on each call instead of keeping a pointer. If the
// map is gone or the index no longer fits, the result is null and the next click closes the box.
const MAP3_PLACE* TalkPlace() {
    MAP3_DATA* map = Map3_Get(World.talkBox.map);
    if (!map || World.talkBox.event < 0 || World.talkBox.event >= (int)map->places.size()) return nullptr;
    return &map->places[(size_t)World.talkBox.event];
}

}  // namespace

// ---- overlay and HUD ----
void Game_OverlayDraw() {
    // Scene drawing stops while a movie plays or its end has not been acknowledged yet; the debug
    // lines below are printed in any case.
    if (MovieData_PlayStateGet() == 0) {
        switch (World.sceneState) {
            case kSceneTitle: Scene_TitleDraw(World.titleScene); break;
            case kSceneStory: StoryText_Draw(World.storyScene); break;
            case kSceneStage: Hud_Draw(World.stageScene); break;
            default: break;
        }
    }
    MAPDATA* set = MapData_Get(World.mapSetId);
    Text_Print(16, 16, "%dFPS", FpsGet());
    Text_Print(16, 50, "MapData/Map3 %d", set ? (int)set->entries.size() : 0);
    Text_Print(16, 75, "        Map3 %d", Map3_Count());
    Text_Print(16, 100, "CharaObject %d/%d", Chara_UsedCount(), Chara_Count());
    Text_Print(16, 125, "描画モデル %d", DrawModelCount_Get());
    Text_Print(16, 150, "描画ポリゴン %d", DrawPolyCount_Get());
}

void Hud_Draw(STAGE_SCENE* stage) {
    Chara::Base* player = Player();
    if (!World.actionMode) {
        if (stage) ImagePool2_Draw(stage->petIcon, 24, -16);
        if (player && player->hp > 0 && player->maxHp > 0) {
            Image_SetTexture(-1);
            // The bar runs from x = 144 to 1224, a width of 1080. With hp 333 of 999 the right end
            // is 144 + 360 = 504. The maxHp test above keeps the division from meeting zero.
            float e = 144.0f + std::floor(1080.0f * (float)player->hp / (float)player->maxHp);
            Quad2D_Draw(144, 24, 255, 0, 0, 64, 0, 0, e, 24, 255, 0, 0, 192, 0, 0, e, 48, 255, 0, 0, 255, 0, 0, 144,
                        48, 128, 0, 128, 128, 0, 0);
        }
        Text_Print(20, 680, "%s", kHelpPet);
    } else if (World.noTalkLine) {
        // State 2 has no crosshair; it is the state in which Camera_Follow backs off and stops
        // turning the player.
        if (stage && player && (player->state == 0 || player->state == 1 || player->state == 3))
            ImagePool2_Draw(stage->crosshair, 608, 360);
        if (player && player->weapon >= 0 && player->weapon < (int)World.weapons.size()) {
            int ammo = World.weapons[(size_t)player->weapon].ammo;
            if (ammo < 1) Text_ColorSet(255, 0, 0, 255);
            Text_Print(20, 640, "弾数 %d", ammo);
            // Back to white at once, or the red of an empty weapon would carry over to the help
            // line.
            Text_ColorSet(255, 255, 255, 255);
        }
        Text_Print(20, 680, "%s", kHelpAction);
    }
    TalkBox_Draw();
}

// ---- talk box ----
void TalkBox_Close() {
    // Resets the place as well as the text, so that no later click goes on with an old
    // conversation. The stage load relies on this before it frees the maps.
    TALK_BOX& box = World.talkBox;
    box.shown = 0;
    std::memset(box.line, 0, sizeof box.line);
    box.event = -1;
    box.lineIndex = -1;
    box.map = -1;
    World.noTalkLine = 1;
}

// Changes only the text and the two flags. The map, place and line index stay as they are, which
// lets TalkBox_Advance call this for each new line. A null text shows an empty line.
void TalkBox_Set(const char* text) {
    TALK_BOX& box = World.talkBox;
    box.shown = 1;
    std::memset(box.line, 0, sizeof box.line);
    Text_CopyUtf8(box.line, sizeof box.line, text ? text : "");
    World.noTalkLine = 0;
}

// Opens a box only on the update where the right button's value is 1 and no line is up. False
// leaves the box untouched.
bool TalkBox_Start(Chara::Base* player) {
    if (!player || !player->object || player->input[kInputRightButton] != 1) return false;
    if (!World.noTalkLine || World.talkBox.shown) return false;
    int mapId = -1, place = -1;
    float distance = 0;
    // Only the nearest object counts, and it must be closer than 15 in x-z. If it has no message,
    // one further away is not tried.
    if (!TalkNearest(player->object->position, &mapId, &place, &distance) || distance >= 15) return false;
    const MAP3_PLACE& p = Map3_Get(mapId)->places[(size_t)place];
    // The first row is the marker "MSG" and the spoken lines follow it, which is why lineIndex
    // starts at 1.
    if (p.rows.size() < 2 || std::strcmp(p.rows[0].text, "MSG") != 0) return false;
    World.talkBox.map = mapId;
    World.talkBox.event = place;
    World.talkBox.lineIndex = 1;
    TalkBox_Set(p.rows[1].text);
    return true;
}

void TalkBox_Advance() {
    TALK_BOX& box = World.talkBox;
    Chara::Base* player = Player();
    if (!box.shown || !player || player->input[kInputLeftButton] != 1) return;
    // The click is used up here, so code that reads the player's input after this does not take it
    // for an attack.
    player->input[kInputLeftButton] = 0;
    const MAP3_PLACE* place = TalkPlace();
    // With the rows MSG, A, B the box opens on A at index 1, the first click moves to 2 and shows
    // B, and the second reaches 3, the row count, and closes. A box without a valid place closes
    // on the first click.
    if (place && box.lineIndex >= 0) {
        box.lineIndex += 1;
        if (box.lineIndex < (int)place->rows.size()) {
            TalkBox_Set(place->rows[(size_t)box.lineIndex].text);
            return;
        }
    }
    TalkBox_Close();
}

int TalkBox_LineX(const char* utf8) {
    char sjis[512];
    Text_Utf8ToCp932(utf8, (int)std::strlen(utf8), sjis, sizeof sjis);
    // Centres the line on x = 640, counting 8 pixels per Shift-JIS byte, so half the width is 4
    // per byte. Ten two-byte characters are 20 bytes and start at 560.
    return 640 - 4 * (int)std::strlen(sjis);
}

void TalkBox_Draw() {
    if (!World.talkBox.shown) return;
    Text_Print(TalkBox_LineX(World.talkBox.line), 640, "%s", World.talkBox.line);
}

// ---- story scenes ----
bool Story_FileOf(int chapter, const char** folder, const char** file, bool* movie) {
    // The outputs are left alone when no row matches.
    for (const StoryFile& s : kStories)
        if (s.chapter == chapter) {
            *folder = s.folder;
            *file = s.file;
            *movie = s.movie;
            return true;
        }
    return false;
}

STORY_SCENE* Scene_StoryCreate() {
    STORY_SCENE* story = new STORY_SCENE();
    // Not drawn: it only carries the clicks that turn the pages.
    World.playerIndex = World_CharaAdd(0, 1);
    if (Chara::Base* p = Player()) Chara_VisibleSet(p->object, 0);
    // May set kSceneStoryEnd at once when the current chapter has no row; the scene is returned
    // all the same.
    Scene_StoryLoad(story);
    return story;
}

// Expects `text` and `movie` to be null, since it overwrites one of them without deleting it.
// Scene_StoryUpdate frees and clears both before calling it again.
void Scene_StoryLoad(STORY_SCENE* story) {
    story->movieFlag = 0;
    const char* folder = nullptr;
    const char* file = nullptr;
    bool movie = false;
    if (!Story_FileOf(World.chapter, &folder, &file, &movie)) {
        World.sceneState = kSceneStoryEnd;
        return;
    }
    if (movie) {
        story->movieFlag = 1;
        story->movie = new STORY_MOVIE();
        StoryMovie_Load(story->movie, folder, file);
    } else {
        story->text = new STORY_TEXT();
        StoryText_Load(story->text, folder, file);
    }
    FadeSet(0);
    FadeSpeedSet(0.02f);
    World.sceneState = kSceneStory;
    ZQ.FrameTimeReset();
}

// Updates the one part that is loaded, then moves on in the same call if that part ended. When the
// next chapter has no row, the state is still kSceneStoryEnd on return; the scene should be left
// then, as a further call would step the chapter again.
void Scene_StoryUpdate(STORY_SCENE* story) {
    if (!story) return;
    if (story->movie) StoryMovie_Update(story->movie);
    else if (story->text) StoryText_Update(story->text);
    if (World.sceneState != kSceneStoryEnd) return;
    delete story->text;
    delete story->movie;
    story->text = nullptr;
    story->movie = nullptr;
    World.chapter += 1;
    Scene_StoryLoad(story);
}

STORY_SCENE::~STORY_SCENE() {
    delete text;
    delete movie;
}

void Scene_StoryDelete(STORY_SCENE* story) { delete story; }

void StoryText_Load(STORY_TEXT* text, const char* folder, const char* file) {
    Game_BgmPlay(World.chapter == 10 ? 4 : 1);
    text->page = 0;
    DataSubFolderEnter(folder);
    std::FILE* f = Text_FileOpen(file, "rb");
    if (!f) {
        ZQ.LogPrint("Story: cannot open \"%s/%s\"", folder, file);
        return;
    }
    text->pageCount = 1;
    text->pageStart[0] = 0;
    char chunk[kStoryLineSize];
    // A chunk holds at most kStoryLineSize - 1 bytes, and each chunk takes a line slot of its own,
    // so a long line fills several. Reading stops when the slots run out.
    while (text->lineCount < kStoryLineMax && std::fgets(chunk, sizeof chunk, f)) {
        size_t n = std::strlen(chunk);
        // A line longer than a chunk goes on in the next one; never split a two-byte character there.
        if (n > 0 && chunk[n - 1] != '\n') {
            // At most one byte can be cut off, a lone lead byte, and one pushed-back byte is what
            // the C library guarantees. The test for `whole` above 0 matters when the chunk is
            // nothing but that byte: pushing it back would read it again and again until the slots
            // were full.
            size_t whole = Cp932WholeLength(chunk, n);
            if (whole < n && whole > 0) {
                std::ungetc((uint8_t)chunk[whole], f);
                chunk[whole] = 0;
                n = whole;
            }
        }
        char* line = text->lines[text->lineCount];
        std::memcpy(line, chunk, n + 1);
        text->lineCount += 1;
        // The next page starts on the line after the '*'. The lines A, *, B, * give starts 0, 2
        // and 4, so a file that ends with '*' has an empty last page.
        if (line[0] == '*' && text->pageCount < kStoryPageMax) text->pageStart[text->pageCount++] = text->lineCount;
    }
    std::fclose(f);
}

void StoryText_PageLines(const STORY_TEXT* text, int page, int* first, int* printed, int* span) {
    *first = 0;
    *printed = 0;
    *span = 0;
    // A missing text or a page out of range gives three zeros, so the caller prints nothing.
    if (!text || page < 0 || page >= text->pageCount) return;
    int start = text->pageStart[page];
    int i = start;
    while (i < text->lineCount && text->lines[i][0] != '*') ++i;
    *first = start;
    *printed = i - start;
    // The page's '*' line counts, as the start of the next page does.
    *span = (i < text->lineCount ? i + 1 : i) - start;
}

void StoryText_Draw(STORY_SCENE* story) {
    if (!story || story->movieFlag || !story->text) return;
    const STORY_TEXT* text = story->text;
    int first = 0, printed = 0, span = 0;
    StoryText_PageLines(text, text->page, &first, &printed, &span);
    for (int i = 0; i < printed; ++i) {
        // One CP932 byte becomes at most three bytes of UTF-8, as half-width katakana do.
        char line[kStoryLineSize * 3];
        LineForScreen(text->lines[first + i], line, sizeof line);
        // The block is moved up by 12 for each line in the span. Three lines and their '*' give a
        // span of 4, so the first line is at 280 - 48 = 232 and the next ones follow at steps of
        // 28.
        Text_Print(320, 280 + 28 * i - 12 * span, "%s", line);
    }
}

void StoryText_Update(STORY_TEXT* text) {
    Chara::Base* player = Player();
    if (player && player->input[kInputLeftButton] == 1) {
        text->page += 1;
        // The page after the last '*' is never shown. With 3 pages the clicks lead from 0 to 1,
        // and the next one sets `done` and keeps page 1 on screen during the fade-out. Further
        // clicks do not restart the fade.
        if (text->page >= text->pageCount - 1) {
            text->page = text->pageCount - 2 < 0 ? 0 : text->pageCount - 2;
            if (!text->done) FadeOutStart(0.02f);
            text->done = 1;
        }
    }
    if (text->done && FadedOut()) World.sceneState = kSceneStoryEnd;
}

void StoryMovie_Load(STORY_MOVIE* movie, const char* folder, const char* file) {
    DataSubFolderEnter(folder);
    if (!MovieLoad(&MovieData, file)) {
        // Nothing would ever end the play state: the chapter ends instead.
        ZQ.LogPrint("Story: the movie \"%s/%s\" was not loaded; the chapter ends", folder, file);
        movie->failed = 1;
    }
    FadeSet(0);
    FadeSpeedSet(0.02f);
    ZQ.FrameTimeReset();
}

void StoryMovie_Update(STORY_MOVIE* movie) {
    // The finished state is put back to 0 here, because Game_OverlayDraw draws no scene while it
    // is anything else.
    if (movie->failed || MovieData_PlayStateGet() == 2) {
        if (MovieData_PlayStateGet() == 2) MovieData_PlayStateSet(0);
        // Scene_StoryUpdate tests this right after the call, so the next chapter is loaded in the
        // same update, without a fade-out.
        World.sceneState = kSceneStoryEnd;
    }
    // The same light offset as in a stage, here around the origin, since no visible player is
    // followed.
    World.lightPosition[0] = -80;
    World.lightPosition[1] = 240;
    World.lightPosition[2] = -200;
    Light_PositionSet2(Vec3{-80, 240, -200});
    ShadowLightPositionSet(Vec3{0, 0, 0});
    Light_AmbientSet(0.4f, 0.4f, 0.4f);
    ZQ.ShadowColorSet(0, 0, 0, 0.3f);
}

// ---- title ----
TITLE_SCENE* Scene_TitleCreate() {
    TITLE_SCENE* title = new TITLE_SCENE();
    Game_BgmPlay(0);
    FolderChange(ZQ.DataFolder);
    FolderChange("Vantelmoride");
    title->image = Image_LoadPath("title.jpg");
    if (title->image < 0) ZQ.LogPrint("Title: \"title.jpg\" not loaded");
    FadeSet(0);
    FadeSpeedSet(0.02f);
    World.sceneState = kSceneTitle;
    return title;
}

void Scene_TitleDraw(TITLE_SCENE* title) {
    if (!title) return;
    Image_Draw(&title->image, 320, 80);
    // Counts draws, not time, from 1 to 100 and round again: the text shows for 69 of them and is
    // hidden for 31.
    title->blink += 1;
    if (title->blink > 100) title->blink = 1;
    if (title->blink < 70) Text_Print(590, 620, "スタート");
}

void Scene_TitleUpdate(TITLE_SCENE* title) {
    if (!title) return;
    if (MovieData_PlayStateGet() != 0) {
        if (MovieData_PlayStateGet() == 2) MovieData_PlayStateSet(0);
        return;
    }
    // A click counts only after the full fade-in and only once; `done` then makes the end wait
    // until the fade-out has finished.
    if (ZQ.MouseLeft && ZQ.FadeLevel >= 1 && !title->done) {
        Game_SePlay(0, 0);
        title->done = 1;
        FadeOutStart(0.02f);
    }
    if (title->done && FadedOut()) World.sceneState = kSceneTitleEnd;
}

void Scene_TitleDelete(TITLE_SCENE* title) { delete title; }
