// The window layer over SDL2: window records, the message queue, event translation into Win32-shaped
// messages (virtual keys, key flags, buttons, wheel, size, paint, close, activation, drops), routing of
// input between the interface drawn inside the main window and the windows themselves, capture, focus and
// cursor, screen size, message boxes with scripted answers. Leans on platform/win/gui for the interface.
#include "platform/win/win.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/win/clock.h"
#include "platform/win/dialog.h"
#include "platform/win/gui.h"
#include "platform/win/win_layer.h"

// ---- types ----
struct WinWindowRec {
    std::string className;
    std::string title;
    // Copied from the class at creation. When it is null, Win_MessageSend falls back to
    // Win_DefaultProc.
    WinProc proc = nullptr;
    WinHandle parent = nullptr;
    SDL_Window* native = nullptr;     // only the main window
    int x = 0, y = 0, width = 0, height = 0;
    // -1 until WinLayer_ClientSizeSet is called, and again after a resize; Win_ClientRectGet then
    // answers with the full width and height.
    int clientWidth = -1, clientHeight = -1;   // content area of a window drawn by the interface
    bool visible = true;
    std::atomic<bool> alive{true};    // the loader thread may send to a list box while windows close
    // A flag and not a queue entry, so repeated requests collapse into one WM_PAINT, which
    // PaintTake makes up when the queue is empty.
    bool paintPending = false;
    bool acceptFiles = false;
    void* user = nullptr;
};

namespace {
// The record's address is the drop handle in the wParam of WM_DROPFILES. It lives in g_drops until
// Win_DragFinish is called with that handle.
struct DropRec {
    std::vector<std::string> files;
};

// ---- state ----
std::map<std::string, WinProc> g_classes;
std::vector<std::unique_ptr<WinWindowRec>> g_windows;   // records stay until Win_Reset, so stale handles are safe
WinHandle g_main = nullptr;
std::deque<WinMsg> g_queue;
WinHandle g_capture = nullptr;
WinHandle g_focus = nullptr;
// The cursor shows while this is zero or more, so two hides need two shows to undo them.
int g_cursorCount = 0;
int g_screenW = 0, g_screenH = 0;     // override
std::string g_programPath;
std::string g_programOverride;
// One queue for message boxes and for Win_ScriptAnswerPop, taken from the front: answers must be
// pushed in the order the questions will come.
std::deque<std::string> g_answers;
void (*g_sink)(const char*) = nullptr;
bool g_videoUp = false;
int g_mouseButtons = 0;               // MK_ flags of the buttons held
int g_guiButtons = 0;                 // MK_ flags of the buttons whose press went to the interface
WinHandle g_guiButtonWindow = nullptr;
int g_mouseX = 0, g_mouseY = 0;       // last cursor position, main window client coordinates
bool g_shift = false, g_ctrl = false, g_alt = false;
// Indexed by virtual key, not by scancode, so left and right Shift share one entry.
bool g_keyDown[256] = {};
bool g_maximised = false, g_minimised = false;
std::vector<std::unique_ptr<DropRec>> g_drops;
DropRec* g_dropOpen = nullptr;        // files of a drop still arriving

// ---- internal helpers ----
void Report(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    if (g_sink) g_sink(line);
}

// A variable that is set but empty counts as missing.
bool NoDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (!d || !*d) && (!w || !*w);
}

// Headless machines get the offscreen video driver and dummy audio unless told otherwise.
bool VideoInit() {
    // May be called as often as needed. After a failure g_videoUp stays false, so the next call
    // tries again.
    if (g_videoUp) return true;
    if (NoDisplay()) {
        // The last argument 0 keeps a driver the user has already chosen. This has to come before
        // SDL starts, because SDL picks its driver at that point.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    // Lets the click that brings the window to the front also arrive as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Report((std::string("SDL: video cannot start: ") + SDL_GetError()).c_str());
        return false;
    }
    g_videoUp = true;
    return true;
}

// The liveness test for handles from callers. Destroyed records stay allocated, so reading `alive`
// through an old handle is still valid.
WinWindowRec* Rec(WinHandle h) { return (h && h->alive) ? h : nullptr; }

bool IsLayerWindow(WinHandle h) { return h && h != g_main && !h->native; }

// Climbs until the parent is null or the main window, so a control in a dialog leads to the
// dialog. A window without a parent is its own result.
WinHandle TopLevelOf(WinHandle h) {
    while (h && h->parent && h->parent != g_main) h = h->parent;
    return h;
}

// The time and cursor position are those of posting, not of reading. The window is not checked
// here; Win_MessageDispatch drops messages whose window has gone by then.
void Post(WinHandle w, unsigned m, WinParam wp, WinLong lp) {
    g_queue.push_back(WinMsg{w, m, wp, lp, Plat_TimeMsGet(), WinPoint{g_mouseX, g_mouseY}});
}

bool Queued(WinHandle w, unsigned m) {
    for (const WinMsg& q : g_queue)
        if (q.window == w && q.message == m) return true;
    return false;
}

// Returns 0 for a key without a counterpart, and KeyEvent then ignores the key. Left and right
// modifiers share one code; the scan code and the extended bit of the message tell them apart.
int VirtualKeyFromScancode(int sc, bool numLock) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return 0x7C + (sc - SDL_SCANCODE_F13);
    // The keypad's digits are navigation keys while Num Lock is off, as the system reports them.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
        // Keypad 7 gives VK_NUMPAD0 + 1 + 6 with Num Lock on, and nav[6], VK_HOME, with it off.
        if (numLock) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
        static const int nav[9] = {VK_END, VK_DOWN, VK_NEXT, VK_LEFT, 0x0C /* clear */, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
        return nav[sc - SDL_SCANCODE_KP_1];
    }
    switch (sc) {
    case SDL_SCANCODE_KP_0: return numLock ? VK_NUMPAD0 : VK_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? VK_DECIMAL : VK_DELETE;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_RETURN2: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: case SDL_SCANCODE_INTERNATIONAL3: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: case SDL_SCANCODE_INTERNATIONAL1: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_INTERNATIONAL2: return 0xF2;   // katakana / hiragana
    case SDL_SCANCODE_INTERNATIONAL4: return 0x1C;   // henkan
    case SDL_SCANCODE_INTERNATIONAL5: return 0x1D;   // muhenkan
    case SDL_SCANCODE_LANG5: return 0xF3;            // hankaku / zenkaku
    default: return 0;
    }
}

