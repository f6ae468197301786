// Texture files: raw "zqi" images and PSD files (raw and PackBits, written here to the PSD layout) made
// into stretched power-of-two textures, bad headers failing cleanly, and PNG/BMP/TGA through the image
// reader with the colour key, the power-of-two size, the mip chain and the file's own format.
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "lib/core/texture_file.h"
#include "tests/lib/test_app.h"

namespace {

// Replaces an existing file of the same name, which the loops below rely on when they reuse one
// path. The stream closes on return, so the loader sees the complete file.
void FileWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

void Le32(std::vector<uint8_t>& b, uint32_t v) {
    // Least significant byte first: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}
// PSD numbers are big-endian, so the high byte goes first, the other way round from Le32.
void Be16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back((uint8_t)(v >> 8));
    b.push_back((uint8_t)v);
}
void Be32(std::vector<uint8_t>& b, uint32_t v) {
    Be16(b, v >> 16);
    Be16(b, v & 0xFFFF);
}

// A source pixel that differs at every position (B, G, R, A).
uint32_t Pattern(int x, int y) { return 0xFF000000u | (uint32_t)(x * 7 + 1) << 16 | (uint32_t)(y * 13 + 2) << 8 | (uint32_t)((x + y) & 0xFF); }

// Writes a 16-byte header (two zero words, width, height) and then the rows from the top without
// padding. A zero or negative side leaves the loops without work, so only the header is written.
// `cut` must not exceed the total length, or the unsigned subtraction wraps.
std::vector<uint8_t> ZqiBytes(int32_t w, int32_t h, const std::function<uint32_t(int, int)>& px, long cut = 0) {
    std::vector<uint8_t> b;
    Le32(b, 0);
    Le32(b, 0);
    Le32(b, (uint32_t)w);
    Le32(b, (uint32_t)h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Le32(b, px(x, y));   // little-endian ARGB = B, G, R, A bytes
    // Examples: 1 x 1 makes 20 bytes, and a cut of 8 leaves 12, a header without its height. 9000
    // x 1 with a cut of 9000 * 4 leaves just the header.
    b.resize(b.size() - (size_t)cut);
    return b;
}

// PackBits of one row: runs of 3 or more equal bytes repeat, the rest goes as literals.
std::vector<uint8_t> PackBits(const uint8_t* row, int n) {
    std::vector<uint8_t> out;
    int i = 0;
    while (i < n) {
        // A run stops at 128, the most that one PackBits count byte can describe.
        int run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            // The count byte is 1 - run as a signed byte: 3 repeats give 254 and 128 give 129. The
            // value 128, which PackBits keeps as a no-op, does not come up.
            out.push_back((uint8_t)(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        int start = i, len = 0;
        while (i < n && len < 128) {
            // A literal ends where three equal bytes begin; pairs stay inside it. This cannot
            // happen on the first byte, because such a run was taken above, so len is at least 1
            // and len - 1 below cannot wrap. Example: 5 5 7 7 7 becomes 01 05 05, then FE 07.
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
            ++len;
        }
        out.push_back((uint8_t)(len - 1));
        out.insert(out.end(), row + start, row + start + len);
    }
    return out;
}

// The defaults describe a small file the reader accepts: 4 x 3, three 8-bit channels, RGB mode,
// uncompressed. The refusal test starts from these and changes what each case needs.
struct PsdLayout {
    int w = 4, h = 3, channels = 3, depth = 8, mode = 3, compression = 0;
    uint32_t resourcesLengthExtra = 0;   // claimed beyond the bytes written
    long cut = 0;                        // bytes taken off the end
};

// Plane c of the test image: red = x * 20, green = y * 30, blue = 5, alpha = 100 + x; pixel (1, 1) pure black.
uint8_t PsdSample(int c, int x, int y) {
    // Only the colour planes are zeroed, so a fourth plane still holds 101 here. Blue is 5
    // everywhere else, which makes this the only pure black pixel even where red or green wraps
    // round to 0.
    if (x == 1 && y == 1 && c < 3) return 0;
    switch (c) {
    case 0: return (uint8_t)(x * 20);
    case 1: return (uint8_t)(y * 30);
    case 2: return 5;
    default: return (uint8_t)(100 + x);
    }
}

// Follows the PSD order: a 26-byte header, three sections that each start with their length, the
// compression word, then the samples plane by plane. Any other order would make the reader take
// data for lengths.
std::vector<uint8_t> PsdBytes(const PsdLayout& s) {
    std::vector<uint8_t> b = {'8', 'B', 'P', 'S'};
    Be16(b, 1);
    b.insert(b.end(), 6, 0);
    Be16(b, (uint32_t)s.channels);
    Be32(b, (uint32_t)s.h);
    Be32(b, (uint32_t)s.w);
    Be16(b, (uint32_t)s.depth);
    Be16(b, (uint32_t)s.mode);
    Be32(b, 0);                                   // colour-mode data
    // Six bytes are really written after this length. With the extra amount added, the section
    // claims to reach past the end of the file.
    Be32(b, 6 + s.resourcesLengthExtra);          // image resources: skipped whatever they hold
    b.insert(b.end(), {'8', 'B', 'I', 'M', 0, 0});
    Be32(b, 0);                                   // layers
    Be16(b, (uint32_t)s.compression);
    // The rows are collected before any is written, because in a PackBits file the lengths of all
    // rows come before the first row's data.
    std::vector<std::vector<uint8_t>> rows;
    for (int c = 0; c < s.channels; ++c)
        for (int y = 0; y < s.h; ++y) {
            std::vector<uint8_t> row((size_t)s.w);
            for (int x = 0; x < s.w; ++x) row[(size_t)x] = PsdSample(c, x, y);
            // Only compression 1 changes the rows. The value 2 of the zip case alters the
            // compression word alone and leaves the samples raw.
            rows.push_back(s.compression == 1 ? PackBits(row.data(), s.w) : row);
        }
    // One 16-bit length for each row of each plane: 200 rows in 3 channels make 600 entries, or
    // 1200 bytes.
    if (s.compression == 1)
        for (auto& r : rows) Be16(b, (uint32_t)r.size());
    for (auto& r : rows) b.insert(b.end(), r.begin(), r.end());
    b.resize(b.size() - (size_t)s.cut);
    return b;
}

struct Texels {
    int width = 0, height = 0, format = 0, levels = 0;
    std::vector<uint32_t> px;   // ARGB
    // No range check: x and y must lie inside the level that was read, whose width sets the row
    // length.
    uint32_t At(int x, int y) const { return px[(size_t)y * width + x]; }
};

// Copies one mip level into ARGB values so that the texture can be checked after the unlock. It
// assumes 4 bytes a texel.
Texels Read(GfxTexture* t, int level = 0) {
    Texels r;
    EXPECT_TRUE(Gfx_TextureDescGet(t, level, &r.width, &r.height, &r.format));
    r.levels = Gfx_TextureLevelCount(t);
    GfxLockedRect lr;
    EXPECT_EQ(Gfx_TextureLock(t, level, &lr, nullptr, 0), GFX_OK);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            // Rows are found through the pitch, which may be larger than width * 4.
            const uint8_t* p = (const uint8_t*)lr.bits + (size_t)y * lr.pitch + x * 4;
            r.px.push_back((uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]);
        }
    Gfx_TextureUnlock(t, level);
    return r;
}

class TextureFileTest : public ::testing::Test {
protected:
    std::string dir;
    GfxTexture* slot = nullptr;
    GfxxImageInfo info{};
    void SetUp() override {
        // Clears what an earlier test left running. The library is not started again: these tests
        // load textures with only the log window set up.
        testapp::LibraryShutdown();
        ZQ.LogWin_Create();
        // mkdtemp writes the finished name over the X's, so this has to be a writable array and
        // not a string literal.
        char tmpl[] = "/tmp/zqtex_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        // slot still holds the texture of the last successful load; it is released before the
        // library goes down.
        if (slot) Gfx_TextureRelease(slot);
        testapp::LibraryShutdown();
        testapp::FolderRemove(dir);
    }
    // The same slot is passed for each load, so a load replaces the texture of the one before. The
    // full path goes in, which is why the expected log lines contain dir.
    int Load(const std::string& name) { return TextureLoad(&slot, (dir + "/" + name).c_str(), &info); }
    bool Logged(const std::string& part) {
        for (auto& l : testapp::LogLines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(TextureFileTest, RawImagesStretchIntoTheRaisedSize) {
    // 3 becomes 4, 5 becomes 8 and 20 becomes 32, but a width of 600 stays 600, so not each side
    // ends up a power of two. The mixed-case extensions check that the file type is recognised
    // whatever the case.
    struct Case { int w, h, texW, texH; const char* name; } cases[] = {
        {3, 2, 4, 2, "a.zqi"}, {600, 20, 600, 32, "b.ZQI"}, {1024, 1024, 1024, 1024, "c.zqi"}, {1, 5, 1, 8, "d.Zqi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileWrite(dir + "/" + c.name, ZqiBytes(c.w, c.h, Pattern));
        ASSERT_EQ(Load(c.name), 1);
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, c.h);
        // For raw files the info carries only the size; format and mip count stay 0, although the
        // texture has a format and one level.
        EXPECT_EQ(info.format, 0);
        EXPECT_EQ(info.mipLevels, 0);
        Texels t = Read(slot);
        ASSERT_EQ(t.width, c.texW);
        ASSERT_EQ(t.height, c.texH);
        EXPECT_EQ(t.levels, 1);
        EXPECT_EQ(t.format, GFX_FMT_A8R8G8B8);
        // Each texel takes the source pixel at its scaled position, rounded down. From 3 to 4
        // columns, texels 0, 1, 2, 3 read source columns 0, 0, 1, 2.
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                ASSERT_EQ(t.At(x, y), Pattern(c.w * x / t.width, c.h * y / t.height)) << x << "," << y;
    }
}

TEST_F(TextureFileTest, BadRawHeadersFailCleanlyAndReleaseTheSlot) {
    FileWrite(dir + "/good.zqi", ZqiBytes(2, 2, Pattern));
    // Counted before the first load, so the later comparison fails if a bad file leaves the good
    // texture or a half-made one alive.
    int live = Gfx_LiveTextureCount();
    struct Case { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"zero width", ZqiBytes(0, 4, Pattern)},
        {"negative height", ZqiBytes(4, -1, Pattern)},
        {"too wide", ZqiBytes(9000, 1, Pattern, 9000 * 4)},
        {"pixels cut short", ZqiBytes(4, 4, Pattern, 1)},
        {"header cut short", ZqiBytes(1, 1, Pattern, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fills the slot first, so that the failing load has an old texture to release.
        ASSERT_EQ(Load("good.zqi"), 1);
        FileWrite(dir + "/bad.zqi", c.bytes);
        // The count before the load is also the index of the next line, which is how the new
        // message is fetched below.
        int lines = LogWin_LineCount();
        EXPECT_EQ(Load("bad.zqi"), 0);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(Gfx_LiveTextureCount(), live);
        ASSERT_EQ(LogWin_LineCount(), lines + 1);
        EXPECT_EQ(std::string(LogWin_LineGet(lines)).rfind("ZQI: cannot read \"" + dir + "/bad.zqi\"", 0), 0u);
    }
    // A missing raw file: no texture, no message.
    int lines = LogWin_LineCount();
    EXPECT_EQ(Load("missing.zqi"), 0);
    EXPECT_EQ(LogWin_LineCount(), lines);
}

TEST_F(TextureFileTest, PsdRawAndPackBitsMakeStretchedTextures) {
    for (int compression : {0, 1})
        for (int channels : {3, 4}) {
            SCOPED_TRACE("compression " + std::to_string(compression) + " channels " + std::to_string(channels));
            PsdLayout s;
            s.w = 300;
            s.h = 200;
            s.channels = channels;
            s.compression = compression;
            FileWrite(dir + "/p.psd", PsdBytes(s));
            ASSERT_EQ(Load("p.psd"), 1);
            EXPECT_EQ(info.width, 300);
            EXPECT_EQ(info.height, 200);
            EXPECT_EQ(info.format, 0);
            Texels t = Read(slot);
            ASSERT_EQ(t.width, 512);
            ASSERT_EQ(t.height, 256);
            for (int y = 0; y < t.height; ++y)
                for (int x = 0; x < t.width; ++x) {
                    // The same rounding down as for raw images, from 300 x 200 to 512 x 256.
                    int sx = 300 * x / 512, sy = 200 * y / 256;
                    uint32_t r = PsdSample(0, sx, sy), g = PsdSample(1, sx, sy), b = PsdSample(2, sx, sy);
                    // With three channels the alpha comes from the colour: pure black gives 0,
                    // anything else 255. With four it is the fourth plane, so the black pixel
                    // keeps its alpha of 101.
                    uint32_t a = channels == 3 ? ((r | g | b) ? 255 : 0) : PsdSample(3, sx, sy);
                    ASSERT_EQ(t.At(x, y), a << 24 | r << 16 | g << 8 | b) << x << "," << y;
                }
            // The one pure black pixel of a 3-channel image is the one transparent texel.
            if (channels == 3) {
                // 300 * 2 / 512 and 200 * 2 / 256 both round down to 1, so this texel samples the
                // black source pixel (1, 1).
                EXPECT_EQ(t.At(2, 2) >> 24, 0u);
            }
        }
}

TEST_F(TextureFileTest, RefusedPsdFilesGoToTheImageReaderAndFailThere) {
    PsdLayout grey, deep, zip, many, resources, wide, packCut, rawCut, noChannels;
    grey.mode = 1;
    deep.depth = 16;
    zip.compression = 2;
    many.channels = 17;
    resources.resourcesLengthExtra = 1000;
    wide.w = 9000;
    // The three planes of three rows would take 81000 bytes. The cut leaves the complete header
    // and the first 100 sample bytes, which keeps the file small.
    wide.cut = 9000 * 3 * 3 - 100;
    packCut.compression = 1;
    // The last packed row loses two bytes while the length table still counts them. The raw case
    // below keeps 35 of its 36 sample bytes.
    packCut.cut = 2;
    rawCut.cut = 1;
    // No channels means no rows at all, so this file ends with the compression word.
    noChannels.channels = 0;
    struct Case { const char* what; PsdLayout layout; } cases[] = {
        {"grey-scale", grey}, {"16-bit", deep}, {"zip compression", zip}, {"17 channels", many},
        {"section past the end", resources}, {"9000 wide", wide}, {"PackBits cut short", packCut},
        {"raw cut short", rawCut}, {"no channels", noChannels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileWrite(dir + "/bad.psd", PsdBytes(c.layout));
        EXPECT_EQ(Load("bad.psd"), 0);
        EXPECT_EQ(slot, nullptr);
        // Two messages are expected: the PSD reader's refusal, and the general error once the
        // image reader has failed on the same file.
        EXPECT_TRUE(Logged("PSD: \"" + dir + "/bad.psd\" not read as a PSD"));
        EXPECT_TRUE(Logged("*** ERROR *** " + dir + "/bad.psd Loadできませんでした。"));
        // Each case uses the same file name, so the log is emptied here; otherwise the next case
        // could pass on the lines of this one.
        LogWin_TestReset();
        ZQ.LogWin_Create();
    }
}

TEST_F(TextureFileTest, ImageFilesTakeTheColourKeyAndPowerOfTwoSizes) {
    // 3 x 3 RGBA: opaque black at (0, 0), half-transparent black at (1, 0), colours elsewhere.
    std::vector<uint8_t> rgba(3 * 3 * 4);
    for (int i = 0; i < 9; ++i) {
        // Pixel i has red 10i + 10 and green 20i, so pixel 8 is (90, 160, 7). The checks below
        // count on these values.
        rgba[i * 4 + 0] = (uint8_t)(10 * i + 10);
        rgba[i * 4 + 1] = (uint8_t)(20 * i);
        rgba[i * 4 + 2] = 7;
        rgba[i * 4 + 3] = 255;
    }
    rgba[0] = rgba[1] = rgba[2] = 0;
    rgba[4] = rgba[5] = rgba[6] = 0;
    // Half-transparent black does not match the opaque black key, so the PNG has to keep this
    // pixel's alpha of 128.
    rgba[7] = 128;
    // The last argument is the row length in bytes, 3 pixels x 4.
    ASSERT_TRUE(stbi_write_png((dir + "/t.png").c_str(), 3, 3, 4, rgba.data(), 12));
    std::vector<uint8_t> rgb;
    // Dropping the alpha turns pixel 1 into plain black, which the key then makes transparent in
    // the TGA.
    for (int i = 0; i < 9; ++i) rgb.insert(rgb.end(), {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]});
    ASSERT_TRUE(stbi_write_tga((dir + "/t.tga").c_str(), 3, 3, 3, rgb.data()));
    std::vector<uint8_t> bgra5(5 * 3 * 4, 255);
    // Only blue varies, from 5 to 145, with the other bytes at 255; pixel 0 is then set to black
    // for the key.
    for (int i = 0; i < 15; ++i) bgra5[i * 4] = (uint8_t)(i * 10 + 5);
    bgra5[0] = bgra5[1] = bgra5[2] = 0;
    ASSERT_TRUE(Gfxx_BmpSave((dir + "/t.bmp").c_str(), bgra5.data(), 5, 3));

    // levels counts the full mip chain: 4 x 4, 2 x 2, 1 x 1 makes 3, and 8 x 4 down to 1 x 1 makes
    // 4. format is the one found in the file, not that of the texture.
    struct Case { const char* name; int w, h, texW, texH, levels, format, fileFormat; } cases[] = {
        {"t.png", 3, 3, 4, 4, 3, GFX_FMT_A8R8G8B8, GFXX_IFF_PNG},
        {"t.tga", 3, 3, 4, 4, 3, GFX_FMT_R8G8B8, GFXX_IFF_TGA},
        {"t.bmp", 5, 3, 8, 4, 4, GFX_FMT_R8G8B8, GFXX_IFF_BMP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Load(c.name), 1);
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, c.h);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.fileFormat, c.fileFormat);
        EXPECT_EQ(info.depth, 1);
        EXPECT_EQ(info.mipLevels, 1);
        EXPECT_EQ(info.resourceType, GFXX_RTYPE_TEXTURE);
        Texels t = Read(slot);
        ASSERT_EQ(t.width, c.texW);
        ASSERT_EQ(t.height, c.texH);
        EXPECT_EQ(t.levels, c.levels);
        // Opaque black became transparent black; every texel is its point-sampled source.
        EXPECT_EQ(t.At(0, 0), 0u);
        Texels mip = Read(slot, 1);
        EXPECT_EQ(mip.At(0, 0), 0u);
        if (std::string(c.name) == "t.bmp") {
            // Texel (7, 3) samples column 5 * 7 / 8 = 4 and row 3 * 3 / 4 = 2, which is pixel 2 *
            // 5 + 4 = 14 with blue 145.
            EXPECT_EQ(t.At(7, 3), 0xFF000000u | 0xFFFF00u | (uint32_t)(14 * 10 + 5));
            // A mip texel (x, y) must equal texel (2x, 2y) of the level above. An averaging filter
            // would fail here and let the keyed colour bleed into its neighbours.
            EXPECT_EQ(mip.At(3, 1), t.At(6, 2));
            continue;
        }
        uint32_t alpha1 = std::string(c.name) == "t.png" ? 128u : 0u;   // TGA keeps no alpha: key applies
        // Texel (2, 0) samples column 3 * 2 / 4 = 1, the second black pixel, so only its alpha
        // differs between the two files.
        EXPECT_EQ(t.At(2, 0), alpha1 << 24);
        EXPECT_EQ(t.At(3, 3), 0xFF000000u | (uint32_t)(10 * 8 + 10) << 16 | (uint32_t)(20 * 8) << 8 | 7u);
        EXPECT_EQ(mip.At(1, 1), t.At(2, 2));
    }
    // DDS, read by our own decoder: uncompressed 32-bit without alpha, and one DXT1 block.
    auto dds = [](int w, int h, uint32_t pfFlags, uint32_t fourCc, uint32_t bits, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> b = {'D', 'D', 'S', ' '};
        // 31 words make the 124 bytes that the first word states. The entries not named here stay
        // 0, including the alpha mask and the mip count.
        uint32_t head[31] = {124, 0x1007, (uint32_t)h, (uint32_t)w};
        head[18] = 32;                 // pixel format: size, flags, FourCC, bits, masks R, G, B, A
        head[19] = pfFlags;
        head[20] = fourCc;
        head[21] = bits;
        head[22] = 0xFF0000;
        head[23] = 0xFF00;
        head[24] = 0xFF;
        for (uint32_t v : head) Le32(b, v);
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    std::vector<uint8_t> x8;
    // The top byte of each pixel is 0, yet the texels must come back opaque, because this format
    // has no alpha to read.
    for (int i = 0; i < 9; ++i) Le32(x8, (uint32_t)(i * 20));   // blue i x 20; pixel 0 black
    FileWrite(dir + "/x8.dds", dds(3, 3, 0x40, 0, 32, x8));
    ASSERT_EQ(Load("x8.dds"), 1);
    EXPECT_EQ(info.format, GFX_FMT_X8R8G8B8);
    EXPECT_EQ(info.fileFormat, GFXX_IFF_DDS);
    Texels t = Read(slot);
    EXPECT_EQ(t.width, 4);
    EXPECT_EQ(t.At(0, 0), 0u);                       // black, keyed
    EXPECT_EQ(t.At(3, 3), 0xFF000000u | 160u);       // pixel 8: blue 160, opaque
    // DXT1: red and blue end colours, the four indices along the top row.
    std::vector<uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    FileWrite(dir + "/d1.dds", dds(4, 4, 0x4, 0x31545844u, 0, block));
    ASSERT_EQ(Load("d1.dds"), 1);
    EXPECT_EQ(info.format, 0x31545844);
    t = Read(slot);
    EXPECT_EQ(t.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(t.At(1, 0), 0xFF0000FFu);
    // A blend of two thirds red and one third blue: 255 * 2 / 3 = 170 (AA) and 255 / 3 = 85 (55).
    EXPECT_EQ(t.At(2, 0), 0xFFAA0055u);
    EXPECT_EQ(t.At(0, 1), 0xFFFF0000u);
    // 8 x 8 texels need four blocks of 8 bytes, and only one is there, so the load must fail
    // instead of reading past the data.
    FileWrite(dir + "/cut.dds", dds(8, 8, 0x4, 0x31545844u, 0, block));
    EXPECT_EQ(Load("cut.dds"), 0);
    EXPECT_TRUE(Logged("*** ERROR *** " + dir + "/cut.dds Loadできませんでした。"));

    // Unreadable and missing files: the error line, no texture.
    FileWrite(dir + "/junk.png", {1, 2, 3});
    EXPECT_EQ(Load("junk.png"), 0);
    EXPECT_TRUE(Logged("*** ERROR *** " + dir + "/junk.png Loadできませんでした。"));
    EXPECT_EQ(Load("none.jpg"), 0);
    EXPECT_TRUE(Logged("*** ERROR *** " + dir + "/none.jpg Loadできませんでした。"));
}

}  // namespace
