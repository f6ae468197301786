// Dialog controls and menus driven the way a user drives them: real SDL clicks, double clicks, keys and
// typing through the interface, read back as the notifications the dialog's procedure receives.
#include <gtest/gtest.h>
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/win/dialog.h"
#include "platform/win/gui.h"
#include "platform/win/menu.h"
#include "tests/platform/device_fixture.h"

namespace {

const int kW = 800, kH = 600;

// The fields depend on the message. WM_COMMAND fills id and code from the low and high words of
// wParam. A scroll message leaves id 0 and puts its request in code and the thumb position in pos.
// WM_NOTIFY takes id and code from the notification header.
struct Heard {
    unsigned message;
    int id, code, pos;
    std::string text;   // WM_NOTIFY: the new item's text; mouse messages: "x,y"
};
// Shared by the recording procedures and the tests. SetUp empties it once the dialog is up, and
// tests clear it between steps so that each count starts from zero.
std::vector<Heard> g_heard;

// Answers 0 to every message and only records. It reads lParam of any WM_NOTIFY as an NMTREEVIEW,
// so it suits windows whose notifying controls are trees. A null item text is stored as an empty
// string.
WinLong RecordingProc(WinHandle, unsigned m, WinParam wp, WinLong lp) {
    if (m == WM_COMMAND) g_heard.push_back({m, Win_LowWord(wp), Win_HighWord(wp), 0, ""});
    if (m == WM_HSCROLL || m == WM_VSCROLL) g_heard.push_back({m, 0, Win_LowWord(wp), (int16_t)Win_HighWord(wp), ""});
    if (m == WM_NOTIFY) {
        const NMTREEVIEW* nm = (const NMTREEVIEW*)(intptr_t)lp;
        g_heard.push_back({m, (int)nm->hdr.idFrom, nm->hdr.code, 0, nm->itemNew.pszText ? nm->itemNew.pszText : ""});
    }
    // The casts to int16_t keep the sign of a coordinate left of or above the origin: a low word
    // of 0xFFFB is recorded as -5, not 65531.
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK)
        g_heard.push_back({m, 0, 0, 0,
                           std::to_string((int16_t)Win_LowWord((uintptr_t)lp)) + "," +
                               std::to_string((int16_t)Win_HighWord((uintptr_t)lp))});
    if (m == WM_ENTERMENULOOP || m == WM_EXITMENULOOP) g_heard.push_back({m, 0, 0, 0, ""});
    return 0;
}

// The order of the radio buttons matters: DLGS_GROUP starts a group, so 60 and 61 belong together
// and 62 begins the next one. The canvas position (170, 120) enters an expected click text below,
// so moving the canvas changes that test too.
const DLG_CONTROL kControls[] = {
    {10, DLGC_LIST, "", 10, 10, 150, 100, true, 0},
    {11, DLGC_LIST, "", 10, 300, 150, 100, true, DLGS_EXTENDEDSEL},
    {20, DLGC_COMBO, "", 170, 10, 150, 22, true, 0},
    {30, DLGC_TREE, "", 10, 120, 150, 100, true, 0},
    {40, DLGC_TRACKBAR, "", 170, 40, 150, 22, true, 0},
    {50, DLGC_SCROLLBAR, "", 170, 70, 150, 18, true, 0},
    {60, DLGC_RADIO, "甲", 330, 10, 60, 20, true, DLGS_GROUP},
    {61, DLGC_RADIO, "乙", 330, 32, 60, 20, true, 0},
    {62, DLGC_RADIO, "丙", 330, 54, 60, 20, true, DLGS_GROUP},
    {70, DLGC_CANVAS, "", 170, 120, 100, 60, true, 0},
    {80, DLGC_EDIT, "", 170, 300, 200, 60, true, DLGS_MULTILINE},
    {81, DLGC_EDIT, "", 170, 370, 100, 22, true, 0},
    {90, DLGC_BUTTON, "押せない", 330, 80, 80, 22, false, 0},
    {91, DLGC_CHECK, "押し込み", 330, 110, 80, 22, true, DLGS_PUSHLIKE},
};
// The size has to hold every control: list 11 reaches down to 300 + 100 = 400 and button 90
// reaches right to 330 + 80 = 410. The first string is the name that Dlg_FindByResource looks for.
const DLG_RESOURCE kDialog = {"TEST_CONTROLS_DLG", "controls", 420, 410, kControls,
                              (int)(sizeof kControls / sizeof kControls[0]), DLG_PIXELS, nullptr};