// The keyboard's own scan code (set 1) of a key, for bits 16-23 of the key messages' lParam.
int ScanCodeOf(int sc) {
    // Set 1 codes run along the rows of the physical keyboard, not the alphabet: S is the second
    // letter of the second row, so it gets 0x1E + 1 = 0x1F.
    static const char* rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int rowStart[3] = {0x10, 0x1E, 0x2C};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        char c = (char)('A' + (sc - SDL_SCANCODE_A));
        for (int r = 0; r < 3; ++r)
            if (const char* p = std::strchr(rows[r], c)) return rowStart[r] + (int)(p - rows[r]);
    }
    // SDL orders the digits 1 to 9 and then 0, as the top row does, so 0 comes out as 0x02 + 9 =
    // 0x0B.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return 0x02 + (sc - SDL_SCANCODE_1);
    // Stops at F10 because F11 and F12 do not continue the run; they are in the switch below.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return 0x3B + (sc - SDL_SCANCODE_F1);
    switch (sc) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 0x1D;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 0x35;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_KP_MULTIPLY: case SDL_SCANCODE_PRINTSCREEN: return 0x37;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 0x38;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    // Num Lock and Pause share a code and are told apart by the extended bit, which ExtendedKey
    // gives to Num Lock alone.
    case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_PAUSE: return 0x45;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    // The keypad digits share their codes with the grey navigation keys. Here too only the
    // extended bit separates keypad 7 from Home.
    case SDL_SCANCODE_KP_7: case SDL_SCANCODE_HOME: return 0x47;
    case SDL_SCANCODE_KP_8: case SDL_SCANCODE_UP: return 0x48;
    case SDL_SCANCODE_KP_9: case SDL_SCANCODE_PAGEUP: return 0x49;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_4: case SDL_SCANCODE_LEFT: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: case SDL_SCANCODE_RIGHT: return 0x4D;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_1: case SDL_SCANCODE_END: return 0x4F;
    case SDL_SCANCODE_KP_2: case SDL_SCANCODE_DOWN: return 0x50;
    case SDL_SCANCODE_KP_3: case SDL_SCANCODE_PAGEDOWN: return 0x51;
    case SDL_SCANCODE_KP_0: case SDL_SCANCODE_INSERT: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: case SDL_SCANCODE_DELETE: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    case SDL_SCANCODE_APPLICATION: return 0x5D;
    case SDL_SCANCODE_INTERNATIONAL2: return 0x70;
    case SDL_SCANCODE_INTERNATIONAL1: return 0x73;
    case SDL_SCANCODE_INTERNATIONAL4: return 0x79;
    case SDL_SCANCODE_INTERNATIONAL5: return 0x7B;
    case SDL_SCANCODE_INTERNATIONAL3: return 0x7D;
    default: return 0;
    }
}

// Keys the system marks as extended (bit 24): the grey navigation block, right Ctrl and Alt, keypad
// Enter and divide, and a few others.
bool ExtendedKey(int sc) {
    switch (sc) {
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_DELETE: case SDL_SCANCODE_HOME: case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN: case SDL_SCANCODE_RCTRL: case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_KP_DIVIDE: case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_PRINTSCREEN: case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI: case SDL_SCANCODE_APPLICATION:
        return true;
    default:
        return false;
    }
}

// The wParam of mouse messages. It reads the tracked state, so callers must update g_mouseButtons
// before they post.
int KeyFlagsNow() {
    int f = g_mouseButtons;
    if (g_shift) f |= MK_SHIFT;
    if (g_ctrl) f |= MK_CONTROL;
    return f;
}

// Returns 0 for other buttons, such as the side buttons, and MouseButton then ignores the event.
int ButtonFlag(int sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    default: return 0;
    }
}

// The interface numbers buttons left, right, middle, while SDL numbers them left, middle, right,
// so the two must not be mixed.
int GuiButtonIndex(int flag) { return flag == MK_LBUTTON ? 0 : flag == MK_RBUTTON ? 1 : 2; }

// Where a mouse message goes, and whether the interface takes the event too.
struct Route {
    // Null when the interface alone gets the event.
    WinHandle window;
    // Can be true together with a window: a layer window gets the message while the interface,
    // which draws it, gets the input as well.
    bool gui;
};

// An open modal element takes everything; a press that went to the interface keeps the mouse there
// until its release; a window holding the capture gets the mouse; otherwise the interface takes what
// falls on its windows (never passing it to the main window), and the main window the rest.
Route MouseRoute(int x, int y) {
    // The order of the tests is the priority. A drag begun on a layer window stays with it while
    // the pointer crosses the main window, because the held-button test comes before the hit test.
    if (Gui_ModalActive()) return {nullptr, true};
    if (g_guiButtons) return {Rec(g_guiButtonWindow), true};
    if (WinHandle c = Rec(g_capture)) return {c, false};
    WinHandle hit = nullptr;
    // `hit` may stay null when the interface claims the point without naming a window; the event
    // then goes to the interface alone.
    if (Gui_HitTest(x, y, &hit)) return {Rec(hit), true};
    return {g_main, false};
}

// A point of the main window's client area in the client coordinates of `w`.
WinLong ClientPoint(WinHandle w, int x, int y) {
    // With a layer window's client origin at (100, 50), the point (130, 60) becomes (30, 10).
    // Points for the main window, or for a window whose origin is not known, pass through
    // unchanged.
    if (IsLayerWindow(w)) {
        int ox = 0, oy = 0;
        if (Gui_ClientOrigin(w, &ox, &oy)) { x -= ox; y -= oy; }
    }
    return Win_MakeLong(x, y);
}

// Where key messages go, and whether the interface takes the keys too.
Route KeyRoute() {
    if (Gui_ModalActive()) return {nullptr, true};
    // A focus window that has been destroyed counts as the main window.
    WinHandle f = Rec(g_focus) ? g_focus : g_main;
    // While the interface wants the keyboard the main window gets no keys, so typing into a field
    // does not also drive it. A focused layer window still gets its messages.
    if (Gui_WantsKeyboard()) return {f == g_main ? nullptr : f, true};
    return {f, f != g_main};
}

void FocusTo(WinHandle w) {
    // Does nothing for a null or dead window or one that already has the focus, so Gui_WindowFocus
    // is called only on a real change.
    if (Rec(w) && w != g_focus) {
        g_focus = w;
        if (IsLayerWindow(w)) Gui_WindowFocus(w);
    }
}

void ModifiersFromKey(int vk, bool down) {
    if (vk == VK_SHIFT) g_shift = down;
    else if (vk == VK_CONTROL) g_ctrl = down;
    else if (vk == VK_MENU) g_alt = down;
    // The interface is given all three states on every key, not only when a modifier changed.
    Gui_InputModifiers(g_ctrl, g_shift, g_alt);
}

