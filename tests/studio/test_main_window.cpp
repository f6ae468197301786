// The main window's message dispatch driven by synthetic messages.
#include <string>

#include "platform/win/win.h"
#include "studio/shell/main_window.h"
#include "tests/studio/studio_fixture.h"

using studiotest::Calls;

namespace {
// Feeds messages straight into Studio_WndMsg, and in the last test into WinDlgProc, and checks
// what they leave in shared globals: the hook log Calls with entries like "12:keydown:65", the
// stored mouse position and deltas, the button and key states and the per-mode settings. Because
// that state is shared, tests clear Calls after a Mode_Switch so that only the messages under test
// are logged. They also set Studio.keyGuard to 0 between key messages, standing in for the loop's
// idle pass.
void Msg(unsigned message, WinParam wParam = 0, WinLong lParam = 0) { Studio_WndMsg(nullptr, message, wParam, lParam); }

// Kept at file level because Sink receives only the line and has no other way to reach a test's
// data. It outlives a test, so its user clears it first.
std::vector<std::string> g_report;
void Sink(const char* line) { g_report.push_back(line); }

TEST_F(StudioTest, KeyGuardLetsOneKeyMessageThroughPerIdlePass) {
    Mode_Switch(12);
    Calls.clear();
    Msg(WM_KEYDOWN, 'A');
    Msg(WM_KEYDOWN, 'B');   // same burst: dropped
    EXPECT_EQ(Calls, (std::vector<std::string>{"12:keydown:65"}));
    Studio.keyGuard = 0;    // what the loop does on a pass without a message
    Msg(WM_KEYUP, 'A');
    EXPECT_EQ(Calls.back(), "12:keyup:65");
    // Modes whose key-ups come through the loop get none from the window.
    Mode_Switch(25);
    Calls.clear();
    // The guard is opened again so that an empty log comes from mode 25 and not from a key-up the
    // guard dropped.
    Studio.keyGuard = 0;
    Msg(WM_KEYUP, 'A');
    EXPECT_TRUE(Calls.empty());
}

TEST_F(StudioTest, ReleasingOneOfTwoHeldButtonsEndsThePanWithoutUpHooks) {
    ZQ.MouseLeft = ZQ.MouseRight = 1;
    ZQ.MouseLeft = 0;   // the library has taken the left release
    // The right button is still held here, so this release logs no hook and clears MouseRight. The
    // right release that follows then finds no button held and does reach its hook.
    Msg(WM_LBUTTONUP, 0, Win_MakeLong(10, 20));
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(ZQ.MouseRight, 0);
    Msg(WM_RBUTTONUP, 0, Win_MakeLong(11, 21));
    EXPECT_EQ(Calls, (std::vector<std::string>{"0:rup:" + std::to_string((int)Win_MakeLong(11, 21))}));
    Calls.clear();
    ZQ.MouseLeft = 1;
    Msg(WM_RBUTTONUP, 0, 0);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(ZQ.MouseLeft, 0);
}

TEST_F(StudioTest, MousePositionsAreSignedWordsAndMovesGiveDeltas) {
    // The low word 0xFFFF reads as x = -1 and the high word 0x0005 as y = 5.
    Msg(WM_LBUTTONDOWN, 0, (WinLong)0x0005FFFF);
    EXPECT_EQ(EditMouseX, -1);
    EXPECT_EQ(EditMouseY, 5);
    Msg(WM_MOUSEMOVE, 0, Win_MakeLong(10, 10));
    Msg(WM_MOUSEMOVE, 0, Win_MakeLong(13, 6));
    // From (10, 10) to (13, 6) gives 3 and -4. The earlier move from x = -1 to 10 is replaced, not
    // added, or x would be 14.
    EXPECT_FLOAT_EQ(EditMouseDeltaX, 3);
    EXPECT_FLOAT_EQ(EditMouseDeltaY, -4);
    // The middle release keeps the stored position.
    Msg(WM_MBUTTONUP, 0, Win_MakeLong(99, 99));
    EXPECT_EQ(EditMouseX, 13);
    ASSERT_GE(Calls.size(), 3u);
    EXPECT_EQ(Calls[0].substr(0, 8), "0:ldown:");
}

TEST_F(StudioTest, CommandsRunTheShellTableThenTheModeHook) {
    Mode_Switch(12);
    Calls.clear();
    Msg(WM_COMMAND, 40023);   // a file command in the 3D model mode still reaches the editor
    Msg(WM_COMMAND, 12345);
    EXPECT_EQ(Calls, (std::vector<std::string>{"12:command:40023", "12:command:12345"}));
    Mode_Switch(22);          // no command hook
    Calls.clear();
    Msg(WM_COMMAND, 40023);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(StudioTest, PerSubModeVSyncAndCpuKeys) {
    Studio.vsync[0] = 0;
    Studio.vsync[21] = 0;
    Msg(WM_KEYUP, VK_F1 + 2);
    EXPECT_EQ(Studio.vsync[0], 1);
    EXPECT_EQ(Studio.vsync[21], 0);
    Studio.keyGuard = 0;
    Studio.cpuPossession[0] = 0;
    // F4 flips slot 0 and copies the result to LibData.CpuPossession, so the second press brings
    // it back to 0.
    Msg(WM_KEYUP, VK_F1 + 3);
    EXPECT_EQ(Studio.cpuPossession[0], 1);
    EXPECT_EQ(LibData.CpuPossession, 1);
    Studio.keyGuard = 0;
    Msg(WM_KEYUP, VK_F1 + 3);
    EXPECT_EQ(LibData.CpuPossession, 0);
}

TEST_F(StudioTest, EscapeAsksBeforeQuitting) {
    g_report.clear();
    Win_ReportSinkSet(Sink);
    // Only the first question has a scripted answer; the second finds none left and takes its
    // default.
    Win_ScriptAnswerPush("No");
    Msg(WM_KEYUP, VK_ESCAPE);
    Studio.keyGuard = 0;
    Msg(WM_COMMAND, 40007);   // the menu's quit: headless, the question answers Yes
    // Detached before the ASSERT, which may leave the test early with the sink still set.
    Win_ReportSinkSet(nullptr);
    ASSERT_EQ(g_report.size(), 2u);
    EXPECT_NE(g_report[0].find("終了しても、よろしいですか？"), std::string::npos);
    EXPECT_NE(g_report[0].find("-> No"), std::string::npos);
    EXPECT_NE(g_report[1].find("-> Yes (default)"), std::string::npos);
}
}  // namespace

namespace {
WinLong NoProc(WinHandle w, unsigned m, WinParam wp, WinLong lp) { return Win_DefaultProc(w, m, wp, lp); }

TEST_F(StudioTest, ViewWindowsSetButtonStatesAndReachTheSameHandlers) {
    ASSERT_TRUE(Win_ClassRegister("StudioTestView", NoProc));
    WinHandle w = Win_WindowCreate("StudioTestView", "Front", 30, 40, 200, 150, nullptr, false);
    ASSERT_NE(w, nullptr);
    EditViewCount[0] = 4;
    ZQ.EditViews[0][2].used = 1;
    ZQ.EditViews[0][2].window = w;
    ZQ.EditViews[0][2].viewType = 4;
    // The view is found by its window handle, and its slot number 2 becomes the focus. Unlike the
    // main window tests, nothing sets MouseLeft beforehand: this path does it.
    EXPECT_EQ(WinDlgProc(w, WM_LBUTTONDOWN, 0, Win_MakeLong(7, 8)), 1);
    EXPECT_EQ(FocusViewIndex, 2);
    EXPECT_EQ(ZQ.MouseLeft, 1);
    EXPECT_EQ(EditMouseX, 7);
    EXPECT_EQ(WinDlgProc(w, WM_LBUTTONUP, 0, Win_MakeLong(7, 8)), 1);
    EXPECT_EQ(ZQ.MouseLeft, 0);
    EXPECT_EQ(Calls.size(), 2u);
    WinDlgProc(w, WM_COMMAND, 40078, 0);
    EXPECT_EQ(ZQ.EditViews[0][2].viewType, 2);
    EXPECT_STREQ(Win_WindowTitle(w), "Top");
    WinDlgProc(w, WM_KEYDOWN, 'Q', 0);
    EXPECT_EQ(ZQ.Key['Q'], 1);
    // A window no view owns is left alone.
    EXPECT_EQ(WinDlgProc(Win_MainWindow(), WM_LBUTTONDOWN, 0, 0), 0);
    // Closing destroys the window and clears its slot together, so no handle to a dead window
    // stays behind.
    WinDlgProc(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(ZQ.EditViews[0][2].used, 0);
    EXPECT_EQ(ZQ.EditViews[0][2].window, nullptr);
    EXPECT_FALSE(Win_WindowExists(w));
}
}  // namespace
