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

// Draws small scenes through the Gfx calls and compares single pixels with colours worked out by
// hand. The fixture opens a 64 by 48 device, clears it to black at the far depth, makes the
// transforms identity and turns lighting off, so each test sets only the states it is about.
// Pre-transformed vertices go through Rect in pixel coordinates, while transformed ones are given
// directly in clip space. State lives in the device and carries over from draw to draw, so the
// order of state calls and draws matters within a test. Results come back through Pixel for the
// back buffer and Gfx_TextureRead for render targets.
struct TLVertex { float x, y, z, rhw; uint32_t colour; float u, v; };
struct LVertex { float x, y, z; float nx, ny, nz; uint32_t colour; };
// Field order matches GFX_FVF_XYZ | GFX_FVF_DIFFUSE. With identity transforms x and y run from -1
// to 1, with y up.
struct CVertex { float x, y, z; uint32_t colour; };

Mat4 Identity() {
    // The empty braces zero the whole matrix, so only the diagonal is left to fill.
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
        // A failed assertion inside Open returns only from Open, so without this check the calls
        // below would run on a device that was not created.
        if (HasFatalFailure()) return;
        // Depth 1.0 is the far end, so the first thing drawn at any nearer depth passes the depth
        // test.
        Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        Mat4 id = Identity();
        Gfx_TransformSet(dev, GFX_TS_WORLD, &id);
        Gfx_TransformSet(dev, GFX_TS_VIEW, &id);
        Gfx_TransformSet(dev, GFX_TS_PROJECTION, &id);
        // Most vertices here carry a colour and no normal; with lighting off that colour reaches
        // the texture stages unchanged.
        Gfx_RenderStateSet(dev, GFX_RS_LIGHTING, 0);
    }
    void TearDown() override {
        // The device goes before the window state it was opened on.
        Gfx_DeviceRelease(dev);
        Win_Reset();
    }
    // Pixel as 0xRRGGBB.
    uint32_t Pixel(int x, int y) {
        uint8_t bgra[4];
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(Gfx_BackBufferRead(dev, x, y, 1, 1, bgra));
        // The read gives bytes in the order B, G, R, A; alpha is dropped, so expected values have
        // 00 on top.
        return (uint32_t)bgra[2] << 16 | (uint32_t)bgra[1] << 8 | bgra[0];
    }
    // Draws the area from x0, y0 up to but not including x1, y1, in pixels of the current target.
    // Texture coordinates run from 0 to 1 across it, so a bound texture is stretched over the
    // whole rectangle. The assertion leaves only this helper; the calling test goes on after a
    // failure.
    void Rect(float x0, float y0, float x1, float y1, uint32_t argb, float z = 0.5f) {
        // Strip order: top left, top right, bottom left, bottom right. The two triangles of a
        // strip share the middle pair.
        TLVertex v[4] = {{x0, y0, z, 1, argb, 0, 0}, {x1, y0, z, 1, argb, 1, 0}, {x0, y1, z, 1, argb, 0, 1},
                         {x1, y1, z, 1, argb, 1, 1}};
        // The flags must describe TLVertex exactly: four position floats, a colour and one pair of
        // texture coordinates, 28 bytes in all.
        Gfx_FvfSet(dev, GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
        ASSERT_EQ(Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLESTRIP, 2, v, sizeof(TLVertex)), GFX_OK);
    }
};

