// Effect files drawn into the back buffer and read back: parsing, techniques and passes, parameters by
// name reaching the pixels, textures as parameters, pass states undone by End, broken files reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/device_fixture.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/transform.h"
#include "platform/gfxx/effect.h"
#include "platform/win/win.h"
#include "tools/hlsl_sources.h"

namespace {

// The field order has to match the vertex format set in Draw: position with rhw, then the diffuse
// colour, then one pair of texture coordinates.
struct TLVertex { float x, y, z, rhw; uint32_t colour; float u, v; };

// The vertex stage maps pixel positions to clip space: with a 32-pixel viewport at 0, x = 16
// becomes 16.5 / 32 * 2 - 1 = 0.03125. Flat comes first and so is the default technique. Textured
// comes last, so a pass line appended to this text, as the broken-file cases do, falls under it.
const char* kEffect = R"(effect 1
# a colour from a parameter, and a texture parameter times the vertex colour
common <<<
uniform vec4 uViewport;
uniform vec4 Colour;
uniform sampler2D Tex1;
>>>
vertex vs <<<
in vec4 aPos;
in vec4 aDiffuse;
in vec2 aTex0;
out vec4 vColour;
out vec2 vTex;
void main() {
    vec2 ndc = vec2((aPos.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                    (aPos.y + 0.5 - uViewport.y) / uViewport.w * 2.0 - 1.0);
    gl_Position = vec4(ndc, aPos.z * 2.0 - 1.0, 1.0);
    vColour = aDiffuse;
    vTex = aTex0;
}
>>>
fragment flat <<<
in vec4 vColour;
in vec2 vTex;
out vec4 oColor;
void main() { oColor = Colour; }
>>>
fragment textured <<<
in vec4 vColour;
in vec2 vTex;
out vec4 oColor;
void main() { oColor = texture(Tex1, vTex) * vColour; }
>>>
technique Flat
pass P0 vs flat ZEnable=0 CullMode=1
technique Textured
pass P0 vs textured CullMode=1
pass P1 vs flat CullMode=1 AlphaBlendEnable=1 SrcBlend=2 DestBlend=2
)";

class EffectTest : public ::testing::Test {
protected:
    static constexpr int W = 32, H = 32;
    WinHandle win = nullptr;
    GfxDevice* dev = nullptr;

