// The loop's view scheduling and the command line.
#include <cstring>

#include "studio/shell/message_loop.h"
#include "tests/studio/studio_fixture.h"

namespace {
class ViewScheduleTest : public StudioTest {
protected:
    EDIT_VIEW* v = ZQ.EditViews[0];
    void SetUp() override {
        StudioTest::SetUp();
        EditViewCount[0] = 4;
        for (int i = 0; i < 4; ++i) v[i].used = 1;
    }
};

TEST_F(ViewScheduleTest, EqualAgesLowerIndexFirstOtherWinsLater) {
    FocusViewIndex = 3;   // an unmarked focused view does not take part in the choice
    v[1].redraw = v[2].redraw = 1;
    EXPECT_EQ(Studio_ViewSchedule(), 1);
    EXPECT_EQ(v[1].age, 0);
    EXPECT_EQ(v[2].age, 1);
    EXPECT_EQ(v[3].age, 3);
    v[1].redraw = 0;      // the render cleared its mark; view 2 is still waiting
    EXPECT_EQ(Studio_ViewSchedule(), 2);
    EXPECT_EQ(v[2].age, 0);
}

TEST_F(ViewScheduleTest, NothingMarkedRendersNothingButFocusStillAges) {
    FocusViewIndex = 2;
    EXPECT_EQ(Studio_ViewSchedule(), -1);
    EXPECT_EQ(Studio_ViewSchedule(), -1);
    EXPECT_EQ(v[2].age, 6);
    v[0].used = 0;        // marked but closed
    v[0].redraw = 1;
    EXPECT_EQ(Studio_ViewSchedule(), -1);
}

TEST_F(ViewScheduleTest, FocusedMarkedViewAgesFastestAndWins) {
    FocusViewIndex = 1;
    v[0].redraw = v[1].redraw = 1;
    v[0].age = 2;         // has waited two passes; the focused view's gain of 3 overtakes it
    EXPECT_EQ(Studio_ViewSchedule(), 1);
    EXPECT_EQ(v[0].age, 3);
}

// The focused, unmarked view replaces the choice only with the option on and a button held, or while
// playing with the right button held, and only when some view was chosen.
TEST_F(ViewScheduleTest, FocusSubstitution) {
    struct Case { int editedOnly, playing, left, middle, right; int expected; };
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 3}, {1, 0, 0, 1, 0, 3},
        {1, 0, 0, 0, 1, 3}, {0, 1, 1, 0, 0, 0}, {0, 1, 0, 0, 1, 3}, {0, 1, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) v[i].age = v[i].redraw = 0;
        v[0].redraw = 1;
        FocusViewIndex = 3;
        EditedViewOnly = c.editedOnly;
        Playing = c.playing;
        ZQ.MouseLeft = c.left; ZQ.MouseMiddle = c.middle; ZQ.MouseRight = c.right;
        EXPECT_EQ(Studio_ViewSchedule(), c.expected)
            << c.editedOnly << c.playing << c.left << c.middle << c.right;
        EXPECT_EQ(v[3].age, 3);   // substitution leaves the focused view's age alone
        EXPECT_EQ(v[0].age, 0);
    }
    v[0].redraw = 0;
    EditedViewOnly = 1;
    ZQ.MouseLeft = 1;
    EXPECT_EQ(Studio_ViewSchedule(), -1);   // nothing marked: no substitution either
}

TEST(CommandLine, QuotedPathUnquotedAndLimits) {
    char path[260];
    ASSERT_TRUE(Studio_CommandLinePath("\"/models/ROBOT.ZQP\"", path, sizeof path));
    EXPECT_STREQ(path, "/models/ROBOT.ZQP");
    ASSERT_TRUE(Studio_CommandLinePath("robot.zqp", path, sizeof path));
    EXPECT_STREQ(path, "obot.zq");   // an unquoted path loses its ends
    EXPECT_FALSE(Studio_CommandLinePath("", path, sizeof path));
    EXPECT_FALSE(Studio_CommandLinePath(nullptr, path, sizeof path));
    std::string longer = "\"" + std::string(300, 'a') + ".zqp\"";
    EXPECT_FALSE(Studio_CommandLinePath(longer.c_str(), path, sizeof path));
}
}  // namespace
