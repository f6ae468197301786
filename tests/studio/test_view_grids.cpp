// The 2D grids of the views rendered and read back as pixels: the 2D model editor's cross through its
// model's position, and the axis cross of the 3D modelling sub-mode's Front, Top and Side views.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lib/core/library.h"
#include "lib/draw/light.h"
#include "lib/render/render_frame.h"
#include "lib/scene/model2.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/modes.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"
#include "tests/studio/studio_fixture.h"
#include "tests/support/library_session.h"

namespace {

void GridOverlay() { View_GridDraw(CurrentView); }

class ViewGridTest : public StudioLibTest {
protected:
    void SetUp() override {
        StudioLibTest::SetUp();
        ZQ.AntiAliasSet(false);   // exact line pixels
        Screen_BrightnessSet(1.0f);
        ZQ.ScreenScaling = 0;
        ZQ.BackColorSet(255, 255, 255);
        RenderViewIndex = 0;
        Render_Frame();   // the first frame settles the back buffer's size
    }
    void TearDown() override {
        Mode_HooksReset();
        Model2_FreeAll();
        Model3Edit_SlotsReset();
        UndoHistory_Free();
        ZQ.EditMode = ZQ.EditSubMode = 0;
        StudioLibTest::TearDown();
    }
    // Renders one frame with the grid of view 0 of sub-mode `sub` drawn over it.
    void Frame(int mode, int sub) {
        ZQ.EditMode = mode;
        ZQ.EditSubMode = sub;
        ZQ.EditViews[sub][0].used = 1;
        ZQ.EditViews[sub][0].window = Win_MainWindow();
        ModeHooks[mode].overlay = GridOverlay;
        Render_Frame();
        ASSERT_TRUE(LibraryScreenRead(&width, &height, &pixels));
    }
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &pixels[((size_t)y * width + x) * 4];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

TEST_F(ViewGridTest, The2DModelGridCrossesAtTheModelsPosition) {
    Model2_New(0);
    MODEL2_DATA* m = Model2_Get(0);
    ASSERT_TRUE(m);
    m->x = 100;
    m->y = 200;
    Frame(4, 7);
    // Black at alpha 64 over white.
    EXPECT_NEAR((int)(Pixel(300, 200) & 0xFF), 191, 2);
    EXPECT_NEAR((int)(Pixel(100, 300) & 0xFF), 191, 2);
    EXPECT_EQ(Pixel(300, 300), 0xFFFFFFu);
    EXPECT_EQ(Pixel(300, 201), 0xFFFFFFu);
}

// Arms of 64 pixels from the perspective view's centre: which two of the four directions are drawn, and
// in which colour, by view type.
TEST_F(ViewGridTest, ModellingViewsShowTheAxisCross) {
    Model3EditorFresh(15);
    struct CASE { int type; int dx, dy; uint32_t mask; } cases[] = {
        {1, 32, 0, 0xFF0000}, {1, 0, -32, 0x00FF00},   // Front: red right, green up
        {2, 32, 0, 0xFF0000}, {2, 0, 32, 0x0000FF},    // Top: red right, blue down
        {3, -32, 0, 0x0000FF}, {3, 0, -32, 0x00FF00},  // Side: blue left, green up
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.dx + c.dy);
        EDIT_VIEW& v = ZQ.EditViews[15][0];
        v.viewType = c.type;
        v.zoom = 1;
        v.centreX = v.centreY = v.centreZ = 0;
        EditViewExtra[15][0].offsetX = 400;
        EditViewExtra[15][0].offsetY = 300;
        Frame(12, 15);
        uint32_t arm = Pixel(400 + c.dx, 300 + c.dy);
        uint32_t opposite = Pixel(400 - c.dx, 300 - c.dy);
        // The arm's own channel strong, the others faint; the opposite side shows the grey axis only.
        for (uint32_t channel : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
            int shift = channel == 0xFF0000u ? 16 : channel == 0x00FF00u ? 8 : 0;
            int value = (int)(arm >> shift & 0xFF);
            if (channel == c.mask) EXPECT_GT(value, 180);
            else EXPECT_LT(value, 40);
        }
        EXPECT_EQ(opposite, 0x505050u);
    }
    // Not in the bone sub-mode.
    Model3EditorFresh(17);
    ZQ.EditViews[17][0].viewType = 1;
    ZQ.EditViews[17][0].zoom = 1;
    EditViewExtra[17][0].offsetX = 400;
    EditViewExtra[17][0].offsetY = 300;
    Frame(12, 17);
    EXPECT_EQ(Pixel(432, 300), 0x505050u);
}

}  // namespace
