// The shader path draws the lit scene and the depth-of-field source in one geometry pass into two targets
// when its 3D effect has the technique for it. A scene of opaque and transparent, textured and plain,
// lit and shadowed groups gives the same scene, depth-of-field and blend targets and the same picture,
// byte for byte, as an effect without that technique, drawn in two passes. Objects that step their own
// motion frame at every draw keep the two passes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/draw/light.h"
#include "lib/render/hlsl.h"
#include "lib/render/render_frame.h"
#include "tests/lib/scene3d_fixture.h"
#include "tools/hlsl_sources.h"

namespace {

const char kOnePassLines[] = "technique ShadowMapDepthOfFieldTechnique\npass P0 vsModel psSceneDepthOfField\n";

// The data folder's 3D effect with its one-pass technique taken out, or with that technique's second
// output replaced by a mark, so a test sees which pass drew the depth-of-field source.
std::string Effect3D(bool onePass, bool marked = false) {
    std::string text = kFxHlsl3D;
    size_t at = text.find(kOnePassLines);
    if (!onePass && at != std::string::npos) text.erase(at, sizeof kOnePassLines - 1);
    const char* source = "oDepthOfField = DepthOfFieldSource(base, vScreen.w);";
    size_t s = text.find(source);
    if (marked && s != std::string::npos) text.replace(s, std::strlen(source), "oDepthOfField = vec4(1.0, 0.0, 1.0, 1.0);");
    return text;
}

class HlslOnePassTest : public Scene3DTest {
protected:
    void SetUp() override {
        Scene3DTest::SetUp();
        mkdir(Dir().c_str(), 0755);
        Write("HLSL_2D.fx", kFxHlsl2D);
        LibConfig.ShaderMode = 1;
        LibConfig.Bloom = 1;
        LightingEnabled = 1;
        LibData.ShadowMapOn = 1;
        ZQ.CameraEyeSet(0, 6, -24);
        ZQ.CameraTargetSet(0, 0, 0);
        Light_PositionSet(-20, 40, -30);
        ShadowLightPositionSet({0, 0, 0});
    }
    void TearDown() override {
        for (GfxTexture* t : textures) Gfx_TextureRelease(t);
        LibConfig.ShaderMode = 0;
        LibConfig.Bloom = 0;
        LightingEnabled = 0;
        Scene3DTest::TearDown();
        Shader_TestReset();
    }
    std::string Dir() const { return folder + "/Data/System/HLSL"; }
    void Write(const std::string& name, const std::string& text) {
        FILE* f = std::fopen((Dir() + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // A 4 x 4 checker of two colours.
    GfxTexture* Checker(uint32_t a, uint32_t b) {
        GfxTexture* t = nullptr;
        EXPECT_EQ(Gfx_TextureCreate(Shell.device, 4, 4, 1, 0, GFX_FMT_X8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
        GfxLockedRect lr;
        EXPECT_EQ(Gfx_TextureLock(t, 0, &lr, nullptr, 0), GFX_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                uint32_t c = (x + y) % 2 ? a : b;
                std::memcpy((uint8_t*)lr.bits + y * lr.pitch + x * 4, &c, 4);
            }
        Gfx_TextureUnlock(t, 0);
        textures.push_back(t);
        return t;
    }
    // A square of SquareMake whose one corner UV set spans the texture, textured with texture slot 1.
    int TexturedSquare(float size, uint32_t argb, GfxTexture* texture) {
        int id = SquareMake(size, argb);
        Model3* m = Model3_Get(id);
        m->uvCount = 4;
        m->uvs[0] = {0, 0}, m->uvs[1] = {1, 0}, m->uvs[2] = {1, 1}, m->uvs[3] = {0, 1};
        for (int c = 0; c < 4; ++c) m->polygons[0].corners[c].uv = c;
        m->groups[0].textured = 1;
        m->groups[0].texture = 1;
        MODEL3_RENDER* r = Model3Render_Get(id);
        r->textures.resize(2, nullptr);
        Gfx_TextureAddRef(texture);
        r->textures[1] = texture;
        return id;
    }
    // Lit, shadow-casting groups: a floor, plain and textured squares near and beyond the focus, and
    // transparent ones (plain and textured) in front of them.
    void SceneMake() {
        int floor = SquareMake(60, 0xFF808080u);
        LieFlat(Model3_Get(floor));
        Place(floor, 0, -6, 10);
        int plain = SquareMake(8, 0xFFE02020u);
        Place(plain, -4, 0, 0);
        GfxTexture* checker = Checker(0xFF2040C0u, 0xFFF0E040u);
        Place(TexturedSquare(10, 0xFFFFFFFFu, checker), 6, 2, 30);   // well beyond the focus
        Place(SquareMake(6, 0x8020C020u), -2, 1, -5);               // transparent, plain
        Place(TexturedSquare(5, 0x80FFFFFFu, checker), 3, -1, -6);  // transparent, textured
        for (int id = 0; id < Model3_Count(); ++id)
            if (Model3* m = Model3_Get(id)) {
                m->lighting = 1;
                for (auto& g : m->groups) g.shadowMapCaster = 1;
            }
    }
    struct Picture {
        std::vector<uint8_t> targets[3];   // T0, T4, T5
        std::vector<uint8_t> screen;
        int polygons = 0;
    };
    Picture Render(const std::string& effect) {
        Shader_TestReset();   // the effects are read again, the targets made again, the clocks from 0
        Write("HLSL_3D.fx", effect);
        Frame();
        Picture p;
        const int which[3] = {0, 4, 5};
        for (int k = 0; k < 3; ++k) {
            GfxTexture* t = Shader_TargetGet(which[k]);
            int w = 0, h = 0;
            EXPECT_TRUE(t && Gfx_TextureDescGet(t, 0, &w, &h, nullptr));
            p.targets[k].resize((size_t)w * h * 4);
            EXPECT_TRUE(Gfx_TextureRead(Shell.device, t, p.targets[k].data()));
        }
        p.screen = pixels;
        p.polygons = DrawPolyCount_Get();
        return p;
    }
    // Pixels of T0 that carry the mark of Effect3D(true, true).
    static int Marked(const Picture& p) {
        int n = 0;
        const std::vector<uint8_t>& t0 = p.targets[0];
        for (size_t i = 0; i < t0.size(); i += 4) n += t0[i] == 0xFF && t0[i + 1] == 0 && t0[i + 2] == 0xFF;
        return n;
    }
    std::vector<GfxTexture*> textures;
};

TEST_F(HlslOnePassTest, OnePassGivesTheTwoPassesTargetsAndPicture) {
    SceneMake();
    Picture two = Render(Effect3D(false));
    Picture one = Render(Effect3D(true));
    // The scene is really there: shadowed, lit and out of focus in places.
    int blurred = 0;
    for (size_t i = 3; i < two.targets[0].size(); i += 4) blurred += two.targets[0][i] > 0 && two.targets[0][i] < 255;
    EXPECT_GT(blurred, 1000);
    const char* names[3] = {"T0", "T4", "T5"};
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(one.targets[k] == two.targets[k]) << names[k];
    EXPECT_TRUE(one.screen == two.screen);
    EXPECT_EQ(one.polygons, two.polygons);

    // The marked effect shows that the one pass drew the depth-of-field source.
    EXPECT_GT(Marked(Render(Effect3D(true, true))), 1000);
    EXPECT_EQ(Marked(two), 0);
}

TEST_F(HlslOnePassTest, ObjectsSteppingTheirOwnFrameKeepTheTwoPasses) {
    SceneMake();
    Chara_Get(1)->ownFrameFlag = 1;
    EXPECT_EQ(Marked(Render(Effect3D(true, true))), 0);
    Chara_Get(1)->ownFrameFlag = 0;
    EXPECT_GT(Marked(Render(Effect3D(true, true))), 1000);
}

}  // namespace
