// The text queue read back as pixels: queued lines appear in their colour and place and only once, the
// font follows the line sizes, lines queued while updates are stopped are lost, long lines are cut at a
// character boundary, and the studio's movie mode and program mode rules.
#include <cstring>

#include "tests/lib/render2d_fixture.h"
#include "lib/draw/text.h"

namespace {

// U+25A0, a solid full-width square: its middle is the text colour itself.
const char* kSquare = "■";

TEST_F(Render2DTest, QueuedTextAppearsInItsColourOnceAtItsPlace) {
    Frame([] {
        Text_ColorSet(255, 0, 0, 255);
        Text_Print(100, 100, "%s", kSquare);
        Text_ColorSet(0, 255, 0, 128);
        Text_Print(300, 100, "%s", kSquare);
    });
    int x0, y0, x1, y1;
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    EXPECT_GE(x0, 100);
    EXPECT_LT(x0, 104);
    EXPECT_GE(y0, 100);
    EXPECT_LT(y1, 100 + 21);
    EXPECT_GE(x1, 300);
    EXPECT_EQ(Pixel(110, 110), 0xFF0000u);
    EXPECT_NEAR((int)((Pixel(310, 110) >> 8) & 0xFF), 128, 1);   // alpha 128 over black
    EXPECT_TRUE(TextQueue.empty());
    // The queue was emptied: the next frame shows nothing.
    Frame();
    EXPECT_FALSE(Box(0, &x0, &y0, &x1, &y1));
}

TEST_F(Render2DTest, TheFontFollowsTheSizeOfEachLine) {
    int x0, y0, x1, y1;
    Frame([] { Text_Print(100, 100, "%s", kSquare); });
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    int small = y1 - y0 + 1;
    Frame([] {
        Text_Print(100, 100, "%s", kSquare);
        ZQ.TextSize = 2.0f;
        Text_Print(400, 100, "%s", kSquare);
        ZQ.TextSize = 1.0f;
    });
    EXPECT_FLOAT_EQ(Font_SizeGet(), 2.0f);   // the next frame starts with the last line's size
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    EXPECT_LT(x0, 110);
    int big = 0;
    for (int y = 0; y < height; ++y) big += Pixel(420, y) != 0;
    EXPECT_NEAR(big, 2 * small, 2);
}

TEST_F(Render2DTest, TextQueuedWhileUpdatesAreStoppedIsLost) {
    ObjectUpdateStopSet(1);
    Text_Print(100, 100, "lost");
    EXPECT_TRUE(TextQueue.empty());
    ObjectUpdateStopSet(0);
    Text_Print(100, 100, "kept");
    ASSERT_EQ(TextQueue.size(), 1u);
    EXPECT_STREQ(TextQueue[0].text, "kept");
}

TEST_F(Render2DTest, LongLinesAreCutAtACharacterBoundaryAndTheQueueIsBounded) {
    std::string text = "a";
    for (int i = 0; i < 200; ++i) text += "日";   // 3 bytes each
    Text_Print(0, 0, "%s", text.c_str());
    ASSERT_EQ(TextQueue.size(), 1u);
    EXPECT_EQ(std::strlen(TextQueue[0].text), 1u + 84 * 3);
    EXPECT_EQ(std::string(TextQueue[0].text), text.substr(0, 1 + 84 * 3));
    for (int i = 0; i < kTextQueueMax + 10; ++i) Text_Print(0, 0, "%d", i);
    EXPECT_EQ((int)TextQueue.size(), kTextQueueMax);
    Frame();
    EXPECT_TRUE(TextQueue.empty());
}

TEST_F(Render2DTest, MovieModeViewsOfOtherTypesDrawTheQueueAndKeepItForTheMainView) {
    ZQ.StudioFlag = 1;
    ZQ.ScreenScaling = 0;
    ZQ.EditMode = 25;
    ZQ.EditSubMode = 25;
    RenderViewIndex = 1;
    ZQ.EditViews[25][1].viewType = 2;   // Top
    Text_Print(100, 100, "%s", kSquare);
    Frame();
    EXPECT_EQ(TextQueue.size(), 1u);             // drawn, and kept
    EXPECT_EQ(Pixel(110, 110), 0xFFFFFFu);
    RenderViewIndex = 0;
    Frame();
    EXPECT_TRUE(TextQueue.empty());
    EXPECT_EQ(Pixel(110, 110), 0xFFFFFFu);
}

TEST_F(Render2DTest, ProgramModeShiftsQueuedTextOntoTheGameScreen) {
    ZQ.StudioFlag = 1;
    ZQ.ScreenScaling = 0;
    ZQ.EditMode = 26;
    ZQ.EditSubMode = 26;
    ModeScreenSettings[26].programScreen = 1;
    ZQ.EditViews[26][0].centreX = -300;
    ZQ.EditViews[26][0].centreY = -100;
    Shell.screenWidth = 1920;
    Shell.screenHeight = 1080;
    Frame([] { Text_Print(10, 10, "%s", kSquare); });
    // (1920 - 1280) / 2 - 300 = 20 and (1080 - 720) / 2 - 100 = 80 are added.
    int x0, y0, x1, y1;
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    EXPECT_GE(x0, 30);
    EXPECT_LT(x0, 34);
    EXPECT_GE(y0, 90);
    EXPECT_LT(y0, 96);
}

}  // namespace