void KeyEvent(const SDL_KeyboardEvent& k) {
    bool numLock = (k.keysym.mod & KMOD_NUM) != 0;
    int vk = VirtualKeyFromScancode(k.keysym.scancode, numLock);
    if (!vk) return;
    bool down = k.type == SDL_KEYDOWN;
    // Must be read before the table is updated: bit 30 below reports the state before this event.
    bool wasDown = g_keyDown[vk];
    g_keyDown[vk] = down;
    ModifiersFromKey(vk, down);
    // Alt held (without Ctrl, which makes AltGr) and F10 give the system-key messages.
    bool sys = (g_alt && !g_ctrl) || vk == VK_F10 || (vk == VK_MENU && !g_ctrl);
    // The low word is a repeat count of 1 and the scan code starts at bit 16. Pressing S gives
    // 0x001F0001; its release also sets bits 30 and 31 and gives 0xC01F0001.
    uint32_t lp = 1u | ((uint32_t)ScanCodeOf(k.keysym.scancode) << 16);
    if (ExtendedKey(k.keysym.scancode)) lp |= 1u << 24;
    // Bit 29 says that Alt is held, so F10 pressed alone is a system key without this bit.
    if (g_alt && sys) lp |= 1u << 29;
    if (!down || k.repeat || wasDown) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    unsigned msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    Route r = KeyRoute();
    if (r.gui || !down) Gui_InputKey(vk, down);   // a release always reaches the interface: no key sticks there
    if (r.window) Post(r.window, msg, (WinParam)vk, (WinLong)lp);
}

void TextEvent(const char* text) {
    // The route is chosen once for the whole text, so its characters all go to the same place.
    Route r = KeyRoute();
    const unsigned char* s = (const unsigned char*)text;
    while (*s) {
        uint32_t c = *s++;
        // The lead byte tells how many bytes follow, and the mask on the next line keeps its value
        // bits: 0x1F, 0x0F or 0x07 for one, two or three following bytes. For example, E3 81 82
        // becomes 3, then 0xC1, then 0x3042.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= (0x3F >> extra);
        // The test of *s stops at the terminator, so a sequence that is cut short does not read
        // past the end of the text.
        for (int i = 0; i < extra && *s; ++i) c = (c << 6) | (*s++ & 0x3F);
        if (r.gui) Gui_InputChar(c);
        // One message per code point: a character above 0xFFFF is not split into two surrogates.
        if (r.window) Post(r.window, WM_CHAR, c, 1);
    }
}

void CursorMessage(unsigned mouseMessage);

void MouseMove(int x, int y) {
    // Stored before anything is posted, since Post stamps each message with this position.
    g_mouseX = x;
    g_mouseY = y;
    // The interface is told of every move, even one that goes to a capturing window, so its idea
    // of the pointer stays current.
    Gui_InputMouseMove(x, y);
    Route r = MouseRoute(x, y);
    if (r.window == g_main) CursorMessage(WM_MOUSEMOVE);
    if (r.window) Post(r.window, WM_MOUSEMOVE, (WinParam)KeyFlagsNow(), ClientPoint(r.window, x, y));
}

void MouseButton(int sdlButton, bool down, int clicks, int x, int y) {
    int flag = ButtonFlag(sdlButton);
    if (!flag) return;
    g_mouseX = x;
    g_mouseY = y;
    Gui_InputMouseMove(x, y);
    // Chosen before the button flags change. On a release g_guiButtons still holds the button, so
    // the release follows its press to the interface even when the pointer has moved off.
    Route r = MouseRoute(x, y);
    if (down) {
        g_mouseButtons |= flag;
        if (r.gui) {
            g_guiButtons |= flag;
            g_guiButtonWindow = r.window;
            Gui_InputMouseButton(GuiButtonIndex(flag), true);
            // The focus goes to the top-level window around the control that was hit, not to the
            // control.
            if (r.window) FocusTo(TopLevelOf(r.window));
        } else {
            if (r.window == g_main) {
                FocusTo(g_main);
                // A press on the main window takes the keyboard back from the interface; otherwise
                // a text field there could keep getting the keys.
                Gui_InputFocusDrop();
            }
        }
    } else {
        g_mouseButtons &= ~flag;
        // The interface hears of a release here only if it also got the press. Its window is kept
        // until the last such button is up.
        if (g_guiButtons & flag) {
            g_guiButtons &= ~flag;
            Gui_InputMouseButton(GuiButtonIndex(flag), false);
            if (!g_guiButtons) g_guiButtonWindow = nullptr;
        }
    }
    // The messages of a button are numbered in a row: down, up, double click. That is why base + 1
    // is the release and base + 2 the double click.
    unsigned base = flag == MK_LBUTTON ? WM_LBUTTONDOWN : flag == MK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    // The second press of a double click is the double-click message; a third press starts over.
    unsigned msg = down ? ((clicks >= 2 && clicks % 2 == 0) ? base + 2 : base) : base + 1;
    if (r.window == g_main && down) CursorMessage(msg);
    // The button flags are already updated, so wParam includes the button on its press and leaves
    // it out on its release, as in Win32.
    if (r.window) Post(r.window, msg, (WinParam)KeyFlagsNow(), ClientPoint(r.window, x, y));
}

void Wheel(float dx, float dy) {
    // Routed by the last known cursor position; the event's own fields used here are just the turn
    // amounts.
    Route r = MouseRoute(g_mouseX, g_mouseY);
    if (r.gui) Gui_InputWheel(dx, dy);
    // Sideways turning reaches only the interface; there is no window message for it here.
    if (!r.window || dy == 0) return;
    // A fine wheel gives fractions of a notch: 0.5 becomes 60. The cast cuts towards zero, so a
    // turn of less than 1/120 notch is sent as 0.
    int delta = (int)(dy * (float)WHEEL_DELTA);
    // The wheel message carries the cursor in screen coordinates.
    int sx = g_mouseX + (g_main ? g_main->x : 0), sy = g_mouseY + (g_main ? g_main->y : 0);
    Post(r.window, WM_MOUSEWHEEL, (WinParam)Win_MakeLong(KeyFlagsNow(), delta), Win_MakeLong(sx, sy));
}

void DropFile(const char* path) {
    if (!g_dropOpen) {
        g_drops.push_back(std::make_unique<DropRec>());
        g_dropOpen = g_drops.back().get();
    }
    g_dropOpen->files.emplace_back(path ? path : "");
}

