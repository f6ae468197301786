// Tool windows: a dialog from a resource table, its 50 ms timer on the scripted clock refreshing once
// per flagged period, a control click arriving as WM_COMMAND, opening an open dialog, and the redraw
// request marking only the open views.
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/dialog.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/tool_windows.h"
#include "tests/studio/studio_fixture.h"

namespace {
TOOL_WINDOW g_record;
int g_fills = 0;
int g_value = 0;                      // the data the dialog shows
std::vector<int> g_commands;

const DLG_CONTROL kControls[] = {
    {100, DLGC_CHECK, "表示", 8, 8, 80, 20, true},
    {101, DLGC_BUTTON, "閉じる", 8, 32, 80, 20, true},
    {102, DLGC_BUTTON, "無効", 8, 56, 80, 20, false},
    {103, DLGC_READONLY, "", 8, 80, 80, 20, true},
};
const DLG_RESOURCE kDlg = {"TEST_DLG", "テスト", 120, 110, kControls, 4};

WinLong TestDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&g_record, dialog, message)) {
        ++g_fills;
        Dlg_ItemCheckSet(dialog, 100, g_value);
        Dlg_ItemTextSet(dialog, 103, std::to_string(g_value).c_str());
        return 0;
    }
    if (message == WM_INITDIALOG) return 1;
    if (message == WM_COMMAND) {
        int id = Win_LowWord(wParam);
        g_commands.push_back(id);
        if (id == 100) g_value = Dlg_ItemCheckGet(dialog, 100);
        if (id == 101) {
            ToolWindow_Close(&g_record);
            return 1;
        }
        g_record.refresh = 1;
        return 1;
    }
    return 0;
}

void Pump() {
    WinMsg m;
    while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
}

class ToolWindowTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        Win_Reset();
        Plat_FakeClockInstall(100.0);
        g_record = TOOL_WINDOW{};
        g_fills = g_value = 0;
        g_commands.clear();
    }
    void TearDown() override {
        Win_Reset();
        Plat_ClockReplace(nullptr);
        StudioTest::TearDown();
    }
};

TEST_F(ToolWindowTest, TimerRefreshesOncePerFlaggedPeriod) {
    WinHandle d = ToolWindow_Open(&g_record, &kDlg, TestDlgProc, false);
    ASSERT_TRUE(d);
    EXPECT_EQ(g_record.window, d);
    EXPECT_EQ(Win_TimerCount(d), 1);
    EXPECT_EQ(g_record.refresh, 1);   // asked by WM_INITDIALOG
    Pump();
    EXPECT_EQ(g_fills, 0);            // no tick before 50 ms
    Plat_FakeClockAdvance(0.045);
    Pump();
    EXPECT_EQ(g_fills, 0);
    Plat_FakeClockAdvance(0.010);
    Pump();
    EXPECT_EQ(g_fills, 1);
    // Two data changes in one period: one re-fill, showing the last value.
    g_value = 1;
    g_record.refresh = 1;
    g_value = 0;
    g_value = 1;
    g_record.refresh = 1;
    Plat_FakeClockAdvance(0.2);       // several periods pass: the timer still comes once
    Pump();
    EXPECT_EQ(g_fills, 2);
    EXPECT_EQ(Dlg_ItemCheckGet(d, 100), 1);
    char text[16];
    Dlg_ItemTextGet(d, 103, text, sizeof text);
    EXPECT_STREQ(text, "1");
    Plat_FakeClockAdvance(0.05);      // nothing flagged: the tick fills nothing
    Pump();
    EXPECT_EQ(g_fills, 2);
}

