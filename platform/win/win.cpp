// The window layer over SDL2: window records and classes, the message queue (post, send, peek, paint,
// timers when idle), focus, dropped files, capture and cursor, screen size and the program path. Event
// translation is win_events.cpp, message boxes win_msgbox.cpp. Leans on platform/win/gui for the interface.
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
#include "platform/win/menu.h"
#include "platform/win/win_internal.h"
#include "platform/win/win_layer.h"

namespace WinImpl {
// ---- state ----
std::map<std::string, WinProc> g_classes;
std::vector<std::unique_ptr<WinWindowRec>> g_windows;   // records stay until Win_Reset, so stale handles are safe
WinHandle g_main = nullptr;
std::deque<WinMsg> g_queue;
WinHandle g_capture = nullptr;
WinHandle g_focus = nullptr;
int g_cursorCount = 0;
int g_screenW = 0, g_screenH = 0;     // override
std::string g_programPath;
std::string g_programOverride;
std::deque<std::string> g_answers;
void (*g_sink)(const char*) = nullptr;
bool g_videoUp = false;
int g_mouseButtons = 0;               // MK_ flags of the buttons held
int g_guiButtons = 0;                 // MK_ flags of the buttons whose press went to the interface
WinHandle g_guiButtonWindow = nullptr;
int g_mouseX = 0, g_mouseY = 0;       // last cursor position, main window client coordinates
bool g_shift = false, g_ctrl = false, g_alt = false;
bool g_keyDown[256] = {};
bool g_maximised = false, g_minimised = false;
std::vector<std::unique_ptr<DropRec>> g_drops;
DropRec* g_dropOpen = nullptr;        // files of a drop still arriving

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

bool IsLayerWindow(WinHandle h) { return h && h != g_main && !h->native; }

WinHandle TopLevelOf(WinHandle h) {
    while (h && h->parent && h->parent != g_main) h = h->parent;
    return h;
}

void Post(WinHandle w, unsigned m, WinParam wp, WinLong lp) {
    g_queue.push_back(WinMsg{w, m, wp, lp, Plat_TimeMsGet(), WinPoint{g_mouseX, g_mouseY}});
}

bool Queued(WinHandle w, unsigned m) {
    for (const WinMsg& q : g_queue)
        if (q.window == w && q.message == m) return true;
    return false;
}
}  // namespace WinImpl

using namespace WinImpl;

namespace {
void BuiltinsEnsure() {
    static bool done = false;
    if (done) return;
    done = true;
    WinLayer_BuiltinClassesRegister();
}
}  // namespace

// ---- windows ----
bool Win_ClassRegister(const char* className, WinProc proc) {
    g_classes[className ? className : ""] = proc;
    return true;
}

