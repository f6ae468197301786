// A second render target drawn into with the first by an effect whose fragment stage writes two outputs:
// clears reach both, the second never blends, setting the first target alone leaves one target; and
// effect values that a pass's program keeps between draws still follow every change, whichever of the
// effect's programs saw it first.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/fixed.h"
#include "platform/gfx/gfx.h"
#include "platform/gfxx/effect.h"
#include "platform/win/win.h"
#include "tests/platform/device_fixture.h"
#include "tools/hlsl_sources.h"

namespace {

struct TLVertex { float x, y, z, rhw; uint32_t colour; float u, v; };

const char* kTwoOutputs = R"(effect 1
common <<<
uniform vec4 uViewport;
uniform vec4 Colour, Second;
uniform sampler2D Tex1;
>>>
vertex vs <<<
in vec4 aPos;
in vec2 aTex0;
out vec2 vTex;
)" ZQ_FX_SCREEN_POSITION R"(
void main() {
    gl_Position = ScreenPosition(aPos);
    vTex = aTex0;
}
>>>
fragment both <<<
in vec2 vTex;
out vec4 oColor;
layout(location = 1) out vec4 oSecond;
void main() { oColor = Colour; oSecond = Second; }
>>>
fragment textured <<<
in vec2 vTex;
out vec4 oColor;
void main() { oColor = texture(Tex1, vec2(0.5)) + Colour; }
>>>
technique Both
pass P0 vs both ZEnable=0 CullMode=1
technique Textured
pass P0 vs textured ZEnable=0 CullMode=1 AlphaBlendEnable=0
)";

class TwoTargetsTest : public ::testing::Test {
protected:
    static constexpr int W = 16, H = 16;
    WinHandle win = nullptr;
    GfxDevice* dev = nullptr;
    GfxxEffect* effect = nullptr;
    std::vector<GfxTexture*> textures;

