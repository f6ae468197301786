// The overlay pass and the frame's light read back as pixels: the program's overlay, then the queued
// text, then the fade quad over both; the brightness rules; the studio's screen frames (none in the
// game); the frame's point light with the ambient colour.
#include "platform/gfx/fixed.h"
#include "platform/gfx/transform.h"
#include "tests/lib/render2d_fixture.h"
#include "lib/draw/primitives.h"
#include "lib/draw/text.h"

namespace {

void FullQuad(int r, int g, int b) {
    Quad2D_Draw(0, 0, r, g, b, 255, 0, 0, 1280, 0, r, g, b, 255, 1, 0, 1280, 720, r, g, b, 255, 1, 1, 0, 720, r, g, b, 255,
                0, 1);
}

TEST_F(Render2DTest, TextIsDrawnOverTheOverlayAndTheFadeCoversBoth) {
    Screen_BrightnessSet(0.5f);
    EXPECT_EQ(Screen_FadeAlphaGet(), 128);
    Text_ColorSet(0, 0, 255, 255);
    Text_Print(300, 100, "■");   // queued before the frame, as an update would
    testapp::Calls.clear();
    Frame([] {
        FullQuad(255, 255, 255);
        Text_ColorSet(255, 0, 0, 255);
        Text_Print(100, 100, "■");
    });
    EXPECT_EQ(testapp::Calls, (std::vector<std::string>{"SceneDraw", "OverlayDraw"}));
    EXPECT_EQ(Pixel(600, 400), 0x7F7F7Fu);   // white under black alpha 128
    EXPECT_EQ(Pixel(110, 110), 0x7F0000u);   // the text is on top of the overlay, under the fade
    EXPECT_EQ(Pixel(310, 110), 0x00007Fu);
}

TEST_F(Render2DTest, BrightnessDecidesTheFadeQuad) {
    struct Case { float brightness; uint32_t expect; };
    const Case cases[] = {{1.0f, 0xFFFFFF}, {0.5f, 0x7F7F7F}, {0.0f, 0x000000}, {1.5f, 0xFFFFFF}, {-1.0f, 0x000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        Screen_BrightnessSet(c.brightness);
        Frame([] { FullQuad(255, 255, 255); });
        EXPECT_EQ(Pixel(640, 360), c.expect);
    }
    // Before any update the brightness is 0: the screen is covered.
    Light_TestReset();
    Frame([] { FullQuad(255, 255, 255); });
    EXPECT_EQ(Pixel(640, 360), 0u);
}

TEST_F(Render2DTest, TheStudioFramesTheGameScreenTheGameDrawsNoFrame) {
    ModeScreenSettings[21].gameWidth = 640;
    ModeScreenSettings[21].gameHeight = 480;
    ZQ.EditMode = 21;
    ZQ.EditSubMode = 21;
    ZQ.ScreenScaling = 0;
    Frame();
    EXPECT_EQ(Count(0, 0, width, height, 0xFFFFFF), 0);
    ZQ.StudioFlag = 1;
    Frame();
    // x0 = (1280 - 640) / 2, y0 = (720 - 480) / 2: the outline runs one pixel outside the screen.
    EXPECT_EQ(Pixel(319, 200), 0xFFFFFFu);
    EXPECT_EQ(Pixel(960, 200), 0xFFFFFFu);
    EXPECT_EQ(Pixel(500, 119), 0xFFFFFFu);
    EXPECT_EQ(Pixel(500, 600), 0xFFFFFFu);
    EXPECT_EQ(Pixel(640, 360), 0u);
    EXPECT_EQ(Pixel(318, 200), 0u);
}

// A white triangle facing the camera at clip depth 0.5, lit by the frame's light.
TEST_F(Render2DTest, TheFrameLightIsAPointLightWithTheAmbientColour) {
    struct Case { float diffuse[3]; float ambient[3]; uint32_t expect; };
    const Case cases[] = {
        {{0, 1, 0}, {0, 0, 0}, 0x00FF00},
        {{1, 0, 0}, {0, 0, 0}, 0xFF0000},
        {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0x808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        Light_DiffuseSet(c.diffuse[0], c.diffuse[1], c.diffuse[2]);
        Light_AmbientSet(c.ambient[0], c.ambient[1], c.ambient[2]);
        Light_PositionSet(0, 0, -1000);   // far: the light falls straight on
        Frame([] {
            Mat4 id;
            Mat4_Identity(&id);
            Gfx_TransformSet(Shell.device, GFX_TS_VIEW, &id);
            Gfx_TransformSet(Shell.device, GFX_TS_PROJECTION, &id);
            Light_Enable(1);
            Triangle3D_Draw(-1, 1, 0.5f, 0, 0, -1, 255, 255, 255, 255, 0, 0, 1, 1, 0.5f, 0, 0, -1, 255, 255, 255, 255, 0, 0,
                            1, -1, 0.5f, 0, 0, -1, 255, 255, 255, 255, 0, 0);
        });
        uint32_t p = Pixel(1200, 40);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR((int)((p >> shift) & 0xFF), (int)((c.expect >> shift) & 0xFF), 1) << shift;
    }
}

}  // namespace