// Checks the half-open edges: 10 to 20 covers columns 10 to 19, and 5 to 15 covers rows 5 to 14.
// The four black pixels each lie one step outside a different edge, so a shift by a single pixel
// in either direction fails.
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
    // Clip y of 0 is row 24, so this triangle stays in the upper half; a picture turned upside
    // down would colour the bottom right pixel instead.
    EXPECT_EQ(Pixel(W - 2, 2), 0x00FF00u);       // top right is inside
    EXPECT_EQ(Pixel(W - 2, H - 2), 0x000000u);   // bottom right is not
    // The same triangle wound the other way is culled by default.
    CVertex ccw[3] = {{-1, -0.0f, 0.5f, 0xFFFF0000u}, {-1, -1, 0.5f, 0xFFFF0000u}, {1, -1, 0.5f, 0xFFFF0000u}};
    // This triangle lies in the bottom left corner, clear of the green one. The cull mode has not
    // been set in this test, so the default decides here. The second draw with culling off shows
    // that the vertices themselves were good and that winding was what hid them.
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
    // Copies row by row because the pitch of the locked texture may be larger than the 8 bytes of
    // two texels.
    for (int y = 0; y < 2; ++y) std::memcpy((uint8_t*)lr.bits + y * lr.pitch, &texels[y * 2], 8);
    Gfx_TextureUnlock(t, 0);
    Gfx_TextureSet(dev, 0, t);
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    // Modulating multiplies each channel: 0xFF times 0x80 over 255 is 0x80, and 0 stays 0. Red
    // therefore becomes 0x800000 and white 0x808080. Each pixel read lies near a corner, well
    // within one texel of the stretched 2 by 2 image, so swapped rows or columns would show up as
    // a wrong colour.
    Rect(0, 0, W, H, 0xFF808080u);
    EXPECT_EQ(Pixel(2, 2), 0x800000u);
    EXPECT_EQ(Pixel(W - 3, 2), 0x008000u);
    EXPECT_EQ(Pixel(2, H - 3), 0x000080u);
    EXPECT_EQ(Pixel(W - 3, H - 3), 0x808080u);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);   // the diffuse colour alone
    Rect(0, 0, W, H, 0xFF808080u);
    EXPECT_EQ(Pixel(2, 2), 0x808080u);
    // Taken off the stage before the release, so the stage does not name a texture the test has
    // given up.
    Gfx_TextureSet(dev, 0, nullptr);
    Gfx_TextureRelease(t);
}

TEST_F(FixedTest, DirectionalLightShadesByTheNormal) {
    GfxLight l{};
    l.type = GFX_LIGHT_DIRECTIONAL;
    l.diffuse = {0.5f, 0.5f, 0.5f, 1};
    // The light travels towards +z, so a normal of -z faces it fully and a normal of +z faces
    // away.
    l.direction = {0, 0, 1};
    Gfx_LightSet(dev, 1, &l);
    Gfx_LightEnable(dev, 1, true);
    GfxMaterial m{};
    m.diffuse = {1, 1, 1, 1};
    Gfx_MaterialSet(dev, &m);
    Gfx_RenderStateSet(dev, GFX_RS_LIGHTING, 1);
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    // The vertices have no colour here, so the result comes from the material and the light.
    Gfx_FvfSet(dev, GFX_FVF_XYZ | GFX_FVF_NORMAL);
    struct V { float x, y, z, nx, ny, nz; } facing[3] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 1, facing, sizeof(V));
    uint32_t lit = Pixel(W - 4, 4);
    // Full incidence gives 0.5 times 1, which is 127.5 out of 255; rounding may go either way,
    // hence the tolerance of 1.
    EXPECT_NEAR((int)(lit & 0xFF), 128, 1);
    // Slightly nearer than the first triangle, at 0.4 against 0.5, so it covers the lit pixels and
    // the black result is its own.
    V away[3] = {{-1, 1, 0.4f, 0, 0, 1}, {1, 1, 0.4f, 0, 0, 1}, {1, -1, 0.4f, 0, 0, 1}};
    Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 1, away, sizeof(V));
    EXPECT_EQ(Pixel(W - 4, 4), 0x000000u);
    Gfx_RenderStateSet(dev, GFX_RS_AMBIENT, 0xFF404040u);
    Gfx_MaterialSet(dev, &m);
    m.ambient = {1, 1, 1, 1};
    Gfx_MaterialSet(dev, &m);
    // Same vertices and depth as the draw before, so the new colour only shows if an equal depth
    // is accepted. The light still adds nothing, which leaves ambient 0x40 times the material's 1.
    Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 1, away, sizeof(V));
    EXPECT_EQ(Pixel(W - 4, 4), 0x404040u);
}