WinHandle Win_WindowCreate(const char* className, const char* title, int x, int y, int width, int height,
                           WinHandle parent, bool mainWindow) {
    BuiltinsEnsure();
    auto cls = g_classes.find(className ? className : "");
    auto rec = std::make_unique<WinWindowRec>();
    rec->className = className ? className : "";
    rec->title = title ? title : "";
    rec->proc = cls != g_classes.end() ? cls->second : nullptr;
    rec->parent = Rec(parent);
    rec->x = x; rec->y = y; rec->width = width; rec->height = height;
    bool makeMain = mainWindow && !g_main;
    if (makeMain) {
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
        g_maximised = g_minimised = false;
    }
    WinHandle h = rec.get();
    g_windows.push_back(std::move(rec));
    if (makeMain) {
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
    return Rec(h);
}

void Win_WindowDestroy(WinHandle window) {
    WinWindowRec* r = Rec(window);
    if (!r) return;
    if (r->proc) r->proc(window, WM_DESTROY, 0, 0);
    for (auto& w : g_windows)
        if (w->alive && w->parent == window) Win_WindowDestroy(w.get());
    r->alive = false;
    if (r->native) { SDL_DestroyWindow(r->native); r->native = nullptr; }
    if (g_capture == window) g_capture = nullptr;
    if (g_guiButtonWindow == window) g_guiButtonWindow = nullptr;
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
        int cw = width - left - right, ch = height - top - bottom;
        if (cw < 1) cw = 1;
        if (ch < 1) ch = 1;
        SDL_SetWindowPosition(r->native, x + left, y + top);
        SDL_SetWindowSize(r->native, cw, ch);
        SDL_GetWindowPosition(r->native, &r->x, &r->y);
        SDL_GetWindowSize(r->native, &r->width, &r->height);
    } else {
        // Windows inside the main window learn of the move at once, as a moved window does.
        bool moved = r->x != x || r->y != y, sized = r->width != width || r->height != height;
        r->x = x; r->y = y; r->width = width; r->height = height;
        if (sized) r->clientWidth = r->clientHeight = -1;
        if (moved) Win_MessageSend(window, WM_MOVE, 0, Win_MakeLong(x, y));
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
    WinWindowRec* r = Rec(window);
    return r && r->native && (SDL_GetWindowFlags(r->native) & SDL_WINDOW_MINIMIZED);
}
void* Win_WindowUserData(WinHandle window) { return Rec(window) ? window->user : nullptr; }
void Win_WindowUserDataSet(WinHandle window, void* data) { if (Rec(window)) window->user = data; }
void* Win_NativeWindow(WinHandle window) { return Rec(window) ? window->native : nullptr; }

// ---- the interface's side ----
void WinLayer_TopLevelList(std::vector<WinHandle>* out) {
    out->clear();
    for (auto& w : g_windows)
        if (w->alive && w.get() != g_main && !w->native && (!w->parent || w->parent == g_main)) out->push_back(w.get());
}

void WinLayer_ChildList(WinHandle parent, std::vector<WinHandle>* out) {
    out->clear();
    for (auto& w : g_windows)
        if (w->alive && w->parent == parent && parent) out->push_back(w.get());
}

void WinLayer_RectSetByUser(WinHandle window, int x, int y, int width, int height) {
    // The window's procedure bounds what the user may drag it to, as WM_GETMINMAXINFO does.
    WinMinMaxInfo info{};
    Win_MessageSend(window, WM_GETMINMAXINFO, 0, (WinLong)(intptr_t)&info);
    if (!Rec(window)) return;
    if (info.minTrackSize.x > 0 && width < info.minTrackSize.x) width = info.minTrackSize.x;
    if (info.minTrackSize.y > 0 && height < info.minTrackSize.y) height = info.minTrackSize.y;
    if (info.maxTrackSize.x > 0 && width > info.maxTrackSize.x) width = info.maxTrackSize.x;
    if (info.maxTrackSize.y > 0 && height > info.maxTrackSize.y) height = info.maxTrackSize.y;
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
            if (g_dropOpen == g_drops[i].get()) g_dropOpen = nullptr;
            g_drops.erase(g_drops.begin() + (long)i);
            return;
        }
}

// ---- messages ----
// Paint comes when nothing else waits, once per window however often it was asked for.
static bool PaintTake(WinMsg* msg, bool remove) {
    for (auto& w : g_windows) {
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
    if (g_queue.empty()) return PaintTake(msg, remove);
    if (msg) *msg = g_queue.front();
    if (remove) g_queue.pop_front();
    return true;
}

bool Win_MessageGet(WinMsg* msg) {
    WinMsg local;
    if (!msg) msg = &local;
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

void Win_CursorVisibleSet(bool visible) {
    if (g_videoUp) SDL_ShowCursor(visible && g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void Win_CursorClip(const WinRect* rect) {
    if (!g_main || !g_main->native) return;
    if (!rect) { SDL_SetWindowMouseRect(g_main->native, nullptr); return; }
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

void Win_Reset() {
    Dlg_Reset();
    Menu_Reset();
    for (auto& w : g_windows)
        if (w->alive && w->native) { SDL_DestroyWindow(w->native); w->native = nullptr; }
    for (auto& w : g_windows) w->alive = false;
    g_main = nullptr;
    g_focus = nullptr;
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
