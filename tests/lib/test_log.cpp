// The log: "_Log.txt" against the log window's lines, '%' and long lines, the log window drawn inside the
// main window, taking clicks and keys of its own and closed by Escape, its move, lines from another
// thread, and the library's message box.
#include <SDL.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "lib/core/shell.h"
#include "platform/win/gui.h"
#include "tests/lib/test_app.h"

namespace {

std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(f, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> Pump() {
    testapp::Calls.clear();
    WinMsg m;
    while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
    return testapp::Calls;
}

std::vector<std::string> g_sink;
void Sink(const char* line) { g_sink.emplace_back(line); }

TEST_F(LibTest, LogFileHoldsTheWindowsLinesFromItsOwnNoticeOn) {
    std::string log = folder + "/_Log.txt";
    auto window = testapp::LogLines();
    auto notice = std::find(window.begin(), window.end(), "ログファイルが使用できる状態になりました。");
    ASSERT_NE(notice, window.end());
    EXPECT_EQ(FileLines(log), std::vector<std::string>(notice, window.end()));
    // A '%' in the text is written as it is, in the file and in the window.
    ZQ.LogPrint("%s", "進捗 100% (%d %s)");
    ZQ.LogPrint("%d%%", 50);
    auto lines = FileLines(log);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "進捗 100% (%d %s)");
    EXPECT_EQ(lines.back(), "50%");
    EXPECT_EQ(testapp::LogLines().back(), "50%");
    // A line longer than 255 bytes is cut at a character boundary.
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "表";   // 300 bytes
    ZQ.LogPrint("%s", wide.c_str());
    EXPECT_EQ(FileLines(log).back(), wide.substr(0, 255));   // 85 whole characters
    // A new run starts the file again.
    testapp::LibraryShutdown();
    Win_ProgramPathOverride((folder + "/ZQTest").c_str());
    ZQ.LogWin_Create();
    ASSERT_TRUE(ZQ.LibInit(nullptr));
    lines = FileLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ログファイルが使用できる状態になりました。");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "50%"), 0);
}

TEST(Log, NothingIsLoggedWithoutTheLogWindow) {
    testapp::LibraryShutdown();
    std::string folder;
    ASSERT_TRUE(testapp::LibraryStart(&folder, false));
    ZQ.LogPrint("no window");
    EXPECT_TRUE(testapp::LogLines().empty());
    std::ifstream f(folder + "/_Log.txt");
    EXPECT_FALSE(f.good());
    testapp::LibraryShutdown();
    testapp::FolderRemove(folder);
}

// The log window: drawn at the top left, a click on it stays off the main window, and Escape closes it.
TEST_F(LibTest, LogWindowTakesItsOwnClicksAndKeysAndEscapeClosesIt) {
    WinHandle log = LogWin_Handle();
    ASSERT_NE(log, nullptr);
    EXPECT_STREQ(Win_WindowTitle(log), "Log");
    EXPECT_STREQ(Win_WindowClassName(log), "LogWin");
    Gui_TestFrames(2);
    // Its lines are drawn: dark text on the white list at its top left.
    std::vector<uint8_t> px(200 * 60 * 4);
    ASSERT_TRUE(Gui_TestWindowRead(0, 20, 200, 60, px.data()));
    int dark = 0;
    for (size_t i = 0; i < px.size(); i += 4) dark += px[i] < 90 && px[i + 1] < 90 && px[i + 2] < 90;
    EXPECT_GT(dark, 100);

    Pump();
    Gui_TestClick(100, 200);
    auto calls = Pump();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "WndMsg:0201"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "WndMsg:0202"), 0);
    EXPECT_EQ(ZQ.MouseLeft, 0);
    EXPECT_EQ(Win_FocusGet(), log);
    Gui_TestKey(SDL_SCANCODE_ESCAPE);
    calls = Pump();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "WndMsg:0100"), 0);
    EXPECT_EQ(ZQ.Key[VK_ESCAPE], 0);
    EXPECT_EQ(LogWin_Handle(), nullptr);
    EXPECT_EQ(Win_FocusGet(), Win_MainWindow());

    // Closed, lines still reach the file; the main window takes the keys again.
    ZQ.LogPrint("after close");
    EXPECT_EQ(FileLines(folder + "/_Log.txt").back(), "after close");
    Win_SynthEvent(WSYN_KEYDOWN, SDL_SCANCODE_ESCAPE, 0, 0);
    Pump();
    EXPECT_EQ(ZQ.Key[VK_ESCAPE], 1);
    // Opened again, it shows what was logged before.
    ZQ.LogWin_Create();
    ASSERT_NE(LogWin_ListHandle(), nullptr);
    EXPECT_EQ(Win_MessageSend(LogWin_ListHandle(), LB_GETCOUNT, 0, 0), (WinLong)testapp::LogLines().size());
    EXPECT_EQ(Win_MessageSend(LogWin_ListHandle(), LB_GETCURSEL, 0, 0), (WinLong)testapp::LogLines().size() - 1);
}