TEST_F(FixedTest, AlphaBlendAlphaTestAndDepth) {
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    // No texture is bound, so colour and alpha are both taken from the second argument, the vertex
    // colour. The alpha has to arrive unchanged for the blend and alpha test sums below.
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
    Rect(0, 0, W, H, 0xFFFFFFFFu, 0.5f);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHABLENDENABLE, 1);
    Gfx_RenderStateSet(dev, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    Gfx_RenderStateSet(dev, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    // The blended rectangle has the same depth as the white one under it; with the depth test off,
    // only blending decides the result.
    Gfx_RenderStateSet(dev, GFX_RS_ZENABLE, 0);
    Rect(0, 0, 10, 10, 0x80000000u);
    // Black at alpha 128 leaves 255 times (1 - 128/255), which is 127.
    EXPECT_NEAR((int)(Pixel(5, 5) & 0xFF), 127, 1);
    // Alpha test: greater-or-equal 0x90 rejects alpha 0x80.
    Gfx_RenderStateSet(dev, GFX_RS_ALPHATESTENABLE, 1);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHAREF, 0x90);
    Rect(20, 0, 30, 10, 0x80000000u);
    // Alpha 128 is below the reference 144, so nothing is written and the white background stays,
    // not the grey a blend would give.
    EXPECT_EQ(Pixel(25, 5), 0xFFFFFFu);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHATESTENABLE, 0);
    Gfx_RenderStateSet(dev, GFX_RS_ALPHABLENDENABLE, 0);
    // Depth: a farther rectangle drawn later stays behind.
    Gfx_RenderStateSet(dev, GFX_RS_ZENABLE, 1);
    // At 0.2 this is nearer than the white background at 0.5, so blue is drawn and stores its
    // depth. Red at 0.9 then fails against 0.2. Blending was turned off above so that the colours
    // come out exact.
    Rect(40, 0, 50, 10, 0xFF0000FFu, 0.2f);
    Rect(40, 0, 50, 10, 0xFFFF0000u, 0.9f);
    EXPECT_EQ(Pixel(45, 5), 0x0000FFu);
}

