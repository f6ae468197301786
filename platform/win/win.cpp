// The window layer over SDL2: window records, the message queue, event translation into
// Win32-shaped messages, capture and cursor, screen size, message boxes with scripted answers.
#include "platform/win/win.h"
#include "platform/win/clock.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// ---- types ----
struct WinWindowRec {
    std::string className;
    std::string title;
    WinProc proc = nullptr;
    WinHandle parent = nullptr;
    SDL_Window* native = nullptr;     // only the main window
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = true;
    bool alive = true;
    void* user = nullptr;
};

// ---- state ----
namespace {
std::map<std::string, WinProc> g_classes;
std::vector<std::unique_ptr<WinWindowRec>> g_windows;   // records stay until Win_Reset, so stale handles are safe
WinHandle g_main = nullptr;
std::deque<WinMsg> g_queue;
WinHandle g_capture = nullptr;
int g_cursorCount = 0;
int g_screenW = 0, g_screenH = 0;     // override
std::string g_programPath;
std::string g_programOverride;
std::deque<std::string> g_answers;
void (*g_sink)(const char*) = nullptr;
bool g_videoUp = false;
int g_mouseButtons = 0;               // MK_ flags of the buttons held

// ---- internal helpers ----
void Report(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    if (g_sink) g_sink(line);
}

bool NoDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (!d || !*d) && (!w || !*w);
}

// Headless machines get the offscreen video driver and dummy audio unless told otherwise.
bool VideoInit() {
    if (g_videoUp) return true;
    if (NoDisplay()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Report((std::string("SDL: video cannot start: ") + SDL_GetError()).c_str());
        return false;
    }
    g_videoUp = true;
    return true;
}

WinWindowRec* Rec(WinHandle h) { return (h && h->alive) ? h : nullptr; }

void Post(WinHandle w, unsigned m, WinParam wp, WinLong lp) {
    g_queue.push_back(WinMsg{w, m, wp, lp, Plat_TimeMsGet()});
}

int VirtualKeyFromScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return 0x7C + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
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
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    case SDL_SCANCODE_APPLICATION: return 0x5D;
    default: return 0;
    }
}

// Where keyboard and mouse messages go: the captured window, else the main window.
WinHandle InputTarget() {
    if (Rec(g_capture)) return g_capture;
    return g_main;
}

int KeyFlagsNow() {
    int f = g_mouseButtons;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) f |= MK_SHIFT;
    if (mod & KMOD_CTRL) f |= MK_CONTROL;
    return f;
}

int ButtonFlag(int sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    default: return 0;
    }
}

