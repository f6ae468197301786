// Story scenes on story files written here: paging by clicks, the vertical centring of each page,
// consecutive chapters, bad files (missing, no '*', too many lines or pages, bad Shift-JIS, a line
// longer than a read), a movie that does not load; the title's blink and click; the talk box opened
// from a "MSG" object, advanced and closed, and its interplay with the weapon pick-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/chara_classes.h"
#include "game/input.h"
#include "game/scene.h"
#include "game/shot.h"
#include "game/stage.h"
#include "game/story.h"
#include "game/world.h"
#include "lib/core/library.h"
#include "lib/draw/text.h"
#include "lib/scene/movie.h"
#include "shot_fixture.h"

namespace fs = std::filesystem;

namespace {

class StoryTest : public ::testing::Test {
protected:
    fs::path root;
    char savedData[256] = {};

    void SetUp() override {
        shotfix::PoolsClear();
        Text_TestReset();
        std::memcpy(savedData, ZQ.DataFolder, sizeof savedData);
        root = fs::temp_directory_path() / ("vant_story_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Vantelmoride" / "Story");
        std::snprintf(ZQ.DataFolder, sizeof ZQ.DataFolder, "%s", root.string().c_str());
        Input_ActiveOverride(0);
        FadeSet(1);
    }
    void TearDown() override {
        CharaWeaponHooks_Default();
        shotfix::PoolsClear();
        Text_TestReset();
        Movie_Reset(&MovieData);
        std::memcpy(ZQ.DataFolder, savedData, sizeof savedData);
        Input_ActiveOverride(-1);
        FadeSet(1);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void StoryWrite(const char* file, const std::string& bytes) {
        std::FILE* f = std::fopen((root / "Vantelmoride" / "Story" / file).string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // One update as the main loop runs it: the game's step, then the fade.
    void Update() {
        Game_Frame();
        Fade_Step();
    }
    void Click() {
        Game_WndMsg(nullptr, WM_LBUTTONDOWN, 0, 0);
        Update();
        Game_WndMsg(nullptr, WM_LBUTTONUP, 0, 0);
        Update();
    }
    // Updates until the fade has run its course (at most `limit`).
    void Settle(int limit = 120) {
        for (int i = 0; i < limit && ZQ.FadeSpeed != 0; ++i) Update();
    }
    // The lines the story page queues: text and y, in order.
    std::vector<std::pair<std::string, int>> PageShown() {
        TextQueue.clear();
        StoryText_Draw(World.storyScene);
        std::vector<std::pair<std::string, int>> out;
        for (const TEXT_ENTRY& e : TextQueue) {
            EXPECT_EQ(e.x, 320);
            out.emplace_back(e.text, e.y);
        }
        TextQueue.clear();
        return out;
    }
    void StoryStart(int chapter) {
        World.chapter = chapter;
        World.sceneState = kSceneStoryStart;
        Update();
        ASSERT_NE(World.storyScene, nullptr);
    }
};

TEST_F(StoryTest, FourLineFileShowsTwoPagesCentredAndAClickOnTheLastEndsIt) {
    StoryWrite("opening.txt", "first\r\n*\r\nsecond\r\n*\r\n");
    StoryStart(0);
    EXPECT_EQ(World.sceneState, kSceneStory);
    EXPECT_EQ(World.storyScene->text->pageCount, 3);
    Settle();
    // One printed line and its '*' line: lifted by 12 per line of the page.
    EXPECT_EQ(PageShown(), (std::vector<std::pair<std::string, int>>{{"first", 280 - 24}}));
    Click();
    EXPECT_EQ(World.storyScene->text->page, 1);
    EXPECT_EQ(PageShown(), (std::vector<std::pair<std::string, int>>{{"second", 280 - 24}}));
    EXPECT_EQ(World.storyScene->text->done, 0);
    Click();
    EXPECT_EQ(World.storyScene->text->page, 1);
    EXPECT_EQ(World.storyScene->text->done, 1);
    EXPECT_EQ(World.sceneState, kSceneStory);   // the fade-out first
    Settle();
    Update();
    // Chapter 1 has no file here: an empty story that waits for its click.
    EXPECT_EQ(World.chapter, 1);
    EXPECT_EQ(World.sceneState, kSceneStory);
}

TEST_F(StoryTest, PagesOfSeveralLinesCentreOnTheirLineCount) {
    StoryWrite("opening.txt", "a\nb\nc\n*\nd\n*\n");
    StoryStart(0);
    auto shown = PageShown();
    ASSERT_EQ(shown.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown[(size_t)i].second, 280 + 28 * i - 12 * 4);
    EXPECT_EQ(shown[2].first, "c");
}

TEST_F(StoryTest, ConsecutiveChaptersPlayInTurnThenTheFirstWithoutStoryEndsTheScene) {
    StoryWrite("story1_end.txt", "five\n*\n");
    StoryWrite("story2.txt", "six\n*\n");
    StoryStart(5);
    EXPECT_EQ(PageShown()[0].first, "five");
    Click();
    Settle();
    Update();
    EXPECT_EQ(World.chapter, 6);
    EXPECT_EQ(World.sceneState, kSceneStory);
    Settle();
    EXPECT_EQ(PageShown()[0].first, "six");
    Click();
    Settle();
    Update();
    EXPECT_EQ(World.chapter, 7);   // no story: the stage of chapter 7 comes next
    EXPECT_EQ(World.sceneState, kSceneStoryEnd);
    Update();
    EXPECT_EQ(World.sceneState, kSceneStageStart);
    EXPECT_EQ(World.storyScene, nullptr);
}

// Files that do not follow the format: each shows what it can and ends on a click.
TEST_F(StoryTest, BadStoryFiles) {
    std::string many, pages, longLine;
    for (int i = 0; i < 300; ++i) many += "line " + std::to_string(i) + "\n";
    for (int i = 0; i < 200; ++i) pages += "p" + std::to_string(i) + "\n*\n";
    for (int i = 0; i < 150; ++i) longLine += "\x82\xa0";   // あ x 150: 300 bytes, longer than a read
    longLine += "\n*\n";
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
        int lines, pageCount;
        const char* firstShown;   // first line page 0 prints, null none
        int clicks;               // clicks that end the story
    };
    const Case cases[] = {
        {"missing", false, "", 0, 0, nullptr, 1},
        {"no page break", true, "one\ntwo\nthree\n", 3, 1, "one", 1},
        {"300 lines", true, many, 256, 1, "line 0", 1},
        {"200 pages", true, pages, 256, 128, "p0", 127},
        {"bad bytes", true, "ok\x80\xff!\n*\n", 2, 2, "ok??!", 1},
        {"line past a read", true, longLine, 3, 2, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shotfix::PoolsClear();
        fs::remove(root / "Vantelmoride" / "Story" / "opening.txt");
        if (c.present) StoryWrite("opening.txt", c.bytes);
        StoryStart(0);
        const STORY_TEXT* t = World.storyScene->text;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->lineCount, c.lines);
        EXPECT_EQ(t->pageCount, c.pageCount);
        auto shown = PageShown();
        if (c.firstShown) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown[0].first, c.firstShown);
        }
        int clicks = 0;
        while (World.chapter == 0 && clicks < 300) {
            Click();
            ++clicks;
            if (World.storyScene && World.storyScene->text) {
                // Every page of a capped file still draws inside its table.
                PageShown();
                if (World.storyScene->text->done) Settle();
            }
            Update();
        }
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(World.chapter, 1);
    }
}

TEST_F(StoryTest, ALongLineIsCutBetweenTwoByteCharacters) {
    std::string s;
    for (int i = 0; i < 150; ++i) s += "\x82\xa0";
    StoryWrite("opening.txt", s + "\n*\n");
    StoryStart(0);
    const STORY_TEXT* t = World.storyScene->text;
    ASSERT_EQ(t->lineCount, 3);
    // 254 bytes (127 characters) in the first read, the rest whole in the next.
    EXPECT_EQ(std::strlen(t->lines[0]), 254u);
    EXPECT_EQ(std::string(t->lines[1]), s.substr(254) + "\n");
    auto shown = PageShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first.find('?'), std::string::npos);
    EXPECT_EQ(shown[1].first.find('?'), std::string::npos);
}