TEST_F(FixedTest, BufferDrawsMatchUserMemoryDraws) {
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    TLVertex v[4] = {{4, 4, 0.5f, 1, 0xFF00FFFFu, 0, 0}, {30, 4, 0.5f, 1, 0xFF00FFFFu, 0, 0},
                     {4, 30, 0.5f, 1, 0xFF00FFFFu, 0, 0}, {30, 30, 0.5f, 1, 0xFF00FFFFu, 0, 0}};
    // Two triangles that share the edge between vertices 1 and 2 and together fill the square from
    // 4 to 30.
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
    // The buffer holds four vertices of 28 bytes, 112 in all; 8 plus 112 ends at 120 and must be
    // refused. There is no unlock because nothing was locked.
    EXPECT_NE(Gfx_BufferLock(vb, 8, sizeof v, &p, 0), GFX_OK);   // past the end
    Gfx_FvfSet(dev, fvf);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    Gfx_StreamSourceSet(dev, 0, vb, 0, sizeof(TLVertex));
    Gfx_IndicesSet(dev, ib);
    // Two triangles starting at index 0 use all six indices. Starting at 3, as the refused draw
    // further down does, would need indices up to 8.
    ASSERT_EQ(Gfx_DrawIndexedPrimitive(dev, GFX_PT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
    EXPECT_EQ(Pixel(5, 5), 0x00FFFFu);
    EXPECT_EQ(Pixel(28, 28), 0x00FFFFu);
    EXPECT_EQ(Pixel(31, 31), 0x000000u);
    // A draw that would read past the index buffer is refused.
    EXPECT_NE(Gfx_DrawIndexedPrimitive(dev, GFX_PT_TRIANGLELIST, 0, 0, 4, 3, 2), GFX_OK);
    Gfx_BufferRelease(vb);
    Gfx_BufferRelease(ib);
}

// Each pair of states draws the same rectangle differently; drawing them in turns must give each its own
// result every time (a program or a value kept from the other state would show here).
TEST_F(FixedTest, StatesThatDrawDifferentlyKeepTheirOwnResultsInTurns) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get the device as an
        // argument. Each one must write every state it depends on for both values of the flag,
        // since the turn before has left the other value set.
        void (*set)(GfxDevice* d, bool second);
        uint32_t first, second;
    } cases[] = {
        {"fog", [](GfxDevice* d, bool on) {
             Gfx_RenderStateSet(d, GFX_RS_FOGENABLE, on);
             Gfx_RenderStateSet(d, GFX_RS_FOGCOLOR, 0xFF0000FFu);
             Gfx_RenderStateSet(d, GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR);
             // Linear fog keeps (end - depth) / (end - start) of the drawn colour: (0.5 - 0.5) /
             // 0.5 is 0, so only the blue fog colour is left.
             float start = 0, end = 0.5f;   // depth 0.5 is fully fogged
             uint32_t a, b;
             // Render states take 32-bit integers; the fog distances go in as the bit pattern of
             // the float, not as a converted number.
             std::memcpy(&a, &start, 4);
             std::memcpy(&b, &end, 4);
             Gfx_RenderStateSet(d, GFX_RS_FOGSTART, a);
             Gfx_RenderStateSet(d, GFX_RS_FOGEND, b);
         }, 0xFF0000u, 0x0000FFu},
        {"stage argument", [](GfxDevice* d, bool factor) {
             Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
             Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLORARG1, factor ? GFX_TA_TFACTOR : GFX_TA_DIFFUSE);
             Gfx_RenderStateSet(d, GFX_RS_TEXTUREFACTOR, 0xFF00FF00u);
         }, 0xFF0000u, 0x00FF00u},
        {"complement", [](GfxDevice* d, bool complement) {
             Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
             // The complement is one minus the colour, which turns red into cyan.
             Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE | (complement ? GFX_TA_COMPLEMENT : 0));
         }, 0xFF0000u, 0x00FFFFu},
        {"alpha test", [](GfxDevice* d, bool less) {
             Gfx_RenderStateSet(d, GFX_RS_ALPHATESTENABLE, 1);
             Gfx_RenderStateSet(d, GFX_RS_ALPHAREF, 0x80);
             // The vertex alpha is 0xFF. Greater than 0x80 passes and shows red; less than 0x80
             // rejects every pixel and shows the black of the clear.
             Gfx_RenderStateSet(d, GFX_RS_ALPHAFUNC, less ? GFX_CMP_LESS : GFX_CMP_GREATER);
         }, 0xFF0000u, 0x000000u},
        {"lighting", [](GfxDevice* d, bool lit) {
             Gfx_RenderStateSet(d, GFX_RS_LIGHTING, lit);
             // No light is enabled, so the lit colour is ambient green times the white ambient of
             // the material. Unlit, the red of the vertices shows.
             Gfx_RenderStateSet(d, GFX_RS_AMBIENT, 0xFF00FF00u);
             GfxMaterial m{};
             m.ambient = {1, 1, 1, 1};
             Gfx_MaterialSet(d, &m);
             Gfx_RenderStateSet(d, GFX_RS_AMBIENTMATERIALSOURCE, GFX_MCS_MATERIAL);
         }, 0xFF0000u, 0x00FF00u},
    };
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    // A strip over the whole of clip space, so the middle pixel is covered in every case.
    CVertex v[4] = {{-1, 1, 0.5f, 0xFFFF0000u}, {1, 1, 0.5f, 0xFFFF0000u}, {-1, -1, 0.5f, 0xFFFF0000u},
                    {1, -1, 0.5f, 0xFFFF0000u}};
    Gfx_FvfSet(dev, GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    // Only the colour is cleared between turns; without the depth test, what an earlier turn left
    // in the depth buffer has no say.
    Gfx_RenderStateSet(dev, GFX_RS_ZENABLE, 0);
    for (const Case& c : cases) {
        for (int turn = 0; turn < 4; ++turn) {
            // The turns go first, second, first, second, so each state is drawn once after the
            // other one and then again.
            bool second = turn % 2 == 1;
            // Without this, a turn whose pixels are all rejected would show the colour of the turn
            // before.
            Gfx_Clear(dev, GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            c.set(dev, second);
            ASSERT_EQ(Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLESTRIP, 2, v, sizeof(CVertex)), GFX_OK);
            EXPECT_EQ(Pixel(W / 2, H / 2), second ? c.second : c.first) << c.what << ", turn " << turn;
        }
        // Puts the device back so that fog or alpha test from one case does not reach the next.
        // The states the draws share have to be set again after it.
        GfxFixed_DeviceReset(dev);
        Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
        Gfx_RenderStateSet(dev, GFX_RS_LIGHTING, 0);
        Gfx_RenderStateSet(dev, GFX_RS_ZENABLE, 0);
        Gfx_FvfSet(dev, GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    }
}

// A value changed between draws of one state reaches the next draw, and so does the old value again.
TEST_F(FixedTest, ChangedValuesReachEveryDrawOfTheSameState) {
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
    // Red comes back after green, so a value skipped as already set would show in the third
    // rectangle.
    const uint32_t factors[] = {0xFFFF0000u, 0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu};
    for (int i = 0; i < 4; ++i) {
        Gfx_RenderStateSet(dev, GFX_RS_TEXTUREFACTOR, factors[i]);
        // White vertices: a draw that used the vertex colour and not the factor would stand out.
        // The rectangles are 8 wide and 10 apart, so none covers another.
        Rect((float)(i * 10), 0, (float)(i * 10 + 8), 8, 0xFFFFFFFFu);
    }
    // Read only after all four draws, so a later factor must not reach back into an earlier
    // rectangle.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(i * 10 + 4, 4), factors[i] & 0xFFFFFFu) << i;
    // The same for the world matrix: each rectangle lands where its own matrix puts it.
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    Gfx_FvfSet(dev, GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    CVertex v[4] = {{-0.1f, 0.1f, 0.5f, 0xFFFFFF00u}, {0.1f, 0.1f, 0.5f, 0xFFFFFF00u},
                    {-0.1f, -0.1f, 0.5f, 0xFFFFFF00u}, {0.1f, -0.1f, 0.5f, 0xFFFFFF00u}};
    const float xs[] = {-0.5f, 0.5f, -0.5f};
    const float ys[] = {-0.5f, -0.5f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        Mat4 world = Identity();
        // Row 3 holds the translation, since vertices are row vectors multiplied from the left.
        world.m[3][0] = xs[i];
        world.m[3][1] = ys[i];
        Gfx_TransformSet(dev, GFX_TS_WORLD, &world);
        Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLESTRIP, 2, v, sizeof(CVertex));
    }
    // An x of -0.5 lands at column 0.25 * 64 = 16, and a y of -0.5 at row 0.75 * 48 = 36, because
    // y points up in clip space and rows count down.
    EXPECT_EQ(Pixel(W / 4, H * 3 / 4), 0xFFFF00u);
    EXPECT_EQ(Pixel(W * 3 / 4, H * 3 / 4), 0xFFFF00u);
    EXPECT_EQ(Pixel(W / 4, H / 4), 0xFFFF00u);
    // No matrix moves the square to the upper right, so this quarter must stay black.
    EXPECT_EQ(Pixel(W * 3 / 4, H / 4), 0x000000u);
}

// Draws from user memory larger than the stream buffer, one after another before anything is read back:
// every draw keeps its own vertices and indices.
TEST_F(FixedTest, LargeUserMemoryDrawsKeepTheirOwnData) {
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    Gfx_FvfSet(dev, GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    const int tris = 80000;   // 6.7 MB of vertices a draw
    std::vector<TLVertex> v((size_t)tris * 3);
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int k = 0; k < 3; ++k) {
        float x0 = (float)(k * 20), x1 = x0 + 10;
        // The same vector is refilled for each draw, so a draw that went on reading the caller's
        // memory after returning would pick up the next colour and position.
        for (auto& q : v) q = {x0, 0, 0.5f, 1, colours[k], 0, 0};   // zero-area after the first two
        TLVertex quad[6] = {{x0, 0, 0.5f, 1, colours[k], 0, 0}, {x1, 0, 0.5f, 1, colours[k], 0, 0},
                            {x0, 10, 0.5f, 1, colours[k], 0, 0}, {x0, 10, 0.5f, 1, colours[k], 0, 0},
                            {x1, 0, 0.5f, 1, colours[k], 0, 0}, {x1, 10, 0.5f, 1, colours[k], 0, 0}};
        // The visible square goes into the last two triangles, from vertex 239994 on. It only
        // appears if the far end of the array arrives as well; the triangles before it collapse to
        // a point.
        std::memcpy(v.data() + (size_t)(tris - 2) * 3, quad, sizeof quad);
        ASSERT_EQ(Gfx_DrawPrimitiveUP(dev, GFX_PT_TRIANGLELIST, tris, v.data(), sizeof(TLVertex)), GFX_OK);
    }
    // Indexed: many small draws that run through the stream buffers several times.
    TLVertex quad[4] = {{0, 20, 0.5f, 1, 0, 0, 0}, {4, 20, 0.5f, 1, 0, 0, 0}, {0, 24, 0.5f, 1, 0, 0, 0},
                        {4, 24, 0.5f, 1, 0, 0, 0}};
    // 30000 indices of 2 bytes are 60000 bytes a draw, so the 300 draws pass 18 MB of indices
    // through the device.
    std::vector<uint16_t> idx(30000, 0);   // degenerate but for the first two triangles
    const uint16_t first[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx.data(), first, sizeof first);
    for (int k = 0; k < 300; ++k) {
        TLVertex q[4];
        for (int c = 0; c < 4; ++c) {
            q[c] = quad[c];
            // Twelve columns 5 pixels apart, each square 4 wide, all in rows 20 to 23, below the
            // large rectangles.
            q[c].x += (float)(k % 12) * 5;
            // The draw number plus one is the colour, so a pixel tells which draw it came from.
            q[c].colour = 0xFF000000u | (uint32_t)(k + 1);
        }
        ASSERT_EQ(Gfx_DrawIndexedPrimitiveUP(dev, GFX_PT_TRIANGLELIST, 0, 4, 10000, idx.data(), GFX_FMT_INDEX16, q,
                                             sizeof(TLVertex)),
                  GFX_OK);
    }
    // The large draws are read only now, after the indexed ones have also run.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Pixel(k * 20 + 5, 5), colours[k] & 0xFFFFFFu) << k;
    // Later draws cover earlier ones in the same column. 288 is a multiple of 12, so draws 288 to
    // 299 are the last in columns 0 to 11.
    for (int k = 288; k < 300; ++k) EXPECT_EQ(Pixel((k % 12) * 5 + 2, 22), (uint32_t)(k + 1)) << k;
}

}  // namespace