    void SetUp() override {
        devicetest::Open("targets", W, H, &win, &dev);
        if (HasFatalFailure()) return;
        char err[1024];
        ASSERT_EQ(Gfxx_EffectCreateFromText(dev, kTwoOutputs, &effect, err, sizeof err), GFX_OK) << err;
    }
    void TearDown() override {
        Gfx_RenderTargetSet(dev, nullptr);
        Gfxx_EffectRelease(effect);
        for (GfxTexture* t : textures) Gfx_TextureRelease(t);
        Gfx_DeviceRelease(dev);
        Win_Reset();
    }
    GfxTexture* Target(int size = W) {
        GfxTexture* t = nullptr;
        EXPECT_EQ(Gfx_TextureCreate(dev, size, size, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &t),
                  GFX_OK);
        textures.push_back(t);
        return t;
    }
    GfxTexture* Texel(uint32_t argb) {
        GfxTexture* t = nullptr;
        EXPECT_EQ(Gfx_TextureCreate(dev, 1, 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
        GfxLockedRect lr;
        EXPECT_EQ(Gfx_TextureLock(t, 0, &lr, nullptr, 0), GFX_OK);
        std::memcpy(lr.bits, &argb, 4);
        Gfx_TextureUnlock(t, 0);
        textures.push_back(t);
        return t;
    }
    // 0xAARRGGBB of the texture's pixel (x, y).
    uint32_t Read(GfxTexture* t, int x, int y) {
        std::vector<uint8_t> bgra((size_t)W * H * 4);
        EXPECT_TRUE(Gfx_TextureRead(dev, t, bgra.data()));
        const uint8_t* p = &bgra[((size_t)y * W + x) * 4];
        return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
    void Draw(const char* technique, float x0, float x1) {
        ASSERT_EQ(Gfxx_EffectTechniqueSet(effect, technique), GFX_OK);
        TLVertex v[4] = {{x0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {x1, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                         {x1, H, 0.5f, 1, 0xFFFFFFFFu, 1, 1}, {x0, H, 0.5f, 1, 0xFFFFFFFFu, 0, 1}};
        Gfx_FvfSet(dev, GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
        int passes = 0;
        ASSERT_EQ(Gfxx_EffectBegin(effect, &passes), GFX_OK);
        for (int p = 0; p < passes; ++p) {
            Gfxx_EffectBeginPass(effect, p);
            Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLEFAN, 2, v, sizeof(TLVertex));
            Gfxx_EffectEndPass(effect);
        }
        Gfxx_EffectEnd(effect);
    }
    void Colours(Vec4 first, Vec4 second) {
        Gfxx_EffectVectorSet(effect, "Colour", &first);
        Gfxx_EffectVectorSet(effect, "Second", &second);
    }
};

TEST_F(TwoTargetsTest, BothOutputsLandAndOnlyTheFirstBlends) {
    GfxTexture *a = Target(), *b = Target();
    ASSERT_EQ(Gfx_RenderTargetIndexSet(dev, 0, a), GFX_OK);
    ASSERT_EQ(Gfx_RenderTargetIndexSet(dev, 1, b), GFX_OK);
    EXPECT_EQ(Gfx_RenderTargetIndexGet(dev, 1), b);
    Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
    EXPECT_EQ(Read(a, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Read(b, 0, 0), 0xFF0000FFu);

    // Half-transparent red over blue: the first target blends, the second takes the value whole.
    Gfx_RenderStateSet(dev, GFX_RS_ALPHABLENDENABLE, 1);
    Gfx_RenderStateSet(dev, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    Gfx_RenderStateSet(dev, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    Colours({1, 0, 0, 0.5f}, {0, 1, 0, 0.25f});
    Draw("Both", 0, W / 2);
    uint32_t blended = Read(a, 2, 2);
    EXPECT_NEAR((int)(blended >> 16 & 0xFF), 128, 1);
    EXPECT_NEAR((int)(blended & 0xFF), 127, 1);
    EXPECT_EQ(Read(b, 2, 2), 0x4000FF00u);
    EXPECT_EQ(Read(b, 12, 2), 0xFF0000FFu);   // outside the drawing

    // The first target alone again: draws leave the second as it was.
    ASSERT_EQ(Gfx_RenderTargetSet(dev, a), GFX_OK);
    EXPECT_EQ(Gfx_RenderTargetIndexGet(dev, 1), nullptr);
    Colours({1, 1, 1, 1}, {1, 1, 1, 1});
    Draw("Both", W / 2, W);
    EXPECT_EQ(Read(a, 12, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Read(b, 12, 2), 0xFF0000FFu);
}

TEST_F(TwoTargetsTest, ASecondTargetNeedsAFirstOfItsSize) {
    GfxTexture *a = Target(), *small = Target(8);
    EXPECT_NE(Gfx_RenderTargetIndexSet(dev, 1, a), GFX_OK);   // the back buffer is no first target
    ASSERT_EQ(Gfx_RenderTargetSet(dev, a), GFX_OK);
    EXPECT_NE(Gfx_RenderTargetIndexSet(dev, 1, small), GFX_OK);
    EXPECT_NE(Gfx_RenderTargetIndexSet(dev, 1, a), GFX_OK);
    EXPECT_NE(Gfx_RenderTargetIndexSet(dev, 1, Texel(0)), GFX_OK);   // not a render target
    EXPECT_NE(Gfx_RenderTargetIndexSet(dev, 2, a), GFX_OK);
    EXPECT_EQ(Gfx_RenderTargetIndexGet(dev, 1), nullptr);
}

// Each program of the effect keeps what it was sent; a change made while another program drew, or a
// value set back to an earlier one, still reaches it.
TEST_F(TwoTargetsTest, KeptValuesFollowEveryChange) {
    GfxTexture* a = Target();
    ASSERT_EQ(Gfx_RenderTargetSet(dev, a), GFX_OK);
    GfxTexture *black = Texel(0xFF000000u), *green = Texel(0xFF00FF00u);
    Gfxx_EffectTextureSet(effect, "Tex1", black);
    struct Step { const char* technique; Vec4 colour; GfxTexture* texture; uint32_t expect; } steps[] = {
        {"Textured", {1, 0, 0, 1}, black, 0xFFFF0000u},
        {"Both", {0, 0, 1, 1}, black, 0xFF0000FFu},       // the other program sees blue first
        {"Textured", {0, 0, 1, 1}, black, 0xFF0000FFu},   // ...and this one then too
        {"Textured", {1, 0, 0, 1}, black, 0xFFFF0000u},   // back to an earlier value
        {"Textured", {1, 0, 0, 1}, green, 0xFFFFFF00u},   // another texture
        {"Textured", {0, 0, 0, 1}, black, 0xFF000000u},
    };
    for (const Step& s : steps) {
        Colours(s.colour, {0, 0, 0, 1});
        Gfxx_EffectTextureSet(effect, "Tex1", s.texture);
        Draw(s.technique, 0, W);
        EXPECT_EQ(Read(a, 4, 4), s.expect) << s.technique;
    }
}

}  // namespace
