// The main window's messages end to end: system events translated into messages (virtual keys, key
// flags, the three buttons, captured negative positions, wheel, double click), the program's hook seeing
// each before the library, and the input state the library keeps from them; then the procedure's other
// messages (size, activation, close, minimum size, dropped files).
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "lib/core/shell.h"
#include "platform/win/gui.h"
#include "tests/lib/test_app.h"

namespace {

// Dispatches what is queued and returns the hook's record of it (paint left out).
std::vector<std::string> Pump() {
    // Clearing first limits the result to what this call dispatches, so each caller can compare
    // the whole list and catch extra messages as well as missing ones.
    testapp::Calls.clear();
    WinMsg m;
    while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
    std::vector<std::string> calls;
    // Paint requests depend on the state of the window and not on the events under test, so they
    // would make the exact comparisons unstable.
    for (auto& c : testapp::Calls)
        if (c != "WndMsg:000F") calls.push_back(c);
    return calls;
}

struct Seen {
    unsigned message;
    WinParam wParam;
    WinLong lParam;
};
// Filled by the hook with the raw parameters, which the text records lack. Pump does not clear it,
// so it grows through a test and readers search it from the back.
std::vector<Seen> g_seen;

class MessageTest : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        // Messages left from creating the window are drained before recording starts, so they
        // cannot be taken for the result of a test's first event.
        Pump();
        g_seen.clear();
        testapp::OnWndMsg = [](unsigned m, WinParam w, WinLong l) { g_seen.push_back({m, w, l}); };
    }
};