namespace {
// Targets of one size share a depth buffer, targets of another size have theirs: each tests depth
// against what its own pass drew since it cleared.
TEST_F(FixedTest, TargetsOfTwoSizesEachTestDepthAfterTheirClear) {
    GfxTexture* rts[3] = {};
    // The third target returns to the first size after another size has been drawn, so depth left
    // over from the first pass would matter if the clear missed it.
    const int sides[3] = {16, 32, 16};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Gfx_TextureCreate(dev, sides[i], sides[i], 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8,
                                    GFX_POOL_DEFAULT, &rts[i]),
                  GFX_OK);
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Gfx_RenderStateSet(dev, GFX_RS_ZENABLE, 1);
    Gfx_RenderStateSet(dev, GFX_RS_ZWRITEENABLE, 1);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Gfx_RenderTargetSet(dev, rts[i]), GFX_OK);
        Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        float s = (float)sides[i];
        Rect(0, 0, s, s, 0xFFFF0000u, 0.5f);       // near: drawn
        Rect(0, 0, s / 2, s, 0xFF00FF00u, 0.7f);   // farther: hidden
        Rect(s / 2, 0, s, s, 0xFF0000FFu, 0.3f);   // nearer: drawn over the right half
        // Drawing goes back to the screen before the target is read as a texture.
        ASSERT_EQ(Gfx_RenderTargetSet(dev, nullptr), GFX_OK);
        std::vector<uint8_t> px((size_t)sides[i] * sides[i] * 4);
        ASSERT_TRUE(Gfx_TextureRead(dev, rts[i], px.data()));
        // Red at 0.5 must survive green at 0.7 on the left; without a depth test green, drawn
        // later, would win.
        EXPECT_EQ(px[2], 255);   // left: red, B G R A
        EXPECT_EQ(px[1], 0);
        // Blue at 0.3 passes against 0.5, which shows that nearer drawing is still let through.
        EXPECT_EQ(px[(size_t)(sides[i] - 1) * 4], 255);   // right end of the first row: blue
    }
    for (GfxTexture* t : rts) Gfx_TextureRelease(t);
}

