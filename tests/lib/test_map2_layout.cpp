// The tile map and screen layouts: their files written and read back (byte layout, versions, bad
// files that must leave the loaded record alone), and both drawn and read back as pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/scene/layout.h"
#include "lib/scene/map2.h"
#include "platform/gfxx/image_file.h"
#include "platform/win/win.h"
#include "tests/lib/render2d_fixture.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// The sink handed to Win_ReportSinkSet is a plain function taking one line, so it has no object to
// write to and the lines gather here. The list grows until a test clears it.
std::vector<std::string> g_reports;
void Report(const char* line) { g_reports.emplace_back(line); }
// Substring search over every line since the last clear. A test that checks several failures has
// to clear g_reports before each one, or an older line satisfies the check.
bool Reported(const std::string& text) {
    for (auto& l : g_reports)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Low byte first. The cast to unsigned makes the shift well defined for negatives, so -1 becomes
// FF FF FF FF and 2008000 (0x1EA3C0) becomes C0 A3 1E 00.
void Put32(std::vector<uint8_t>* b, int32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back((uint8_t)((uint32_t)v >> (8 * i)));
}
// The length counts bytes, not characters, and no terminator follows: "a.bmp" gives 05 00 00 00
// and then five bytes.
void PutStr(std::vector<uint8_t>* b, const std::string& s) {
    Put32(b, (int32_t)s.size());
    b->insert(b->end(), s.begin(), s.end());
}
// Overwrites four bytes in place, so the size and the offsets of everything behind them stay as
// they were. The caller must keep at + 3 inside the buffer.
void Set32(std::vector<uint8_t>* b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
}

class Map2LayoutTest : public Render2DTest {
protected:
    void SetUp() override {
        // The base fixture comes up first, so what it reports on the way is not mixed with the
        // lines of the test.
        Render2DTest::SetUp();
        g_reports.clear();
        Win_ReportSinkSet(Report);
    }
    void TearDown() override {
        // The sink is removed before the base fixture goes down, so nothing reported during that
        // reaches g_reports.
        Win_ReportSinkSet(nullptr);
        Render2DTest::TearDown();
    }
    // Bin_FileRead, Bin_FileWriteAtomic and Gfxx_BmpSave get this full path, while the map and
    // layout calls take the bare name. Both must end at the same file for the byte comparisons to
    // work.
    std::string Data(const char* name) { return folder + "/Data/" + name; }
    void Write(const char* name, const std::vector<uint8_t>& bytes) {
        // A failed ASSERT returns from this helper alone; the calling test goes on and fails at
        // its next check.
        ASSERT_TRUE(Bin_FileWriteAtomic(Data(name).c_str(), bytes.data(), bytes.size()));
    }
    std::vector<uint8_t> Read(const char* name) {
        std::vector<uint8_t> b;
        Bin_FileRead(Data(name).c_str(), &b);
        return b;
    }
    void ImageMake(const char* name, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> px((size_t)w * h * 4);
        // Pixels are stored blue, green, red, alpha although the parameters come as r, g, b. Alpha
        // is 255 so the image is opaque.
        for (size_t i = 0; i < px.size(); i += 4) px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = 255;
        ASSERT_TRUE(Gfxx_BmpSave(Data(name).c_str(), px.data(), w, h));
    }
    // A 10 x 5 map of two chips: cell (i, j) = (i + j) % 2.
    static void SmallMap() {
        // Starting from a new record matters: the fields not set below, such as passable[1], are
        // expected to be 0 in the saved file.
        Map2_Create();
        MAP2_DATA* m = Map2Current;
        m->chipCount = 2;
        std::strcpy(m->chipNames[0], "a.bmp");
        std::strcpy(m->chipNames[1], "b.bmp");
        // Just chip 0 gets the flag, so the two flag bytes differ and a swap of the chips would
        // show.
        m->passable[0] = 1;
        m->width = 10;
        m->height = 5;
        // The first index is the row and the second the column. The alternating values make a
        // shift by one cell visible.
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 10; ++j) m->cells[i][j] = (i + j) % 2;
    }
};