TEST_F(MessageTest, SynthesisedEventsGiveTheMessagesAndTheInputState) {
    Library& z = ZQ;
    struct Field {
        // Holds the address of a library field, so the value is read after the step has run and
        // not when the table is built.
        int* field;
        int value;
    };
    // The rows run in order on one shared state, so moving one changes what later rows see.
    // KeyTrigger shows it: a press gives 1, ageing turns that into 2, a repeat leaves 2, a release
    // gives 3, and a new press before the next ageing leaves it at 3. Captured positions follow
    // the packed word: -5 arrives as 65531, and 65531 - 65535 gives -4. The double click has its
    // own message, so MouseLeft stays 0 and LeftDownX keeps the 700 of the press before.
    struct Step {
        const char* what;
        WinSynthKind kind;
        int code, x, y;
        bool repeat;
        int clicks;
        bool age;                           // KeyStateAge after the step, as an update step would
        std::vector<std::string> messages;  // what the program's hook saw
        std::vector<Field> expect;
    } steps[] = {
        {"A down", WSYN_KEYDOWN, SDL_SCANCODE_A, 0, 0, false, 1, false, {"WndMsg:0100"}, {{&z.Key['A'], 1}, {&z.KeyTrigger['A'], 1}}},
        {"A repeats", WSYN_KEYDOWN, SDL_SCANCODE_A, 0, 0, true, 1, true, {"WndMsg:0100"}, {{&z.Key['A'], 1}, {&z.KeyTrigger['A'], 2}}},
        {"A repeats again", WSYN_KEYDOWN, SDL_SCANCODE_A, 0, 0, true, 1, false, {"WndMsg:0100"}, {{&z.KeyTrigger['A'], 2}}},
        {"A up", WSYN_KEYUP, SDL_SCANCODE_A, 0, 0, false, 1, false, {"WndMsg:0101"}, {{&z.Key['A'], 0}, {&z.KeyTrigger['A'], 3}}},
        {"A down before a step saw the release", WSYN_KEYDOWN, SDL_SCANCODE_A, 0, 0, false, 1, false, {"WndMsg:0100"},
         {{&z.Key['A'], 1}, {&z.KeyTrigger['A'], 3}}},
        {"keypad 5", WSYN_KEYDOWN, SDL_SCANCODE_KP_5, 0, 0, false, 1, false, {"WndMsg:0100"}, {{&z.Key[VK_NUMPAD0 + 5], 1}}},
        {"left arrow", WSYN_KEYDOWN, SDL_SCANCODE_LEFT, 0, 0, false, 1, false, {"WndMsg:0100"}, {{&z.Key[VK_LEFT], 1}}},
        {"F10 is a system key", WSYN_KEYDOWN, SDL_SCANCODE_F10, 0, 0, false, 1, false, {"WndMsg:0104"}, {{&z.Key[VK_F10], 0}}},
        {"move", WSYN_MOUSEMOVE, 0, 400, 300, false, 1, false, {"WndMsg:0200"}, {{&z.MouseX, 400}, {&z.MouseY, 300}}},
        {"left down", WSYN_MOUSEDOWN, 1, 410, 310, false, 1, false, {"WndMsg:0201"},
         {{&z.MouseLeft, 1}, {&z.LeftDownX, 410}, {&z.LeftDownY, 310}}},
        // Outside the window a captured position reads one nearer the window: 65535 comes off the packed word.
        {"captured move left of and above the window", WSYN_MOUSEMOVE, 0, -5, -7, false, 1, false, {"WndMsg:0200"},
         {{&z.MouseX, -4}, {&z.MouseY, -6}}},
        {"left up one pixel outside", WSYN_MOUSEUP, 1, -1, -2, false, 1, false, {"WndMsg:0202"},
         {{&z.MouseLeft, 0}, {&z.LeftUpX, 0}, {&z.LeftUpY, -1}}},
        {"middle down", WSYN_MOUSEDOWN, 2, 500, 200, false, 1, false, {"WndMsg:0207"},
         {{&z.MouseMiddle, 1}, {&z.MiddleDownX, 500}, {&z.MiddleDownY, 200}}},
        {"middle up", WSYN_MOUSEUP, 2, 501, 201, false, 1, false, {"WndMsg:0208"},
         {{&z.MouseMiddle, 0}, {&z.MiddleUpX, 501}, {&z.MiddleUpY, 201}}},
        {"right down", WSYN_MOUSEDOWN, 3, 600, 100, false, 1, false, {"WndMsg:0204"},
         {{&z.MouseRight, 1}, {&z.RightDownX, 600}, {&z.RightDownY, 100}}},
        {"right up", WSYN_MOUSEUP, 3, 602, 102, false, 1, false, {"WndMsg:0205"},
         {{&z.MouseRight, 0}, {&z.RightUpX, 602}, {&z.RightUpY, 102}}},
        {"left down", WSYN_MOUSEDOWN, 1, 700, 400, false, 1, false, {"WndMsg:0201"}, {{&z.MouseLeft, 1}}},
        {"left up", WSYN_MOUSEUP, 1, 700, 400, false, 1, false, {"WndMsg:0202"}, {{&z.MouseLeft, 0}}},
        {"second press is a double click, which the library leaves", WSYN_MOUSEDOWN, 1, 700, 400, false, 2, false,
         {"WndMsg:0203"}, {{&z.MouseLeft, 0}, {&z.LeftDownX, 700}}},
        {"its release", WSYN_MOUSEUP, 1, 700, 400, false, 2, false, {"WndMsg:0202"}, {{&z.MouseLeft, 0}}},
        {"wheel", WSYN_WHEEL, -1, 0, 0, false, 1, false, {"WndMsg:020A"}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Win_SynthEvent(s.kind, s.code, s.x, s.y, s.repeat, s.clicks);
        EXPECT_EQ(Pump(), s.messages);
        // Ageing comes after the messages and before the checks, so a row that asks for it lists
        // the aged values.
        if (s.age) ZQ.KeyStateAge();
        for (const Field& f : s.expect) EXPECT_EQ(*f.field, f.value);
    }
}

TEST_F(MessageTest, MessageParametersAreWin32Shaped) {
    auto last = [](unsigned message) {
        // Searches from the newest record back, because the same message occurs several times in
        // the test. With no match the zeroed result makes the comparison fail instead of reading
        // past the end.
        for (auto it = g_seen.rbegin(); it != g_seen.rend(); ++it)
            if (it->message == message) return *it;
        return Seen{0, 0, 0};
    };
    Win_SynthEvent(WSYN_KEYDOWN, SDL_SCANCODE_A, 0, 0);
    Pump();
    Seen s = last(WM_KEYDOWN);
    EXPECT_EQ(s.wParam, (WinParam)'A');
    // Bits 0 to 15 hold the repeat count and 16 to 23 the scan code, which makes 0x001E0001. The
    // cast keeps the low 32 bits, so the release below, with bit 31 set, compares as an unsigned
    // value.
    EXPECT_EQ((uint32_t)s.lParam, 1u | 0x1Eu << 16);                  // count 1, scan code, first press
    Win_SynthEvent(WSYN_KEYDOWN, SDL_SCANCODE_A, 0, 0, true);
    Pump();
    EXPECT_EQ((uint32_t)last(WM_KEYDOWN).lParam, 1u | 0x1Eu << 16 | 1u << 30);   // was down before
    Win_SynthEvent(WSYN_KEYUP, SDL_SCANCODE_A, 0, 0);
    Pump();
    // A release sets both the previous-state bit 30 and the transition bit 31, giving 0xC01E0001.
    EXPECT_EQ((uint32_t)last(WM_KEYUP).lParam, 1u | 0x1Eu << 16 | 1u << 30 | 1u << 31);
    Win_SynthEvent(WSYN_KEYDOWN, SDL_SCANCODE_RIGHT, 0, 0);
    Pump();
    // Bit 24 marks the extended key, giving 0x014D0001.
    EXPECT_EQ((uint32_t)last(WM_KEYDOWN).lParam, 1u | 0x4Du << 16 | 1u << 24);   // an extended key

    // Buttons carry the held buttons and keys in wParam; a captured position left of the window keeps
    // its low 16 bits, as the system packs it.
    Win_SynthEvent(WSYN_KEYDOWN, SDL_SCANCODE_LSHIFT, 0, 0);
    Win_SynthEvent(WSYN_MOUSEDOWN, 1, 400, 300);
    // Three events are queued before one Pump; the lookups by message then pick out each of them.
    // Shift is not released in this test, so it still shows in the wheel message at the end.
    Win_SynthEvent(WSYN_MOUSEMOVE, 0, -1, 5);
    Pump();
    EXPECT_EQ(last(WM_LBUTTONDOWN).wParam, (WinParam)(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(Win_LowWord((uintptr_t)last(WM_MOUSEMOVE).lParam), 0xFFFF);
    EXPECT_EQ(Win_HighWord((uintptr_t)last(WM_MOUSEMOVE).lParam), 5);
    // The packed 65535 less 65535 gives 0.
    EXPECT_EQ(ZQ.MouseX, 0);   // one pixel outside reads 0, two read -1
    Win_SynthEvent(WSYN_MOUSEMOVE, 0, -2, 5);
    Pump();
    EXPECT_EQ(ZQ.MouseX, -1);
    // Released before the wheel turns, so the wheel's low word holds MK_SHIFT alone, without
    // MK_LBUTTON.
    Win_SynthEvent(WSYN_MOUSEUP, 1, 400, 300);
    Win_SynthEvent(WSYN_WHEEL, -2, 0, 0);
    Pump();
    // Two notches towards the user at 120 each. The high word reads as 65296 when unsigned, so it
    // is cast to 16 signed bits to compare as -240.
    EXPECT_EQ((int16_t)Win_HighWord(last(WM_MOUSEWHEEL).wParam), -240);
    EXPECT_EQ(Win_LowWord(last(WM_MOUSEWHEEL).wParam), MK_SHIFT);
}

// Runs without the fixture and calls the procedure directly with a null window, so the conversion
// is tested without the event layer. The shutdown at each end keeps state from leaking in from
// other tests or out to them.
TEST(MessageProc, PackedCoordinatesAboveTenThousandAreNegative) {
    testapp::LibraryShutdown();
    // Values up to 10000 pass unchanged and larger ones lose 65535. The pair 10000 and 10001 pins
    // the boundary: the first stays, the second becomes -55534.
    struct Case {
        int packed, position;
    } cases[] = {{0, 0}, {640, 640}, {10000, 10000}, {65535, 0}, {65534, -1}, {10001, 10001 - 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        // The same value goes into the low and high words, so x and y are checked with one
        // message.
        LibData.Lib_MsgProc(nullptr, WM_MOUSEMOVE, 0, (WinLong)(c.packed | c.packed << 16));
        EXPECT_EQ(ZQ.MouseX, c.position);
        EXPECT_EQ(ZQ.MouseY, c.position);
        // Only the low word is filled here, so y has to come out as 0; a mix-up of the two words
        // would show.
        LibData.Lib_MsgProc(nullptr, WM_RBUTTONUP, 0, (WinLong)c.packed);
        EXPECT_EQ(ZQ.RightUpX, c.position);
        EXPECT_EQ(ZQ.RightUpY, 0);
    }
    testapp::LibraryShutdown();
}

TEST_F(MessageTest, SizeKeepsTheGamesAspectFromTheOuterWidth) {
    WinHandle main = Win_MainWindow();
    WinRect r{};
    ASSERT_TRUE(Win_WindowRectGet(main, &r));
    Win_WindowMove(main, r.left, r.top, 1000, 600, false);
    // Sent by hand so the handler runs at once with a known size. It keeps the width of 1000 and
    // replaces the height of 600 with its own.
    Win_MessageSend(main, WM_SIZE, SIZE_RESTORED, Win_MakeLong(1000, 600));
    ASSERT_TRUE(Win_WindowRectGet(main, &r));
    EXPECT_EQ(r.right - r.left, 1000);
    // In numbers: 1006 x 0.5625 + 25 is 590.875, cut to 590, and less 8 leaves 582, the back
    // buffer height expected below.
    EXPECT_EQ(r.bottom - r.top, 590 - 8);   // trunc(1006 x 0.5625 + 25), less 8 for an older system code
    int bw = 0, bh = 0;
    Gfx_BackBufferDescGet(Shell.device, &bw, &bh, nullptr);   // the device follows the client size
    EXPECT_EQ(bw, 1000);
    EXPECT_EQ(bh, 582);
}

TEST_F(MessageTest, ActivationRestartsFrameTimingAndTheMinimumSizeIsOneHundred) {
    // Set to 0 first, so the 1 found afterwards can only come from the activation message. Losing
    // the focus is enough to request the restart.
    LibData.FrameRestart = 0;
    Win_SynthEvent(WSYN_FOCUS_LOST, 0, 0, 0);
    EXPECT_EQ(Pump(), (std::vector<std::string>{"WndMsg:0006"}));
    EXPECT_EQ(LibData.FrameRestart, 1);
    WinMinMaxInfo info{};
    // Sent and not queued, because the handler fills in a local structure through the pointer in
    // lParam. The structure starts zeroed, so both 100s come from the handler.
    Win_MessageSend(Win_MainWindow(), WM_GETMINMAXINFO, 0, (WinLong)&info);
    EXPECT_EQ(info.minTrackSize.x, 100);
    EXPECT_EQ(info.minTrackSize.y, 100);
}

TEST_F(MessageTest, CloseReleasesTheDeviceDestroysTheWindowAndQuits) {
    Win_SynthEvent(WSYN_CLOSE, 0, 0, 0);
    Win_SynthEvent(WSYN_QUIT, 0, 0, 0);   // the system's quit that follows a last window's close
    testapp::Calls.clear();
    WinMsg m;
    bool quit = false;
    // The loop is written out here because Pump discards the messages it takes and WM_QUIT has to
    // be seen.
    while (Win_MessagePeek(&m, true)) {
        if (m.message == WM_QUIT) quit = true;
        Win_MessageDispatch(&m);
    }
    EXPECT_TRUE(quit);
    // Both the close and the quit event were queued, yet the hook must see WM_CLOSE once, or the
    // release of the device and window would be asked for twice.
    EXPECT_EQ(testapp::Count("WndMsg:0010"), 1);   // one close, not two
    EXPECT_EQ(Shell.device, nullptr);
    EXPECT_EQ(Win_MainWindow(), nullptr);
    EXPECT_FALSE(Gui_Available());
}

TEST_F(MessageTest, DroppedFilesReachAWindowThatAcceptsThem) {
    const char* files[] = {"/tmp/a b/モデル.zqp", "/tmp/x.zqv"};
    // The window has not asked for files yet, so this drop must produce no message at all.
    Win_SynthDrop(files, 2);
    EXPECT_TRUE(Pump().empty());
    Win_DragAcceptFiles(Win_MainWindow(), true);
    Win_SynthDrop(files, 2);
    EXPECT_EQ(Pump(), (std::vector<std::string>{"WndMsg:0233"}));
    // The message carries the handle of the drop in wParam, and the queries below work on that
    // handle until it is finished.
    WinParam drop = g_seen.back().wParam;
    // Index -1 asks for the number of files and not for a path.
    ASSERT_EQ(Win_DragQueryFile(drop, -1, nullptr, 0), 2);
    char path[256];
    // The result is the length in bytes without the terminator: 22 here, since each of the three
    // Japanese characters takes three bytes in UTF-8.
    EXPECT_EQ(Win_DragQueryFile(drop, 0, path, sizeof path), (int)std::strlen(files[0]));
    EXPECT_STREQ(path, files[0]);
    // Eight bytes leave room for seven and the terminator, which is exactly "/tmp/a " with its
    // trailing space.
    char small[8];
    Win_DragQueryFile(drop, 0, small, sizeof small);   // cut at a character boundary: "/tmp/a "
    EXPECT_STREQ(small, "/tmp/a ");
    // Finishing releases the list of files, so paths have to be copied out before this; afterwards
    // the same handle reports 0 files.
    Win_DragFinish(drop);
    EXPECT_EQ(Win_DragQueryFile(drop, -1, nullptr, 0), 0);
}

}  // namespace