    void SetUp() override {
        devicetest::Open("effect", W, H, &win, &dev);
        // An ASSERT that fails inside Open leaves only Open, so the failure has to be checked here
        // before the device is used.
        if (HasFatalFailure()) return;
        // Black everywhere, so a pixel no pass has drawn reads 0, and the far depth of 1 lets the
        // quads at 0.5 through.
        Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        Gfx_DeviceRelease(dev);
        Win_Reset();
    }
    // Drops alpha and returns 0xRRGGBB from bytes stored as B, G, R: 00 80 FF becomes 0xFF8000.
    uint32_t Pixel(int x, int y) {
        uint8_t bgra[4];
        EXPECT_TRUE(Gfx_BackBufferRead(dev, x, y, 1, 1, bgra));
        return (uint32_t)bgra[2] << 16 | (uint32_t)bgra[1] << 8 | bgra[0];
    }
    // Every pass of the current technique over the rectangle, as the renderer draws.
    void Draw(GfxxEffect* e, float x0, float y0, float x1, float y1, uint32_t argb) {
        // The corners go round the rectangle, so a fan of two triangles covers it. The positions
        // are already in pixels, and the texture spans the rectangle once.
        TLVertex v[4] = {{x0, y0, 0.5f, 1, argb, 0, 0}, {x1, y0, 0.5f, 1, argb, 1, 0},
                         {x1, y1, 0.5f, 1, argb, 1, 1}, {x0, y1, 0.5f, 1, argb, 0, 1}};
        Gfx_FvfSet(dev, GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
        int passes = 0;
        ASSERT_EQ(Gfxx_EffectBegin(e, &passes), GFX_OK);
        for (int p = 0; p < passes; ++p) {
            // The pass has to begin before the draw, since that puts its stages and states in
            // place, and end before the next one begins.
            ASSERT_EQ(Gfxx_EffectBeginPass(e, p), GFX_OK);
            ASSERT_EQ(Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLEFAN, 2, v, sizeof(TLVertex)), GFX_OK);
            Gfxx_EffectEndPass(e);
        }
        Gfxx_EffectEnd(e);
    }
};

TEST_F(EffectTest, ParameterChangesReachThePixelsAndPassStatesAreUndone) {
    char err[512];
    GfxxEffect* e = nullptr;
    ASSERT_EQ(Gfxx_EffectCreateFromText(dev, kEffect, &e, err, sizeof err), GFX_OK) << err;
    EXPECT_TRUE(Gfxx_EffectTechniqueHas(e, "Textured"));
    EXPECT_TRUE(Gfxx_EffectParameterHas(e, "Colour"));
    EXPECT_FALSE(Gfxx_EffectParameterHas(e, "Missing"));
    EXPECT_STREQ(Gfxx_EffectTechniqueGet(e), "Flat");   // the first technique until one is set
    Vec4 red = {1, 0, 0, 1};
    Gfxx_EffectVectorSet(e, "Colour", &red);
    // Covers only the top left quarter of the 32 x 32 target, so (4, 4) is inside and (20, 20)
    // still shows the cleared black.
    Draw(e, 0, 0, 16, 16, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 20), 0x000000u);
    Vec4 blue = {0, 0, 1, 1};
    Gfxx_EffectVectorSet(e, "Colour", &blue);
    Draw(e, 0, 0, 16, 16, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0x0000FFu);
    // The pass turned depth testing and culling off; End gives the device its states back.
    EXPECT_EQ(Gfx_RenderStateGet(dev, GFX_RS_ZENABLE), 1u);
    EXPECT_EQ(Gfx_RenderStateGet(dev, GFX_RS_CULLMODE), (uint32_t)GFX_CULL_CCW);
    // Choosing an unknown technique fails and keeps the current one.
    EXPECT_NE(Gfxx_EffectTechniqueSet(e, "NoSuch"), GFX_OK);
    EXPECT_STREQ(Gfxx_EffectTechniqueGet(e), "Flat");
    Gfxx_EffectRelease(e);
}