TEST_F(LibTest, LogWindowMoveFitsItsList) {
    ZQ.LogWin_Move(10, 20, 400, 300);
    WinRect r{};
    ASSERT_TRUE(Win_WindowRectGet(LogWin_Handle(), &r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 410);
    EXPECT_EQ(r.bottom, 320);
    ASSERT_TRUE(Win_WindowRectGet(LogWin_ListHandle(), &r));
    EXPECT_EQ(r.right - r.left, 392);
    EXPECT_EQ(r.bottom - r.top, 268);
    // The list as first made: 292 wide, the screen's height plus 32.
    int sw = 0, sh = 0;
    Win_ScreenSizeGet(&sw, &sh);
    testapp::LibraryShutdown();
    ZQ.LogWin_Create();
    ASSERT_TRUE(Win_WindowRectGet(LogWin_ListHandle(), &r));
    EXPECT_EQ(r.right - r.left, 292);
    EXPECT_EQ(r.bottom - r.top, sh + 32);
}

TEST_F(LibTest, LinesFromAnotherThreadAreWholeAndCounted) {
    std::string log = folder + "/_Log.txt";
    size_t before = FileLines(log).size();
    std::thread other([] {
        for (int i = 0; i < 200; ++i) ZQ.LogPrint("loader %d", i);
    });
    for (int i = 0; i < 200; ++i) {
        ZQ.LogPrint("main %d", i);
        if (i % 50 == 0) Gui_TestFrames(1);
    }
    other.join();
    auto lines = FileLines(log);
    EXPECT_EQ(lines.size(), before + 400);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "loader 199"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "main 199"), 1);
    EXPECT_EQ(Win_MessageSend(LogWin_ListHandle(), LB_GETCOUNT, 0, 0), (WinLong)testapp::LogLines().size());
}

TEST_F(LibTest, MessageShowIsAnOkBoxWithTheTitleAndRestartsFrameTiming) {
    g_sink.clear();
    Win_ReportSinkSet(Sink);
    LibData.FrameRestart = 0;
    Win_ScriptAnswerPush("OK");
    EXPECT_EQ(ZQ.MessageShow("初期化に失敗しました。"), IDOK);
    EXPECT_EQ(LibData.FrameRestart, 1);
    EXPECT_EQ(ZQ.MessageShow("100% done"), IDOK);   // nothing queued: the default answer
    Win_ReportSinkSet(nullptr);
    ASSERT_EQ(g_sink.size(), 2u);
    EXPECT_EQ(g_sink[0], "MessageBox [ZQ Test 1.0] 初期化に失敗しました。 -> OK (scripted)");
    EXPECT_EQ(g_sink[1], "MessageBox [ZQ Test 1.0] 100% done -> OK (default)");
}

}  // namespace
