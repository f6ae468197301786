// The drawing primitives read back as pixels: 2D points, lines, boxes, triangles and quads where their
// coordinates say, the blend types of the quad, the screen scaling and the program-screen shift, and 3D
// lines and triangles in the world transform; the alpha test of a model group.
#include <memory>

#include "lib/model/model3.h"
#include "lib/model/model_draw.h"
#include "lib/draw/primitives.h"
#include "lib/draw/text.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/transform.h"
#include "tests/lib/render2d_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

void WhiteQuad(float x0, float y0, float x1, float y1, int grey = 255, int alpha = 255) {
    Quad2D_Draw(x0, y0, grey, grey, grey, alpha, 0, 0, x1, y0, grey, grey, grey, alpha, 1, 0, x1, y1, grey, grey, grey,
                alpha, 1, 1, x0, y1, grey, grey, grey, alpha, 0, 1);
}

TEST_F(Render2DTest, PointsLinesAndBoxesLandOnTheirPixels) {
    Frame([] {
        Point2D_Draw(500, 60, 0, 0, 255, 255);
        Line2D_Draw(100, 50, 200, 50, 255, 0, 0, 255);
        Line2D_Draw(50, 100, 50, 200, 0, 255, 0, 255);
        Box2D_Draw(300, 100, 400, 200, 255, 255, 255, 255);
        // A line whose colour runs from red to blue.
        Line2D_DrawEx(100, 300, 255, 0, 0, 255, 0, 0, 300, 300, 0, 0, 255, 255, 0, 0);
    });
    EXPECT_EQ(Pixel(500, 60), kBlue);
    EXPECT_EQ(Pixel(501, 60), kBlack);
    EXPECT_EQ(Pixel(500, 61), kBlack);
    EXPECT_EQ(Pixel(101, 50), kRed);
    EXPECT_EQ(Pixel(150, 50), kRed);
    EXPECT_EQ(Pixel(199, 50), kRed);
    EXPECT_EQ(Pixel(150, 49), kBlack);
    EXPECT_EQ(Pixel(150, 51), kBlack);
    EXPECT_EQ(Pixel(50, 150), kGreen);
    EXPECT_EQ(Pixel(49, 150), kBlack);
    for (auto [x, y] : {std::pair{350, 100}, {400, 150}, {350, 200}, {300, 150}}) EXPECT_EQ(Pixel(x, y), kWhite) << x << "," << y;
    EXPECT_EQ(Pixel(350, 150), kBlack);
    EXPECT_EQ(Pixel(350, 99), kBlack);
    EXPECT_EQ(Pixel(401, 150), kBlack);
    uint32_t mid = Pixel(200, 300);
    EXPECT_NEAR((int)(mid >> 16), 128, 4);
    EXPECT_NEAR((int)(mid & 0xFF), 128, 4);
    EXPECT_GT((int)(Pixel(110, 300) >> 16), 230);
}

TEST_F(Render2DTest, QuadsAndTrianglesFillTheirArea) {
    Frame([] {
        WhiteQuad(600, 100, 700, 200);
        Triangle2D_Draw(100, 400, 255, 0, 0, 255, 0, 0, 300, 400, 255, 0, 0, 255, 0, 0, 100, 600, 255, 0, 0, 255, 0, 0);
    });
    EXPECT_EQ(Pixel(600, 100), kWhite);
    EXPECT_EQ(Pixel(699, 199), kWhite);
    EXPECT_EQ(Pixel(700, 150), kBlack);
    EXPECT_EQ(Pixel(650, 200), kBlack);
    EXPECT_EQ(Pixel(599, 150), kBlack);
    EXPECT_EQ(Pixel(120, 420), kRed);
    EXPECT_EQ(Pixel(280, 580), kBlack);   // beyond the hypotenuse
}