// Adds the item as the last child of parent and returns its handle, which can be the parent of a
// further call. The insert structure lives on the stack, so it is valid only while the message is
// being sent.
HTREEITEM TreeAdd(WinHandle dlg, int id, HTREEITEM parent, const char* text) {
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<char*>(text);
    return (HTREEITEM)(intptr_t)Dlg_ItemSend(dlg, id, TVM_INSERTITEM, 0, (WinLong)(intptr_t)&ins);
}

class ControlsTest : public ::testing::Test {
protected:
    WinHandle main = nullptr, dlg = nullptr;
    GfxDevice* device = nullptr;
    // Two frames run before a test starts because clicks are aimed at the rectangles of what was
    // drawn. The messages caused by creating the dialog are dispatched first and then dropped from
    // g_heard, so a test hears only its own input.
    void SetUp() override {
        devicetest::Open("ControlsMain", kW, kH, &main, &device);
        Gfx_EndScene(device);
        ASSERT_EQ(Gfx_Present(device, nullptr, nullptr, nullptr), GFX_OK);
        dlg = Dlg_CreateModeless(&kDialog, main, RecordingProc, 0, 0);
        ASSERT_NE(dlg, nullptr);
        Gui_TestFrames(2);
        Pump();
        g_heard.clear();
    }
    // The dialog is not destroyed here through its handle, so a test may destroy dlg itself, as
    // two of them do.
    void TearDown() override {
        Gfx_DeviceRelease(device);
        Gfx_Release();
        Win_Reset();
    }
    // Takes messages off the queue until it is empty, including those posted while dispatching.
    // Input that arrives as queued messages shows up in g_heard only after this.
    static void Pump() {
        WinMsg m;
        while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
    }
    // A click at the middle of what was drawn for (owner, part), then the messages dispatched.
    void ClickOn(const void* owner, int part, float fx = 0.5f) {
        WinRect r{};
        // The meaning of part depends on the owner: a line index for lists and trees, -1 for the
        // closed combo box, an item id in an open menu. A failed ASSERT leaves only this helper;
        // the calling test goes on.
        ASSERT_TRUE(Gui_TestItemRect(owner, part, &r)) << part;
        // fx is the fraction of the width at which to click: a part drawn from x = 100 to 300 with
        // fx 0.75 is clicked at x = 250.
        Gui_TestClick(r.left + (int)((float)(r.right - r.left) * fx), (r.top + r.bottom) / 2);
        Pump();
    }
    // A negative code matches every code, which is how messages that carry none are counted.
    static int Count(unsigned message, int code = -1) {
        int n = 0;
        for (const Heard& h : g_heard) n += h.message == message && (code < 0 || h.code == code);
        return n;
    }
};

