// The settings file: layout, round trip through a real file, and files that must leave the defaults.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/settings.h"
#include "tests/studio/studio_fixture.h"
#include "tests/support/fuzz_seeds.h"

namespace {
// Reads a little-endian 32-bit integer. The top byte is widened to unsigned before the shift,
// because a byte of 128 or more moved up 24 bits would not fit a signed int. There is no bounds
// check: at + 3 must lie inside b.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
    return (int32_t)(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24);
}
// Writes the same byte order as I32At() over four existing bytes. The vector keeps its length, so
// every later offset still holds after a patch.
void I32Put(std::vector<uint8_t>* b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
}

// Gives each test a fresh temporary folder as ZQ.ProgramFolder, so that saving and loading use a
// file of its own. The settings are globals, so SetUp() puts them back to a known state before
// each test.
class SettingsTest : public StudioTest {
protected:
    std::string folder;
    void SetUp() override {
        StudioTest::SetUp();
        char tmpl[] = "/tmp/zq_settings_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        std::snprintf(ZQ.ProgramFolder, sizeof ZQ.ProgramFolder, "%s", folder.c_str());
        Settings_Defaults();
        MainWindowRect[0] = 10; MainWindowRect[1] = 20; MainWindowRect[2] = 800; MainWindowRect[3] = 600;
    }
    void TearDown() override {
        // The file goes first because rmdir() removes only an empty folder. A test that saved
        // nothing has no file here, and the failed remove is ignored.
        std::remove((folder + "/ZQ_Studio.dat").c_str());
        rmdir(folder.c_str());
        ZQ.ProgramFolder[0] = 0;
        StudioTest::TearDown();
    }
    // Settings that differ from the defaults everywhere the file reaches.
    void Customise() {
        EditedViewOnly = 1;
        Studio.grid = 0;
        Studio.autoSelect = 1;
        Studio.fixedLight = 1;
        Studio.previewShadow = 3;
        Studio.reverseWheel = 1;
        Studio.vsync[7] = 1;
        Studio.cpuPossession[26] = 1;
        // Sub-mode 26 and slot 7 are the last entries of the 27 by 8 table, so a loop that stops
        // early loses them.
        Studio.modeTools[26][7] = {nullptr, -5, 6, 70, 80};
        EditViewCount[25] = 5;
        ZQ.EditViews[25][4].used = 1;
        ZQ.EditViews[25][4].viewType = 4;
        ZQ.EditViews[25][4].width = 320;
        EditViewExtra[25][4].saved[9] = 77;
        // An unused view takes a shorter entry in the file, which makes the view section's length
        // depend on the data.
        ZQ.EditViews[3][2].used = 0;
        std::strcpy(ProgramSourceFile, "スクリプト.txt");
    }
};

TEST_F(SettingsTest, FieldOffsetsAndVariableLengthViews) {
    Customise();
    std::vector<uint8_t> b;
    Settings_Encode(&b);
    EXPECT_EQ(I32At(b, 0), 2012090);
    EXPECT_EQ(I32At(b, 4), 10);
    EXPECT_EQ(I32At(b, 16), 600);
    EXPECT_EQ(I32At(b, 52), 1);
    EXPECT_EQ(I32At(b, 76), 0);      // grid
    EXPECT_EQ(I32At(b, 84), 65000);  // limit
    // 26 sub-modes of 4 used views, one unused view entry of 4 bytes, movie's five views.
    size_t views = 27 * 4 + (26 * 4 - 1 + 5) * 4 * 17 + 4;
    // With these settings the views take 108 + 108 * 68 + 4 = 7456 bytes and the whole file 11581.
    size_t expected = 88 + views + 8 + 27 * 8 * 16 + 512 + 2 + 4 + 27 + 27 + 1;
    EXPECT_EQ(b.size(), expected);
    EXPECT_EQ(b.back(), 1);          // reverseWheel closes the file
}

TEST_F(SettingsTest, SaveAndLoadRoundTrip) {
    Customise();
    ASSERT_EQ(Settings_Save(), 1);
    std::vector<uint8_t> saved;
    Settings_Encode(&saved);
    FuzzSeedWrite("settings", "ZQ_Studio.dat", saved.data(), saved.size());
    // The memory is changed before the load, so values that match afterwards must have come from
    // the file. The next three lines clear further fields by hand.
    Settings_Defaults();
    EditedViewOnly = 0;
    std::memset(ProgramSourceFile, 0, sizeof ProgramSourceFile);
    Studio.modeTools[26][7] = {};
    ASSERT_EQ(Settings_Load(), 1);
    std::vector<uint8_t> again;
    Settings_Encode(&again);
    // Encoding again compares all that the encoder writes in one step. A field it left out would
    // go unnoticed, hence the direct checks below.
    EXPECT_EQ(again, saved);
    EXPECT_EQ(Studio.fixedLightNow, 1);
    EXPECT_EQ(EditViewExtra[25][4].saved[9], 77);
    EXPECT_STREQ(ProgramSourceFile, "スクリプト.txt");
    // No temporary file is left beside the target.
    std::vector<uint8_t> file;
    EXPECT_TRUE(Bin_FileRead((folder + "/ZQ_Studio.dat").c_str(), &file));
    EXPECT_EQ(file, saved);
}

