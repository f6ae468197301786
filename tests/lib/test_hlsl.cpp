// The shader path of the frame with the data folder's effect files: the scene reaches the back buffer
// through the off-screen targets, post effects change the pixels, missing or broken effect files show
// their message once and the frame still draws, a device reset makes everything again; the shadow map
// falls where the light's ray says, depth of field blurs only what lies beyond the focus, and bloom
// glows alike on every side.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/render/hlsl.h"
#include "lib/draw/light.h"
#include "tests/lib/scene3d_fixture.h"
#include "tools/hlsl_sources.h"

namespace {

std::vector<std::string> g_boxes;
void Sink(const char* line) {
    std::string s = line;
    if (s.rfind("MessageBox [", 0) == 0) g_boxes.push_back(s);
}

class HlslTest : public Scene3DTest {
protected:
    void SetUp() override {
        Scene3DTest::SetUp();
        g_boxes.clear();
        Win_ReportSinkSet(Sink);
        LibData.ShadowMapOn = 0;
        ZQ.ClearColor[0] = 0, ZQ.ClearColor[1] = 0, ZQ.ClearColor[2] = 255;
    }
    void TearDown() override {
        Win_ReportSinkSet(nullptr);
        LibConfig.ShaderMode = 0;
        LibConfig.Bloom = 0;
        ZQ.PostEffect = {0, 1.0f, {0, 0, 0}};
        Scene3DTest::TearDown();
        Shader_TestReset();
    }
    std::string Dir() const { return folder + "/Data/System/HLSL"; }
    void Write(const std::string& name, const char* text) {
        mkdir(Dir().c_str(), 0755);
        FILE* f = std::fopen((Dir() + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    void EffectsWrite() {
        Write("HLSL_2D.fx", kFxHlsl2D);
        Write("HLSL_3D.fx", kFxHlsl3D);
    }
    bool Logged(const std::string& line) const {
        for (const auto& l : testapp::LogLines())
            if (l.find(line) != std::string::npos) return true;
        return false;
    }
    // A red square in the middle of the screen.
    void Scene() { Place(SquareMake(10, 0xFFFF0000u), 0, 0, 0); }
};

TEST_F(HlslTest, SceneReachesTheBackBufferThroughTheTargets) {
    EffectsWrite();
    Scene();
    Place(SquareMake(2, 0xFF00FF00u), 7, 0, 0);   // placed by its object's world matrix
    LibConfig.ShaderMode = 1;
    Frame();
    int sx = 0, sy = 0;
    Project(7, 0, 0, &sx, &sy);
    EXPECT_EQ(Pixel(sx, sy), 0x00FF00u);
    EXPECT_TRUE(Shader_ResourcesMade());
    EXPECT_TRUE(Logged("Shader 初期化"));
    EXPECT_TRUE(Logged("Shader TexSize 1024×1024"));   // the game's size
    int w = 0, h = 0;
    ASSERT_TRUE(Gfx_TextureDescGet(Shader_TargetGet(5), 0, &w, &h, nullptr));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(Pixel(width / 2, height / 2), 0xFF0000u);   // the model
    EXPECT_EQ(Pixel(4, 4), 0x0000FFu);                    // the clear colour
    EXPECT_EQ(testapp::Count("SceneDraw"), 1);            // drawn once, into the scene target
    EXPECT_EQ(testapp::Count("OverlayDraw"), 1);
    EXPECT_TRUE(g_boxes.empty());
    // Bloom adds the blurred copies over the scene without losing it.
    LibConfig.Bloom = 1;
    Frame();
    EXPECT_EQ(Pixel(width / 2, height / 2) & 0xFF0000u, 0xFF0000u);
}

TEST_F(HlslTest, PostEffectTypesChangeThePixels) {
    EffectsWrite();
    Scene();
    LibConfig.ShaderMode = 1;
    ZQ.PostEffect.type = 1;   // monochrome: red becomes its grey
    Frame();
    uint32_t c = Pixel(width / 2, height / 2);
    int r = (int)(c >> 16), g = (int)(c >> 8 & 0xFF), b = (int)(c & 0xFF);
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);
    EXPECT_NEAR(r, 76, 2);
    ZQ.PostEffect.type = 3;   // reverse
    Frame();
    EXPECT_EQ(Pixel(width / 2, height / 2), 0x00FFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF00u);
    ZQ.PostEffect.type = 7;   // not a technique: the last one stays
    Frame();
    EXPECT_EQ(Pixel(width / 2, height / 2), 0x00FFFFu);
}

TEST_F(HlslTest, MissingEffectShowsItsMessageOnceAndTheFrameStillDraws) {
    Scene();
    LibConfig.ShaderMode = 1;
    Frame();
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0].rfind("MessageBox [ERROR] ", 0), 0u) << g_boxes[0];
    EXPECT_NE(g_boxes[0].find("/System/HLSL/HLSL_3D.fxo"), std::string::npos) << g_boxes[0];
    EXPECT_NE(g_boxes[1].find("/System/HLSL/HLSL_2D.fxo"), std::string::npos) << g_boxes[1];
    EXPECT_TRUE(Logged("*** ERROR *** HLSL_3D.fxo"));
    EXPECT_FALSE(Logged("*** ERROR *** HLSL_2D.fxo"));
    EXPECT_EQ(testapp::Count("OverlayDraw"), 1);   // the frame went on with the overlay
    Frame();
    EXPECT_EQ(g_boxes.size(), 2u);                 // not retried
    EXPECT_EQ(testapp::Count("OverlayDraw"), 2);
}

TEST_F(HlslTest, BrokenSourceFallsBackToTheCompiledFileOrShowsTheCompilerText) {
    Write("HLSL_2D.fx", kFxHlsl2D);
    Write("HLSL_3D.fx", "effect 1\nvertex v <<<\nvoid main() { gl_Position = oops; }\n>>>\n"
                        "fragment f <<<\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n>>>\ntechnique T\npass P v f\n");
    Scene();
    LibConfig.ShaderMode = 1;
    Frame();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("technique T, pass P: "), std::string::npos) << g_boxes[0];
    // With the compiled form beside it, a reset loads that one without a word.
    Write("HLSL_3D.fxo", kFxHlsl3D);
    RenderHLSL_ResourcesRelease();
    EXPECT_FALSE(Shader_ResourcesMade());
    EXPECT_EQ(Shader_TargetGet(0), nullptr);
    Frame();
    EXPECT_TRUE(Shader_ResourcesMade());
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(HlslEffects[HLSL_SLOT_3D].effect, nullptr);
    EXPECT_EQ(Pixel(width / 2, height / 2), 0xFF0000u);
}

