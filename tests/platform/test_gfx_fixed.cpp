// The fixed-function device drawn into the back buffer and read back: orientation of pre-transformed and
// transformed vertices, culling, texture stages, lighting, blending, depth and buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/platform/device_fixture.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/transform.h"
#include "platform/win/win.h"

namespace {

struct TLVertex { float x, y, z, rhw; uint32_t colour; float u, v; };
struct LVertex { float x, y, z; float nx, ny, nz; uint32_t colour; };
struct CVertex { float x, y, z; uint32_t colour; };

Mat4 Identity() {
    Mat4 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
}

class FixedTest : public ::testing::Test {
protected:
    static constexpr int W = 64, H = 48;
    WinHandle win = nullptr;
    GfxDevice* dev = nullptr;

    void SetUp() override {
        devicetest::Open("fixed", W, H, &win, &dev);
        if (HasFatalFailure()) return;
        Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        Mat4 id = Identity();
        Gfx_TransformSet(dev, GFX_TS_WORLD, &id);
        Gfx_TransformSet(dev, GFX_TS_VIEW, &id);
        Gfx_TransformSet(dev, GFX_TS_PROJECTION, &id);
        Gfx_RenderStateSet(dev, GFX_RS_LIGHTING, 0);
    }
    void TearDown() override {
        Gfx_DeviceRelease(dev);
        Win_Reset();
    }
    // Pixel as 0xRRGGBB.
    uint32_t Pixel(int x, int y) {
        uint8_t bgra[4];
        EXPECT_TRUE(Gfx_BackBufferRead(dev, x, y, 1, 1, bgra));
        return (uint32_t)bgra[2] << 16 | (uint32_t)bgra[1] << 8 | bgra[0];
    }
    void Rect(float x0, float y0, float x1, float y1, uint32_t argb, float z = 0.5f) {
        TLVertex v[4] = {{x0, y0, z, 1, argb, 0, 0}, {x1, y0, z, 1, argb, 1, 0}, {x0, y1, z, 1, argb, 0, 1},
                         {x1, y1, z, 1, argb, 1, 1}};
        Gfx_FvfSet(dev, GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
        ASSERT_EQ(Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLESTRIP, 2, v, sizeof(TLVertex)), GFX_OK);
    }
};

TEST_F(FixedTest, PretransformedRectanglesLandAtTheirPixels) {
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Rect(10, 5, 20, 15, 0xFFFF0000u);
    EXPECT_EQ(Pixel(10, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(19, 14), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 14), 0x000000u);
    EXPECT_EQ(Pixel(19, 15), 0x000000u);
    EXPECT_EQ(Pixel(9, 5), 0x000000u);
    EXPECT_EQ(Pixel(10, 4), 0x000000u);
}

TEST_F(FixedTest, TransformedTrianglesKeepUpUpAndCullCounterClockwise) {
    // Upper half of the screen in clip space (y up), wound clockwise as seen on the screen.
    CVertex cw[3] = {{-1, 1, 0.5f, 0xFF00FF00u}, {1, 1, 0.5f, 0xFF00FF00u}, {1, 0, 0.5f, 0xFF00FF00u}};
    Gfx_FvfSet(dev, GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 1, cw, sizeof(CVertex));
    EXPECT_EQ(Pixel(W - 2, 2), 0x00FF00u);       // top right is inside
    EXPECT_EQ(Pixel(W - 2, H - 2), 0x000000u);   // bottom right is not
    // The same triangle wound the other way is culled by default.
    CVertex ccw[3] = {{-1, -0.0f, 0.5f, 0xFFFF0000u}, {-1, -1, 0.5f, 0xFFFF0000u}, {1, -1, 0.5f, 0xFFFF0000u}};
    Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 1, ccw, sizeof(CVertex));
    EXPECT_EQ(Pixel(2, H - 2), 0x000000u);
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 1, ccw, sizeof(CVertex));
    EXPECT_EQ(Pixel(2, H - 2), 0xFF0000u);
}