TEST_F(ControlsTest, ListComboTreeTrackbarScrollBarRadiosAndCanvasTellTheDialog) {
    WinHandle list = Dlg_Item(dlg, 10), combo = Dlg_Item(dlg, 20), tree = Dlg_Item(dlg, 30);
    for (const char* s : {"零", "一", "二", "三", "四"}) Dlg_ItemSend(dlg, 10, LB_ADDSTRING, 0, (WinLong)(intptr_t)s);
    for (const char* s : {"赤", "緑", "青"}) Dlg_ItemSend(dlg, 20, CB_ADDSTRING, 0, (WinLong)(intptr_t)s);
    HTREEITEM parent = TreeAdd(dlg, 30, TVI_ROOT, "親");
    TreeAdd(dlg, 30, TVI_ROOT, "隣");
    TreeAdd(dlg, 30, parent, "子");
    Dlg_ItemSend(dlg, 40, TBM_SETRANGE, 1, Win_MakeLong(0, 10));
    // Range 0 to 100, page 10, position 0: the thumb starts at the left end and leaves most of the
    // track free for the page click below.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 10, 0, 0};
    Dlg_ItemSend(dlg, 50, SBM_SETSCROLLINFO, 1, (WinLong)(intptr_t)&si);
    // Checked beforehand so that the radio step can show that clicks in the other group leave it
    // alone.
    Dlg_ItemCheckSet(dlg, 62, 1);
    Gui_TestFrames(2);

    // List: a click picks the line, a double click and the down arrow are heard too.
    ClickOn(list, 2);
    EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 1);
    EXPECT_EQ(Dlg_ItemSend(dlg, 10, LB_GETCURSEL, 0, 0), 2);
    WinRect r{};
    ASSERT_TRUE(Gui_TestItemRect(list, 3, &r));
    Gui_TestClickButton((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1, 2);
    Pump();
    EXPECT_EQ(Count(WM_COMMAND, LBN_DBLCLK), 1);
    Gui_TestKey(SDL_SCANCODE_DOWN);
    Pump();
    EXPECT_EQ(Dlg_ItemSend(dlg, 10, LB_GETCURSEL, 0, 0), 4);
    // Clicks on controls are theirs: the dialog hears no button message of its own.
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 0);

    // Combo: the list opens on a click, the pick comes back as CBN_SELCHANGE.
    g_heard.clear();
    ClickOn(combo, -1);
    Gui_TestFrames(1);
    ClickOn(combo, 1);
    EXPECT_EQ(Count(WM_COMMAND, CBN_SELCHANGE), 1);
    EXPECT_EQ(Dlg_ItemSend(dlg, 20, CB_GETCURSEL, 0, 0), 1);

    // Tree: the collapsed parent hides its child, so the second line drawn is the sibling.
    g_heard.clear();
    ClickOn(tree, 1);
    // An ASSERT, because the next line calls back(), which is undefined on an empty vector. The
    // text check also needs the selection change to be the last message heard.
    ASSERT_EQ(Count(WM_NOTIFY, TVN_SELCHANGED), 1);
    EXPECT_EQ(g_heard.back().text, "隣");
    Gui_TestKey(SDL_SCANCODE_UP);   // the key moves to the line above
    Pump();
    ASSERT_EQ(Count(WM_NOTIFY, TVN_SELCHANGED), 2);
    EXPECT_EQ(g_heard.back().text, "親");

    // Trackbar: a click three quarters along moves the thumb there and says where.
    g_heard.clear();
    ClickOn(Dlg_Item(dlg, 40), 0, 0.75f);
    ASSERT_GE(Count(WM_HSCROLL, TB_THUMBTRACK), 1);
    int pos = (int)Dlg_ItemSend(dlg, 40, TBM_GETPOS, 0, 0);
    // Three quarters of the range 0 to 10 is 7.5; the bounds of 6 and 9 leave room for the thumb's
    // width and for rounding.
    EXPECT_GE(pos, 6);
    EXPECT_LE(pos, 9);
    EXPECT_EQ(Count(WM_HSCROLL, TB_ENDTRACK), 1);

    // Scroll bar: the arrow is a line, the track past the thumb a page; the owner moves the bar.
    g_heard.clear();
    WinHandle bar = Dlg_Item(dlg, 50);
    // Part 2 is the arrow at the far end and part 1 the track. With the thumb at position 0, a
    // click at 0.9 of the track lies well past it.
    ClickOn(bar, 2);
    EXPECT_EQ(Count(WM_HSCROLL, SB_LINEDOWN), 1);
    ClickOn(bar, 1, 0.9f);
    EXPECT_EQ(Count(WM_HSCROLL, SB_PAGEDOWN), 1);
    // Still 0 after a line and a page request: the bar only reports, and RecordingProc never sends
    // it a new position.
    EXPECT_EQ(Dlg_ItemSend(dlg, 50, SBM_GETPOS, 0, 0), 0);

    // Radio group: a click clears the others of its group only.
    ClickOn(Dlg_Item(dlg, 60), 0);
    ClickOn(Dlg_Item(dlg, 61), 0);
    EXPECT_EQ(Dlg_ItemCheckGet(dlg, 60), 0);
    EXPECT_EQ(Dlg_ItemCheckGet(dlg, 61), 1);
    EXPECT_EQ(Dlg_ItemCheckGet(dlg, 62), 1);

    // Push-like check box stays down; the disabled button says nothing.
    g_heard.clear();
    ClickOn(Dlg_Item(dlg, 91), 0);
    EXPECT_EQ(Dlg_ItemCheckGet(dlg, 91), 1);
    ClickOn(Dlg_Item(dlg, 90), 0);
    // One count covers both clicks: the single command is the check box's, and the disabled button
    // adds none.
    EXPECT_EQ(Count(WM_COMMAND), 1);

    // Canvas: the owner draws into it; clicks on it reach the dialog in its client coordinates.
    WinHandle canvas = Dlg_Item(dlg, 70);
    Canvas_Clear(canvas, 0xFFFFFFFF);
    Canvas_Box(canvas, 10, 10, 30, 30, 0xFFFF0000, true);
    EXPECT_GT(Canvas_Text(canvas, 40, 10, "表", 0xFF000000), 0);
    Gui_TestFrames(1);
    ASSERT_TRUE(Gui_TestItemRect(canvas, 0, &r));
    std::vector<uint8_t> px(4);
    // The point (20, 20) lies inside the filled box that starts at (10, 10). The frame before it
    // brings the canvas drawing into the window that is read here.
    ASSERT_TRUE(Gui_TestWindowRead(r.left + 20, r.top + 20, 1, 1, px.data()));
    EXPECT_GT(px[2], 200);   // red, read as B, G, R
    EXPECT_LT(px[0], 60);
    g_heard.clear();
    Gui_TestClick(r.left + 5, r.top + 7);
    // The final 2 marks this press as the second of a double click. Together with the plain click
    // before it, the dialog gets one WM_LBUTTONDOWN and one WM_LBUTTONDBLCLK.
    Win_SynthEvent(WSYN_MOUSEDOWN, 1, r.left + 5, r.top + 7, false, 2);
    Win_SynthEvent(WSYN_MOUSEUP, 1, r.left + 5, r.top + 7);
    Pump();
    ASSERT_EQ(Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(WM_LBUTTONDBLCLK), 1);
    // The click at (5, 7) in the canvas, plus the canvas origin (170, 120), gives the dialog's own
    // coordinates.
    EXPECT_EQ(g_heard[0].text, "175,127");
}

