// The interface inside the main window, on a window and device of its own (no library): the CP932 font,
// a message box drawn and answered by key and by a click, input routing between layer windows and the
// main window, the list box, and the drawn file dialog driven by typing.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/win/file_dialog.h"
#include "platform/win/gui.h"

namespace {

const int kW = 640, kH = 480;

// Messages queued since the last call, as "window:message" with the window named by the test.
std::vector<std::pair<WinHandle, WinMsg>> Drain() {
    std::vector<std::pair<WinHandle, WinMsg>> out;
    WinMsg m;
    while (Win_MessagePeek(&m, true)) {
        if (m.message == WM_PAINT) continue;
        out.emplace_back(m.window, m);
        Win_MessageDispatch(&m);
    }
    return out;
}

int Count(const std::vector<std::pair<WinHandle, WinMsg>>& msgs, WinHandle w, unsigned message) {
    int n = 0;
    for (auto& m : msgs) n += m.first == w && m.second.message == message;
    return n;
}

class GuiTest : public ::testing::Test {
protected:
    GfxDevice* device = nullptr;
    WinHandle main = nullptr;
    void SetUp() override {
        Win_Reset();
        main = Win_WindowCreate("GuiTestMain", "GuiTest", 0, 0, kW, kH, nullptr, true);
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(Gfx_Create(), GFX_OK);
        GfxPresentParams p{};
        p.backBufferWidth = kW;
        p.backBufferHeight = kH;
        p.deviceWindow = main;
        p.windowed = 1;
        p.presentationInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(Gfx_DeviceCreate(GFX_DEVTYPE_HAL, main, 0, &p, &device), GFX_OK);
        Gfx_BeginScene(device);
        Gfx_Clear(device, GFX_CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);   // blue
        Gfx_EndScene(device);
        ASSERT_EQ(Gfx_Present(device, nullptr, nullptr, nullptr), GFX_OK);
        ASSERT_TRUE(Gui_Available());
        Drain();
    }
    void TearDown() override {
        Gui_TestModalHookSet(nullptr);
        Gfx_DeviceRelease(device);
        Gfx_Release();
        Win_Reset();
    }
};

TEST(GuiFont, CoversEveryCp932Character) {
    const unsigned* points = nullptr;
    int n = Gui_Cp932CodePoints(&points);
    EXPECT_EQ(n, 7484);   // the code page's printable characters, user-defined area left out
    int missing = 0;
    for (int i = 0; i < n; ++i)
        if (!Gui_FontHasGlyph(points[i])) ++missing;
    EXPECT_EQ(missing, 0);
    for (unsigned c : {0x8868u /* 表 */, 0xFF71u /* ｱ */, 0x2211u /* ∑ */, 0x5Cu})
        EXPECT_TRUE(Gui_FontHasGlyph(c)) << std::hex << c;
}

// ---- a message box ----
std::vector<uint8_t> g_pixels;
WinRect g_box;
bool g_boxSeen = false;

int DarkPixels(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &g_pixels[((size_t)y * kW + x) * 4];
            if (p[0] < 90 && p[1] < 90 && p[2] < 90) ++n;
        }
    return n;
}

void ReadThenEnter(int frame) {
    if (frame != 3) return;
    g_boxSeen = Gui_TestTopWindowRect(&g_box);
    g_pixels.assign((size_t)kW * kH * 4, 0);
    Gui_TestWindowRead(0, 0, kW, kH, g_pixels.data());
    Gui_TestKey(SDL_SCANCODE_RETURN);
}