TEST_F(FixedTest, TextureStageModulatesWithDiffuseAndReadsTopRowFirst) {
    GfxTexture* t = nullptr;
    ASSERT_EQ(Gfx_TextureCreate(dev, 2, 2, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
    GfxLockedRect lr;
    ASSERT_EQ(Gfx_TextureLock(t, 0, &lr, nullptr, 0), GFX_OK);
    uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};   // top: red, green; bottom: blue, white
    for (int y = 0; y < 2; ++y) std::memcpy((uint8_t*)lr.bits + y * lr.pitch, &texels[y * 2], 8);
    Gfx_TextureUnlock(t, 0);
    Gfx_TextureSet(dev, 0, t);
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Rect(0, 0, W, H, 0xFF808080u);
    EXPECT_EQ(Pixel(2, 2), 0x800000u);
    EXPECT_EQ(Pixel(W - 3, 2), 0x008000u);
    EXPECT_EQ(Pixel(2, H - 3), 0x000080u);
    EXPECT_EQ(Pixel(W - 3, H - 3), 0x808080u);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);   // the diffuse colour alone
    Rect(0, 0, W, H, 0xFF808080u);
    EXPECT_EQ(Pixel(2, 2), 0x808080u);
    Gfx_TextureSet(dev, 0, nullptr);
    Gfx_TextureRelease(t);
}

TEST_F(FixedTest, DirectionalLightShadesByTheNormal) {
    GfxLight l{};
    l.type = GFX_LIGHT_DIRECTIONAL;
    l.diffuse = {0.5f, 0.5f, 0.5f, 1};
    l.direction = {0, 0, 1};
    Gfx_LightSet(dev, 1, &l);
    Gfx_LightEnable(dev, 1, true);
    GfxMaterial m{};
    m.diffuse = {1, 1, 1, 1};
    Gfx_MaterialSet(dev, &m);
    Gfx_RenderStateSet(dev, GFX_RS_LIGHTING, 1);
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Gfx_FvfSet(dev, GFX_FVF_XYZ | GFX_FVF_NORMAL);
    struct V { float x, y, z, nx, ny, nz; } facing[3] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 1, facing, sizeof(V));
    uint32_t lit = Pixel(W - 4, 4);
    EXPECT_NEAR((int)(lit & 0xFF), 128, 1);
    V away[3] = {{-1, 1, 0.4f, 0, 0, 1}, {1, 1, 0.4f, 0, 0, 1}, {1, -1, 0.4f, 0, 0, 1}};
    Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 1, away, sizeof(V));
    EXPECT_EQ(Pixel(W - 4, 4), 0x000000u);
    Gfx_RenderStateSet(dev, GFX_RS_AMBIENT, 0xFF404040u);
    Gfx_MaterialSet(dev, &m);
    m.ambient = {1, 1, 1, 1};
    Gfx_MaterialSet(dev, &m);
    Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 1, away, sizeof(V));
    EXPECT_EQ(Pixel(W - 4, 4), 0x404040u);
}

TEST_F(FixedTest, AlphaBlendAlphaTestAndDepth) {
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
    Rect(0, 0, W, H, 0xFFFFFFFFu, 0.5f);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHABLENDENABLE, 1);
    Gfx_RenderStateSet(dev, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    Gfx_RenderStateSet(dev, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    Gfx_RenderStateSet(dev, GFX_RS_ZENABLE, 0);
    Rect(0, 0, 10, 10, 0x80000000u);
    EXPECT_NEAR((int)(Pixel(5, 5) & 0xFF), 127, 1);
    // Alpha test: greater-or-equal 0x90 rejects alpha 0x80.
    Gfx_RenderStateSet(dev, GFX_RS_ALPHATESTENABLE, 1);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHAREF, 0x90);
    Rect(20, 0, 30, 10, 0x80000000u);
    EXPECT_EQ(Pixel(25, 5), 0xFFFFFFu);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHATESTENABLE, 0);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHABLENDENABLE, 0);
    // Depth: a farther rectangle drawn later stays behind.
    Gfx_RenderStateSet(dev, GFX_RS_ZENABLE, 1);
    Rect(40, 0, 50, 10, 0xFF0000FFu, 0.2f);
    Rect(40, 0, 50, 10, 0xFFFF0000u, 0.9f);
    EXPECT_EQ(Pixel(45, 5), 0x0000FFu);
}