// Environment-mapped groups leave the draw lists and are drawn by the reflection pass, mixing their
// colour with the scene behind them by their reflection.
TEST_F(HlslTest, ReflectionPassDrawsEnvironmentMappedGroups) {
    EffectsWrite();
    int model = SquareMake(10, 0xFFFF0000u);
    Place(model, 0, 0, 0);
    Model3_Get(model)->groups[0].environmentMap = 1;
    Model3_Get(model)->groups[0].reflection = 0;
    LibConfig.ShaderMode = 1;
    Frame();
    EXPECT_EQ(Pixel(width / 2, height / 2), 0xFF0000u);
    Model3_Get(model)->groups[0].reflection = 1;   // all mirror: the clear colour behind it
    Frame();
    EXPECT_EQ(Pixel(width / 2, height / 2), 0x0000FFu);
}

// The shadow map is drawn from the light: a square held above a white ground darkens the ground where
// the ray from the light camera through the square meets it, and nowhere else.
TEST_F(HlslTest, ShadowMapCastsWhereTheLightRayMeetsTheGround) {
    EffectsWrite();
    int ground = SquareMake(60, 0xFFFFFFFFu);
    LieFlat(Model3_Get(ground));
    Place(ground, 0, 0, 0);
    int caster = SquareMake(4, 0xFFFF0000u);
    LieFlat(Model3_Get(caster));
    Model3_Get(caster)->lighting = 1;   // only lit groups cast
    Place(caster, 0, 20, 0);
    LibData.ShadowMapOn = 1;
    ZQ.ShadowColorSet(0, 0, 0, 0.5f);
    Light_PositionSet(150, 300, 0);
    ShadowLightPositionSet({0, 0, 0});
    ZQ.CameraEyeSet(0, 60, -60);
    ZQ.CameraTargetSet(0, 0, 0);
    LibConfig.ShaderMode = 1;
    Frame();
    // The light camera stands 200 units behind the light, looking at the shadow target.
    Vec3 dir = {-150, -300, 0};
    Vec3_Normalize(&dir, &dir);
    Vec3 eye = {150 - 200 * dir.x, 300 - 200 * dir.y, 0};
    float t = eye.y / (eye.y - 20);
    float shadowX = eye.x - eye.x * t;   // where the ray through the square's centre lands
    ASSERT_LT(shadowX, -8.0f);           // well clear of the square's own footprint
    int x, y;
    Project(shadowX, 0, 0, &x, &y);
    EXPECT_NEAR(Red(x, y), 128, 3) << "in the shadow";
    EXPECT_EQ(Pixel(x, y) & 0xFF, Pixel(x, y) >> 16);
    for (float gx : {0.0f, shadowX - 5, shadowX + 5, 10.0f}) {
        Project(gx, 0, -6, &x, &y);   // beside the shadow and under the square's own spot: lit
        EXPECT_EQ(Pixel(x, y), 0xFFFFFFu) << gx;
    }
    // Switched off, the ground is lit everywhere.
    LibData.ShadowMapOn = 0;
    Frame();
    Project(shadowX, 0, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0xFFFFFFu);
}

