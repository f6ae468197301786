// Fonts drawn through the fixed-function device and read back: Japanese face names find an installed
// face with Japanese, the Windows sizing of a cell height, measuring, clipping, prefix ampersands, the
// device states given back after drawing, and glyph pages that start over when they are full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/device_fixture.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/gfx.h"
#include "platform/gfxx/font.h"
#include "platform/win/win.h"

namespace {

class FontTest : public ::testing::Test {
protected:
    static constexpr int W = 320, H = 240;
    WinHandle win = nullptr;
    GfxDevice* dev = nullptr;
    GfxxFont* font = nullptr;

    void SetUp() override {
        devicetest::Open("font", W, H, &win, &dev);
        if (HasFatalFailure()) return;
        Clear();
        GfxxFontDesc d = Desc(21);
        ASSERT_EQ(Gfxx_FontCreate(dev, &d, &font), GFX_OK);
    }
    void TearDown() override {
        Gfxx_FontRelease(font);
        Gfx_DeviceRelease(dev);
        Win_Reset();
    }
    static GfxxFontDesc Desc(int height) {
        GfxxFontDesc d{};
        d.height = height;
        d.weight = GFXX_FW_NORMAL;
        d.charSet = GFXX_SHIFTJIS_CHARSET;
        d.pitchAndFamily = GFXX_FIXED_PITCH | GFXX_FF_MODERN;
        std::snprintf(d.faceName, sizeof d.faceName, "%s", "ＭＳ 明朝");
        return d;
    }
    void Clear() { Gfx_Clear(dev, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0); }
    int Width(const char* text, unsigned flags = 0) {
        WinRect r = {0, 0, 0, 0};
        Gfxx_FontDrawText(font, text, -1, &r, flags | GFXX_DT_CALCRECT, 0xFFFFFFFFu);
        return r.right - r.left;
    }
    // Lit pixels in [x0, x1) x [y0, y1).
    int Lit(int x0, int y0, int x1, int y1) {
        std::vector<uint8_t> px((size_t)W * H * 4);
        EXPECT_TRUE(Gfx_BackBufferRead(dev, 0, 0, W, H, px.data()));
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += px[((size_t)y * W + x) * 4 + 2] > 0;
        return n;
    }
};

TEST_F(FontTest, AJapaneseFaceNameGivesAFaceWithJapaneseSizedByItsCell) {
    EXPECT_STRNE(Gfxx_FontFaceFind("ＭＳ 明朝", GFXX_SHIFTJIS_CHARSET, GFXX_FIXED_PITCH | GFXX_FF_MODERN), "");
    int ascent = 0, descent = 0;
    Gfxx_FontMetricsGet(font, &ascent, &descent);
    EXPECT_EQ(ascent + descent, 21);
    int wide = Width("日"), narrow = Width("a");
    EXPECT_GT(narrow, 0);
    EXPECT_NEAR(wide, 2 * narrow, 1);   // a fixed-pitch face: full width is two half widths
    EXPECT_EQ(Width("日本"), 2 * wide);
    WinRect r = {10, 10, 10, 10};
    Gfxx_FontDrawText(font, "日本", -1, &r, GFXX_DT_NOCLIP, 0xFFFFFFFFu);
    EXPECT_GT(Lit(10, 10, 10 + 2 * wide, 31), 40);
    EXPECT_EQ(Lit(10 + 2 * wide + 2, 0, W, H) + Lit(0, 32, W, H), 0);
    WinRect lines = {0, 0, 0, 0};
    EXPECT_EQ(Gfxx_FontDrawText(font, "a\nb", -1, &lines, GFXX_DT_CALCRECT, 0), 42);
    EXPECT_EQ(lines.bottom, 42);
}

// Armenian is in no Japanese face: another installed face draws it, unlike Thai, which no face here has
// and which shows the face's missing-character box.
TEST_F(FontTest, CharactersTheFaceLacksComeFromAnotherFace) {
    WinRect a = {10, 10, 10, 10}, t = {100, 10, 100, 10};
    Gfxx_FontDrawText(font, "\u0531", -1, &a, GFXX_DT_NOCLIP, 0xFFFFFFFFu);
    Gfxx_FontDrawText(font, "\u0E01", -1, &t, GFXX_DT_NOCLIP, 0xFFFFFFFFu);
    int armenian = Lit(10, 10, 60, 31), box = Lit(100, 10, 150, 31);
    EXPECT_GT(armenian, 10);
    EXPECT_GT(box, 10);
    EXPECT_NE(armenian, box);
    EXPECT_NE(Width("\u0531"), Width("\u0E01"));
}

TEST_F(FontTest, WithoutNoClipTheTextStaysInItsRectangle) {
    WinRect r = {10, 50, 30, 80};
    Gfxx_FontDrawText(font, "日本語日本語", -1, &r, 0, 0xFFFFFFFFu);
    EXPECT_GT(Lit(10, 50, 30, 80), 0);
    EXPECT_EQ(Lit(30, 0, W, H), 0);
    Gfxx_FontDrawText(font, "日本語日本語", -1, &r, GFXX_DT_NOCLIP, 0xFFFFFFFFu);
    EXPECT_GT(Lit(30, 50, W, 80), 0);
    EXPECT_EQ(Gfx_RenderStateGet(dev, GFX_RS_SCISSORTESTENABLE), 0u);
}

TEST_F(FontTest, AnAmpersandIsAPrefixUnlessNoPrefix) {
    int one = Width("a");
    EXPECT_EQ(Width("a&b"), 2 * one);
    EXPECT_EQ(Width("a&&b"), 3 * one);
    EXPECT_EQ(Width("a&b", GFXX_DT_NOPREFIX), 3 * one);
}

TEST_F(FontTest, DrawingGivesTheDeviceStatesBack) {
    GfxTexture* t = nullptr;
    ASSERT_EQ(Gfx_TextureCreate(dev, 4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
    Gfx_TextureSet(dev, 0, t);
    Gfx_RenderStateSet(dev, GFX_RS_ZENABLE, 1);
    Gfx_RenderStateSet(dev, GFX_RS_CULLMODE, GFX_CULL_CW);
    Gfx_RenderStateSet(dev, GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    Gfx_SamplerStateSet(dev, 0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
    Gfx_FvfSet(dev, GFX_FVF_XYZ | GFX_FVF_NORMAL);
    WinRect r = {0, 0, 0, 0};
    Gfxx_FontDrawText(font, "ab", -1, &r, GFXX_DT_NOCLIP, 0xFFFFFFFFu);
    EXPECT_EQ(Gfx_TextureGet(dev, 0), t);
    EXPECT_EQ(Gfx_RenderStateGet(dev, GFX_RS_ZENABLE), 1u);
    EXPECT_EQ(Gfx_RenderStateGet(dev, GFX_RS_CULLMODE), (uint32_t)GFX_CULL_CW);
    EXPECT_EQ(Gfx_RenderStateGet(dev, GFX_RS_DESTBLEND), (uint32_t)GFX_BLEND_ONE);
    EXPECT_EQ(Gfx_SamplerStateGet(dev, 0, GFX_SAMP_MAGFILTER), (uint32_t)GFX_TEXF_LINEAR);
    EXPECT_EQ(Gfx_FvfGet(dev), (uint32_t)(GFX_FVF_XYZ | GFX_FVF_NORMAL));
    Gfx_TextureSet(dev, 0, nullptr);
    Gfx_TextureRelease(t);
}

// More distinct characters than the pages hold: the pages start over and drawing goes on.
TEST_F(FontTest, FullGlyphPagesStartOver) {
    Gfxx_FontRelease(font);
    GfxxFontDesc d = Desc(48);
    ASSERT_EQ(Gfxx_FontCreate(dev, &d, &font), GFX_OK);
    char32_t c = 0x4E00;
    int most = 0;
    bool restarted = false;
    for (int chunk = 0; chunk < 30; ++chunk) {
        std::string text;
        for (int i = 0; i < 50; ++i, ++c) {
            // U+4E00.. are three UTF-8 bytes each.
            text += (char)(0xE0 | (c >> 12));
            text += (char)(0x80 | ((c >> 6) & 0x3F));
            text += (char)(0x80 | (c & 0x3F));
        }
        Clear();
        WinRect r = {0, 100, 0, 100};
        Gfxx_FontDrawText(font, text.c_str(), -1, &r, GFXX_DT_NOCLIP, 0xFFFFFFFFu);
        int pages = Gfxx_FontPageCount(font);
        EXPECT_LE(pages, 8);
        restarted |= pages < most;
        most = pages > most ? pages : most;
    }
    EXPECT_EQ(most, 8);
    EXPECT_TRUE(restarted);
    // The last chunk drew (the characters run past the right edge; the first ones are on screen).
    EXPECT_GT(Lit(0, 100, W, 140), 200);
}

}  // namespace