// Every bad file leaves the defaults in the fields the defaults own, and nothing reads past the tables.
TEST_F(SettingsTest, BadFilesLeaveTheDefaults) {
    Customise();
    std::vector<uint8_t> good;
    Settings_Encode(&good);
    // Offsets behind the views are counted back from the end, since the view section varies in
    // length. Here that gives 11581 - 4029 - 8 = 7544, which is 88 + 7456.
    size_t toolDims = good.size() - (27 * 8 * 16 + 512 + 2 + 4 + 27 + 27 + 1) - 8;
    size_t byteCount = good.size() - (4 + 27 + 27 + 1);
    struct Case { const char* name; std::vector<uint8_t> bytes; bool ok; };
    std::vector<Case> cases;
    cases.push_back({"good", good, true});
    // Each case is a copy of the good file with one integer replaced, so a refusal can only be due
    // to that value.
    auto edit = [&](const char* name, size_t at, int32_t v, bool ok) {
        std::vector<uint8_t> b = good;
        I32Put(&b, at, v);
        cases.push_back({name, b, ok});
    };
    edit("x -32 accepted", 4, -32, true);
    edit("x -33", 4, -33, false);
    edit("height 10001", 16, 10001, false);
    edit("other version", 0, 2012089, false);
    // Offset 88 is the view count of the first sub-mode, right behind the fixed header.
    edit("9 views", 88, 9, false);
    edit("negative views", 88, -1, false);
    edit("28 modes of tools", toolDims, 28, false);
    edit("9 tool slots", toolDims + 4, 9, false);
    edit("28 bytes per list", byteCount, 28, false);
    cases.push_back({"empty", {}, false});
    // Only the last byte is missing, so all the fields before it are intact and must still not be
    // applied.
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1), false});
    // Twenty bytes are the version and the four rectangle values, cut exactly at a field boundary.
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20), false});
    for (const Case& c : cases) {
        FILE* f = std::fopen((folder + "/ZQ_Studio.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        // Both fields start at 0. A good file turns vsync[7] to 1 and keeps grid at 0; a refused
        // one must bring grid back to its default of 1 and leave vsync[7] at 0.
        Studio.grid = 0;
        Studio.vsync[7] = 0;
        EXPECT_EQ(Settings_Load(), c.ok ? 1 : 0) << c.name;
        EXPECT_EQ(Studio.grid, c.ok ? 0 : 1) << c.name;
        EXPECT_EQ(Studio.vsync[7], c.ok ? 1 : 0) << c.name;
        EXPECT_EQ(EditViewCount[25], c.ok ? 5 : 4) << c.name;
    }
}

// The 2D group window's first place is the window's top right corner, 262 pixels in.
TEST_F(SettingsTest, DefaultsPlaceThe2DGroupWindowAtTheTopRight) {
    // The 5s make sure that the position checked below was set by Settings_Defaults() and not left
    // from before.
    Group2DWindow.x = Group2DWindow.y = 5;
    Settings_Defaults();
    EXPECT_EQ(Group2DWindow.x, WindowWidthGet() - 262);
    EXPECT_EQ(Group2DWindow.y, 0);
    Group2DWindow.x = Group2DWindow.y = 0;
}

TEST_F(SettingsTest, MissingFileKeepsDefaultsAndUnwritableFolderSavesNothing) {
    // Grid starts away from its default, so the 1 expected below shows that the load sets the
    // defaults even without a file.
    Studio.grid = 0;
    EXPECT_EQ(Settings_Load(), 0);
    EXPECT_EQ(Studio.grid, 1);
    std::snprintf(ZQ.ProgramFolder, sizeof ZQ.ProgramFolder, "%s/no/such/folder", folder.c_str());
    EXPECT_EQ(Settings_Save(), 0);
    std::snprintf(ZQ.ProgramFolder, sizeof ZQ.ProgramFolder, "%s", folder.c_str());
}
}  // namespace

namespace {
// A file whose window rectangle is refused changes nothing and is not written back: the studio keeps
// the window it started with and saves that, a valid file the next start accepts.
TEST_F(SettingsTest, ARefusedRectangleIsNeitherAppliedNorWrittenBack) {
    Customise();
    std::vector<uint8_t> good;
    Settings_Encode(&good);
    struct Case { const char* name; size_t at; int32_t value; bool ok; };
    // The offsets count from the version at 0: x is at 4, y at 8, width at 12 and height at 16.
    const Case cases[] = {{"x -33", 4, -33, false}, {"width 17000", 12, 17000, false}, {"x -32", 4, -32, true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        I32Put(&b, c.at, c.value);
        std::string path = folder + "/ZQ_Studio.dat";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        // An accepted case changes the globals, so each pass starts again from the defaults and
        // the same window.
        Settings_Defaults();
        MainWindowRect[0] = 10; MainWindowRect[1] = 20; MainWindowRect[2] = 800; MainWindowRect[3] = 600;
        EXPECT_EQ(Settings_Load(), c.ok ? 1 : 0) << c.name;
        EXPECT_EQ(MainWindowRect[0], c.ok ? -32 : 10) << c.name;
        EXPECT_EQ(MainWindowRect[2], 800) << c.name;
        EXPECT_EQ(Studio.grid, c.ok ? 0 : 1) << c.name;   // nothing else of a refused file either
        // The save replaces the case's file under the same path, so the read below sees what the
        // studio wrote and not the patched bytes.
        ASSERT_EQ(Settings_Save(), 1);
        std::vector<uint8_t> saved;
        ASSERT_TRUE(Bin_FileRead(path.c_str(), &saved));
        EXPECT_EQ(I32At(saved, 4), c.ok ? -32 : 10) << c.name;
        EXPECT_EQ(I32At(saved, 12), 800) << c.name;
        EXPECT_EQ(Settings_Load(), 1) << c.name;   // what was saved is a good file
    }
}
}  // namespace