// ---- tile map ----
TEST_F(Map2LayoutTest, TileMapSavesRowByRowAndLoadsBackInBothVersions) {
    SmallMap();
    ASSERT_TRUE(Map2_Save("m.map2"));
    // Expected layout: tag at 0, version at 4, chip count at 8, then for each chip a flag byte, a
    // name length and the name. Two five-letter names take 2 * (1 + 4 + 5) = 20 bytes, which puts
    // the width at 32, the height at 36 and the cells at 40.
    std::vector<uint8_t> want = {'M', 'A', 'P', '2'};
    Put32(&want, 2008000);
    Put32(&want, 2);
    want.push_back(1);
    PutStr(&want, "a.bmp");
    want.push_back(0);
    PutStr(&want, "b.bmp");
    Put32(&want, 10);
    Put32(&want, 5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 10; ++j) Put32(&want, (i + j) % 2);
    EXPECT_EQ(Read("m.map2"), want);   // 50 cells, row by row

    // The same body is read under both version numbers, so the two versions differ in nothing but
    // the four bytes at offset 4.
    for (int version : {2008000, 2005000}) {
        SCOPED_TRACE(version);
        Set32(&want, 4, version);
        Write("v.map2", want);
        // The record is made new before the load, so the values checked below can't be left over
        // from SmallMap.
        Map2_Create();
        ASSERT_TRUE(Map2_Load("v.map2"));
        const MAP2_DATA* m = Map2Current;
        // The record keeps the version found in the file; loading the older one does not raise it.
        EXPECT_EQ(m->version, version);
        EXPECT_EQ(m->chipCount, 2);
        EXPECT_STREQ(m->chipNames[1], "b.bmp");
        EXPECT_EQ(m->passable[0], 1);
        EXPECT_EQ(m->passable[1], 0);
        EXPECT_EQ(m->width, 10);
        EXPECT_EQ(m->height, 5);
        // The last cell of the last row: (4 + 9) % 2 = 1, and its left neighbour is (4 + 8) % 2 =
        // 0. A reader that lost its place in the 50 cells would be unlikely to match both.
        EXPECT_EQ(m->cells[4][9], 1);
        EXPECT_EQ(m->cells[4][8], 0);
        // A chip whose image is missing keeps the tile size.
        EXPECT_EQ(Map2Chips[0].info.width, 32);
        // No image was written for a.bmp, yet the load returned true: a missing chip image does
        // not fail the map.
        EXPECT_EQ(Map2Chips[0].texture, nullptr);
    }
}

TEST_F(Map2LayoutTest, TileMapRefusesOtherVersionsAndBadFilesKeepingTheMap) {
    SmallMap();
    ASSERT_TRUE(Map2_Save("good.map2"));
    std::vector<uint8_t> good = Read("good.map2");
    std::string path = "x.map2";
    struct Case {
        const char* what;
        // Offsets follow from the two five-letter chip names: 12 is the first chip's flag, 13 its
        // name length, 32 the width, 36 the height, and 40 + 4 * 3 the cell in row 0, column 3.
        size_t at;
        int32_t value;
        // The version cases look for the whole text. The damaged-file cases ask just for the path,
        // so the wording of that message is left open.
        const char* message;
    } cases[] = {
        {"old version", 4, 2004999, "ＭＡＰ２形式のバージョンが古いので\n読み込むことができません。\n\nx.map2"},
        {"new version", 4, 2008001,
         "ＭＡＰ２形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\nx.map2"},
        {"17 chips", 8, 17, "x.map2"},
        {"negative chips", 8, -1, "x.map2"},
        {"long name", 13, 300, "x.map2"},
        {"width 65", 32, 65, "x.map2"},
        {"height 65", 36, 65, "x.map2"},
        {"chip index 16", 40 + 4 * 3, 16, "x.map2"},
        {"negative chip index", 40, -1, "x.map2"},
    };
    // Guards the offsets in the table: 12 bytes of header, 20 of chips and 8 of size make 40, and
    // 50 cells of 4 bytes make 200.
    ASSERT_EQ(good.size(), 40u + 200u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallMap();
        // The file holds 0 in this cell, so the 1 marks the map in memory. A reader that wrote
        // cells before finding the fault would overwrite the mark.
        Map2Current->cells[0][0] = 1;
        std::vector<uint8_t> bad = good;
        Set32(&bad, c.at, c.value);
        Write(path.c_str(), bad);
        // Every expected message contains x.map2, so a line left by the previous case would pass
        // this one.
        g_reports.clear();
        EXPECT_FALSE(Map2_Load(path.c_str()));
        EXPECT_TRUE(Reported(c.message));
        EXPECT_EQ(Map2Current->cells[0][0], 1);
        EXPECT_EQ(Map2Current->width, 10);
        EXPECT_STREQ(Map2Current->chipNames[0], "a.bmp");
    }
    // Cut short anywhere: refused, the map kept.
    for (size_t n = 8; n < good.size(); n += 7) {
        // The cuts run from 8, just behind the version, in steps of 7 up to 239, which lacks a
        // single byte of the 240. The map is rebuilt for each so that damage by one cut can't hide
        // in the next.
        SmallMap();
        Write(path.c_str(), std::vector<uint8_t>(good.begin(), good.begin() + (long)n));
        EXPECT_FALSE(Map2_Load(path.c_str())) << n;
        EXPECT_EQ(Map2Current->height, 5);
    }
    g_reports.clear();
    // An empty name is refused with a message of its own, with no file involved.
    EXPECT_FALSE(Map2_Load(""));
    EXPECT_TRUE(Reported("ファイル名が指定されていません。"));
    EXPECT_FALSE(Map2_Load("missing.map2"));
    // A file that can't be opened is looked for in the log, as a whole line and not as a part of
    // one.
    auto lines = testapp::LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "missing.map2 を開くことができませんでした。"), lines.end());
}