TEST_F(ToolWindowTest, ClicksArriveAsCommandsAndCloseKillsTheTimer) {
    WinHandle d = ToolWindow_Open(&g_record, &kDlg, TestDlgProc, false);
    ASSERT_TRUE(d);
    EXPECT_FALSE(Dlg_ItemClick(d, 102));   // disabled in the resource: no message
    EXPECT_FALSE(Dlg_ItemClick(d, 999));
    ASSERT_TRUE(Dlg_ItemClick(d, 100));    // the check box flips, then the dialog hears of it
    EXPECT_EQ(Dlg_ItemCheckGet(d, 100), 1);
    EXPECT_EQ(g_value, 0);                 // only dispatching the message acts
    Pump();
    EXPECT_EQ(g_commands, std::vector<int>{100});
    EXPECT_EQ(g_value, 1);
    EXPECT_EQ(g_record.refresh, 1);
    // A test can post what the click posts.
    Win_MessagePost(d, WM_COMMAND, (WinParam)Win_MakeLong(100, BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(g_commands.size(), 2u);
    // Opening an open dialog only activates it.
    EXPECT_EQ(ToolWindow_Open(&g_record, &kDlg, TestDlgProc, false), d);
    EXPECT_EQ(Win_FocusGet(), d);
    ASSERT_TRUE(Dlg_ItemClick(d, 101));
    Pump();
    EXPECT_FALSE(Win_WindowExists(d));
    EXPECT_EQ(g_record.window, nullptr);
    EXPECT_EQ(Win_TimerCount(d), 0);
    Plat_FakeClockAdvance(1.0);
    Pump();                                // no timer message reaches a closed dialog
    EXPECT_EQ(g_commands.size(), 3u);
}

TEST_F(ToolWindowTest, ReopenedDialogReturnsToItsLastPosition) {
    WinHandle d = ToolWindow_Open(&g_record, &kDlg, TestDlgProc, true);
    ASSERT_TRUE(d);
    Win_WindowMove(d, 300, 120, 136, 150, false);   // the position is stored on the move's message
    EXPECT_EQ(g_record.x, 300);
    EXPECT_EQ(g_record.y, 120);
    ToolWindow_Close(&g_record);
    WinHandle again = ToolWindow_Open(&g_record, &kDlg, TestDlgProc, true);
    ASSERT_TRUE(again);
    WinRect r;
    ASSERT_TRUE(Win_WindowRectGet(again, &r));
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 120);
}

TEST_F(ToolWindowTest, RedrawAllMarksOnlyOpenUsedViewsOfTheSubMode) {
    ZQ.EditSubMode = 12;
    EditViewCount[12] = 4;
    WinHandle main = Win_WindowCreate("STATIC", "main", 0, 0, 100, 100, nullptr, false);
    WinHandle extra = Win_WindowCreate("STATIC", "view", 0, 0, 100, 100, nullptr, false);
    EDIT_VIEW* v = ZQ.EditViews[12];
    for (int i = 0; i < 5; ++i) v[i].used = 1;
    v[0].window = main;
    v[2].window = extra;
    v[4].window = extra;              // beyond the sub-mode's count
    v[3].window = extra;
    v[3].used = 0;                    // closed by its close box
    LayerDlgWindow.refresh = 0;
    Studio_RedrawAll();
    EXPECT_EQ(LayerDlgWindow.refresh, 1);   // the slot window shows the current slot again
    EXPECT_EQ(v[0].redraw, 1);
    EXPECT_EQ(v[1].redraw, 0);        // used but its window is closed
    EXPECT_EQ(v[2].redraw, 1);
    EXPECT_EQ(v[3].redraw, 0);
    EXPECT_EQ(v[4].redraw, 0);
    EXPECT_EQ(ZQ.EditViews[0][0].redraw, 0);   // other sub-modes untouched
}
}  // namespace

namespace {
// The mode selector: a box's command switches the mode; its tick checks exactly the current mode's box.
TEST_F(ToolWindowTest, ModeSelectorChecksTheCurrentModeOnItsTick) {
    EditDlgWindow = TOOL_WINDOW{};
    EditDlg_Open();
    WinHandle d = EditDlgWindow.window;
    ASSERT_TRUE(d);
    EXPECT_FALSE(Dlg_ItemEnabled(d, 1115));    // layout stays disabled, as the resource has it
    EXPECT_FALSE(Dlg_ItemClick(d, 1115));
    Plat_FakeClockAdvance(0.06);
    Pump();
    EXPECT_EQ(Dlg_ItemCheckGet(d, 1100), 1);
    ASSERT_TRUE(Dlg_ItemClick(d, 1105));       // effect
    Pump();
    EXPECT_EQ(ZQ.EditMode, 21);
    EXPECT_EQ(Dlg_ItemCheckGet(d, 1105), 1);   // the click's own flip
    Plat_FakeClockAdvance(0.06);
    Pump();
    EXPECT_EQ(Dlg_ItemCheckGet(d, 1100), 0);
    EXPECT_EQ(Dlg_ItemCheckGet(d, 1105), 1);
    ASSERT_TRUE(Dlg_ItemClick(d, 1105));       // the current mode again: the box flips off ...
    Pump();
    EXPECT_EQ(Dlg_ItemCheckGet(d, 1105), 0);
    Plat_FakeClockAdvance(0.06);
    Pump();
    EXPECT_EQ(Dlg_ItemCheckGet(d, 1105), 1);   // ... and the tick checks it again
    EXPECT_EQ(ZQ.EditMode, 21);
    ToolWindow_Close(&EditDlgWindow);
}
}  // namespace