TEST_F(StoryTest, AMovieThatDoesNotLoadEndsItsChapter) {
    fs::create_directories(root / "Vantelmoride" / "Movie");
    {
        std::FILE* f = std::fopen((root / "Vantelmoride" / "Movie" / "兵士.ZQV").string().c_str(), "wb");
        std::fputs("not a movie", f);
        std::fclose(f);
    }
    StoryStart(2);
    EXPECT_EQ(World.storyScene->movieFlag, 1);
    for (int i = 0; i < 3 && World.chapter == 2; ++i) Update();
    EXPECT_EQ(World.chapter, 3);
    EXPECT_EQ(World.sceneState, kSceneStoryEnd);
}

TEST_F(StoryTest, TheEndingLeadsBackToTheTitleWhichStartsOver) {
    StoryWrite("ending.txt", "fin\n*\n");
    StoryStart(10);
    Settle();
    EXPECT_EQ(PageShown()[0].first, "fin");
    Click();
    Settle();
    for (int i = 0; i < 4 && World.sceneState != kSceneTitle; ++i) Update();
    EXPECT_EQ(World.sceneState, kSceneTitle);
    EXPECT_EQ(World.chapter, 0);
    ASSERT_NE(World.titleScene, nullptr);
    EXPECT_EQ(World.storyScene, nullptr);
}

