// The studio frame's mouse camera and per-sub-mode settings.
#include "studio/shell/main_window.h"
#include "studio/shell/studio_frame.h"
#include "tests/studio/studio_fixture.h"

using studiotest::Calls;

namespace {
class StudioFrameTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        EditViewCount[0] = 4;
        ZQ.EditViews[0][0] = {};
        ZQ.EditViews[0][0].used = 1;
        ZQ.EditViews[0][0].zoom = 1;
        ViewYaw = -20;
        ViewPitch = 20;
    }
};

TEST_F(StudioFrameTest, RightDragOrbitsWithinThePitchRangeUnlessCtrlIsHeld) {
    ZQ.MouseRight = 1;
    for (int i = 0; i < 50; ++i) {
        EditMouseDeltaX = 10;
        EditMouseDeltaY = 100;
        Studio_Frame();
        EXPECT_LE(ViewPitch, 90.0f);
    }
    EXPECT_FLOAT_EQ(ViewYaw, -20 + 50 * 2.0f);
    EXPECT_EQ(EditMouseDeltaX, 0);   // the frame consumes the movement
    ZQ.Key[VK_CONTROL] = 1;
    float pitch = ViewPitch;
    EditMouseDeltaY = -100;
    Studio_Frame();
    EXPECT_FLOAT_EQ(ViewPitch, pitch);
    ZQ.Key[VK_CONTROL] = 0;
    for (int i = 0; i < 50; ++i) {
        EditMouseDeltaY = -100;
        Studio_Frame();
        EXPECT_GE(ViewPitch, -90.0f);
    }
    // A Front view does not orbit.
    ZQ.EditViews[0][0].viewType = 1;
    pitch = ViewPitch;
    EditMouseDeltaY = 100;
    Studio_Frame();
    EXPECT_FLOAT_EQ(ViewPitch, pitch);
    ZQ.MouseRight = 0;
}

TEST_F(StudioFrameTest, MiddleDragPansAFrontView) {
    EDIT_VIEW& v = ZQ.EditViews[0][0];
    v.viewType = 1;
    ZQ.MouseMiddle = 1;
    EditMouseX = 0; EditMouseY = 0;
    Studio_Frame();   // the drag starts here
    v.centreX = v.centreY = 0;
    EditMouseX = 40; EditMouseY = 20;
    Studio_Frame();
    EXPECT_FLOAT_EQ(v.centreX, -1.0f);
    EXPECT_FLOAT_EQ(v.centreY, 0.5f);
    ZQ.MouseMiddle = 0;
}

TEST_F(StudioFrameTest, EachSubModeAppliesItsOwnVSyncAndCpuPossession) {
    Studio.cpuPossession[0] = 1;
    Studio.cpuPossession[21] = 0;
    Studio_Frame();
    EXPECT_EQ(LibData.CpuPossession, 1);
    ZQ.EditMode = ZQ.EditSubMode = 21;
    Studio_Frame();
    EXPECT_EQ(LibData.CpuPossession, 0);
    Calls.clear();
    Studio_Frame();
    EXPECT_EQ(Calls, (std::vector<std::string>{"21:frame"}));
    Studio.cpuPossession[0] = 0;
}
}  // namespace

namespace {
// A middle click without movement pans nothing: the press is where the drag starts, whatever the
// last drag left behind. The Z key zooms the current view while a button is held.
TEST_F(StudioFrameTest, APressAnchorsTheDragAndZWithAButtonZooms) {
    EDIT_VIEW& v = ZQ.EditViews[0][0];
    v.viewType = 1;
    v.centreX = v.centreY = 0;
    DragLastX = DragLastY = 0;
    ZQ.MouseMiddle = 1;
    Studio_MButtonDown(Win_MakeLong(300, 200));
    Studio_Frame();
    EXPECT_FLOAT_EQ(v.centreX, 0.0f);
    EXPECT_FLOAT_EQ(v.centreY, 0.0f);
    ZQ.MouseMiddle = 0;

    FrameStep = 1;
    v.zoom = 2;
    ZQ.Key['Z'] = 1;
    ZQ.MouseLeft = 1;
    Studio_Frame();
    EXPECT_NEAR(v.zoom, 2 + 2 * 0.01667f, 1e-5);   // a Front view's scale grows with the left button
    ZQ.MouseLeft = 0;
    ZQ.MouseRight = 1;
    v.viewType = 0;
    v.zoom = 2;
    Studio_Frame();
    EXPECT_NEAR(v.zoom, 2 + 2 * 0.01667f, 1e-5);   // the preview's distance grows with the right button
    ZQ.MouseRight = 0;
    ZQ.Key['Z'] = 0;
}
}  // namespace

#include <cstdio>
#include <string>

#include "lib/scene/movie.h"

namespace {
// The title names the edited file with its format version where the mode has one, else the program alone.
TEST_F(StudioFrameTest, TitleByModeAndRecord) {
    std::string alone = std::string(" ") + AppTitle;
    int version = MovieData.version;
    std::snprintf(MovieData.fileName, sizeof MovieData.fileName, "%s", "飛行機.ZQV");
    MovieData.version = 1005;
    struct Case { int mode, sub; std::string title; };
    const Case cases[] = {{25, 25, alone + "   飛行機.ZQV ( Ver 1.005 )"}, {22, 22, alone}, {21, 21, alone},
                          {23, 23, alone}, {24, 24, alone}, {4, 5, alone}};
    for (const Case& c : cases) {
        ZQ.EditMode = c.mode;
        ZQ.EditSubMode = c.sub;
        char title[600];
        Studio_TitleFormat(title, (int)sizeof title);
        EXPECT_EQ(title, c.title) << c.mode;
    }
    MovieData.fileName[0] = 0;
    ZQ.EditMode = ZQ.EditSubMode = 25;
    char title[600];
    Studio_TitleFormat(title, (int)sizeof title);
    EXPECT_EQ(title, alone);
    ZQ.EditMode = ZQ.EditSubMode = 0;
    MovieData.version = version;
}
}  // namespace