TEST_F(FixedTest, RenderTargetTakesTheDrawingUntilSetBack) {
    GfxTexture* rt = nullptr;
    ASSERT_EQ(Gfx_TextureCreate(dev, 16, 16, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &rt), GFX_OK);
    ASSERT_EQ(Gfx_RenderTargetSet(dev, rt), GFX_OK);
    GfxViewport vp;
    Gfx_ViewportGet(dev, &vp);
    // Setting a target also sets the viewport to its size, 16 here and not the window's 64.
    // Without that, the drawing below would be scaled to the wrong area.
    EXPECT_EQ(vp.width, 16);
    Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0);
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
    Rect(0, 0, 8, 16, 0xFFFF0000u);
    ASSERT_EQ(Gfx_RenderTargetSet(dev, nullptr), GFX_OK);
    std::vector<uint8_t> px(16 * 16 * 4);
    ASSERT_TRUE(Gfx_TextureRead(dev, rt, px.data()));
    EXPECT_EQ(px[2], 255);                      // left half red (B, G, R, A)
    // Row 15, column 15, byte 1 is green: the rectangle covers columns 0 to 7 only, so the clear
    // colour is still there.
    EXPECT_EQ(px[(15 * 16 + 15) * 4 + 1], 255); // right half green
    EXPECT_EQ(Pixel(4, 4), 0x000000u);          // the back buffer was not touched
    // The target is a texture like any other.
    Gfx_TextureStageStateSet(dev, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    Gfx_TextureSet(dev, 0, rt);
    // The 16 pixel target is stretched to 32, so pixel 4 reads about texel 2, in the red half, and
    // pixel 28 about texel 14, in the green half. White vertices leave the texels unchanged.
    Rect(0, 0, 32, 32, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(28, 28), 0x00FF00u);
    Gfx_TextureSet(dev, 0, nullptr);
    Gfx_TextureRelease(rt);
}