TEST_F(GuiTest, MessageBoxDrawsItsCaptionAndJapaneseTextAndEnterAnswers) {
    Gui_TestModalHookSet(ReadThenEnter);
    EXPECT_EQ(Gui_MessageBox("日本語の本文です。表示 a_b_c gjpqy", "キャプション表", MB_OK), IDOK);
    ASSERT_TRUE(g_boxSeen);
    ASSERT_GT(g_box.right - g_box.left, 100);
    // The caption sits in the title bar, the text below it: both draw dark glyph pixels on the light box.
    int title = 20;
    EXPECT_GT(DarkPixels(g_box.left, g_box.top + 2, g_box.right, g_box.top + title), 60);
    EXPECT_GT(DarkPixels(g_box.left, g_box.top + title + 4, g_box.right, g_box.top + title + 26), 80);
    // The screen outside the box is the presented frame (blue, dimmed behind the box).
    const uint8_t* corner = &g_pixels[0];
    EXPECT_GT(corner[0], corner[1] + 60);
    EXPECT_GT(corner[0], corner[2] + 60);
    // Nothing of the box reached the main window's messages.
    EXPECT_TRUE(Drain().empty());
}

// A click on the OK button: move, press and release arrive before one frame and still make a click.
void ClickOk(int frame) {
    if (frame != 3) return;
    WinRect r;
    if (!Gui_TestTopWindowRect(&r)) return;
    int x = r.left + 8 + 48, y = r.bottom - 8 - 11;
    Win_SynthEvent(WSYN_MOUSEMOVE, 0, x, y);
    Win_SynthEvent(WSYN_MOUSEDOWN, 1, x, y);
    Win_SynthEvent(WSYN_MOUSEUP, 1, x, y);
}

void Escape(int frame) {
    if (frame == 3) Gui_TestKey(SDL_SCANCODE_ESCAPE);
}