TEST_F(Map2LayoutTest, TileMapDrawsEachCellsChipAsA32PixelTile) {
    // Half the tile size in both directions, so a full tile of blue proves that the image was
    // stretched.
    ImageMake("blue.bmp", 16, 16, 0, 0, 255);
    Map2_Create();
    EXPECT_TRUE(Map2_ChipLoad(0, "blue.bmp"));
    // The call returns false, but the chip still gets the tile width of 32, as the next check
    // shows.
    EXPECT_FALSE(Map2_ChipLoad(1, "missing.bmp"));
    EXPECT_EQ(Map2Chips[1].info.width, 32);
    MAP2_DATA* m = Map2Current;
    m->chipCount = 2;
    m->width = 3;
    m->height = 2;
    // The two rows are 0 1 0 and 1 0 1. With an image for chip 0 alone, blue tiles and empty ones
    // alternate.
    m->cells[0][0] = 0, m->cells[0][1] = 1, m->cells[0][2] = 0;
    m->cells[1][0] = 1, m->cells[1][1] = 0, m->cells[1][2] = 1;
    // The arguments are the top left corner of the map: cell (i, j) covers 32 pixels from x = 100
    // + 32 * j and y = 60 + 32 * i.
    Frame([] { Map2_Draw(100, 60); });
    const uint32_t blue = 0x0000FF;
    // Count takes the right and bottom edges as exclusive, so a full tile gives 32 * 32 = 1024.
    EXPECT_EQ(Count(100, 60, 132, 92, blue), 32 * 32);    // (0, 0), stretched from 16 x 16
    EXPECT_EQ(Count(132, 60, 164, 92, blue), 0);          // chip 1 has no image
    EXPECT_EQ(Count(164, 60, 196, 92, blue), 32 * 32);
    EXPECT_EQ(Count(132, 92, 164, 124, blue), 32 * 32);   // (1, 1)
    EXPECT_EQ(Count(100, 92, 132, 124, blue), 0);
    // The three columns end at 100 + 3 * 32 = 196. The area two tiles wide beyond that must stay
    // free of blue in both rows.
    EXPECT_EQ(Count(196, 60, 260, 124, blue), 0);         // nothing past the width
    Map2_Free();
    EXPECT_EQ(Map2Current, nullptr);
    Frame([] { Map2_Draw(100, 60); });                    // no map: nothing, no crash
    EXPECT_EQ(Count(100, 60, 132, 92, blue), 0);
}

TEST_F(Map2LayoutTest, NewTileMapIsTheSampleMap) {
    Map2_New();
    ASSERT_NE(Map2Current, nullptr);
    EXPECT_EQ(Map2Current->chipCount, 2);
    EXPECT_STREQ(Map2Current->chipNames[0], "草.psd");
    EXPECT_STREQ(Map2Current->chipNames[1], "川.psd");
    EXPECT_EQ(Map2Current->passable[0], 1);
    // The two far corners next to the first row and column hold chip 1, while the cell one step
    // inside holds chip 0.
    EXPECT_EQ(Map2Current->cells[0][63], 1);
    EXPECT_EQ(Map2Current->cells[63][0], 1);
    EXPECT_EQ(Map2Current->cells[1][1], 0);
    EXPECT_EQ(Map2Current->width, 64);
    // The chip names are CP932 on disk and come back as the same text.
    ASSERT_TRUE(Map2_Save("sample.map2"));
    FuzzSeedKeep("sample.map2", "map2");
    Map2_Create();
    ASSERT_TRUE(Map2_Load("sample.map2"));
    EXPECT_STREQ(Map2Current->chipNames[0], "草.psd");
    // Each name takes 6 bytes on disk, two for the kanji and four for ".psd". That gives 12 + 22 +
    // 8 + 16384 = 16426 bytes; a UTF-8 name would need 7 bytes and change the size.
    EXPECT_EQ(Read("sample.map2").size(), 4 + 4 + 4 + 2 * (1 + 4 + 6) + 8 + 64 * 64 * 4u);
}

