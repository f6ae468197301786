// The device's screen through resets and presents: a reset keeps buffers of an unchanged shape but clears
// them, a new sample count takes effect, and a multisampled screen shows and reads back what was drawn.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/platform/device_fixture.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gui_render.h"
#include "platform/win/win.h"

namespace {

class ScreenTest : public ::testing::Test {
protected:
    static constexpr int W = 64, H = 48;
    WinHandle win = nullptr;
    GfxDevice* dev = nullptr;

    void SetUp() override { devicetest::Open("screen", W, H, &win, &dev); }
    void TearDown() override {
        if (dev) Gfx_DeviceRelease(dev);
        Win_Reset();
    }
    GfxPresentParams Params(int samples) {
        GfxPresentParams p{};
        p.backBufferWidth = W;
        p.backBufferHeight = H;
        p.deviceWindow = win;
        p.windowed = 1;
        p.multiSampleType = samples;
        return p;
    }
    // Pixel of the back buffer as 0xRRGGBB.
    uint32_t Pixel(int x, int y) {
        uint8_t bgra[4] = {};
        EXPECT_TRUE(Gfx_BackBufferRead(dev, x, y, 1, 1, bgra));
        return (uint32_t)bgra[2] << 16 | (uint32_t)bgra[1] << 8 | bgra[0];
    }
    // Pixel of what the main window shows, as 0xRRGGBB.
    uint32_t Shown(int x, int y) {
        uint8_t bgra[4] = {};
        EXPECT_TRUE(GuiRender_WindowRead(x, y, 1, 1, H, bgra));
        return (uint32_t)bgra[2] << 16 | (uint32_t)bgra[1] << 8 | bgra[0];
    }
    void Fill(float x0, float y0, float x1, float y1, uint32_t argb) { Gfx_FillRect2D(dev, x0, y0, x1, y1, argb); }
};

TEST_F(ScreenTest, AResetClearsTheScreenWhetherOrNotItsShapeChanges) {
    for (int samples : {0, 0, 4, 4, 0}) {
        SCOPED_TRACE(samples);
        Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF3060A0u, 1.0f, 0);
        EXPECT_EQ(Pixel(5, 5), 0x3060A0u);
        GfxPresentParams p = Params(samples);
        ASSERT_EQ(Gfx_DeviceReset(dev, &p), GFX_OK);
        EXPECT_EQ(Pixel(5, 5), 0x000000u);
        EXPECT_EQ(Pixel(W - 1, H - 1), 0x000000u);
        // Drawing goes on into the screen after the reset.
        Fill(0, 0, W, H, 0xFF00FF00u);
        EXPECT_EQ(Pixel(W / 2, H / 2), 0x00FF00u);
    }
}

TEST_F(ScreenTest, AMultisampledScreenShowsAndReadsBackWhatWasDrawn) {
    GfxPresentParams p = Params(4);
    ASSERT_EQ(Gfx_DeviceReset(dev, &p), GFX_OK);
    Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000080u, 1.0f, 0);
    Fill(8, 8, 24, 20, 0xFFFF0000u);
    ASSERT_EQ(Gfx_Present(dev, nullptr, nullptr, nullptr), GFX_OK);
    // The window shows the frame, rows the right way up.
    EXPECT_EQ(Shown(10, 10), 0xFF0000u);
    EXPECT_EQ(Shown(40, 40), 0x000080u);
    EXPECT_EQ(Shown(10, 30), 0x000080u);
    // The back buffer reads the same after the present, and after more drawing, the newer picture.
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    Fill(30, 30, 40, 40, 0xFF00FF00u);
    EXPECT_EQ(Pixel(35, 35), 0x00FF00u);
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    // Showing a part of the screen elsewhere scales through the resolved screen.
    WinRect src{8, 8, 24, 20}, dst{0, 0, W, H};
    ASSERT_EQ(Gfx_Present(dev, &src, &dst, nullptr), GFX_OK);
    EXPECT_EQ(Shown(W / 2, H / 2), 0xFF0000u);
    // The whole screen again: a scissor left on by drawing does not cut the copy.
    Gfx_Clear(dev, GFX_CLEAR_TARGET, 0xFF000080u, 1.0f, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    ASSERT_EQ(Gfx_Present(dev, nullptr, nullptr, nullptr), GFX_OK);
    EXPECT_EQ(Shown(W - 2, H - 2), 0x000080u);
    EXPECT_EQ(Shown(10, 10), 0x000080u);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace
