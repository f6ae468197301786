// What the window layer's own modules (win, win_events, win_msgbox) share and nobody else: the window
// records, the queue, the input state the event translation keeps, and the helpers all three use.
// Main thread only, apart from a window's `alive` flag.
#pragma once
#include <SDL.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/win.h"

struct WinWindowRec {
    std::string className;
    std::string title;
    WinProc proc = nullptr;
    WinHandle parent = nullptr;
    SDL_Window* native = nullptr;     // only the main window
    int x = 0, y = 0, width = 0, height = 0;
    int clientWidth = -1, clientHeight = -1;   // content area of a window drawn by the interface
    bool visible = true;
    std::atomic<bool> alive{true};    // the loader thread may send to a list box while windows close
    bool paintPending = false;
    bool acceptFiles = false;
    void* user = nullptr;
};

namespace WinImpl {
struct DropRec {
    std::vector<std::string> files;
};

extern std::map<std::string, WinProc> g_classes;
extern std::vector<std::unique_ptr<WinWindowRec>> g_windows;   // records stay until Win_Reset, so stale handles are safe
extern WinHandle g_main;
extern std::deque<WinMsg> g_queue;
extern WinHandle g_capture;
extern WinHandle g_focus;
extern int g_cursorCount;
extern int g_screenW, g_screenH;     // override
extern std::string g_programPath;
extern std::string g_programOverride;
extern std::deque<std::string> g_answers;
extern void (*g_sink)(const char*);
extern bool g_videoUp;
extern int g_mouseButtons;               // MK_ flags of the buttons held
extern int g_guiButtons;                 // MK_ flags of the buttons whose press went to the interface
extern WinHandle g_guiButtonWindow;
extern int g_mouseX, g_mouseY;           // last cursor position, main window client coordinates
extern bool g_shift, g_ctrl, g_alt;
extern bool g_keyDown[256];
extern bool g_maximised, g_minimised;
extern std::vector<std::unique_ptr<DropRec>> g_drops;
extern DropRec* g_dropOpen;              // files of a drop still arriving

void Report(const char* line);
bool VideoInit();
WinWindowRec* Rec(WinHandle h);
bool IsLayerWindow(WinHandle h);
WinHandle TopLevelOf(WinHandle h);
void Post(WinHandle w, unsigned m, WinParam wp, WinLong lp);
bool Queued(WinHandle w, unsigned m);
// win_events.cpp
void FocusTo(WinHandle w);
void TranslateEvent(const SDL_Event& e);
}  // namespace WinImpl
