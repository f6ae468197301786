// The shell driven through its interface as a user drives it: the mode selector's boxes clicked from
// every mode and back (each mode's menu on the main window, the last one destroyed), the view window's
// popup menu, and the options dialog opened with the O key and clicked.
#include <SDL.h>

#include <string>

#include "platform/win/clock.h"
#include "platform/win/dialog.h"
#include "platform/win/gui.h"
#include "platform/win/menu.h"
#include "studio/shell/main_window.h"
#include "studio/shell/modes.h"
#include "studio/shell/settings.h"
#include "studio/shell/views.h"
#include "tests/studio/studio_fixture.h"

namespace {
class ShellUiTest : public StudioLibTest {
protected:
    void SetUp() override {
        StudioLibTest::SetUp();
        EditDlgWindow = TOOL_WINDOW{};
        OptionDlgWindow = TOOL_WINDOW{};
        ModeMenu = nullptr;
        for (int s = 0; s < kEditModeCount; ++s) {
            EditViewCount[s] = 4;
            ZQ.EditViews[s][0].used = 1;
            ZQ.EditViews[s][0].window = Win_MainWindow();
        }
        Mode_Enter();
        EditDlg_Open();
        Gui_TestFrames(2);
        Pump();
    }
    void TearDown() override {
        Mode_Leave();
        StudioLibTest::TearDown();
    }
    static void Pump() {
        WinMsg m;
        while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
    }
    // A real click on a control of a dialog, through the interface.
    static void ClickControl(WinHandle dialog, int id) {
        int ox = 0, oy = 0;
        WinRect r{};
        ASSERT_TRUE(Gui_ClientOrigin(dialog, &ox, &oy));
        ASSERT_TRUE(Dlg_ItemRectGet(dialog, id, &r));
        Gui_TestClick(ox + r.left + 8, oy + (r.top + r.bottom) / 2);
        Pump();
        Gui_TestFrames(1);
    }
    static void ClickDrawn(const void* owner, int part) {
        WinRect r{};
        ASSERT_TRUE(Gui_TestItemRect(owner, part, &r)) << part;
        Gui_TestClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pump();
        Gui_TestFrames(1);
    }
    static std::string MainMenuName() {
        WinMenu m = Menu_WindowGet(Win_MainWindow());
        return m ? Menu_Name(m) : "";
    }
};

TEST_F(ShellUiTest, SelectorClicksSwitchFromEveryModeAndBackWithEachModesMenu) {
    WinHandle selector = EditDlgWindow.window;
    ASSERT_TRUE(selector);
    EXPECT_EQ(MainMenuName(), "MENU_PREVIEW");
    struct Box { int control, mode; const char* menu; };
    const Box boxes[] = {{1110, 12, "MENU_3D_POLY"}, {1109, 4, "MENU_2D_OBJ"}, {1105, 21, "MENU_EFFECT"},
                         {1108, 22, "MENU_MAP2"},    {1101, 23, "MENU_MAP3"},  {1104, 24, "MENU_MAP_DATA"},
                         {1095, 25, "MENU_MOVIE"}};
    for (const Box& b : boxes) {
        WinMenu before = Menu_WindowGet(Win_MainWindow());
        ClickControl(selector, b.control);
        EXPECT_EQ(ZQ.EditMode, b.mode) << b.control;
        EXPECT_EQ(MainMenuName(), b.menu) << b.control;
        EXPECT_FALSE(Menu_Exists(before)) << b.control;   // the last mode's menu went with it
        ClickControl(selector, 1100);
        EXPECT_EQ(ZQ.EditMode, 0) << b.control;
        EXPECT_EQ(MainMenuName(), "MENU_PREVIEW") << b.control;
    }
    // A disabled box switches nothing; the selector's tick checks the current mode's box only.
    ClickControl(selector, 1115);
    EXPECT_EQ(ZQ.EditMode, 0);
    Plat_FakeClockAdvance(0.06);
    Pump();
    EXPECT_EQ(Dlg_ItemCheckGet(selector, 1100), 1);
    EXPECT_EQ(Dlg_ItemCheckGet(selector, 1110), 0);
}

TEST_F(ShellUiTest, ViewWindowPopupMenuPicksTopAndTheCaptionFollows) {
    ClickControl(EditDlgWindow.window, 1110);
    ASSERT_EQ(ZQ.EditMode, 12);
    View_Add(1, 420, 300, 240, 180);
    WinHandle view = ZQ.EditViews[ZQ.EditSubMode][1].window;
    ASSERT_TRUE(Win_WindowExists(view));
    EXPECT_STREQ(Win_WindowTitle(view), "Front");
    Gui_TestFrames(2);
    // A right click on the window's title bar asks for its menu as a popup.
    Gui_TestClickButton(470, 306, 3, 1);
    Pump();
    ASSERT_TRUE(Menu_PopupOpen());
    Gui_TestFrames(2);
    WinMenu viewMenu = Menu_SubMenu(Menu_WindowGet(view), 0);
    ClickDrawn(viewMenu, 0);   // the "View" popup opens
    ClickDrawn(viewMenu, 40078);
    EXPECT_STREQ(Win_WindowTitle(view), "Top");
    EXPECT_EQ(ZQ.EditViews[ZQ.EditSubMode][1].viewType, 2);
    EXPECT_FALSE(Menu_PopupOpen());
}

TEST_F(ShellUiTest, TheOKeyOpensTheOptionsDialogWhoseBoxesFollowTheData) {
    EXPECT_EQ(Dlg_FindByResource("OPTION_DLG"), nullptr);
    Studio.keyGuard = 0;
    Studio_KeyUp('O');
    WinHandle options = Dlg_FindByResource("OPTION_DLG");
    ASSERT_TRUE(options);
    EXPECT_EQ(options, OptionDlgWindow.window);
    Studio.grid = 1;
    OptionDlgRefresh = 1;
    Plat_FakeClockAdvance(0.06);
    Pump();
    EXPECT_EQ(Dlg_ItemCheckGet(options, 1349), 1);
    Gui_TestFrames(2);
    ClickControl(options, 1349);   // "グリッド"
    EXPECT_EQ(Studio.grid, 0);
    Plat_FakeClockAdvance(0.06);
    Pump();
    EXPECT_EQ(Dlg_ItemCheckGet(options, 1349), 0);
    ClickControl(options, 1344);   // "閉じる"
    EXPECT_EQ(Dlg_FindByResource("OPTION_DLG"), nullptr);
    EXPECT_EQ(OptionDlgWindow.window, nullptr);
}
}  // namespace