void DropComplete() {
    DropRec* d = g_dropOpen;
    // Closed before anything else, so the next file starts a new record instead of joining this
    // one.
    g_dropOpen = nullptr;
    if (!d) return;
    if (d->files.empty() || !g_main || !g_main->acceptFiles) {
        // Nobody will receive this drop, so its record is freed here.
        Win_DragFinish((WinParam)d);
        return;
    }
    // From here the receiver is responsible for the record and has to end it with Win_DragFinish.
    Post(g_main, WM_DROPFILES, (WinParam)d, 0);
}

void WindowEvent(const SDL_WindowEvent& w) {
    if (!g_main) return;
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // A second close request while one still waits is dropped, so impatient clicking does not
        // queue several.
        if (!Queued(g_main, WM_CLOSE)) Post(g_main, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(g_main, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Post(g_main, WM_ACTIVATE, WA_INACTIVE, 0);
        // Keys and buttons released elsewhere never come back here: the interface lets go of them.
        for (int i = 0; i < 3; ++i) Gui_InputMouseButton(i, false);
        for (int k = 0; k < 256; ++k)
            if (g_keyDown[k]) Gui_InputKey(k, false);
        // Without this MouseRoute would go on sending the mouse to the interface, waiting for a
        // release that does not come.
        g_guiButtons = 0;
        g_guiButtonWindow = nullptr;
        g_shift = g_ctrl = g_alt = false;
        Gui_InputModifiers(false, false, false);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // Only marks the window; PaintTake turns the mark into WM_PAINT once the queue is empty.
        g_main->paintPending = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        g_minimised = true;
        Post(g_main, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Posts nothing by itself. The flag makes the size change below report SIZE_MAXIMIZED.
        g_maximised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        g_maximised = false;
        // Coming back from minimised need not change the size, so the size message is posted here
        // with the stored size.
        if (g_minimised) {
            g_minimised = false;
            Post(g_main, WM_SIZE, SIZE_RESTORED, Win_MakeLong(g_main->width, g_main->height));
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        g_main->width = w.data1;
        g_main->height = w.data2;
        Post(g_main, WM_SIZE, g_maximised ? SIZE_MAXIMIZED : SIZE_RESTORED, Win_MakeLong(w.data1, w.data2));
        break;
    case SDL_WINDOWEVENT_MOVED:
        // The position of the content area, without the frame; Win_WindowRectGet subtracts the
        // borders from it.
        g_main->x = w.data1;
        g_main->y = w.data2;
        Post(g_main, WM_MOVE, 0, Win_MakeLong(w.data1, w.data2));
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // Moves the interface's pointer far outside so that nothing stays highlighted. With a
        // button held it is left alone, so a drag can go on beyond the edge.
        if (!g_mouseButtons) Gui_InputMouseMove(INT_MIN, INT_MIN);
        break;
    default:
        break;
    }
}

bool ForMain(Uint32 windowId) {
    if (!g_main || !g_main->native) return false;
    // Id 0 stands for an event that names no window and counts as the main window's.
    return windowId == 0 || windowId == SDL_GetWindowID(g_main->native);
}

void TranslateEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        // The window's own close comes first; a quit from outside (a signal) closes it as well.
        if (g_main && !Queued(g_main, WM_CLOSE)) Post(g_main, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (ForMain(e.window.windowID)) WindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (ForMain(e.key.windowID)) KeyEvent(e.key);
        break;
    case SDL_TEXTINPUT:
        if (ForMain(e.text.windowID)) TextEvent(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        // Mouse events that SDL makes up from touches are left out, here and for the buttons.
        if (ForMain(e.motion.windowID) && e.motion.which != SDL_TOUCH_MOUSEID) MouseMove(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ForMain(e.button.windowID) && e.button.which != SDL_TOUCH_MOUSEID)
            MouseButton(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.clicks, e.button.x, e.button.y);
        break;
    case SDL_MOUSEWHEEL: {
        if (!ForMain(e.wheel.windowID)) break;
        float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
        // Falls back to the whole notches when the precise values are both zero.
        if (dx == 0 && dy == 0) { dx = (float)e.wheel.x; dy = (float)e.wheel.y; }
        // A flipped wheel reports reversed signs; turning them back gives every device the same
        // direction.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) { dx = -dx; dy = -dy; }
        Wheel(dx, dy);
        break;
    }
    case SDL_DROPBEGIN:
        if (!g_dropOpen) {
            g_drops.push_back(std::make_unique<DropRec>());
            g_dropOpen = g_drops.back().get();
        }
        break;
    case SDL_DROPFILE: {
        // Must be read before DropFile, which opens a record when none is open and would make this
        // test false.
        bool single = !g_dropOpen;
        DropFile(e.drop.file);
        // SDL hands over the string with the event, and DropFile has copied it by now. Synthetic
        // drops therefore allocate theirs with SDL_strdup.
        SDL_free(e.drop.file);
        if (single) DropComplete();   // a drop without its begin and end events
        break;
    }
    case SDL_DROPCOMPLETE:
        DropComplete();
        break;
    default:
        break;
    }
}

// The system cursor in full screen: the message that lets the window hide it.
void CursorMessage(unsigned mouseMessage) {
    if (!g_main || !g_main->native) return;
    if (!(SDL_GetWindowFlags(g_main->native) & SDL_WINDOW_FULLSCREEN)) return;
    // As in Win32, wParam is the window, the low word the hit-test code and the high word the
    // mouse message that caused it.
    Post(g_main, WM_SETCURSOR, (WinParam)g_main, Win_MakeLong(HTCLIENT, (int)mouseMessage));
}

void BuiltinsEnsure() {
    static bool done = false;
    if (done) return;
    // Runs once per process. Win_Reset leaves the registered classes in place, so the flag need
    // not be cleared there.
    done = true;
    WinLayer_BuiltinClassesRegister();
}
}  // namespace

// ---- windows ----
bool Win_ClassRegister(const char* className, WinProc proc) {
    // Registering a name again replaces its procedure for later windows; existing windows keep the
    // one they copied at creation.
    g_classes[className ? className : ""] = proc;
    return true;
}

WinHandle Win_WindowCreate(const char* className, const char* title, int x, int y, int width, int height,
                           WinHandle parent, bool mainWindow) {
    // Has to come before the class lookup, or a window of a built-in class would be made without a
    // procedure.
    BuiltinsEnsure();
    auto cls = g_classes.find(className ? className : "");
    auto rec = std::make_unique<WinWindowRec>();
    rec->className = className ? className : "";
    rec->title = title ? title : "";
    rec->proc = cls != g_classes.end() ? cls->second : nullptr;
    rec->parent = Rec(parent);
    rec->x = x; rec->y = y; rec->width = width; rec->height = height;
    // There is one main window at a time: asking for another while it exists makes an ordinary
    // window drawn by the interface.
    bool makeMain = mainWindow && !g_main;
    if (makeMain) {
        if (!VideoInit()) return nullptr;
        // SDL reads these attributes when it creates the window, so they must be set before
        // SDL_CreateWindow. They ask for a 3.3 core context.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // A negative coordinate means centred on that axis.
        SDL_Window* w = SDL_CreateWindow(rec->title.c_str(), x < 0 ? SDL_WINDOWPOS_CENTERED : x,
                                         y < 0 ? SDL_WINDOWPOS_CENTERED : y, width, height,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!w) {
            Report((std::string("SDL: window cannot be created: ") + SDL_GetError()).c_str());
            return nullptr;
        }
        rec->native = w;
        // The size and position really given may differ from those asked for, so they are read
        // back.
        SDL_GetWindowPosition(w, &rec->x, &rec->y);
        SDL_GetWindowSize(w, &rec->width, &rec->height);
        g_maximised = g_minimised = false;
    }
    // The handle is the record's address. It stays valid while g_windows grows, because the vector
    // moves only the owning pointers.
    WinHandle h = rec.get();
    g_windows.push_back(std::move(rec));
    if (makeMain) {
        // Set before WM_CREATE is sent, so the procedure can already use Win_MainWindow and the
        // interface.
        g_main = h;
        g_focus = h;
        Gui_Install();
    }
    if (h->proc) Win_MessageSend(h, WM_CREATE, 0, 0);
    if (makeMain && Rec(h)) {
        // The smallest size the window may be dragged to, as its procedure answers it.
        WinMinMaxInfo info{};
        Win_MessageSend(h, WM_GETMINMAXINFO, 0, (WinLong)&info);
        if (h->native && info.minTrackSize.x > 0 && info.minTrackSize.y > 0)
            SDL_SetWindowMinimumSize(h->native, info.minTrackSize.x, info.minTrackSize.y);
    }
    // The procedure may have destroyed the window while handling WM_CREATE; the caller then gets
    // null.
    return Rec(h);
}

void Win_WindowDestroy(WinHandle window) {
    WinWindowRec* r = Rec(window);
    if (!r) return;
    // WM_DESTROY comes first, while the window and its children are still alive and can be read by
    // the procedure. The children follow, and only then is this window marked dead.
    if (r->proc) r->proc(window, WM_DESTROY, 0, 0);
    for (auto& w : g_windows)
        if (w->alive && w->parent == window) Win_WindowDestroy(w.get());
    r->alive = false;
    if (r->native) { SDL_DestroyWindow(r->native); r->native = nullptr; }
    if (g_capture == window) g_capture = nullptr;
    if (g_guiButtonWindow == window) g_guiButtonWindow = nullptr;
    // The focus falls back to the main window, or to none when that is the one going.
    if (g_focus == window) g_focus = g_main == window ? nullptr : g_main;
    Gui_WindowForget(window);
    if (g_main == window) {
        g_main = nullptr;
        g_focus = nullptr;
        Gui_MainWindowGone();
    }
}

bool Win_WindowExists(WinHandle window) { return Rec(window) != nullptr; }
WinHandle Win_MainWindow() { return g_main; }
const char* Win_WindowClassName(WinHandle window) { return Rec(window) ? window->className.c_str() : ""; }
// A parent that has been destroyed is reported as none.
WinHandle Win_WindowParent(WinHandle window) { return Rec(window) ? Rec(window->parent) : nullptr; }

void Win_WindowTitleSet(WinHandle window, const char* title) {
    WinWindowRec* r = Rec(window);
    if (!r) return;
    r->title = title ? title : "";
    if (r->native) SDL_SetWindowTitle(r->native, r->title.c_str());
}
const char* Win_WindowTitle(WinHandle window) { return Rec(window) ? window->title.c_str() : ""; }

bool Win_WindowRectGet(WinHandle window, WinRect* rect) {
    WinWindowRec* r = Rec(window);
    if (!r || !rect) return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    // For the main window the values come fresh from SDL. Content at (100, 100) of 800 x 600 with
    // borders of 30 on top and 4 elsewhere gives {96, 70, 904, 704}.
    if (r->native) {
        SDL_GetWindowPosition(r->native, &r->x, &r->y);
        SDL_GetWindowSize(r->native, &r->width, &r->height);
        SDL_GetWindowBordersSize(r->native, &top, &left, &bottom, &right);
    }
    *rect = {r->x - left, r->y - top, r->x + r->width + right, r->y + r->height + bottom};
    return true;
}

bool Win_ClientRectGet(WinHandle window, WinRect* rect) {
    WinWindowRec* r = Rec(window);
    if (!r || !rect) return false;
    if (r->native) SDL_GetWindowSize(r->native, &r->width, &r->height);
    // A layer window answers with the content size that the interface reported, once it has one.
    if (!r->native && r->clientWidth >= 0) *rect = {0, 0, r->clientWidth, r->clientHeight};
    else *rect = {0, 0, r->width, r->height};
    return true;
}

void Win_WindowMove(WinHandle window, int x, int y, int width, int height, bool repaint) {
    WinWindowRec* r = Rec(window);
    if (!r) return;
    if (r->native) {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(r->native, &top, &left, &bottom, &right);
        // Callers give the outer size but SDL wants the content size: 808 x 634 with borders of 30
        // on top and 4 elsewhere becomes 800 x 600. It is kept at 1 or more on each axis.
        int cw = width - left - right, ch = height - top - bottom;
        if (cw < 1) cw = 1;
        if (ch < 1) ch = 1;
        SDL_SetWindowPosition(r->native, x + left, y + top);
        SDL_SetWindowSize(r->native, cw, ch);
        // Read back because the window manager may not grant what was asked.
        SDL_GetWindowPosition(r->native, &r->x, &r->y);
        SDL_GetWindowSize(r->native, &r->width, &r->height);
    } else {
        // Windows inside the main window learn of the move at once, as a moved window does.
        bool moved = r->x != x || r->y != y, sized = r->width != width || r->height != height;
        r->x = x; r->y = y; r->width = width; r->height = height;
        // The reported content size belonged to the old frame, so it is dropped until the
        // interface reports a new one.
        if (sized) r->clientWidth = r->clientHeight = -1;
        if (moved) Win_MessageSend(window, WM_MOVE, 0, Win_MakeLong(x, y));
        // The WM_MOVE handler may have destroyed the window, hence the second check. `r` can still
        // be read after that, since records are not freed.
        if (sized && Rec(window)) Win_MessageSend(window, WM_SIZE, SIZE_RESTORED, Win_MakeLong(width, height));
    }
    if (repaint && Rec(window) && r->proc) r->paintPending = true;
}

void Win_WindowShow(WinHandle window, bool show) {
    WinWindowRec* r = Rec(window);
    if (!r) return;
    r->visible = show;
    if (r->native) { if (show) SDL_ShowWindow(r->native); else SDL_HideWindow(r->native); }
}
bool Win_WindowVisible(WinHandle window) { return Rec(window) && window->visible; }
bool Win_WindowMinimised(WinHandle window) {
    // Asks SDL directly. Windows drawn by the interface have no native window and are never
    // minimised.
    WinWindowRec* r = Rec(window);
    return r && r->native && (SDL_GetWindowFlags(r->native) & SDL_WINDOW_MINIMIZED);
}
void* Win_WindowUserData(WinHandle window) { return Rec(window) ? window->user : nullptr; }
void Win_WindowUserDataSet(WinHandle window, void* data) { if (Rec(window)) window->user = data; }
void* Win_NativeWindow(WinHandle window) { return Rec(window) ? window->native : nullptr; }

// ---- the interface's side ----
void WinLayer_TopLevelList(std::vector<WinHandle>* out) {
    // Live windows other than the main one whose parent is the main window or null, in order of
    // creation. Any previous content of the list is dropped.
    out->clear();
    for (auto& w : g_windows)
        if (w->alive && w.get() != g_main && !w->native && (!w->parent || w->parent == g_main)) out->push_back(w.get());
}

void WinLayer_ChildList(WinHandle parent, std::vector<WinHandle>* out) {
    // The test for a null parent in the loop matters: without it null would match every window
    // that has no parent.
    out->clear();
    for (auto& w : g_windows)
        if (w->alive && w->parent == parent && parent) out->push_back(w.get());
}

void WinLayer_RectSetByUser(WinHandle window, int x, int y, int width, int height) {
    // A drag by the user takes the same path as a move by the program, so the window gets the same
    // WM_MOVE and WM_SIZE.
    Win_WindowMove(window, x, y, width, height, false);
}

void WinLayer_ClientSizeSet(WinHandle window, int width, int height) {
    if (WinWindowRec* r = Rec(window)) {
        r->clientWidth = width;
        r->clientHeight = height;
    }
}

// ---- keyboard focus ----
WinHandle Win_FocusGet() { return Rec(g_focus); }
void Win_FocusSet(WinHandle window) { FocusTo(window); }

// ---- dropped files ----
void Win_DragAcceptFiles(WinHandle window, bool accept) {
    if (WinWindowRec* r = Rec(window)) r->acceptFiles = accept;
}

int Win_DragQueryFile(WinParam drop, int index, char* path, int size) {
    // The handle is only compared with known addresses and not followed, so one that is already
    // finished gives 0. A negative index asks for the number of files, and a null buffer for the
    // length of the path in bytes.
    DropRec* d = nullptr;
    for (auto& p : g_drops)
        if ((WinParam)p.get() == drop) d = p.get();
    if (!d) return 0;
    if (index < 0) return (int)d->files.size();
    if (index >= (int)d->files.size()) return 0;
    const std::string& f = d->files[(size_t)index];
    if (!path || size <= 0) return (int)f.size();
    Text_CopyUtf8(path, size, f.c_str());
    return (int)std::strlen(path);
}

void Win_DragFinish(WinParam drop) {
    for (size_t i = 0; i < g_drops.size(); ++i)
        if ((WinParam)g_drops[i].get() == drop) {
            // Freeing the drop that is still being filled would leave g_dropOpen pointing at freed
            // memory. An unknown handle is ignored.
            if (g_dropOpen == g_drops[i].get()) g_dropOpen = nullptr;
            g_drops.erase(g_drops.begin() + (long)i);
            return;
        }
}

// ---- messages ----
void Win_EventsPump() {
    if (!g_videoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) TranslateEvent(e);
}

// Paint comes when nothing else waits, once per window however often it was asked for.
static bool PaintTake(WinMsg* msg, bool remove) {
    for (auto& w : g_windows) {
        // Windows are served in order of creation. With a null `msg` and `remove` false the call
        // just asks whether a paint is waiting.
        if (!w->alive || !w->paintPending) continue;
        if (msg) *msg = WinMsg{w.get(), WM_PAINT, 0, 0, Plat_TimeMsGet(), WinPoint{g_mouseX, g_mouseY}};
        if (remove) w->paintPending = false;
        return true;
    }
    return false;
}

bool Win_MessagePeek(WinMsg* msg, bool remove) {
    Win_EventsPump();
    // Timers are due only when nothing else waits, as WM_TIMER comes.
    if (g_queue.empty() && !PaintTake(nullptr, false)) WinLayer_TimersPost();
    // The queue is tested again because the timers may just have posted. The order is thus queued
    // messages, then paints, then timers.
    if (g_queue.empty()) return PaintTake(msg, remove);
    if (msg) *msg = g_queue.front();
    if (remove) g_queue.pop_front();
    return true;
}

bool Win_MessageGet(WinMsg* msg) {
    WinMsg local;
    if (!msg) msg = &local;
    for (;;) {
        // Returns false for WM_QUIT, which ends the usual loop; the message is still filled in, so
        // the exit code can be read from wParam.
        if (Win_MessagePeek(msg, true)) return msg->message != WM_QUIT;
        if (g_videoUp) {
            SDL_Event e;
            // Waits at most 10 ms so that due timers are noticed. SDL has already removed the
            // event it returns, so it has to be translated here or it would be lost.
            if (SDL_WaitEventTimeout(&e, 10)) TranslateEvent(e);
        } else {
            // Without video there are no events to wait for; the short sleep keeps the loop from
            // spinning.
            Plat_Sleep(1);
        }
    }
}

void Win_MessageTranslate(const WinMsg*) {}   // characters arrive as WM_CHAR already

WinLong Win_MessageDispatch(const WinMsg* msg) {
    if (!msg) return 0;
    WinWindowRec* r = Rec(msg->window);
    // Messages without a window, and those whose window was destroyed while they waited, end here.
    if (!r || !r->proc) return 0;
    return r->proc(msg->window, msg->message, msg->wParam, msg->lParam);
}

void Win_MessagePost(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    Post(window, message, wParam, lParam);
}

WinLong Win_MessageSend(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    // Calls the procedure at once on the caller's thread, ahead of anything in the queue. A dead
    // window answers 0.
    WinWindowRec* r = Rec(window);
    if (!r) return 0;
    if (!r->proc) return Win_DefaultProc(window, message, wParam, lParam);
    return r->proc(window, message, wParam, lParam);
}

// Queued like any other message, so what was posted earlier is handled first.
void Win_QuitPost(int exitCode) { Post(nullptr, WM_QUIT, (WinParam)exitCode, 0); }

WinLong Win_DefaultProc(WinHandle window, unsigned message, WinParam, WinLong) {
    // Closing is the one message with a default effect; the others are answered with 0.
    if (message == WM_CLOSE) Win_WindowDestroy(window);
    return 0;
}

// ---- mouse and cursor ----
void Win_CaptureSet(WinHandle window) {
    g_capture = window;
    // Makes SDL go on reporting the mouse outside the window, so a drag can leave it.
    if (g_videoUp) SDL_CaptureMouse(SDL_TRUE);
}
void Win_CaptureRelease() {
    g_capture = nullptr;
    if (g_videoUp) SDL_CaptureMouse(SDL_FALSE);
}
WinHandle Win_CaptureGet() { return Rec(g_capture) ? g_capture : nullptr; }

int Win_CursorShow(bool show) {
    g_cursorCount += show ? 1 : -1;
    if (g_videoUp) SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

void Win_CursorVisibleSet(bool visible) {
    // Leaves the count alone and cannot override it: with a count of -1 the cursor stays hidden
    // even for `true`.
    if (g_videoUp) SDL_ShowCursor(visible && g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void Win_CursorClip(const WinRect* rect) {
    if (!g_main || !g_main->native) return;
    if (!rect) { SDL_SetWindowMouseRect(g_main->native, nullptr); return; }
    // The rectangle comes in screen coordinates and SDL wants window coordinates. With the window
    // at (100, 100), {100, 100, 900, 700} becomes x 0, y 0, 800 x 600. Null lifts the limit.
    SDL_Rect r = {rect->left - g_main->x, rect->top - g_main->y, rect->right - rect->left, rect->bottom - rect->top};
    SDL_SetWindowMouseRect(g_main->native, &r);
}

bool Win_CursorPosGet(WinPoint* p) {
    if (!p || !g_videoUp) return false;
    if (Win_Headless()) {
        // No real pointer: the last position the window saw, in screen coordinates.
        p->x = g_mouseX + (g_main ? g_main->x : 0);
        p->y = g_mouseY + (g_main ? g_main->y : 0);
        return true;
    }
    SDL_GetGlobalMouseState(&p->x, &p->y);
    return true;
}

// ---- screen and program ----
void Win_ScreenSizeGet(int* width, int* height) {
    // The override comes first, then ZQ_SCREEN (such as "1280x720"), then the desktop, then this
    // default. A ZQ_SCREEN that cannot be read gives the default, not the desktop.
    int w = 1920, h = 1080;
    if (g_screenW > 0 && g_screenH > 0) {
        w = g_screenW; h = g_screenH;
    } else if (const char* env = std::getenv("ZQ_SCREEN")) {
        int ew = 0, eh = 0;
        if (std::sscanf(env, "%dx%d", &ew, &eh) == 2 && ew > 0 && eh > 0) { w = ew; h = eh; }
    } else if (!Win_Headless() && VideoInit()) {
        // The offscreen driver's desktop is a fiction; headless runs keep the default above.
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) { w = mode.w; h = mode.h; }
    }
    if (width) *width = w;
    if (height) *height = h;
}

// The override counts only when both values are positive, so 0, 0 lifts it.
void Win_ScreenSizeOverride(int width, int height) { g_screenW = width; g_screenH = height; }

const char* Win_ProgramPath() {
    if (!g_programOverride.empty()) return g_programOverride.c_str();
    if (g_programPath.empty()) {
        char buf[4096];
        // readlink does not terminate its result, so the string is built from the returned length.
        // If it fails, a fixed relative name is used.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        g_programPath = n > 0 ? std::string(buf, (size_t)n) : std::string("./program");
    }
    return g_programPath.c_str();
}

void Win_ProgramPathOverride(const char* path) { g_programOverride = path ? path : ""; }

bool Win_Headless() {
    // The driver is looked at first, so a machine with a display can be made to run headless.
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    if (drv && (!std::strcmp(drv, "offscreen") || !std::strcmp(drv, "dummy"))) return true;
    return NoDisplay();
}

// ---- message boxes ----
namespace {
// Returns 0 for an unknown word, and Win_MessageBox then takes the box's first button.
int AnswerCode(const std::string& a) {
    if (a == "OK" || a == "Ok" || a == "ok") return IDOK;
    if (a == "Cancel" || a == "cancel") return IDCANCEL;
    if (a == "Yes" || a == "yes") return IDYES;
    if (a == "No" || a == "no") return IDNO;
    return 0;
}
const char* AnswerName(int code) {
    switch (code) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

int SdlMessageBox(const char* text, const char* caption, unsigned type) {
    // The low four bits of `type` choose the buttons and the next four the icon.
    unsigned kind = type & 0xF;
    std::vector<SDL_MessageBoxButtonData> buttons;
    auto add = [&](int id, const char* label, Uint32 flags) { buttons.push_back({flags, id, label}); };
    const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, esc = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (kind) {
    case MB_OKCANCEL: add(IDOK, "OK", enter); add(IDCANCEL, "キャンセル", esc); break;
    // This box gives Escape no button; closing it without an answer counts as No below.
    case MB_YESNO: add(IDYES, "はい", enter); add(IDNO, "いいえ", 0); break;
    case MB_YESNOCANCEL: add(IDYES, "はい", enter); add(IDNO, "いいえ", 0); add(IDCANCEL, "キャンセル", esc); break;
    default: add(IDOK, "OK", enter | esc); break;
    }
    Uint32 flags = (type & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                 : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data = {flags, g_main ? g_main->native : nullptr, caption ? caption : "", text ? text : "",
                               (int)buttons.size(), buttons.data(), nullptr};
    int pressed = -1;
    // 0 tells the caller that no box could be shown, which is different from a box closed without
    // an answer.
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
    if (pressed > 0) return pressed;
    // Closed without a button: the box's cancel, or its only answer.
    return kind == MB_OKCANCEL || kind == MB_YESNOCANCEL ? IDCANCEL : kind == MB_YESNO ? IDNO : IDOK;
}
}  // namespace

int Win_MessageBox(WinHandle, const char* text, const char* caption, unsigned type) {
    unsigned kind = type & 0xF;
    // The answer when nobody can be asked: Yes for the boxes that have it, OK otherwise.
    int first = (kind == MB_YESNO || kind == MB_YESNOCANCEL) ? IDYES : IDOK;
    int answer = 0;
    const char* how = "scripted";
    // Scripted answers come before any look at the display, so a scripted run is not held up by a
    // real box on a desktop either. An unknown word still uses up its turn.
    if (!g_answers.empty()) {
        answer = AnswerCode(g_answers.front());
        g_answers.pop_front();
        if (!answer) answer = first;
    } else if (Win_Headless() || !VideoInit()) {
        answer = first;
        how = "default";
    } else {
        how = "user";
        answer = SdlMessageBox(text, caption, type);
        // Where the system cannot show one, the box is drawn inside the main window.
        if (!answer) answer = Gui_MessageBox(text, caption, type);
        if (!answer) {
            answer = first;
            how = "default";
        }
    }
    std::string line = std::string("MessageBox [") + (caption ? caption : "") + "] " + (text ? text : "") +
                       " -> " + AnswerName(answer) + " (" + how + ")";
    // Every box leaves a line with its text, its answer and how that came about: scripted, default
    // or user.
    Report(line.c_str());
    return answer;
}

void Win_ScriptAnswerPush(const char* answer) { g_answers.push_back(answer ? answer : ""); }
void Win_ScriptAnswersClear() { g_answers.clear(); }
bool Win_ScriptAnswerPop(char* answer, int size) {
    if (g_answers.empty()) return false;
    // The answer is removed from the queue even when the caller gives no buffer for it.
    if (answer && size > 0) Text_CopyUtf8(answer, size, g_answers.front().c_str());
    g_answers.pop_front();
    return true;
}
void Win_ReportSinkSet(void (*sink)(const char*)) { g_sink = sink; }
void Win_ReportLine(const char* line) { Report(line ? line : ""); }

// ---- tests ----
void Win_SynthEvent(WinSynthKind kind, int keyOrButton, int x, int y, bool repeat, int clicks) {
    // Starts video if need be, because key names and window ids come from SDL. When that fails the
    // event is dropped.
    if (!VideoInit()) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    Uint32 wid = (g_main && g_main->native) ? SDL_GetWindowID(g_main->native) : 0;
    switch (kind) {
    case WSYN_KEYDOWN:
    case WSYN_KEYUP:
        e.type = kind == WSYN_KEYDOWN ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = wid;
        e.key.state = kind == WSYN_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = (SDL_Scancode)keyOrButton;
        e.key.keysym.sym = SDL_GetKeyFromScancode((SDL_Scancode)keyOrButton);
        // Marks Num Lock as on, so synthetic keypad keys arrive as digits and not as navigation
        // keys.
        e.key.keysym.mod = KMOD_NUM;
        break;
    case WSYN_MOUSEDOWN:
    case WSYN_MOUSEUP:
        e.type = kind == WSYN_MOUSEDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = wid;
        e.button.button = (Uint8)keyOrButton;
        e.button.state = kind == WSYN_MOUSEDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = (Uint8)clicks;
        e.button.x = x; e.button.y = y;
        break;
    case WSYN_MOUSEMOVE:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = wid;
        e.motion.x = x; e.motion.y = y;
        break;
    case WSYN_MOUSEREL:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = wid;
        // A relative motion also moves the absolute position on from the last one seen, since
        // MouseMove reads only x and y.
        e.motion.x = g_mouseX + x; e.motion.y = g_mouseY + y;
        e.motion.xrel = x; e.motion.yrel = y;
        break;
    case WSYN_WHEEL:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = wid;
        e.wheel.y = keyOrButton;
        e.wheel.preciseY = (float)keyOrButton;
        break;
    case WSYN_CLOSE:
    case WSYN_FOCUS_GAINED:
    case WSYN_FOCUS_LOST:
    case WSYN_RESIZED:
    case WSYN_MINIMIZED:
    case WSYN_EXPOSED:
    case WSYN_MOVED:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = wid;
        e.window.event = kind == WSYN_CLOSE ? SDL_WINDOWEVENT_CLOSE
                       : kind == WSYN_FOCUS_GAINED ? SDL_WINDOWEVENT_FOCUS_GAINED
                       : kind == WSYN_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_LOST
                       : kind == WSYN_RESIZED ? SDL_WINDOWEVENT_SIZE_CHANGED
                       : kind == WSYN_MINIMIZED ? SDL_WINDOWEVENT_MINIMIZED
                       : kind == WSYN_EXPOSED ? SDL_WINDOWEVENT_EXPOSED : SDL_WINDOWEVENT_MOVED;
        // The new size for a resize and the new position for a move; the other window events here
        // do not read them.
        e.window.data1 = x; e.window.data2 = y;
        break;
    case WSYN_QUIT:
        e.type = SDL_QUIT;
        break;
    }
    // Translate at once: pushing through SDL would let SDL rewrite mouse state for a window it does not track.
    TranslateEvent(e);
}

void Win_SynthText(const char* utf8) {
    if (!VideoInit() || !utf8) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = (g_main && g_main->native) ? SDL_GetWindowID(g_main->native) : 0;
    // Text longer than the fixed buffer of an SDL text event is cut to fit.
    Text_CopyUtf8(e.text.text, (int)sizeof e.text.text, utf8);
    TranslateEvent(e);
}

void Win_SynthDrop(const char* const* paths, int count) {
    if (!VideoInit()) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_DROPBEGIN;
    TranslateEvent(e);
    for (int i = 0; i < count; ++i) {
        e.type = SDL_DROPFILE;
        // A copy from SDL's allocator is needed, because TranslateEvent releases the string with
        // SDL_free.
        e.drop.file = SDL_strdup(paths[i] ? paths[i] : "");
        TranslateEvent(e);
    }
    e.type = SDL_DROPCOMPLETE;
    // The last file's string is already freed, so the closing event must not carry its pointer.
    e.drop.file = nullptr;
    TranslateEvent(e);
}

void Win_Reset() {
    // Comes first, while the windows still count as alive.
    Dlg_Reset();
    for (auto& w : g_windows)
        if (w->alive && w->native) { SDL_DestroyWindow(w->native); w->native = nullptr; }
    // The records are marked dead but not erased, so an old handle still reads as gone. No
    // WM_DESTROY is sent for them.
    for (auto& w : g_windows) w->alive = false;
    g_main = nullptr;
    g_focus = nullptr;
    // Emptied along with g_drops below, so no waiting WM_DROPFILES keeps the address of a freed
    // record.
    g_queue.clear();
    g_capture = nullptr;
    g_cursorCount = 0;
    g_answers.clear();
    g_mouseButtons = 0;
    g_guiButtons = 0;
    g_guiButtonWindow = nullptr;
    g_mouseX = g_mouseY = 0;
    g_shift = g_ctrl = g_alt = false;
    std::memset(g_keyDown, 0, sizeof g_keyDown);
    g_maximised = g_minimised = false;
    g_drops.clear();
    g_dropOpen = nullptr;
    Gui_Reset();
}