TEST_F(FixedTest, BufferDrawsMatchUserMemoryDraws) {
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    TLVertex v[4] = {{4, 4, 0.5f, 1, 0xFF00FFFFu, 0, 0}, {30, 4, 0.5f, 1, 0xFF00FFFFu, 0, 0},
                     {4, 30, 0.5f, 1, 0xFF00FFFFu, 0, 0}, {30, 30, 0.5f, 1, 0xFF00FFFFu, 0, 0}};
    uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    GfxVertexBuffer* vb = nullptr;
    GfxIndexBuffer* ib = nullptr;
    uint32_t fvf = GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
    ASSERT_EQ(Gfx_VertexBufferCreate(dev, sizeof v, 0, fvf, GFX_POOL_MANAGED, &vb), GFX_OK);
    ASSERT_EQ(Gfx_IndexBufferCreate(dev, sizeof idx, 0, GFX_FMT_INDEX16, GFX_POOL_MANAGED, &ib), GFX_OK);
    void* p = nullptr;
    Gfx_BufferLock(vb, 0, sizeof v, &p, 0);
    std::memcpy(p, v, sizeof v);
    Gfx_BufferUnlock(vb);
    Gfx_BufferLock(ib, 0, sizeof idx, &p, 0);
    std::memcpy(p, idx, sizeof idx);
    Gfx_BufferUnlock(ib);
    EXPECT_NE(Gfx_BufferLock(vb, 8, sizeof v, &p, 0), GFX_OK);   // past the end
    Gfx_FvfSet(dev, fvf);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    Gfx_StreamSourceSet(dev, 0, vb, 0, sizeof(TLVertex));
    Gfx_IndicesSet(dev, ib);
    ASSERT_EQ(Gfx_DrawIndexedPrimitive(dev, GFX_PT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
    EXPECT_EQ(Pixel(5, 5), 0x00FFFFu);
    EXPECT_EQ(Pixel(28, 28), 0x00FFFFu);
    EXPECT_EQ(Pixel(31, 31), 0x000000u);
    // A draw that would read past the index buffer is refused.
    EXPECT_NE(Gfx_DrawIndexedPrimitive(dev, GFX_PT_TRIANGLELIST, 0, 0, 4, 3, 2), GFX_OK);
    Gfx_BufferRelease(vb);
    Gfx_BufferRelease(ib);
}

}  // namespace

namespace {
TEST_F(FixedTest, RenderTargetTakesTheDrawingUntilSetBack) {
    GfxTexture* rt = nullptr;
    ASSERT_EQ(Gfx_TextureCreate(dev, 16, 16, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &rt), GFX_OK);
    ASSERT_EQ(Gfx_RenderTargetSet(dev, rt), GFX_OK);
    GfxViewport vp;
    Gfx_ViewportGet(dev, &vp);
    EXPECT_EQ(vp.width, 16);
    Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0);
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    Rect(0, 0, 8, 16, 0xFFFF0000u);
    ASSERT_EQ(Gfx_RenderTargetSet(dev, nullptr), GFX_OK);
    std::vector<uint8_t> px(16 * 16 * 4);
    ASSERT_TRUE(Gfx_TextureRead(dev, rt, px.data()));
    EXPECT_EQ(px[2], 255);                      // left half red (B, G, R, A)
    EXPECT_EQ(px[(15 * 16 + 15) * 4 + 1], 255); // right half green
    EXPECT_EQ(Pixel(4, 4), 0x000000u);          // the back buffer was not touched
    // The target is a texture like any other.
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    Gfx_TextureSet(dev, 0, rt);
    Rect(0, 0, 32, 32, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(28, 28), 0x00FF00u);
    Gfx_TextureSet(dev, 0, nullptr);
    Gfx_TextureRelease(rt);
}
}  // namespace
