// Start-up end to end on the offscreen driver: the log, the first frame, the window size rule, the
// failure paths, the lost device and its reset, and the fade reaching the clear colour.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "lib/core/shell.h"
#include "platform/win/clock.h"
#include "tests/lib/test_app.h"

namespace {

// Holds the reported messages. The sink is a plain function with no context argument, so its lines
// have to go to a variable outside the test; each test that counts them clears it first.
std::vector<std::string> Sink;
void SinkLine(const char* line) { Sink.emplace_back(line); }

std::string FileText(const std::string& path) {
    // Binary mode keeps the line ends as they were written, which the searches for "\n" rely on. A
    // file that does not open gives an empty string.
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<uint8_t> BackBuffer(int* w, int* h) {
    // The size must be fetched first, because the buffer below is measured from it, at 4 bytes a
    // pixel without row padding.
    Gfx_BackBufferDescGet(Shell.device, w, h, nullptr);
    std::vector<uint8_t> px((size_t)*w * *h * 4);
    // The vector starts as zeros, which would pass for a black screen, so the read itself has to
    // be checked as well.
    EXPECT_TRUE(Gfx_BackBufferRead(Shell.device, 0, 0, *w, *h, px.data()));
    return px;
}

bool AllPixels(const std::vector<uint8_t>& px, int r, int g, int b, int tolerance = 0) {
    // Pixels are stored B, G, R, A, so red is at i + 2. Alpha is not compared, and an empty buffer
    // counts as a match.
    for (size_t i = 0; i < px.size(); i += 4)
        if (std::abs(px[i + 2] - r) > tolerance || std::abs(px[i + 1] - g) > tolerance || std::abs(px[i] - b) > tolerance)
            return false;
    return true;
}

TEST_F(LibTest, StartUpLogsItsLinesInOrderAndPresentsBlack) {
    auto lines = testapp::LogLines();
    // The whole list is compared, so an additional, missing or moved line fails the test. The
    // adapter name is taken from ZQ because it depends on the machine.
    std::vector<std::string> expect = {
        "ZQライブラリ 2021.1011",
        "モニター 1920×1080",
        "ログファイルが使用できる状態になりました。",
        ZQ.AdapterName,
        "WindowSize 1280×720",
        "アンチエイリアス 対応( 4 Sample )",
        "アンチエイリアス ON",
        "ZQ.LibInit() 初期化 終了",
        std::string(71, '-'),
    };
    EXPECT_EQ(lines, expect);
    EXPECT_TRUE(LibInitDone());
    EXPECT_EQ(ZQ.RenderKind, 5);
    EXPECT_EQ(ZQ.ShaderLevel, 6);
    EXPECT_EQ(ZQ.AntiAliasDefault, 1);
    EXPECT_FLOAT_EQ(ZQ.FadeSpeed, 0.03f);
    EXPECT_EQ(ZQ.ProgramFolder, folder);
    EXPECT_EQ(std::string(ZQ.DataFolder), folder + "/Data");
    EXPECT_NE(LibData.NullTexture, nullptr);

    // The file starts with its own notice and holds the lines from then on, one per line.
    std::string log = FileText(folder + "/_Log.txt");
    // rfind with position 0 can only match at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(log.rfind("ログファイルが使用できる状態になりました。\n", 0), 0u);
    EXPECT_NE(log.find("ZQ.LibInit() 初期化 終了\n" + std::string(71, '-') + "\n"), std::string::npos);
    EXPECT_EQ(log.find("ZQライブラリ"), std::string::npos);   // logged before the program folder was known

    int w = 0, h = 0;
    auto px = BackBuffer(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_TRUE(AllPixels(px, 0, 0, 0));
}

TEST(StartUp, WindowSizeFollowsTheScreen) {
    // Each side is limited separately: 1024×768 keeps its width of 1024, and its height drops to
    // 720.
    struct Case { int sw, sh, w, h; } cases[] = {{1024, 768, 1024, 720}, {1920, 1080, 1280, 720}, {1280, 720, 1280, 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh);
        // The library may still be running from an earlier test. The screen size has to be
        // replaced between shutdown and start, because start-up chooses the window size from it.
        testapp::LibraryShutdown();
        Win_ScreenSizeOverride(c.sw, c.sh);
        std::string folder;
        ASSERT_TRUE(testapp::LibraryStart(&folder));
        EXPECT_EQ(WindowWidthGet(), c.w);
        EXPECT_EQ(WindowHeightGet(), c.h);
        char monitor[64];
        std::snprintf(monitor, sizeof monitor, "モニター %d×%d", c.sw, c.sh);
        // The monitor line is the second one logged. at() throws if it is missing, so the test
        // fails instead of reading past the end.
        EXPECT_EQ(testapp::LogLines().at(1), monitor);
        testapp::LibraryShutdown();
        // Removed only after the shutdown, since the log file lies in this folder.
        testapp::FolderRemove(folder);
    }
}

TEST(StartUp, MissingNullTextureLogsAndGoesOn) {
    testapp::LibraryShutdown();
    std::string folder = testapp::ProgramFolderMake(false);
    // The program folder is worked out from this path by dropping its last part, so the override
    // must be in place before LibInit.
    Win_ProgramPathOverride((folder + "/ZQTest").c_str());
    ZQ.LogWin_Create();
    EXPECT_TRUE(ZQ.LibInit(nullptr));
    auto lines = testapp::LogLines();
    // The missing file is logged but is not fatal: LibInit has returned true, and only the texture
    // pointer stays null.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "*** LoadError *** Data/System/tex_null.bmp"), lines.end());
    EXPECT_EQ(LibData.NullTexture, nullptr);
    testapp::LibraryShutdown();
    testapp::FolderRemove(folder);
}

TEST(StartUp, NoDeviceShowsTheErrorAndFails) {
    testapp::LibraryShutdown();
    Sink.clear();
    Win_ReportSinkSet(SinkLine);
    // With 0 the start-up fails outright. The fallback test below passes GFX_DEVTYPE_HAL instead,
    // which lets the reference device take over.
    Gfx_FailNextCreate(0);
    std::string folder;
    EXPECT_FALSE(testapp::LibraryStart(&folder));
    // The sink comes off before the first ASSERT, because a failing ASSERT leaves the test at once
    // and would leave the sink in place for the tests after it.
    Win_ReportSinkSet(nullptr);
    ASSERT_EQ(Sink.size(), 1u);
    EXPECT_NE(Sink[0].find("[ZQ Test 1.0] Could not initialize Direct3D."), std::string::npos);
    EXPECT_TRUE(Shell.FatalShown);
    // Every later error stays silent.
    Win_ReportSinkSet(SinkLine);
    // FatalShown is set by now, so even a warning must not reach the sink, and the count stays at
    // 1.
    Shell_ErrorShow(SHELL_ERR_RESETFAILED, SHELL_MSG_WARNING);
    Win_ReportSinkSet(nullptr);
    EXPECT_EQ(Sink.size(), 1u);
    testapp::LibraryShutdown();
    testapp::FolderRemove(folder);
}

TEST(StartUp, HardwareDeviceFailureFallsBackToTheReferenceDeviceWithAWarning) {
    testapp::LibraryShutdown();
    Sink.clear();
    Win_ReportSinkSet(SinkLine);
    Gfx_FailNextCreate(GFX_DEVTYPE_HAL);
    std::string folder;
    EXPECT_TRUE(testapp::LibraryStart(&folder));
    Win_ReportSinkSet(nullptr);
    ASSERT_EQ(Sink.size(), 1u);
    EXPECT_NE(Sink[0].find("Switching to the reference rasterizer"), std::string::npos);
    // The settings must name the device type that is really in use after the fallback.
    EXPECT_EQ(Shell.windowedSettings.deviceType, GFX_DEVTYPE_REF);
    testapp::LibraryShutdown();
    testapp::FolderRemove(folder);
}

TEST(StartUp, VersionsAndFolders) {
    char* v = VersionTextGet();
    EXPECT_STREQ(v, "2021.1011");
    // The text is allocated for the caller, who has to free it with delete[].
    delete[] v;
    EXPECT_EQ(OSVersionGet(), 0);
    EXPECT_EQ(FormatVersions.ZQP, 2020000);
    EXPECT_EQ(FormatVersions.MapData, 2021000);
    // A program path without a separator is its own folder.
    testapp::LibraryShutdown();
    std::string folder = testapp::ProgramFolderMake(true);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    Win_ProgramPathOverride("ZQTest");
    ASSERT_TRUE(ZQ.LibInit(nullptr));
    EXPECT_STREQ(ZQ.ProgramFolder, "ZQTest");
    testapp::LibraryShutdown();
    testapp::FolderRemove(folder);
}

// Frames under a scripted clock: the fade reaches the clear colour after 34 steps; a lost device is
// slept through and reset, and rendering goes on.
class FrameTest : public LibTest {
protected:
    void SetUp() override {
        // The base class starts the library first. The scripted clock then goes in before the loop
        // and frame time are reset, so that both begin from scripted time.
        LibTest::SetUp();
        Plat_FakeClockInstall(10.0);
        MainLoop_TestReset();
        VariableStepSet(false);
        ZQ.FrameTimeReset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock must move before each pass: a pass without elapsed time presents nothing,
            // as the last test of this file shows.
            Plat_FakeClockAdvance(1.0 / 60);
            ZQ.MainLoop_IdlePass();
        }
    }
};

TEST_F(FrameTest, FadeInEndsOnTheClearColour) {
    ZQ.BackColorSet(200, 100, 50);
    // At 0.03 a step the fade is near 0.3 after ten frames, so the colour is far outside the
    // tolerance of 2. Thirty more frames pass the 34th step, where 34 x 0.03 = 1.02 is held at 1.
    Frames(10);
    int w, h;
    auto mid = BackBuffer(&w, &h);
    EXPECT_FALSE(AllPixels(mid, 200, 100, 50, 2));   // still darkened by the fade quad
    Frames(30);
    EXPECT_FLOAT_EQ(ZQ.FadeLevel, 1.0f);
    auto done = BackBuffer(&w, &h);
    EXPECT_TRUE(AllPixels(done, 200, 100, 50));
}

TEST_F(FrameTest, LostDeviceIsSleptThroughAndReset) {
    Frames(2);
    Gfx_DeviceLostForce(Shell.device, 3);
    int framesBefore = testapp::Count("Frame");
    int sleptBefore = Plat_FakeClockSleptMs();
    Frames(1);
    EXPECT_TRUE(Shell.DeviceLost);
    Frames(5);
    EXPECT_FALSE(Shell.DeviceLost);
    // At 100 ms for each pass that finds the device lost, 300 ms means that at least three of the
    // six passes waited.
    EXPECT_GE(Plat_FakeClockSleptMs() - sleptBefore, 300);   // 100 ms per idle pass while lost
    // One frame plus five: the game's steps must run in every pass, including those that could not
    // draw.
    EXPECT_GE(testapp::Count("Frame") - framesBefore, 6);   // steps go on
    auto lines = testapp::LogLines();
    auto lost = std::find(lines.begin(), lines.end(), "デバイスロスト発生");
    auto back = std::find(lines.begin(), lines.end(), "デバイスロストから復帰");
    ASSERT_NE(lost, lines.end());
    ASSERT_NE(back, lines.end());
    // Both iterators point into the same list, so comparing them compares the order of the two
    // lines.
    EXPECT_LT(lost, back);
    EXPECT_TRUE(Shell.ObjectsRestored);
    // Rendering works again.
    ZQ.BackColorSet(10, 20, 30);
    // A full fade level keeps the fade quad from darkening the clear colour that is compared
    // below.
    FadeSet(1.0f);
    Frames(2);
    int w, h;
    EXPECT_TRUE(AllPixels(BackBuffer(&w, &h), 10, 20, 30));
}

TEST_F(FrameTest, FrameWithoutElapsedKitTimeIsSkipped) {
    // This frame uses up the elapsed time, so the next pass at the same clock value has none left.
    Frames(1);
    int presents = Gfx_PresentCount();
    ZQ.MainLoop_IdlePass();   // the clock did not move
    EXPECT_EQ(Gfx_PresentCount(), presents);
    Frames(1);
    EXPECT_EQ(Gfx_PresentCount(), presents + 1);
}

}  // namespace