// ---- layouts ----
TEST_F(Map2LayoutTest, LayoutSavesAndLoadsByTheZqlExtensionOnly) {
    int i = Layout_Create();
    ASSERT_EQ(i, 0);
    LAYOUT_DATA* l = Layout_Get(i);
    // The arguments are image index, x, y and value, and the result is the index of the new item.
    EXPECT_EQ(Layout_ItemAdd(l, 0, 10, 20, 5), 0);
    EXPECT_EQ(Layout_ItemAdd(l, -1, 1, 2, 3), 1);
    LAYOUT_IMAGE im{};
    std::strcpy(im.name, "画像.bmp");
    im.handle = -1;
    l->images.push_back(im);
    ASSERT_TRUE(Layout_Save(l, "l.zql"));
    FuzzSeedKeep("l.zql", "zql");
    // The tag has a trailing space to fill four bytes. Behind the version come the item count, 16
    // bytes for each item, the image count and the image names.
    std::vector<uint8_t> want = {'Z', 'Q', 'L', ' '};
    Put32(&want, 2012000);
    Put32(&want, 2);
    for (int v : {0, 10, 20, 5, -1, 1, 2, 3}) Put32(&want, v);
    Put32(&want, 1);
    PutStr(&want, "\x89\xe6\x91\x9c.bmp");   // CP932
    EXPECT_EQ(Read("l.zql"), want);

    // The record is emptied first so that the checks see what the load brought in. The pointer l
    // is used again after the clear and after the loads, which relies on the record staying where
    // it is.
    Layout_Clear(0);
    EXPECT_EQ(Layout_Load(0, "l.zql"), 0);
    ASSERT_EQ(l->items.size(), 2u);
    EXPECT_EQ(l->items[0].x, 10);
    EXPECT_EQ(l->items[0].value, 5);
    EXPECT_EQ(l->items[1].image, -1);
    ASSERT_EQ(l->images.size(), 1u);
    EXPECT_STREQ(l->images[0].name, "画像.bmp");
    EXPECT_EQ(l->images[0].handle, -1);   // no such image file
    EXPECT_STREQ(l->path, "l.zql");
    // The argument points into the record that the load is about to replace, so the loader must
    // not lose the text before it has used it.
    EXPECT_EQ(Layout_Load(0, l->path), 0);   // reloading from its own path
    EXPECT_STREQ(l->path, "l.zql");

    // Capitals load; a .dat of the same content gives the index and reads nothing, silently.
    Write("U.ZQL", want);
    Layout_Clear(0);
    EXPECT_EQ(Layout_Load(0, "U.ZQL"), 0);
    EXPECT_EQ(l->items.size(), 2u);
    Write("l.dat", want);
    Layout_Clear(0);
    g_reports.clear();
    // The result is 0 as for a successful load, so a caller can't tell from it that nothing was
    // read; the empty item list shows it.
    EXPECT_EQ(Layout_Load(0, "l.dat"), 0);
    EXPECT_TRUE(l->items.empty());
    EXPECT_TRUE(g_reports.empty());
    // Nothing marks a layout in use: every new load fills layout 0.
    EXPECT_EQ(Layout_LoadNew("l.zql"), 0);
    EXPECT_EQ(Layout_LoadNew("l.zql"), 0);
    // Two more loads as new did not add a second layout.
    EXPECT_EQ(Layout_Count(), 1);
}