// Over a grey of 100, a quad of grey 100 with alpha 128 in each blend type; the type is 0 afterwards.
TEST_F(Render2DTest, QuadAppliesTheBlendTypeAndLeavesItAtZero) {
    struct Case { int type; int expect; };
    const Case cases[] = {{0, 100}, {1, 150}, {2, 50}, {3, 200}, {7, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Frame([&] {
            WhiteQuad(0, 0, 200, 200, 100);
            Blend_TypeSet(c.type);
            WhiteQuad(50, 50, 150, 150, 100, 128);
            EXPECT_EQ(Blend_TypeGet(), 0);
        });
        EXPECT_NEAR(Red(100, 100), c.expect, 1);
        EXPECT_EQ(Red(10, 10), 100);
    }
}

TEST_F(Render2DTest, ProgramModeShiftsEvery2DPrimitiveOntoTheProgramScreen) {
    ZQ.StudioFlag = 1;
    ZQ.ScreenScaling = 0;
    ZQ.EditMode = 26;
    ZQ.EditSubMode = 26;
    ModeScreenSettings[26].programScreen = 1;
    ZQ.EditViews[26][0].centreX = 10;
    ZQ.EditViews[26][0].centreY = 20;
    Shell.screenWidth = 1920;
    Shell.screenHeight = 1080;
    Frame([] { Point2D_Draw(5, 5, 255, 0, 0, 255); });
    EXPECT_EQ(Pixel((1920 - 640) / 2 + 10 + 5, (1080 - 480) / 2 + 20 + 5), kRed);
    EXPECT_EQ(Pixel(5, 5), kBlack);
}

class ScaledTest : public Render2DTest {
protected:
    void SetUp() override {
        // A screen of 1024 x 768 gives a window of 1024 x 720: 2D x is scaled by 0.8, y by 1.
        testapp::LibraryShutdown();
        Win_ScreenSizeOverride(1024, 768);
        ASSERT_TRUE(testapp::LibraryStart(&folder));
        Screen_BrightnessSet(1.0f);
    }
};

TEST_F(ScaledTest, ScreenScalingMapsBaseScreenPixelsToTheWindow) {
    ASSERT_EQ(WindowWidthGet(), 1024);
    Frame([] { Point2D_Draw(640, 360, 255, 0, 0, 255); });
    EXPECT_EQ(Pixel(512, 360), kRed);
    EXPECT_EQ(Pixel(640, 360), kBlack);
    // Scaling off takes effect when the font is made again.
    ZQ.ScreenScaling = 0;
    Frame([] { Point2D_Draw(640, 360, 255, 0, 0, 255); });
    EXPECT_EQ(Pixel(512, 360), kRed);
    Font_Create(1.0f);
    Frame([] { Point2D_Draw(640, 360, 255, 0, 0, 255); });
    EXPECT_EQ(Pixel(640, 360), kRed);
    EXPECT_EQ(Pixel(512, 360), kBlack);
}

// 3D drawing with the view and projection at identity: clip space is world space, y up.
class Draw3DTest : public Render2DTest {
protected:
    // Clip coordinates of the centre of a pixel of the 1280 x 720 window.
    static float ClipX(int px) { return (px + 0.5f) / 640 - 1; }
    static float ClipY(int py) { return 1 - (py + 0.5f) / 360; }
    static void ClipSpace() {
        Mat4 id;
        Mat4_Identity(&id);
        Gfx_TransformSet(Shell.device, GFX_TS_VIEW, &id);
        Gfx_TransformSet(Shell.device, GFX_TS_PROJECTION, &id);
    }
};

TEST_F(Draw3DTest, LinesAndPointsAreUnlitAndLeaveLightingOn) {
    uint32_t lighting = 0;
    Frame([&] {
        ClipSpace();
        Light_AmbientSet(0, 0, 0);
        Light_DiffuseSet(0, 0, 0);   // anything lit would be black
        Line3D_Draw(-0.5f, ClipY(360), 0.5f, 300, 0, -5, 255, 0, 0, 0.5f, ClipY(360), 0.5f, 300, 0, -5, 255, 0, 0);
        Point3D_Draw(ClipX(640), ClipY(180), 0.5f, 0, 255, 0, 255, 0, 0);
        lighting = Gfx_RenderStateGet(Shell.device, GFX_RS_LIGHTING);
    });
    EXPECT_EQ(lighting, 1u);
    EXPECT_EQ(Pixel(640, 360), kRed);   // colours clamped: 300 -> 255, -5 -> 0
    EXPECT_EQ(Pixel(640, 180), kGreen);
}

TEST_F(Draw3DTest, QuadsAreTwoTrianglesInTheWorldTransform) {
    Frame([] {
        ClipSpace();
        Light_Enable(0);
        // Moved right by half the screen width in clip space through the world transform.
        World_TransformSet(0.5f, 0, 0, 0, 0, 0, 1, 1, 1);
        Quad3D_Draw(-0.25f, 0.25f, 0.5f, 0, 0, -1, 0, 0, 255, 255, 0, 0, 0.25f, 0.25f, 0.5f, 0, 0, -1, 0, 0, 255, 255, 0, 0,
                    0.25f, -0.25f, 0.5f, 0, 0, -1, 0, 0, 255, 255, 0, 0, -0.25f, -0.25f, 0.5f, 0, 0, -1, 0, 0, 255, 255,
                    0, 0);
    });
    // Centre at clip x 0.5 -> pixel 960; half-size 0.25 -> 160 pixels either side, 90 above and below.
    EXPECT_EQ(Pixel(960, 360), kBlue);
    EXPECT_EQ(Pixel(810, 280), kBlue);   // near the top-left corner (first triangle)
    EXPECT_EQ(Pixel(1110, 440), kBlue);  // near the bottom-right corner (second triangle)
    EXPECT_EQ(Pixel(790, 360), kBlack);
    EXPECT_EQ(Pixel(960, 260), kBlack);
    EXPECT_EQ(Pixel(640, 360), kBlack);
}

TEST_F(Render2DTest, AlphaTestFollowsTheGroup) {
    auto model = std::make_unique<Model3>();
    model->groups.resize(1);
    model->groups[0].alphaTest = 1;
    model->groups[0].alphaReference = 200;
    Frame([&] {
        AlphaTest_Apply(model.get(), 0);
        WhiteQuad(0, 0, 100, 100, 255, 128);   // below the reference: not drawn
        WhiteQuad(100, 0, 200, 100, 255, 220);
        AlphaTest_Reset(model.get(), 0);
        WhiteQuad(200, 0, 300, 100, 255, 128);
        AlphaTest_Apply(model.get(), 5);       // no such group: nothing changes
        AlphaTest_Apply(nullptr, 0);
    });
    EXPECT_EQ(Pixel(50, 50), kBlack);
    EXPECT_NEAR(Red(150, 50), 220, 1);
    EXPECT_NEAR(Red(250, 50), 128, 1);
}

}  // namespace
