// The interface inside the main window: the ImGui context and its frame at present time, input trickled
// into ImGui one change per frame (so a press and its release never fall into the same frame), the hit
// test the window layer routes by. Layer window drawing is gui_draw.cpp, modal elements gui_modal.cpp,
// the font gui_font.cpp, the test driving gui_test.cpp.
#include "platform/win/gui.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/gui_render.h"
#include "platform/win/clock.h"
#include "platform/win/controls_internal.h"
#include "platform/win/gui_internal.h"
#include "platform/win/win_layer.h"

using namespace GuiImpl;

// ---- state ----
namespace GuiImpl {
ImGuiContext* g_ctx = nullptr;
GfxDevice* g_device = nullptr;
void* g_context = nullptr;
std::map<std::string, GuiDrawFn> g_drawers;
std::map<WinHandle, WindowState> g_states;
std::vector<std::pair<ImGuiWindow*, WinHandle>> g_drawnWindows;
std::vector<InputEvent> g_input;
std::vector<ModalEntry*> g_modals;
bool g_drewLastFrame = false;
bool g_inFrame = false;
std::vector<UserMove> g_userMoves;
void (*g_testModalHook)(int) = nullptr;
std::map<std::pair<const void*, int>, WinRect> g_itemRects;
}  // namespace GuiImpl