TEST_F(ControlsTest, EditsKeepLongTextAndNumbersThatAreNotNumbersSaySo) {
    // The click gives the edit the keyboard focus, which the typing below needs.
    ClickOn(Dlg_Item(dlg, 80), 0);
    std::string typed;
    for (int i = 0; i < 300; ++i) typed += (char)('a' + i % 26);
    Gui_TestType(typed.c_str());
    Gui_TestFrames(1);
    Pump();
    EXPECT_GE(Count(WM_COMMAND, EN_CHANGE), 1);
    char buf[512];
    // The result is the length without the terminator, so 300 characters fit the 512-byte buffer
    // with room to spare.
    EXPECT_EQ(Dlg_ItemTextGet(dlg, 80, buf, sizeof buf), 300);
    EXPECT_EQ(std::string(buf), typed);

    struct Case { const char* text; bool isSigned; bool ok; int value; };
    // Spaces around a number are accepted, a minus sign only when isSigned is set. Trailing
    // letters, a lone sign, empty text and a value beyond 32 bits fail, and a failure returns 0.
    const Case cases[] = {{"42", false, true, 42},   {" 7 ", true, true, 7},  {"-5", true, true, -5},
                          {"-5", false, false, 0},   {"", false, false, 0},   {"12a", true, false, 0},
                          {"99999999999", true, false, 0}, {"+", true, false, 0}};
    for (const Case& c : cases) {
        Dlg_ItemTextSet(dlg, 81, c.text);
        // Starts as the opposite of the expected result, so the check passes only if the call
        // writes it.
        bool ok = !c.ok;
        EXPECT_EQ(Dlg_ItemIntGet(dlg, 81, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    float f = -1;
    Dlg_ItemTextSet(dlg, 81, "1.5");
    EXPECT_TRUE(Dlg_ItemFloatGet(dlg, 81, &f));
    EXPECT_FLOAT_EQ(f, 1.5f);
    for (const char* bad : {"", "abc", "1.5x", "1e999"}) {
        Dlg_ItemTextSet(dlg, 81, bad);
        // On failure the float getter must leave the caller's value alone, unlike the integer one,
        // which returns 0. The -1 shows whether it was touched; "1e999" fails because it is too
        // large for a float.
        f = -1;
        EXPECT_FALSE(Dlg_ItemFloatGet(dlg, 81, &f)) << bad;
        EXPECT_EQ(f, -1) << bad;
    }
}

TEST_F(ControlsTest, ItemSelectActsAsAUserPickAndDialogsAreFoundByResource) {
    for (const char* s : {"a", "b", "c"}) Dlg_ItemSend(dlg, 11, LB_ADDSTRING, 0, (WinLong)(intptr_t)s);
    TreeAdd(dlg, 30, TreeAdd(dlg, 30, TVI_ROOT, "root"), "leaf");

    // Items are numbered from 0 through the tree: root is 0 and leaf is 1, so index 2 below is
    // past the end. The notification is checked without a Pump in between.
    EXPECT_TRUE(Dlg_ItemSelect(dlg, 30, 1));   // children count after their parent
    ASSERT_EQ(Count(WM_NOTIFY, TVN_SELCHANGED), 1);
    EXPECT_EQ(g_heard.back().text, "leaf");
    EXPECT_FALSE(Dlg_ItemSelect(dlg, 30, 2));
    EXPECT_FALSE(Dlg_ItemSelect(dlg, 11, 3));
    EXPECT_FALSE(Dlg_ItemSelect(dlg, 99, 0));
    EXPECT_FALSE(Dlg_ItemSelect(dlg, 90, 0));   // a button is no list
    // A disabled control refuses the pick, as it would refuse a user's. It is enabled again
    // because the selection steps below use the same list.
    Dlg_ItemEnable(dlg, 11, false);
    EXPECT_FALSE(Dlg_ItemSelect(dlg, 11, 0));
    Dlg_ItemEnable(dlg, 11, true);

    // Extended selection: Ctrl adds a line, Shift takes the range from the anchor.
    WinHandle list = Dlg_Item(dlg, 11);
    Win_MessageSend(list, WM_CTLINPUT, CTLIN_SELECT, 0);
    Win_MessageSend(list, WM_CTLINPUT, CTLIN_SELECT, 2 | CTLIN_MOD_CTRL);
    EXPECT_EQ(Dlg_ItemSend(dlg, 11, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(Dlg_ItemSend(dlg, 11, LB_GETSEL, 1, 0), 0);
    Win_MessageSend(list, WM_CTLINPUT, CTLIN_SELECT, 0 | CTLIN_MOD_SHIFT);
    EXPECT_EQ(Dlg_ItemSend(dlg, 11, LB_GETSELCOUNT, 0, 0), 3);
    Pump();
    // One change for each of the three inputs; the refused picks on this list earlier added none.
    EXPECT_EQ(Count(WM_COMMAND, LBN_SELCHANGE), 3);

    EXPECT_EQ(Dlg_FindByResource("TEST_CONTROLS_DLG"), dlg);
    EXPECT_EQ(Dlg_FindByResource("133"), nullptr);
    Win_WindowDestroy(dlg);
    EXPECT_EQ(Dlg_FindByResource("TEST_CONTROLS_DLG"), nullptr);
}

// ---- menus ----
const MENU_ITEM kMenu[] = {
    {MF_POPUP, 0, "ファイル"},
    {MF_STRING, 100, "開く\tCtrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_GRAYED, 101, "保存"},
    {MF_END, 102, "終了"},
    {MF_POPUP | MF_END, 0, "表示"},
    {MF_CHECKED | MF_END, 200, "グリッド"},
};
// The item table is flat: the entries after an MF_POPUP belong to its submenu up to the one with
// MF_END, and reading then continues one level up. That gives two top-level entries, the first
// with four items and the second with one.
const MENU_RESOURCE kMenuRes = {"TEST_MENU", kMenu, (int)(sizeof kMenu / sizeof kMenu[0])};

WinHandle g_menuOwner = nullptr;
WinMenu g_popup = nullptr;
// Opens g_popup at the screen point packed in lParam, so g_popup has to be set before the right
// click arrives. The message is then recorded like any other.
WinLong PopupOwnerProc(WinHandle w, unsigned m, WinParam wp, WinLong lp) {
    if (m == WM_CONTEXTMENU) Menu_PopupTrack(g_popup, w, Win_LowWord((uintptr_t)lp), Win_HighWord((uintptr_t)lp));
    return RecordingProc(w, m, wp, lp);
}

TEST_F(ControlsTest, MenuBarAndPopupPicksPostTheirCommandAndGreyedItemsNothing) {
    Win_WindowDestroy(dlg);
    WinMenu menu = Menu_Load(&kMenuRes);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(Menu_ItemCount(menu), 2);
    EXPECT_STREQ(Menu_ItemText(menu, 100), "開く");
    EXPECT_STREQ(Menu_ItemAccelerator(menu, 100), "Ctrl+O");
    EXPECT_TRUE(Menu_ItemStateGet(menu, 200) & MF_CHECKED);
    EXPECT_TRUE(Menu_ItemCheck(menu, 200, false));
    EXPECT_FALSE(Menu_ItemStateGet(menu, 200) & MF_CHECKED);
    // An unknown id gives -1, which has every bit set. Compare with -1 before testing a flag, or
    // the flag will seem to be set.
    EXPECT_EQ(Menu_ItemStateGet(menu, 999), -1);

    // The main window's bar: what reaches the main window is read straight off the queue.
    ASSERT_TRUE(Menu_WindowSet(main, menu));
    Gui_TestFrames(2);
    int commands = 0, enter = 0, exit = 0;
    // Reads the queue without dispatching and drops messages for other windows. A command other
    // than 100 adds 1000, so a wrong pick cannot pass for the expected count of 1. The frame after
    // the click lets the menu act on it before the queue is read.
    auto clickAndRead = [&](const void* owner, int part) {
        WinRect r{};
        ASSERT_TRUE(Gui_TestItemRect(owner, part, &r)) << part;
        Gui_TestClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Gui_TestFrames(1);
        WinMsg m;
        while (Win_MessagePeek(&m, true)) {
            if (m.window != main) continue;
            if (m.message == WM_COMMAND) commands += m.wParam == 100 ? 1 : 1000;
            enter += m.message == WM_ENTERMENULOOP;
            exit += m.message == WM_EXITMENULOOP;
        }
    };
    WinMenu file = Menu_SubMenu(menu, 0);
    // Part 0 of a submenu is its title on the bar; the parts used afterwards are item ids.
    clickAndRead(file, 0);
    EXPECT_EQ(enter, 1);
    clickAndRead(file, 101);   // greyed: nothing, and the menu stays open
    EXPECT_EQ(commands, 0);
    EXPECT_FALSE(Menu_Pick(menu, main, 101));
    clickAndRead(file, 100);
    EXPECT_EQ(commands, 1);
    // One menu loop spans all three clicks: it is entered when the menu opens and left only after
    // the successful pick.
    EXPECT_EQ(enter, 1);
    EXPECT_EQ(exit, 1);

    // A right click on a layer window's title bar asks for its popup; the pick goes to that window.
    Win_ClassRegister("PopupOwner", PopupOwnerProc);
    WinHandle panel = Win_WindowCreate("PopupOwner", "panel", 300, 200, 200, 150, nullptr, false);
    Ctl_Create(panel, DLGC_STATIC, 1, "x", 0, 0, 10, 10, 0);   // something to draw
    g_popup = Menu_SubMenu(menu, 1);
    Gui_TestFrames(2);
    g_heard.clear();
    // Button 3 is the right one. The panel's top edge is at y = 200, so y = 205 falls on its title
    // bar.
    Gui_TestClickButton(350, 205, 3, 1);
    Pump();
    ASSERT_TRUE(Menu_PopupOpen());
    // The popup must have been drawn before ClickOn can find item 200 in it.
    Gui_TestFrames(2);
    ClickOn(g_popup, 200);
    Gui_TestFrames(1);
    Pump();
    EXPECT_FALSE(Menu_PopupOpen());
    ASSERT_EQ(Count(WM_COMMAND), 1);
    for (const Heard& h : g_heard)
        if (h.message == WM_COMMAND) EXPECT_EQ(h.id, 200);
}

}  // namespace

#include "platform/win/colour_dialog.h"

namespace {
TEST(ColourDialog, ScriptedAnswersPickKeepOrCancel) {
    // Answers are a shared queue, so any left by an earlier test would be taken by the first case
    // here.
    Win_ScriptAnswersClear();
    uint32_t custom[16] = {};
    struct Case { const char* answer; bool ok; uint32_t colour; };
    // Three numbers from 0 to 255 set the colour and "OK" keeps the initial one. A component of
    // 300, a missing component, "Cancel" and an empty queue all count as cancelled and leave the
    // colour as it was.
    const Case cases[] = {{"10 20 30", true, Win_Rgb(10, 20, 30)}, {"OK", true, Win_Rgb(1, 2, 3)},
                          {"Cancel", false, Win_Rgb(1, 2, 3)},     {"300 0 0", false, Win_Rgb(1, 2, 3)},
                          {"1 2", false, Win_Rgb(1, 2, 3)},        {nullptr, false, Win_Rgb(1, 2, 3)}};
    for (const Case& c : cases) {
        if (c.answer) Win_ScriptAnswerPush(c.answer);
        WinColourDialog d{nullptr, Win_Rgb(1, 2, 3), custom};
        EXPECT_EQ(Win_ColourDialogRun(&d), c.ok) << (c.answer ? c.answer : "(none)");
        EXPECT_EQ(d.colour, c.colour) << (c.answer ? c.answer : "(none)");
    }
}
}  // namespace

#include "platform/win/win_layer.h"

namespace {
// Writes the limits straight into the structure that lParam points to; the return value carries
// nothing.
WinLong MinMaxProc(WinHandle, unsigned m, WinParam, WinLong lp) {
    if (m == WM_GETMINMAXINFO) {
        WinMinMaxInfo* info = (WinMinMaxInfo*)(intptr_t)lp;
        info->minTrackSize = {300, 200};
        info->maxTrackSize = {600, 400};
    }
    return 0;
}

// A user's resize of a layer window stays within what its procedure answers to WM_GETMINMAXINFO.
TEST(LayerWindow, UserResizeKeepsToTheTrackingSizes) {
    // There is no fixture here, so the test resets the window layer itself, before and after.
    Win_Reset();
    Win_ClassRegister("MinMaxPanel", MinMaxProc);
    WinHandle w = Win_WindowCreate("MinMaxPanel", "p", 10, 10, 400, 300, nullptr, false);
    struct Case { int width, height, expectW, expectH; };
    // One case below the minimum, one within the limits and one above the maximum: 50 x 50 grows
    // to 300 x 200, 450 x 350 stays, and 5000 x 5000 shrinks to 600 x 400. The left edge stays at
    // the requested 20 in each.
    const Case cases[] = {{50, 50, 300, 200}, {450, 350, 450, 350}, {5000, 5000, 600, 400}};
    for (const Case& c : cases) {
        WinLayer_RectSetByUser(w, 20, 30, c.width, c.height);
        WinRect r{};
        ASSERT_TRUE(Win_WindowRectGet(w, &r));
        EXPECT_EQ(r.right - r.left, c.expectW);
        EXPECT_EQ(r.bottom - r.top, c.expectH);
        EXPECT_EQ(r.left, 20);
    }
    Win_Reset();
}
}  // namespace