TEST_F(Map2LayoutTest, LayoutRefusesOtherVersionsAndBadFilesKeepingTheLayout) {
    LAYOUT_DATA* l = Layout_Get(Layout_Create());
    Layout_ItemAdd(l, 0, 1, 2, 3);
    LAYOUT_IMAGE im{};
    std::strcpy(im.name, "a.bmp");
    l->images.push_back(im);
    ASSERT_TRUE(Layout_Save(l, "good.zql"));
    std::vector<uint8_t> good = Read("good.zql");
    struct Case {
        const char* what;
        // Offsets in a file with one item and one image: item count at 8, the item's image index
        // at 12, x at 16, y at 20, value at 24, image count at 28 and name length at 32. With one
        // image, index 1 is already past the end.
        size_t at;
        int32_t value;
        const char* message;
    } cases[] = {
        {"2011999", 4, 2011999, "ZQL 2012 以上に対応しています。\n\nx.zql"},
        {"2012001", 4, 2012001,
         "ZQL形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\nx.zql"},
        {"item count past the end", 8, 1000, "x.zql"},
        {"negative item count", 8, -1, "x.zql"},
        {"item image past the images", 12, 1, "x.zql"},
        {"image count past the end", 28, 5, "x.zql"},
        {"long name", 32, 256, "x.zql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        Set32(&bad, c.at, c.value);
        Write("x.zql", bad);
        g_reports.clear();
        // A refused file still returns the layout index. The refusal shows in the message and in
        // the contents that stay, unlike the -1 for an empty name or a missing file further down.
        EXPECT_EQ(Layout_Load(0, "x.zql"), 0);
        EXPECT_TRUE(Reported(c.message));
        ASSERT_EQ(l->items.size(), 1u);
        EXPECT_EQ(l->items[0].y, 2);
        ASSERT_EQ(l->images.size(), 1u);
    }
    // 30 bytes end in the middle of the image count at 28, after the item has been read in full.
    Write("x.zql", std::vector<uint8_t>(good.begin(), good.begin() + 30));
    EXPECT_EQ(Layout_Load(0, "x.zql"), 0);
    EXPECT_EQ(l->items.size(), 1u);
    g_reports.clear();
    EXPECT_EQ(Layout_Load(0, ""), -1);
    EXPECT_TRUE(Reported("ファイル名が指定されていません。"));
    EXPECT_EQ(Layout_Load(0, "missing.zql"), -1);
    EXPECT_EQ(Layout_Get(5), nullptr);
    // The version fits and the file is good, so the missing layout 5 is what makes this return
    // false.
    EXPECT_FALSE(Layout_ReadVersion(5, 2012000, "good.zql"));
}

TEST_F(Map2LayoutTest, LayoutDrawsItsItemsAtTheOffsetSkippingNegativeImages) {
    ImageMake("g.bmp", 20, 10, 0, 255, 0);
    LAYOUT_DATA* l = Layout_Get(Layout_Create());
    Layout_ItemAdd(l, 0, 10, 20, 0);
    // Were it drawn, this item would land at (400, 350) and stretch the box measured below.
    Layout_ItemAdd(l, -1, 300, 300, 0);
    Layout_ItemAdd(l, 0, 200, 20, 0);
    LAYOUT_IMAGE im{};
    std::strcpy(im.name, "g.bmp");
    l->images.push_back(im);
    ASSERT_TRUE(Layout_Save(l, "d.zql"));
    // The image is fetched by the load, so the layout goes through a file before it can be drawn.
    ASSERT_EQ(Layout_Load(0, "d.zql"), 0);
    ASSERT_GE(l->images[0].handle, 0);
    Layout_OffsetSet(l, 100, 50);
    Frame([&] { Layout_Draw(l); });
    const uint32_t green = 0x00FF00;
    // The item at (10, 20) moves by the offset (100, 50) to (110, 70), and the 20 x 10 image
    // covers 200 pixels.
    EXPECT_EQ(Count(110, 70, 130, 80, green), 200);
    EXPECT_EQ(Count(300, 70, 320, 80, green), 200);
    int x0, y0, x1, y1;
    // The corner pixel serves as the background colour, so the box encloses whatever differs from
    // it. Its edges are inclusive: the last column is 300 + 20 - 1 = 319.
    ASSERT_TRUE(Box(Pixel(0, 0), &x0, &y0, &x1, &y1));
    EXPECT_EQ(x0, 110);
    EXPECT_EQ(y0, 70);
    EXPECT_EQ(x1, 319);
    EXPECT_EQ(y1, 79);
    Layout_Reset(l);
    EXPECT_EQ(l->index, -1);
    EXPECT_EQ(l->version, 2012000);
    EXPECT_TRUE(l->items.empty());
}

}  // namespace