namespace {
int64_t g_lastCounter = 0;

// ---- internal helpers ----
void KeyMapSet(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = VK_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = VK_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = VK_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = VK_UP;
    io.KeyMap[ImGuiKey_DownArrow] = VK_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = VK_PRIOR;
    io.KeyMap[ImGuiKey_PageDown] = VK_NEXT;
    io.KeyMap[ImGuiKey_Home] = VK_HOME;
    io.KeyMap[ImGuiKey_End] = VK_END;
    io.KeyMap[ImGuiKey_Insert] = VK_INSERT;
    io.KeyMap[ImGuiKey_Delete] = VK_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = VK_BACK;
    io.KeyMap[ImGuiKey_Space] = VK_SPACE;
    io.KeyMap[ImGuiKey_Enter] = VK_RETURN;
    io.KeyMap[ImGuiKey_Escape] = VK_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = -1;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
}

const char* ClipboardGet(void*) {
    static std::string text;
    char* t = SDL_GetClipboardText();
    text = t ? t : "";
    SDL_free(t);
    return text.c_str();
}
void ClipboardSet(void*, const char* text) { SDL_SetClipboardText(text ? text : ""); }

void ContextEnsure() {
    if (g_ctx) {
        ImGui::SetCurrentContext(g_ctx);
        return;
    }
    FontBuild();
    g_ctx = ImGui::CreateContext(&Atlas());
    ImGui::SetCurrentContext(g_ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "zq-win";
    io.BackendRendererName = "zq-gfx";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    io.GetClipboardTextFn = ClipboardGet;
    io.SetClipboardTextFn = ClipboardSet;
    KeyMapSet(io);
    ImGui::StyleColorsLight();
    g_lastCounter = 0;
}


// Applies queued input up to the first change that must wait for the next frame: a second change of
// one button or key, or a move after a button changed (the click belongs where it happened).
void InputApply(ImGuiIO& io, bool all) {
    bool buttonChanged[3] = {false, false, false}, anyButton = false;
    std::vector<int> keysChanged;
    size_t n = 0;
    for (; n < g_input.size(); ++n) {
        const InputEvent& e = g_input[n];
        if (!all) {
            if (e.kind == InputEvent::Button && buttonChanged[e.a]) break;
            if (e.kind == InputEvent::Pos && anyButton) break;
            if (e.kind == InputEvent::Key && std::find(keysChanged.begin(), keysChanged.end(), e.a) != keysChanged.end())
                break;
        }
        switch (e.kind) {
        case InputEvent::Pos: io.MousePos = ImVec2(e.x, e.y); break;
        case InputEvent::Button:
            buttonChanged[e.a] = anyButton = true;
            io.MouseDown[e.a] = e.b != 0;
            break;
        case InputEvent::Wheel: io.MouseWheelH += e.x; io.MouseWheel += e.y; break;
        case InputEvent::Key:
            keysChanged.push_back(e.a);
            io.KeysDown[e.a] = e.b != 0;
            break;
        case InputEvent::Char: io.AddInputCharacter((unsigned)e.a); break;
        case InputEvent::Mods:
            io.KeyCtrl = (e.a & 1) != 0;
            io.KeyShift = (e.a & 2) != 0;
            io.KeyAlt = (e.a & 4) != 0;
            break;
        case InputEvent::FocusDrop:
            if (!all) {
                ImGui::FocusWindow(nullptr);
                ImGui::ClearActiveID();
            }
            break;
        }
    }
    g_input.erase(g_input.begin(), g_input.begin() + (long)n);
}

void InputPush(InputEvent e) {
    // Nobody draws the interface while there is nothing to show: keep the queue from growing.
    if (g_input.size() > 4096) g_input.erase(g_input.begin(), g_input.begin() + 2048);
    g_input.push_back(e);
}

// The frame of the interface, run by the device's present into the main window.
void FrameHook(GfxDevice* device, int width, int height) {
    g_device = device;
    g_context = SDL_GL_GetCurrentContext();
    g_drawnWindows.clear();
    if (!AnythingToDraw()) {
        g_drewLastFrame = false;
        if (g_ctx) {
            ImGui::SetCurrentContext(g_ctx);
            InputApply(ImGui::GetIO(), true);
        } else {
            g_input.clear();
        }
        return;
    }
    if (g_inFrame) return;   // a present from inside the frame draws no second one
    ContextEnsure();
    if (!GuiRender_Prepare(device)) return;
    g_inFrame = true;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2((float)width, (float)height);
    int64_t now = Plat_CounterGet(), freq = Plat_CounterFrequency();
    double dt = g_lastCounter && freq > 0 ? (double)(now - g_lastCounter) / (double)freq : 1.0 / 60.0;
    g_lastCounter = now;
    io.DeltaTime = dt > 1e-4 ? (float)dt : 1e-4f;
    InputApply(io, false);
    g_itemRects.clear();
    ImGui::NewFrame();
    MainMenuBarDraw();
    std::vector<WinHandle> tops;
    WinLayer_TopLevelList(&tops);
    for (WinHandle w : tops)
        if (Drawable(w)) LayerWindowDraw(w, io.DisplaySize);
    // Modal elements draw in the order they opened; one that finished stops being drawn.
    for (size_t i = 0; i < g_modals.size(); ++i)
        if (!g_modals[i]->done) g_modals[i]->done = g_modals[i]->frame(g_modals[i]->state);
    PopupMenuDraw();
    ImGui::Render();
    GuiRender_Draw(ImGui::GetDrawData(), width, height);
    g_drewLastFrame = true;
    g_inFrame = false;
    // Windows the user moved or resized learn of it now, outside the frame.
    MenuFrameEnd();
    std::vector<UserMove> moves;
    moves.swap(g_userMoves);
    for (const UserMove& m : moves)
        if (Win_WindowExists(m.window)) {
            WinLayer_RectSetByUser(m.window, m.x, m.y, m.width, m.height);
            auto it = g_states.find(m.window);
            if (it != g_states.end()) Win_WindowRectGet(m.window, &it->second.record);
        }
}
}  // namespace

// ---- presenting ----
bool Gui_Available() {
    return g_device && Win_MainWindow() && g_context && SDL_GL_GetCurrentContext() == g_context;
}

bool Gui_Present() {
    if (!Gui_Available()) return false;
    return Gfx_Present(g_device, nullptr, nullptr, nullptr) == GFX_OK;
}

bool Gui_PresentAgain() {
    if (!Gui_Available()) return false;
    return Gfx_PresentAgain(g_device) == GFX_OK;
}

// ---- the window layer's side ----
void Gui_Install() {
    Gfx_GuiDrawHookSet(FrameHook);
    // A kept atlas is read while the device and the program start; the first frame that draws the
    // interface waits for it.
    FontBuildStart();
}

void Gui_MainWindowGone() {
    g_device = nullptr;
    g_context = nullptr;
    g_drewLastFrame = false;
    g_drawnWindows.clear();
    GuiRender_Forget();
}

void Gui_Reset() {
    Gui_MainWindowGone();
    GuiControls_Reset();
    g_inFrame = false;
    g_userMoves.clear();
    if (g_ctx) {
        ImGui::DestroyContext(g_ctx);   // the atlas is ours and stays built
        g_ctx = nullptr;
    }
    g_states.clear();
    g_input.clear();
    g_modals.clear();
    g_testModalHook = nullptr;
    g_itemRects.clear();
}

void Gui_ItemRectRecord(const void* owner, int part) {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    g_itemRects[{owner, part}] = {(int)a.x, (int)a.y, (int)b.x, (int)b.y};
}

void Gui_RectRecord(const void* owner, int part, int left, int top, int right, int bottom) {
    g_itemRects[{owner, part}] = {left, top, right, bottom};
}

void Gui_InputMouseMove(int x, int y) {
    InputEvent e{InputEvent::Pos};
    e.x = x == INT_MIN ? -FLT_MAX : (float)x;
    e.y = y == INT_MIN ? -FLT_MAX : (float)y;
    InputPush(e);
}

void Gui_InputMouseButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    InputEvent e{InputEvent::Button};
    e.a = button;
    e.b = down;
    InputPush(e);
}

