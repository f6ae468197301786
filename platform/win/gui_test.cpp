// The one place that drives the interface in tests: frames, clicks, keys and typing through the window
// layer's synthetic events, and reads of what the main window shows.
#include <imgui.h>
#include <imgui_internal.h>

#include "platform/gfx/gui_render.h"
#include "platform/win/gui.h"
#include "platform/win/gui_internal.h"

using namespace GuiImpl;

// ---- tests ----
void Gui_TestFrames(int frames) {
    for (int i = 0; i < frames; ++i) Gui_Present();
}

void Gui_TestClick(int x, int y) { Gui_TestClickButton(x, y, 1, 1); }

void Gui_TestClickButton(int x, int y, int button, int clicks) {
    Win_SynthEvent(WSYN_MOUSEMOVE, 0, x, y);
    Gui_TestFrames(1);
    // A double click is a first click and a second press the system counts as the second.
    for (int i = 1; i <= clicks; ++i) {
        Win_SynthEvent(WSYN_MOUSEDOWN, button, x, y, false, i);
        Gui_TestFrames(1);
        Win_SynthEvent(WSYN_MOUSEUP, button, x, y);
        Gui_TestFrames(1);
    }
}

void Gui_TestKey(int scancode) {
    Win_SynthEvent(WSYN_KEYDOWN, scancode, 0, 0);
    Gui_TestFrames(1);
    Win_SynthEvent(WSYN_KEYUP, scancode, 0, 0);
    Gui_TestFrames(1);
}

void Gui_TestType(const char* utf8) {
    Win_SynthText(utf8);
    Gui_TestFrames(1);
}

void Gui_TestModalHookSet(void (*hook)(int)) { g_testModalHook = hook; }

bool Gui_TestWindowRead(int x, int y, int width, int height, uint8_t* bgra) {
    if (!Gui_Available()) return false;
    WinRect rc{};
    Win_ClientRectGet(Win_MainWindow(), &rc);
    if (x + width > rc.right) return false;
    return GuiRender_WindowRead(x, y, width, height, rc.bottom, bgra);
}

bool Gui_TestTopWindowRect(WinRect* rect) {
    if (!g_ctx || !g_drewLastFrame || !rect) return false;
    ImGuiContext& g = *g_ctx;
    for (int i = g.Windows.Size - 1; i >= 0; --i) {
        ImGuiWindow* w = g.Windows[i];
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
        const ImRect& r = w->OuterRectClipped;
        *rect = {(int)r.Min.x, (int)r.Min.y, (int)r.Max.x, (int)r.Max.y};
        return true;
    }
    return false;
}

bool Gui_TestItemRect(const void* owner, int part, WinRect* rect) {
    auto it = g_itemRects.find({owner, part});
    if (it == g_itemRects.end() || !g_drewLastFrame) return false;
    if (rect) *rect = it->second;
    return true;
}
