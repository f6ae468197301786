// What the interface modules (gui, gui_draw, gui_modal, gui_font, gui_test) share and nobody else: the
// ImGui context, the layer windows' draw states, the queued input and the modal elements. Main thread only.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/win/gui.h"

namespace GuiImpl {
struct WindowState {
    WinRect record{};              // the window's rectangle when last applied to ImGui
    ImVec2 appliedPos, appliedSize;
    bool applied = false;
    bool drawn = false;            // drawn in the last frame
    int clientX = 0, clientY = 0;  // client area origin, main window client coordinates
    bool focusRequest = false;
};

struct InputEvent {
    enum Kind { Pos, Button, Wheel, Key, Char, Mods, FocusDrop } kind;
    int a = 0, b = 0;
    float x = 0, y = 0;
};

struct ModalEntry {
    GuiModalFrameFn frame;
    void* state;
    bool done;
};

extern ImGuiContext* g_ctx;
extern GfxDevice* g_device;                  // the device that last presented into the main window
extern void* g_context;                      // and its GL context
extern std::map<std::string, GuiDrawFn> g_drawers;
extern std::map<WinHandle, WindowState> g_states;
extern std::vector<std::pair<ImGuiWindow*, WinHandle>> g_drawnWindows;
extern std::vector<InputEvent> g_input;
extern std::vector<ModalEntry*> g_modals;
extern bool g_drewLastFrame;
extern bool g_inFrame;                       // inside the interface's frame: no window procedure runs there
struct UserMove {
    WinHandle window;
    int x, y, width, height;
};
extern std::vector<UserMove> g_userMoves;    // told to the windows once the frame is drawn
extern void (*g_testModalHook)(int);
extern std::map<std::pair<const void*, int>, WinRect> g_itemRects;   // parts drawn in the last frame

// gui_menu.cpp
bool MenusToDraw();
void MainMenuBarDraw();
bool WindowMenuBarDraw(WinHandle window);   // inside the window's Begin, before its content
void PopupMenuDraw();
void MenuFrameEnd();                         // after the frame: the menu-loop messages

// gui_font.cpp
ImFontAtlas& Atlas();
void FontBuildStart();   // reads a kept atlas on a thread of its own (once; nothing when none is kept)
void FontBuild();        // the atlas, ready: waits for that thread, or makes it here
// gui_draw.cpp
bool AnythingToDraw();
bool Drawable(WinHandle w);
void LayerWindowDraw(WinHandle h, const ImVec2& display);
}  // namespace GuiImpl