void Gui_InputWheel(float x, float y) {
    InputEvent e{InputEvent::Wheel};
    e.x = x;
    e.y = y;
    InputPush(e);
}

void Gui_InputKey(int virtualKey, bool down) {
    if (virtualKey <= 0 || virtualKey >= 512) return;
    InputEvent e{InputEvent::Key};
    e.a = virtualKey;
    e.b = down;
    InputPush(e);
}

void Gui_InputModifiers(bool ctrl, bool shift, bool alt) {
    InputEvent e{InputEvent::Mods};
    e.a = (ctrl ? 1 : 0) | (shift ? 2 : 0) | (alt ? 4 : 0);
    InputPush(e);
}

void Gui_InputChar(unsigned codePoint) {
    if (codePoint < 0x20 || codePoint == 0x7F) return;
    InputEvent e{InputEvent::Char};
    e.a = (int)codePoint;
    InputPush(e);
}

void Gui_InputFocusDrop() { InputPush(InputEvent{InputEvent::FocusDrop}); }

bool Gui_HitTest(int x, int y, WinHandle* window) {
    if (window) *window = nullptr;
    if (!g_ctx || !g_drewLastFrame) return false;
    ImVec2 p((float)x, (float)y);
    ImGuiContext& g = *g_ctx;
    for (int i = g.Windows.Size - 1; i >= 0; --i) {
        ImGuiWindow* w = g.Windows[i];
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_ChildWindow) ||
            (w->Flags & ImGuiWindowFlags_NoMouseInputs))
            continue;
        if (!w->OuterRectClipped.Contains(p)) continue;
        // A popup belongs to the window that opened it.
        for (ImGuiWindow* cur = w; cur && window && !*window; cur = cur->ParentWindow)
            for (auto& d : g_drawnWindows)
                if (d.first == cur->RootWindow) *window = d.second;
        return true;
    }
    return false;
}

bool Gui_WantsKeyboard() {
    if (!g_ctx || !g_drewLastFrame) return false;
    const ImGuiIO& io = g_ctx->IO;
    return io.WantCaptureKeyboard || io.WantTextInput;
}

bool Gui_ClientOrigin(WinHandle window, int* x, int* y) {
    auto it = g_states.find(window);
    if (it == g_states.end() || !it->second.drawn) return false;
    if (x) *x = it->second.clientX;
    if (y) *y = it->second.clientY;
    return true;
}

void Gui_WindowFocus(WinHandle window) { g_states[window].focusRequest = true; }

void Gui_WindowForget(WinHandle window) {
    g_states.erase(window);
    for (auto& d : g_drawnWindows)
        if (d.second == window) d.second = nullptr;
}