// A new target reads back cleared, even when drawing left a colour mask and a scissor set, and those
// stay as they were for the draws after it.
TEST_F(FixedTest, ANewRenderTargetStartsClearedAndLeavesTheStatesAlone) {
    Gfx_Clear(dev, GFX_CLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    Gfx_RenderStateSet(dev, GFX_RS_COLORWRITEENABLE, 0x4);   // blue only
    // Draws once so that the mask is really in force when the target is created.
    Rect(0, 0, 8, 8, 0xFFFFFFFFu);
    GfxTexture* rt = nullptr;
    ASSERT_EQ(Gfx_TextureCreate(dev, 8, 8, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &rt), GFX_OK);
    // Filled with a value other than the expected 0, so a read that writes nothing cannot pass.
    std::vector<uint8_t> px(8 * 8 * 4, 0xAB);
    ASSERT_TRUE(Gfx_TextureRead(dev, rt, px.data()));
    EXPECT_EQ(px, std::vector<uint8_t>(8 * 8 * 4, 0));
    GfxLockedRect locked{};
    ASSERT_EQ(Gfx_TextureLock(rt, 0, &locked, nullptr, 0), GFX_OK);
    // The last byte of the 8 by 8 image, the alpha of the bottom right texel; locking must show
    // the same cleared contents as reading.
    EXPECT_EQ(static_cast<uint8_t*>(locked.bits)[8 * 8 * 4 - 1], 0);
    Gfx_TextureUnlock(rt, 0);
    Rect(10, 0, 18, 8, 0xFFFFFFFFu);
    // Only blue may be written, so white changes 0x30 to 0xFF and leaves 0x10 and 0x20 of the
    // clear colour alone.
    EXPECT_EQ(Pixel(14, 4), 0x1020FFu);   // the mask still holds
    Gfx_TextureRelease(rt);
}
}  // namespace