void TranslateEvent(const SDL_Event& e) {
    WinHandle target = InputTarget();
    switch (e.type) {
    case SDL_QUIT:
        if (g_main) Post(g_main, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (!g_main) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Post(g_main, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Post(g_main, WM_ACTIVATE, WA_ACTIVE, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Post(g_main, WM_ACTIVATE, WA_INACTIVE, 0); break;
        case SDL_WINDOWEVENT_EXPOSED: Post(g_main, WM_PAINT, 0, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED: Post(g_main, WM_SIZE, SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            g_main->width = e.window.data1;
            g_main->height = e.window.data2;
            Post(g_main, WM_SIZE, SIZE_RESTORED, Win_MakeLong(e.window.data1, e.window.data2));
            break;
        case SDL_WINDOWEVENT_MOVED:
            g_main->x = e.window.data1;
            g_main->y = e.window.data2;
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
        if (!vk || !target) break;
        bool down = e.type == SDL_KEYDOWN;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU || vk == VK_F1 + 9;
        uint32_t lp = 1u | ((uint32_t)(e.key.keysym.scancode & 0xFF) << 16);
        if (down && e.key.repeat) lp |= 1u << 30;
        if (!down) lp |= (1u << 30) | (1u << 31);
        unsigned msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        Post(target, msg, (WinParam)vk, (WinLong)lp);
        break;
    }
    case SDL_TEXTINPUT: {
        // One WM_CHAR per code point (UTF-32 in wParam).
        const unsigned char* s = (const unsigned char*)e.text.text;
        while (*s && target) {
            uint32_t c = *s++;
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (extra) c &= (0x3F >> extra);
            for (int i = 0; i < extra && *s; ++i) c = (c << 6) | (*s++ & 0x3F);
            Post(target, WM_CHAR, c, 1);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        if (target) Post(target, WM_MOUSEMOVE, KeyFlagsNow(), Win_MakeLong(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int flag = ButtonFlag(e.button.button);
        if (!flag || !target) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down) g_mouseButtons |= flag; else g_mouseButtons &= ~flag;
        unsigned base = flag == MK_LBUTTON ? WM_LBUTTONDOWN : flag == MK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        unsigned msg = down ? (e.button.clicks == 2 ? base + 2 : base) : base + 1;
        Post(target, msg, KeyFlagsNow(), Win_MakeLong(e.button.x, e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (!target) break;
        int delta = e.wheel.y * WHEEL_DELTA;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        int wx = g_main ? g_main->x : 0, wy = g_main ? g_main->y : 0;
        Post(target, WM_MOUSEWHEEL, (WinParam)Win_MakeLong(KeyFlagsNow(), delta), Win_MakeLong(mx + wx, my + wy));
        break;
    }
    default:
        break;
    }
}
}  // namespace

// ---- windows ----
bool Win_ClassRegister(const char* className, WinProc proc) {
    g_classes[className] = proc;
    return true;
}

WinHandle Win_WindowCreate(const char* className, const char* title, int x, int y, int width, int height,
                           WinHandle parent, bool mainWindow) {
    auto cls = g_classes.find(className ? className : "");
    auto rec = std::make_unique<WinWindowRec>();
    rec->className = className ? className : "";
    rec->title = title ? title : "";
    rec->proc = cls != g_classes.end() ? cls->second : nullptr;
    rec->parent = parent;
    rec->x = x; rec->y = y; rec->width = width; rec->height = height;
    if (mainWindow && !g_main) {
        if (!VideoInit()) return nullptr;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_Window* w = SDL_CreateWindow(rec->title.c_str(), x < 0 ? SDL_WINDOWPOS_CENTERED : x,
                                         y < 0 ? SDL_WINDOWPOS_CENTERED : y, width, height,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!w) {
            Report((std::string("SDL: window cannot be created: ") + SDL_GetError()).c_str());
            return nullptr;
        }
        rec->native = w;
        SDL_GetWindowPosition(w, &rec->x, &rec->y);
        SDL_GetWindowSize(w, &rec->width, &rec->height);
    }
    WinHandle h = rec.get();
    g_windows.push_back(std::move(rec));
    if (mainWindow && !g_main) g_main = h;
    if (h->proc) Win_MessageSend(h, WM_CREATE, 0, 0);
    return h;
}

void Win_WindowDestroy(WinHandle window) {
    WinWindowRec* r = Rec(window);
    if (!r) return;
    if (r->proc) r->proc(window, WM_DESTROY, 0, 0);
    r->alive = false;
    if (r->native) { SDL_DestroyWindow(r->native); r->native = nullptr; }
    if (g_capture == window) g_capture = nullptr;
    if (g_main == window) g_main = nullptr;
    for (auto& w : g_windows)
        if (w->alive && w->parent == window) Win_WindowDestroy(w.get());
}

bool Win_WindowExists(WinHandle window) { return Rec(window) != nullptr; }
WinHandle Win_MainWindow() { return g_main; }
const char* Win_WindowClassName(WinHandle window) { return Rec(window) ? window->className.c_str() : ""; }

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
    *rect = {0, 0, r->width, r->height};
    return true;
}

void Win_WindowMove(WinHandle window, int x, int y, int width, int height, bool repaint) {
    WinWindowRec* r = Rec(window);
    if (!r) return;
    if (r->native) {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(r->native, &top, &left, &bottom, &right);
        int cw = width - left - right, ch = height - top - bottom;
        if (cw < 1) cw = 1;
        if (ch < 1) ch = 1;
        SDL_SetWindowPosition(r->native, x + left, y + top);
        SDL_SetWindowSize(r->native, cw, ch);
        SDL_GetWindowPosition(r->native, &r->x, &r->y);
        SDL_GetWindowSize(r->native, &r->width, &r->height);
    } else {
        r->x = x; r->y = y; r->width = width; r->height = height;
    }
    if (repaint && r->proc) Post(window, WM_PAINT, 0, 0);
}

void Win_WindowShow(WinHandle window, bool show) {
    WinWindowRec* r = Rec(window);
    if (!r) return;
    r->visible = show;
    if (r->native) { if (show) SDL_ShowWindow(r->native); else SDL_HideWindow(r->native); }
}
bool Win_WindowVisible(WinHandle window) { return Rec(window) && window->visible; }
bool Win_WindowMinimised(WinHandle window) {
    WinWindowRec* r = Rec(window);
    return r && r->native && (SDL_GetWindowFlags(r->native) & SDL_WINDOW_MINIMIZED);
}
void* Win_WindowUserData(WinHandle window) { return Rec(window) ? window->user : nullptr; }
void Win_WindowUserDataSet(WinHandle window, void* data) { if (Rec(window)) window->user = data; }
void* Win_NativeWindow(WinHandle window) { return Rec(window) ? window->native : nullptr; }

// ---- messages ----
void Win_EventsPump() {
    if (!g_videoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) TranslateEvent(e);
}

bool Win_MessagePeek(WinMsg* msg, bool remove) {
    Win_EventsPump();
    if (g_queue.empty()) return false;
    if (msg) *msg = g_queue.front();
    if (remove) g_queue.pop_front();
    return true;
}

bool Win_MessageGet(WinMsg* msg) {
    for (;;) {
        if (Win_MessagePeek(msg, true)) return msg->message != WM_QUIT;
        if (g_videoUp) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 10)) TranslateEvent(e);
        } else {
            Plat_Sleep(1);
        }
    }
}

void Win_MessageTranslate(const WinMsg*) {}   // characters arrive as WM_CHAR already

WinLong Win_MessageDispatch(const WinMsg* msg) {
    if (!msg) return 0;
    WinWindowRec* r = Rec(msg->window);
    if (!r || !r->proc) return 0;
    return r->proc(msg->window, msg->message, msg->wParam, msg->lParam);
}

void Win_MessagePost(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    Post(window, message, wParam, lParam);
}

WinLong Win_MessageSend(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    WinWindowRec* r = Rec(window);
    if (!r) return 0;
    if (!r->proc) return Win_DefaultProc(window, message, wParam, lParam);
    return r->proc(window, message, wParam, lParam);
}

void Win_QuitPost(int exitCode) { Post(nullptr, WM_QUIT, (WinParam)exitCode, 0); }

WinLong Win_DefaultProc(WinHandle window, unsigned message, WinParam, WinLong) {
    if (message == WM_CLOSE) Win_WindowDestroy(window);
    return 0;
}

// ---- mouse and cursor ----
void Win_CaptureSet(WinHandle window) {
    g_capture = window;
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

void Win_CursorClip(const WinRect* rect) {
    if (!g_main || !g_main->native) return;
    if (!rect) { SDL_SetWindowMouseRect(g_main->native, nullptr); return; }
    SDL_Rect r = {rect->left - g_main->x, rect->top - g_main->y, rect->right - rect->left, rect->bottom - rect->top};
    SDL_SetWindowMouseRect(g_main->native, &r);
}

bool Win_CursorPosGet(WinPoint* p) {
    if (!p || !g_videoUp) return false;
    SDL_GetGlobalMouseState(&p->x, &p->y);
    return true;
}

// ---- screen and program ----
void Win_ScreenSizeGet(int* width, int* height) {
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

void Win_ScreenSizeOverride(int width, int height) { g_screenW = width; g_screenH = height; }

const char* Win_ProgramPath() {
    if (!g_programOverride.empty()) return g_programOverride.c_str();
    if (g_programPath.empty()) {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        g_programPath = n > 0 ? std::string(buf, (size_t)n) : std::string("./program");
    }
    return g_programPath.c_str();
}

void Win_ProgramPathOverride(const char* path) { g_programOverride = path ? path : ""; }

bool Win_Headless() {
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    if (drv && (!std::strcmp(drv, "offscreen") || !std::strcmp(drv, "dummy"))) return true;
    return NoDisplay();
}

// ---- message boxes ----
namespace {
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
}  // namespace

int Win_MessageBox(WinHandle, const char* text, const char* caption, unsigned type) {
    unsigned kind = type & 0xF;
    int first = (kind == MB_YESNO || kind == MB_YESNOCANCEL) ? IDYES : IDOK;
    int answer = 0;
    const char* how = "scripted";
    if (!g_answers.empty()) {
        answer = AnswerCode(g_answers.front());
        g_answers.pop_front();
        if (!answer) answer = first;
    } else if (Win_Headless() || !VideoInit()) {
        answer = first;
        how = "default";
    } else {
        std::vector<SDL_MessageBoxButtonData> buttons;
        auto add = [&](int id, const char* label, bool deflt) {
            buttons.push_back({(Uint32)(deflt ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0), id, label});
        };
        switch (kind) {
        case MB_OKCANCEL: add(IDOK, "OK", true); add(IDCANCEL, "キャンセル", false); break;
        case MB_YESNO: add(IDYES, "はい", true); add(IDNO, "いいえ", false); break;
        case MB_YESNOCANCEL: add(IDYES, "はい", true); add(IDNO, "いいえ", false); add(IDCANCEL, "キャンセル", false); break;
        default: add(IDOK, "OK", true); break;
        }
        Uint32 flags = (type & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                     : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
        SDL_MessageBoxData data = {flags, g_main ? g_main->native : nullptr, caption ? caption : "", text ? text : "",
                                   (int)buttons.size(), buttons.data(), nullptr};
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) == 0 && pressed > 0) answer = pressed;
        else answer = kind == MB_OK ? IDOK : IDCANCEL;
        how = "user";
    }
    std::string line = std::string("MessageBox [") + (caption ? caption : "") + "] " + (text ? text : "") +
                       " -> " + AnswerName(answer) + " (" + how + ")";
    Report(line.c_str());
    return answer;
}

void Win_ScriptAnswerPush(const char* answer) { g_answers.push_back(answer ? answer : ""); }
void Win_ScriptAnswersClear() { g_answers.clear(); }
bool Win_ScriptAnswerPop(char* answer, int size) {
    if (g_answers.empty()) return false;
    if (answer && size > 0) std::snprintf(answer, (size_t)size, "%s", g_answers.front().c_str());
    g_answers.pop_front();
    return true;
}
void Win_ReportSinkSet(void (*sink)(const char*)) { g_sink = sink; }

// ---- tests ----
void Win_SynthEvent(WinSynthKind kind, int keyOrButton, int x, int y, bool repeat) {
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
        break;
    case WSYN_MOUSEDOWN:
    case WSYN_MOUSEUP:
        e.type = kind == WSYN_MOUSEDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = wid;
        e.button.button = (Uint8)keyOrButton;
        e.button.state = kind == WSYN_MOUSEDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x; e.button.y = y;
        break;
    case WSYN_MOUSEMOVE:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = wid;
        e.motion.x = x; e.motion.y = y;
        break;
    case WSYN_WHEEL:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = wid;
        e.wheel.y = keyOrButton;
        break;
    case WSYN_CLOSE:
        e.type = SDL_WINDOWEVENT; e.window.windowID = wid; e.window.event = SDL_WINDOWEVENT_CLOSE;
        break;
    case WSYN_FOCUS_GAINED:
    case WSYN_FOCUS_LOST:
        e.type = SDL_WINDOWEVENT; e.window.windowID = wid;
        e.window.event = kind == WSYN_FOCUS_GAINED ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        break;
    case WSYN_RESIZED:
        e.type = SDL_WINDOWEVENT; e.window.windowID = wid; e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = x; e.window.data2 = y;
        break;
    }
    // Translate at once: pushing through SDL would let SDL rewrite mouse state for a window it does not track.
    TranslateEvent(e);
}

void Win_Reset() {
    for (auto& w : g_windows)
        if (w->alive && w->native) { SDL_DestroyWindow(w->native); w->native = nullptr; }
    for (auto& w : g_windows) w->alive = false;
    g_main = nullptr;
    g_queue.clear();
    g_capture = nullptr;
    g_cursorCount = 0;
    g_answers.clear();
    g_mouseButtons = 0;
}
