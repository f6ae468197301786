// The shader path of the frame with the data folder's effect files: the scene reaches the back buffer
// through the off-screen targets, post effects change the pixels, missing or broken effect files show
// their message once and the frame still draws, a device reset makes everything again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/render/hlsl.h"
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
