// The GUI font atlas kept in a file: an atlas read back is the atlas that was built (glyphs, metrics,
// texture, text measures); a changed font file, a damaged file or one from another format is not used
// and leaves the atlas empty.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/font_cache.h"

namespace {

namespace fs = std::filesystem;

// Runs a real FreeType-built atlas through FontCache_Save and FontCache_Load, with the font and
// the cache in a temporary folder made for each test. The first test compares the atlas that was
// built with the one read back, field by field and byte by byte. The second saves one good cache,
// then loads spoiled copies of it, and last changes and deletes the font itself. Build needs the
// font copy that SetUp makes, and Bytes and Write work on the same cache path the loader is given.
class FontCacheTest : public ::testing::Test {
protected:
    std::string folder, font, cache;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zqfontcache_XXXXXX";
        folder = mkdtemp(tmpl);
        font = folder + "/face.ttf";
        cache = folder + "/gui_font.cache";
        // A private copy, because the second test changes its modification time and then deletes
        // it.
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font);
    }
    void TearDown() override {
        // With an error_code remove_all does not throw, so a failed clean-up cannot end the test
        // run.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // A small atlas of the copied face as the GUI builds it.
    void Build(ImFontAtlas* atlas) {
        // Inclusive pairs closed by 0. ImGui keeps the pointer until the atlas is built, hence
        // static.
        static const ImWchar ranges[] = {0x20, 0x7E, 0xC0, 0x17F, 0};
        atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
        atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
        ImFontConfig cfg;
        cfg.OversampleH = cfg.OversampleV = 1;
        ASSERT_NE(atlas->AddFontFromFileTTF(font.c_str(), 16.0f, &cfg, ranges), nullptr);
        ASSERT_TRUE(atlas->Build());
    }
    std::vector<char> Bytes() {
        std::ifstream in(cache, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    // Truncates first, so a shortened copy does not keep the tail of the longer file before it.
    void Write(const std::vector<char>& bytes) {
        std::ofstream out(cache, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), (std::streamsize)bytes.size());
    }
};

TEST_F(FontCacheTest, AnAtlasReadBackIsTheAtlasThatWasBuilt) {
    ImFontAtlas built;
    Build(&built);
    ASSERT_TRUE(FontCache_Save(built, {font}, cache));
    ImFontAtlas read;
    ASSERT_TRUE(FontCache_Load(&read, cache));
    ASSERT_EQ(read.Fonts.Size, 1);
    const ImFont &a = *built.Fonts[0], &b = *read.Fonts[0];
    EXPECT_EQ(a.FontSize, b.FontSize);
    EXPECT_EQ(a.Ascent, b.Ascent);
    EXPECT_EQ(a.Descent, b.Descent);
    EXPECT_EQ(a.FallbackChar, b.FallbackChar);
    EXPECT_EQ(a.FallbackAdvanceX, b.FallbackAdvanceX);
    ASSERT_EQ(a.Glyphs.Size, b.Glyphs.Size);
    // Compares whole glyph records, which is only meaningful once the counts are known to be
    // equal.
    EXPECT_EQ(std::memcmp(a.Glyphs.Data, b.Glyphs.Data, sizeof(ImFontGlyph) * (size_t)a.Glyphs.Size), 0);
    // The tab lies outside the ranges. ImGui adds its glyph itself while building the lookup
    // table, so the loaded font must have gone through that step too.
    for (ImWchar c : {(ImWchar)'A', (ImWchar)'g', (ImWchar)0xE9, (ImWchar)'\t'}) {
        const ImFontGlyph *ga = a.FindGlyphNoFallback(c), *gb = b.FindGlyphNoFallback(c);
        ASSERT_NE(gb, nullptr) << c;
        EXPECT_EQ(ga->U0, gb->U0) << c;
        EXPECT_EQ(a.GetCharAdvance(c), b.GetCharAdvance(c)) << c;
    }
    EXPECT_EQ(b.FindGlyphNoFallback(0x3042), nullptr);   // not in the ranges: the fallback draws it
    const char* text = "Hello, caf\xC3\xA9\tworld";
    EXPECT_EQ(a.CalcTextSizeA(16, 1e9f, 0, text).x, b.CalcTextSizeA(16, 1e9f, 0, text).x);
    unsigned char *pa, *pb;
    int wa, ha, wb, hb;
    built.GetTexDataAsAlpha8(&pa, &wa, &ha);
    read.GetTexDataAsAlpha8(&pb, &wb, &hb);
    ASSERT_EQ(wa, wb);
    ASSERT_EQ(ha, hb);
    EXPECT_EQ(std::memcmp(pa, pb, (size_t)wa * ha), 0);
    EXPECT_EQ(read.TexUvWhitePixel.x, built.TexUvWhitePixel.x);
    EXPECT_EQ(std::memcmp(read.TexUvLines, built.TexUvLines, sizeof built.TexUvLines), 0);
    EXPECT_TRUE(read.IsBuilt());
}

TEST_F(FontCacheTest, AFileThatDoesNotMatchIsNotUsed) {
    ImFontAtlas built;
    Build(&built);
    ASSERT_TRUE(FontCache_Save(built, {font}, cache));
    std::vector<char> good = Bytes();
    ASSERT_GT(good.size(), 1000u);
    size_t pixels = (size_t)built.TexWidth * (size_t)built.TexHeight;
    // The file ends with the glyph records, 8 bytes of checksum and one byte per texture pixel.
    // Offsets just below this point, such as glyphsEnd - 3, therefore fall inside the last glyph.
    size_t glyphsEnd = good.size() - pixels - 8;   // where the checksum starts
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
    } cases[] = {
        {"no file", [&](std::vector<char>&) { fs::remove(cache); }},
        {"empty", [](std::vector<char>& b) { b.clear(); }},
        {"another format", [](std::vector<char>& b) { b[4] ^= 1; }},
        {"cut in the glyphs", [&](std::vector<char>& b) { b.resize(glyphsEnd - 5); }},
        {"cut in the texture", [](std::vector<char>& b) { b.resize(b.size() - 1); }},
        {"longer", [](std::vector<char>& b) { b.push_back(0); }},
        {"a glyph changed", [&](std::vector<char>& b) { b[glyphsEnd - 3] ^= 0x40; }},
        {"a huge glyph count", [&](std::vector<char>& b) {
             size_t glyphs = (size_t)built.Fonts[0]->Glyphs.Size;
             // The 4-byte count sits directly before the glyph records. Multiplied by the record
             // size, the value written here no longer fits 32 bits.
             size_t at = glyphsEnd - glyphs * sizeof(ImFontGlyph) - 4;
             uint32_t n = 0xFFFFFFF0u;
             std::memcpy(&b[at], &n, 4);
         }},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = good;
        Write(bytes);
        c.damage(bytes);
        // The "no file" case has deleted the cache; writing here regardless would bring it back.
        if (fs::exists(cache)) Write(bytes);
        ImFontAtlas read;
        EXPECT_FALSE(FontCache_Load(&read, cache)) << c.what;
        EXPECT_EQ(read.Fonts.Size, 0) << c.what;
        EXPECT_EQ(read.TexPixelsAlpha8, nullptr) << c.what;
    }
    // The font file changed since the atlas was built: built again, not read.
    Write(good);
    // The good file still loads at this point, so the refusals below come from the font alone.
    ImFontAtlas fresh;
    ASSERT_TRUE(FontCache_Load(&fresh, cache));
    // Five seconds is enough to show even where file times are stored coarsely.
    fs::last_write_time(font, fs::last_write_time(font) + std::chrono::seconds(5));
    ImFontAtlas stale;
    EXPECT_FALSE(FontCache_Load(&stale, cache));
    fs::remove(font);
    EXPECT_FALSE(FontCache_Load(&stale, cache));
}

}  // namespace