TEST_F(StoryTest, TitleBlinksSixtyNineOfAHundredAndStartsChapterZeroAfterTheClick) {
    World.sceneState = kSceneTitleStart;
    Update();   // no title image: the screen goes on without it
    ASSERT_NE(World.titleScene, nullptr);
    EXPECT_EQ(World.sceneState, kSceneTitle);
    int shown = 0;
    for (int i = 0; i < 300; ++i) {
        TextQueue.clear();
        Scene_TitleDraw(World.titleScene);
        for (const TEXT_ENTRY& e : TextQueue) shown += std::strcmp(e.text, "スタート") == 0 && e.x == 590 && e.y == 620;
    }
    EXPECT_EQ(shown, 3 * 69);
    Settle();
    ZQ.MouseLeft = 1;
    Update();
    ZQ.MouseLeft = 0;
    EXPECT_EQ(World.titleScene->done, 1);
    Settle();
    for (int i = 0; i < 3; ++i) Update();   // title end, then the story of chapter 0
    EXPECT_EQ(World.titleScene, nullptr);
    EXPECT_EQ(World.chapter, 0);
    EXPECT_NE(World.storyScene, nullptr);
}

// A map with placed objects near the origin, each with a character object and text lines.
class TalkTest : public StoryTest {
protected:
    int map = -1;
    Chara::Base* player = nullptr;

    void SetUp() override {
        StoryTest::SetUp();
        Shot_CharaHooksInstall();
        map = Map3_Create();
        Map3_Reset(Map3_Get(map));
        Map3_Get(map)->inUse = 1;
        World.stageMapId = map;
        World.actionMode = 1;
        World.playerIndex = shotfix::CharaPut(1, {0, 0, 0}, 999, new Chara::Heroine());
        player = World_CharaGet(World.playerIndex);
        World.sceneState = kSceneIdle;
    }
    void Place(Vec3 at, std::initializer_list<const char*> rows) {
        MAP3_PLACE p{};
        p.base = -1;
        p.chara = Chara_Create();
        Chara_PositionSet(Chara_Get(p.chara), at);
        for (const char* r : rows) {
            MAP3_ROW row{};
            std::snprintf(row.text, sizeof row.text, "%s", r);
            p.rows.push_back(row);
        }
        Map3_Get(map)->places.push_back(p);
    }
    void RightPress() {
        Game_WndMsg(nullptr, WM_RBUTTONDOWN, 0, 0);
        CharaWeaponHooks.pickUpOrTalk(player);
        Game_WndMsg(nullptr, WM_RBUTTONUP, 0, 0);
        Chara_InputAge(player);
        Chara_InputAge(player);
    }
    void LeftPress() {
        Game_WndMsg(nullptr, WM_LBUTTONDOWN, 0, 0);
        TalkBox_Advance();
        Game_WndMsg(nullptr, WM_LBUTTONUP, 0, 0);
        Chara_InputAge(player);
        Chara_InputAge(player);
    }
    int LyingWeapon(Vec3 at) {
        int w = Game_WeaponSpawn(1, at);
        return w;
    }
};