// Depth of field keeps what the camera looks at sharp and blurs what lies far beyond it.
TEST_F(HlslTest, DepthOfFieldBlursTheFarSquareOnly) {
    EffectsWrite();
    ZQ.ClearColor[0] = ZQ.ClearColor[1] = ZQ.ClearColor[2] = 0;
    Place(SquareMake(4, 0xFFFFFFFFu), -4, 0, 0);      // at the camera's target, 20 away
    Place(SquareMake(24, 0xFFFFFFFFu), 24, 0, 100);   // 120 away
    LibConfig.ShaderMode = 1;
    Frame();
    int nx, ny, fx, fy;
    Project(-4, 0, 0, &nx, &ny);
    Project(24, 0, 100, &fx, &fy);
    auto ramp = [&](int x, int y) {
        // From the centre rightwards: pixels neither the square's white nor the black background.
        int n = 0;
        for (; x < width && Pixel(x, y) != 0; ++x) n += Pixel(x, y) != 0xFFFFFFu;
        return n;
    };
    ASSERT_EQ(Pixel(nx, ny), 0xFFFFFFu);
    EXPECT_LE(ramp(nx, ny), 2);   // the screen copy's stretch only
    EXPECT_GE(ramp(fx, fy), 5);
    EXPECT_EQ(Pixel(fx, fy), 0xFFFFFFu);   // its middle keeps its colour
}

// Bloom spreads a glowing square's light alike to its left and right, and to its top and bottom.
TEST_F(HlslTest, BloomGlowsAlikeOnEverySide) {
    EffectsWrite();
    ZQ.ClearColor[0] = ZQ.ClearColor[1] = ZQ.ClearColor[2] = 0;
    int id = SquareMake(4, 0xFFFFFFFFu);
    Model3_Get(id)->groups[0].selfIllumination = 1;
    Place(id, 0, 0, 0);
    LibConfig.ShaderMode = 1;
    LibConfig.Bloom = 1;
    Frame();
    int x0, y0, x1, y1;
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    int right = 0;
    while (cx + right < width && Pixel(cx + right, cy) == 0xFFFFFFu) ++right;
    int below = 0;
    while (cy + below < height && Pixel(cx, cy + below) == 0xFFFFFFu) ++below;
    int left = 0;
    while (cx - left >= 0 && Pixel(cx - left, cy) == 0xFFFFFFu) ++left;
    int above = 0;
    while (cy - above >= 0 && Pixel(cx, cy - above) == 0xFFFFFFu) ++above;
    for (int d : {4, 10, 20}) {
        int l = Red(cx - left - d, cy), r = Red(cx + right + d, cy);
        int a = Red(cx, cy - above - d), b = Red(cx, cy + below + d);
        EXPECT_GT(std::min({l, r, a, b}), 0) << d;
        EXPECT_NEAR(l, r, 4) << d;
        EXPECT_NEAR(a, b, 4) << d;
    }
    LibConfig.Bloom = 0;
    Frame();
    EXPECT_EQ(Pixel(cx + right + 10, cy), 0u);
}

TEST_F(HlslTest, SceneHoldClearsInPlaceOfTheShaderFrame) {
    EffectsWrite();
    Scene();
    LibConfig.ShaderMode = 1;
    ZQ.SceneHold = 1;
    ZQ.StudioFlag = 1;   // the authoring tool's targets are larger
    Frame();
    ZQ.StudioFlag = 0;
    ZQ.SceneHold = 0;
    EXPECT_EQ(Pixel(width / 2, height / 2), 0x0000FFu);
    EXPECT_EQ(testapp::Count("SceneDraw"), 0);
    EXPECT_TRUE(Logged("Shader TexSize 2048×2048"));
}

}  // namespace