TEST_F(EffectTest, TextureParameterAndSecondPassBlend) {
    GfxTexture* t = nullptr;
    ASSERT_EQ(Gfx_TextureCreate(dev, 1, 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
    GfxLockedRect lr;
    ASSERT_EQ(Gfx_TextureLock(t, 0, &lr, nullptr, 0), GFX_OK);
    uint32_t texel = 0xFF00FF00u;
    // Four bytes are the whole 1 x 1 texture, so the pitch of the locked rectangle plays no part.
    std::memcpy(lr.bits, &texel, 4);
    Gfx_TextureUnlock(t, 0);
    char err[512];
    GfxxEffect* e = nullptr;
    ASSERT_EQ(Gfxx_EffectCreateFromText(dev, kEffect, &e, err, sizeof err), GFX_OK) << err;
    ASSERT_EQ(Gfxx_EffectTechniqueSet(e, "Textured"), GFX_OK);
    Gfxx_EffectTextureSet(e, "Tex1", t);
    Gfx_TextureRelease(t);   // the effect holds it
    Vec4 none = {0, 0, 0, 1};
    // Black makes the additive second pass change nothing, so the first check sees the texture
    // pass alone: green times 0x80 grey is 0x008000.
    Gfxx_EffectVectorSet(e, "Colour", &none);
    Draw(e, 0, 0, W, H, 0xFF808080u);
    EXPECT_EQ(Pixel(8, 8), 0x008000u);
    // Second pass adds Colour (one + one blending).
    Vec4 red = {1, 0, 0, 1};
    Gfxx_EffectVectorSet(e, "Colour", &red);
    // Draws over the earlier result at the same depth. The first pass does not turn blending on,
    // so it replaces the old green; if the blending of the earlier second pass had stayed on, the
    // green would add up. Then 0x008000 plus red gives 0xFF8000.
    Draw(e, 0, 0, W, H, 0xFF808080u);
    EXPECT_EQ(Pixel(8, 8), 0xFF8000u);
    Gfxx_EffectRelease(e);
}

TEST_F(EffectTest, BrokenFilesAreReportedWithTheirText) {
    // Each text breaks one thing: the header, a stage name, a state name, the end of a block, and
    // shader code that does not compile. For the last, the message has to name the technique and
    // the pass.
    struct Case { std::string text; const char* expect; } cases[] = {
        {"not an effect\n", "not an effect file"},
        {std::string(kEffect) + "pass P2 vs nowhere\n", "no stage \"nowhere\""},
        {std::string(kEffect) + "pass P2 vs flat Fog=1\n", "unknown state"},
        {"effect 1\nvertex v <<<\nvoid main() {}\n", "without \">>>\""},
        {"effect 1\nvertex v <<<\nvoid main() { gl_Position = vec4(1.0); }\n>>>\n"
         "fragment f <<<\nout vec4 o;\nvoid main() { o = undefinedThing; }\n>>>\ntechnique Bad\npass P0 v f\n",
         "technique Bad, pass P0: "},
    };
    for (const auto& c : cases) {
        char err[1024];
        // A non-null value that is never followed: it shows that a failed creation sets the
        // pointer to null.
        GfxxEffect* e = reinterpret_cast<GfxxEffect*>(1);
        EXPECT_NE(Gfxx_EffectCreateFromText(dev, c.text.c_str(), &e, err, sizeof err), GFX_OK);
        EXPECT_EQ(e, nullptr);
        EXPECT_NE(std::strstr(err, c.expect), nullptr) << err;
    }
    // A missing file has no text to show.
    char err[64] = "x";
    GfxxEffect* e = nullptr;
    EXPECT_EQ(Gfxx_EffectCreateFromFile(dev, "/nonexistent/HLSL_2D.fx", &e, err, sizeof err), GFX_ERR_NOTFOUND);
    EXPECT_STREQ(err, "");
    // A file that is read from disk works like text.
    std::string path = testing::TempDir() + "effect_test.fx";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(kEffect, f);
    std::fclose(f);
    ASSERT_EQ(Gfxx_EffectCreateFromFile(dev, path.c_str(), &e, err, sizeof err), GFX_OK) << err;
    Gfxx_EffectRelease(e);
    std::remove(path.c_str());
}

// The data folder's effect files compile and carry the techniques their callers select by name.
TEST_F(EffectTest, DataFolderEffectsCompileWithTheirTechniques) {
    struct Case { const char* text; std::vector<const char*> techniques; } cases[] = {
        {kFxHlsl2D, {"RenderSceneTechnique", "RenderMonochromeTechnique", "RenderSepiaTechnique",
                     "RenderReverseTechnique", "RenderShadeTechnique", "RenderMosaicTechnique",
                     "RenderYuraYuraTechnique"}},
        {kFxHlsl3D, {"ShadowMapTexZ_Technique", "ShadowMapTechnique", "ReflectionModokiTechnique",
                     "DepthOfFieldTexTechnique", "BloomPolyTechnique", "BloomTexTechnique", "BlendTechnique",
                     "ShadowMapDepthOfFieldTechnique"}},
        {kFxBone, {"BoneTechnique"}},
        {kFxBumpMap, {"BumpMapDraw"}},
        {kFxBumpGround, {"RenderScene"}},
    };
    for (const auto& c : cases) {
        char err[2048];
        GfxxEffect* e = nullptr;
        // An ASSERT, since the effect is used right after. The technique checks are EXPECTs, so
        // one run lists all the names a file lacks.
        ASSERT_EQ(Gfxx_EffectCreateFromText(dev, c.text, &e, err, sizeof err), GFX_OK) << err;
        for (const char* t : c.techniques) EXPECT_TRUE(Gfxx_EffectTechniqueHas(e, t)) << t;
        Gfxx_EffectRelease(e);
    }
}

}  // namespace