TEST_F(TalkTest, RightPressNearAMsgObjectTalksAndLeftPressesAdvanceThenClose) {
    Place({30, 0, 0}, {"MSG", "far away"});
    Place({5, 0, 5}, {"MSG", "こんにちは", "second"});
    int weapon = LyingWeapon({1, 0, 1});
    RightPress();
    EXPECT_EQ(World.talkBox.shown, 1);
    EXPECT_STREQ(World.talkBox.line, "こんにちは");
    EXPECT_EQ(World.talkBox.event, 1);
    EXPECT_EQ(World.noTalkLine, 0);
    EXPECT_EQ(World.weapons[(size_t)weapon].holder, -1);   // the press that talked picked nothing up
    // A right press while a line shows changes nothing.
    RightPress();
    EXPECT_EQ(World.talkBox.lineIndex, 1);
    EXPECT_EQ(World.weapons[(size_t)weapon].holder, -1);

    TextQueue.clear();
    TalkBox_Draw();
    ASSERT_EQ(TextQueue.size(), 1u);
    EXPECT_EQ(TextQueue[0].x, 640 - 4 * 10);   // five characters of two Shift-JIS bytes each
    EXPECT_EQ(TextQueue[0].y, 640);
    TextQueue.clear();

    LeftPress();
    EXPECT_STREQ(World.talkBox.line, "second");
    EXPECT_EQ(player->input[kInputLeftButton], 0);   // the advance took the press
    LeftPress();
    EXPECT_EQ(World.talkBox.shown, 0);
    EXPECT_EQ(World.talkBox.event, -1);
    EXPECT_EQ(World.talkBox.lineIndex, -1);
    EXPECT_EQ(World.noTalkLine, 1);
    // With the box closed the press picks the weapon up.
    RightPress();
    EXPECT_EQ(World.talkBox.shown, 1);   // the object is still in reach: it talks again
    LeftPress();
    LeftPress();
    World.stageMapId = -1;
    RightPress();
    EXPECT_EQ(World.weapons[(size_t)weapon].holder, player->index);
}

TEST_F(TalkTest, ObjectsThatDoNotTalk) {
    struct Case {
        const char* name;
        Vec3 at;
        std::initializer_list<const char*> rows;
    };
    const Case cases[] = {
        {"one line", {3, 0, 0}, {"MSG"}},
        {"not a message", {3, 0, 0}, {"ITEM", "text"}},
        {"out of reach", {15, 0, 0}, {"MSG", "text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map3_Get(map)->places.clear();
        Place(c.at, c.rows);
        RightPress();
        EXPECT_EQ(World.talkBox.shown, 0);
        EXPECT_EQ(World.noTalkLine, 1);
    }
}

TEST_F(TalkTest, AStageLoadClosesAnOpenTalk) {
    Place({2, 0, 0}, {"MSG", "a", "b"});
    RightPress();
    ASSERT_EQ(World.talkBox.shown, 1);
    World.stageKind = 2;
    World.chapter = 7;
    STAGE_SCENE* stage = Scene_StageCreate();
    Scene_StageLoad(stage);
    EXPECT_EQ(World.talkBox.shown, 0);
    EXPECT_EQ(World.talkBox.event, -1);
    EXPECT_EQ(World.noTalkLine, 1);
    Scene_StageDelete(stage);
}

}  // namespace