#include <set>

#include "studio/resources/resources.h"

namespace {
WinLong NoProc(WinHandle, unsigned, WinParam, WinLong) { return 0; }

// Every resource makes what it says: each dialog opens with all its controls inside its client area and
// no id twice, each menu loads with every command findable, and the modes' menus are among them.
TEST_F(ShellUiTest, EveryDialogAndMenuResourceIsWellFormed) {
    for (int i = 0; const DLG_RESOURCE* r = StudioRes_DialogAt(i); ++i) {
        EXPECT_EQ(StudioRes_Dialog(r->name), r);
        WinHandle d = Dlg_CreateModeless(r, Win_MainWindow(), NoProc, 0, 0);
        ASSERT_TRUE(d) << r->name;
        int w = r->units == DLG_UNITS ? Dlg_UnitsToPixelsX(r->width) : r->width;
        int h = r->units == DLG_UNITS ? Dlg_UnitsToPixelsY(r->height) : r->height;
        std::set<int> ids;
        for (int c = 0; c < r->count; ++c) {
            const DLG_CONTROL& k = r->controls[c];
            if (k.id != -1) EXPECT_TRUE(ids.insert(k.id).second) << r->name << " " << k.id;
            if (k.id == -1) continue;
            WinRect cr{};
            ASSERT_TRUE(Dlg_ItemRectGet(d, k.id, &cr)) << r->name << " " << k.id;
            EXPECT_TRUE(cr.left >= 0 && cr.top >= 0 && cr.right <= w && cr.bottom <= h) << r->name << " " << k.id;
            EXPECT_EQ(Dlg_ItemEnabled(d, k.id), k.enabled) << r->name << " " << k.id;
        }
        Win_WindowDestroy(d);
    }
    for (int i = 0; const MENU_RESOURCE* r = StudioRes_MenuAt(i); ++i) {
        WinMenu m = Menu_Load(r);
        ASSERT_TRUE(m) << r->name;
        for (int k = 0; k < r->count; ++k)
            if (!(r->items[k].flags & (MF_POPUP | MF_SEPARATOR)))
                EXPECT_GE(Menu_ItemStateGet(m, r->items[k].id), 0) << r->name << " " << r->items[k].id;
        Menu_Destroy(m);
    }
    for (int mode : {0, 3, 4, 12, 20, 21, 22, 23, 24, 25, 26}) EXPECT_TRUE(StudioRes_ModeMenu(mode, mode == 12 ? 15 : mode));
}
}  // namespace