TEST_F(GuiTest, MessageBoxAnswersAClickAndEscapeCancels) {
    Gui_TestModalHookSet(ClickOk);
    EXPECT_EQ(Gui_MessageBox("OK?", "Click", MB_OKCANCEL), IDOK);
    auto msgs = Drain();
    EXPECT_EQ(Count(msgs, main, WM_LBUTTONDOWN) + Count(msgs, main, WM_LBUTTONUP) + Count(msgs, main, WM_MOUSEMOVE), 0);
    Gui_TestModalHookSet(Escape);
    EXPECT_EQ(Gui_MessageBox("Cancel?", "Esc", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(Gui_MessageBox("Only OK", "Esc", MB_OK), IDOK);
}

void CloseDuring(int frame) {
    if (frame == 2) Win_SynthEvent(WSYN_CLOSE, 0, 0, 0);
    if (frame == 3) Gui_TestKey(SDL_SCANCODE_RETURN);
}

TEST_F(GuiTest, TheMainWindowsCloseWaitsUntilTheBoxIsAnswered) {
    Gui_TestModalHookSet(CloseDuring);
    EXPECT_EQ(Gui_MessageBox("wait", "Close", MB_OK), IDOK);
    EXPECT_EQ(Count(Drain(), main, WM_CLOSE), 1);
}

// ---- routing ----
std::vector<std::pair<unsigned, WinLong>> g_panelMsgs;
WinLong PanelProc(WinHandle w, unsigned m, WinParam wp, WinLong lp) {
    if (m == WM_LBUTTONDOWN || m == WM_KEYDOWN || m == WM_LBUTTONUP || m == WM_MOVE) g_panelMsgs.emplace_back(m, lp);
    return Win_DefaultProc(w, m, wp, lp);
}

TEST_F(GuiTest, ClicksOnALayerWindowStayOffTheMainWindowAndMoveTheFocus) {
    Win_ClassRegister("TestPanel", PanelProc);
    g_panelMsgs.clear();
    WinHandle panel = Win_WindowCreate("TestPanel", "パネル", 100, 100, 240, 160, nullptr, false);
    WinHandle list = Win_WindowCreate("LISTBOX", "", 0, 0, 240, 140, panel, false);
    Win_MessageSend(list, LB_ADDSTRING, 0, (WinLong) "一行目");
    Gui_TestFrames(2);
    int ox = 0, oy = 0;
    ASSERT_TRUE(Gui_ClientOrigin(panel, &ox, &oy));
    EXPECT_EQ(ox, 100);
    EXPECT_GT(oy, 100);   // below the title bar

    Gui_TestClick(150, 180);
    auto msgs = Drain();
    EXPECT_EQ(Count(msgs, main, WM_LBUTTONDOWN) + Count(msgs, main, WM_LBUTTONUP) + Count(msgs, main, WM_MOUSEMOVE), 0);
    ASSERT_GE(g_panelMsgs.size(), 2u);
    EXPECT_EQ(g_panelMsgs[0].first, (unsigned)WM_LBUTTONDOWN);
    EXPECT_EQ(Win_LowWord((uintptr_t)g_panelMsgs[0].second), 150 - ox);   // the panel's client coordinates
    EXPECT_EQ(Win_HighWord((uintptr_t)g_panelMsgs[0].second), 180 - oy);
    EXPECT_EQ(Win_FocusGet(), panel);
    Win_SynthEvent(WSYN_KEYDOWN, SDL_SCANCODE_B, 0, 0);
    msgs = Drain();
    EXPECT_EQ(Count(msgs, panel, WM_KEYDOWN), 1);
    EXPECT_EQ(Count(msgs, main, WM_KEYDOWN), 0);

    // A press on the panel released over the main window: the release stays with the panel.
    Win_SynthEvent(WSYN_MOUSEDOWN, 1, 150, 180);
    Win_SynthEvent(WSYN_MOUSEUP, 1, 500, 400);
    msgs = Drain();
    EXPECT_EQ(Count(msgs, panel, WM_LBUTTONUP), 1);
    EXPECT_EQ(Count(msgs, main, WM_LBUTTONUP), 0);

    // A click outside it goes to the main window, which takes the keys back.
    Gui_TestClick(500, 400);
    msgs = Drain();
    EXPECT_EQ(Count(msgs, main, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(msgs, main, WM_LBUTTONUP), 1);
    EXPECT_EQ(Win_FocusGet(), main);
    Win_SynthEvent(WSYN_KEYDOWN, SDL_SCANCODE_C, 0, 0);
    EXPECT_EQ(Count(Drain(), main, WM_KEYDOWN), 1);

    // Closed, it no longer takes clicks.
    Win_WindowDestroy(panel);
    Gui_TestFrames(1);
    Gui_TestClick(150, 180);
    EXPECT_EQ(Count(Drain(), main, WM_LBUTTONDOWN), 1);
}

TEST_F(GuiTest, DraggingALayerWindowsTitleMovesTheWindowAndTellsIt) {
    Win_ClassRegister("TestPanel", PanelProc);
    WinHandle panel = Win_WindowCreate("TestPanel", "move me", 100, 100, 200, 120, nullptr, false);
    g_panelMsgs.clear();
    Win_WindowCreate("LISTBOX", "", 0, 0, 200, 100, panel, false);
    Gui_TestFrames(2);
    Win_SynthEvent(WSYN_MOUSEMOVE, 0, 150, 105);
    Gui_TestFrames(1);
    Win_SynthEvent(WSYN_MOUSEDOWN, 1, 150, 105);
    Gui_TestFrames(1);
    Win_SynthEvent(WSYN_MOUSEMOVE, 0, 250, 155);
    Gui_TestFrames(2);
    Win_SynthEvent(WSYN_MOUSEUP, 1, 250, 155);
    Gui_TestFrames(1);
    WinRect r{};
    ASSERT_TRUE(Win_WindowRectGet(panel, &r));
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 120);
    ASSERT_FALSE(g_panelMsgs.empty());
    EXPECT_EQ(g_panelMsgs.back().first, (unsigned)WM_MOVE);
    EXPECT_EQ(g_panelMsgs.back().second, Win_MakeLong(200, 150));
    int ox = 0, oy = 0;
    ASSERT_TRUE(Gui_ClientOrigin(panel, &ox, &oy));
    EXPECT_EQ(ox, 200);
    auto msgs = Drain();   // nothing of the drag reached the main window
    EXPECT_EQ(Count(msgs, main, WM_LBUTTONDOWN) + Count(msgs, main, WM_LBUTTONUP) + Count(msgs, main, WM_MOUSEMOVE), 0);
    EXPECT_EQ(Count(msgs, panel, WM_LBUTTONDOWN), 1);
}

TEST_F(GuiTest, ListBoxMessages) {
    WinHandle panel = Win_WindowCreate("TestPanel2", "p", 0, 0, 100, 100, nullptr, false);
    WinHandle list = Win_WindowCreate("LISTBOX", "", 0, 0, 100, 100, panel, false);
    EXPECT_EQ(Win_MessageSend(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(Win_MessageSend(list, LB_ADDSTRING, 0, (WinLong) "a"), 0);
    EXPECT_EQ(Win_MessageSend(list, LB_ADDSTRING, 0, (WinLong) "表示"), 1);
    EXPECT_EQ(Win_MessageSend(list, LB_ADDSTRING, 0, (WinLong) "c"), 2);
    EXPECT_EQ(Win_MessageSend(list, LB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Win_MessageSend(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Win_MessageSend(list, LB_SETCURSEL, 7, 0), LB_ERR);
    EXPECT_EQ(Win_MessageSend(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(Win_MessageSend(list, LB_GETTEXTLEN, 1, 0), 6);
    char text[16] = {};
    EXPECT_EQ(Win_MessageSend(list, LB_GETTEXT, 1, (WinLong)text), 6);
    EXPECT_STREQ(text, "表示");
    EXPECT_EQ(Win_MessageSend(list, LB_GETTEXT, 3, (WinLong)text), LB_ERR);
    EXPECT_EQ(Win_MessageSend(list, LB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(Win_MessageSend(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(Win_MessageSend(list, LB_RESETCONTENT, 0, 0), 0);
    EXPECT_EQ(Win_MessageSend(list, LB_GETCOUNT, 0, 0), 0);
    Win_WindowDestroy(panel);
    EXPECT_FALSE(Win_WindowExists(list));
    EXPECT_EQ(Win_MessageSend(list, LB_ADDSTRING, 0, (WinLong) "x"), 0);   // a closed list takes nothing
}

// ---- the drawn file dialog ----
const char* g_typed = "";
void TypeThenEnter(int frame) {
    if (frame == 3) {
        Gui_TestType(g_typed);
        Gui_TestKey(SDL_SCANCODE_RETURN);
    }
    if (frame == 8) Gui_TestKey(SDL_SCANCODE_RETURN);   // answers the overwrite question when there is one
}

TEST_F(GuiTest, DrawnFileDialogTakesATypedNameWithTheDefaultExtension) {
    char tmpl[] = "/tmp/zqguidlg_XXXXXX";
    std::string folder = mkdtemp(tmpl);
    for (const char* n : {"a.zqp", "c.txt"}) std::ofstream(folder + "/" + n) << "x";
    std::string filter = std::string("zqp Files (*.zqp)") + '\0' + "*.zqp" + '\0' + '\0';
    WinFileDialog open{WFD_OPEN, main, "開く", filter.c_str(), 1, "zqp", folder.c_str(), "", false, false};
    char out[512];
    g_typed = "b";
    Gui_TestModalHookSet(TypeThenEnter);
    ASSERT_TRUE(Win_FileDialogInterfaceRun(&open, out, sizeof out));
    EXPECT_EQ(std::string(out), folder + "/b.zqp");
    // Saving over a file asks first; Enter answers yes.
    WinFileDialog save{WFD_SAVE, main, "保存", filter.c_str(), 1, "zqp", folder.c_str(), "", false, true};
    g_typed = "a";
    ASSERT_TRUE(Win_FileDialogInterfaceRun(&save, out, sizeof out));
    EXPECT_EQ(std::string(out), folder + "/a.zqp");
    std::filesystem::remove_all(folder);
}

}  // namespace
