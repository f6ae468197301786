// The interface inside the main window: the ImGui context and its frame at present time, the layer
// windows drawn as ImGui windows, input trickled into ImGui one change per frame (so a press and its
// release never fall into the same frame), the hit test the window layer routes by, modal loops and the
// ImGui message box, the CP932 font, and the test driving.
#include "platform/win/gui.h"
#include "platform/win/font_cache.h"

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
#include "platform/win/win_layer.h"

// ---- types ----
namespace {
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

struct BoxState {
    std::string text, caption;
    unsigned type = 0;
    int result = 0;
    bool opened = false;
};

// ---- state ----
ImGuiContext* g_ctx = nullptr;
bool g_fontBuilt = false;
std::vector<ImWchar> g_ranges;               // the font's glyph ranges; the atlas keeps a pointer to them
std::vector<unsigned> g_cp932;               // every CP932 character's code point
GfxDevice* g_device = nullptr;               // the device that last presented into the main window
void* g_context = nullptr;                   // and its GL context
std::map<std::string, GuiDrawFn> g_drawers;
std::map<WinHandle, WindowState> g_states;
std::vector<std::pair<ImGuiWindow*, WinHandle>> g_drawnWindows;
std::vector<InputEvent> g_input;
std::vector<ModalEntry*> g_modals;
bool g_drewLastFrame = false;
bool g_inFrame = false;                      // inside the interface's frame: no window procedure runs there
struct UserMove {
    WinHandle window;
    int x, y, width, height;
};
std::vector<UserMove> g_userMoves;           // told to the windows once the frame is drawn
int64_t g_lastCounter = 0;
void (*g_testModalHook)(int) = nullptr;

ImFontAtlas& Atlas() {
    static ImFontAtlas atlas;
    return atlas;
}

// ---- internal helpers ----
// Every character of code page 932 (single bytes and the two-byte plane), by code point. The user-defined
// area maps to private-use code points no font has glyphs for: left out.
void Cp932Collect() {
    if (!g_cp932.empty()) return;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == (iconv_t)-1) return;
    auto one = [&](const char* in, size_t n) {
        char out[16];
        char* src = const_cast<char*>(in);
        char* dst = out;
        size_t srcLeft = n, dstLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1 || srcLeft != 0) return;
        if (sizeof out - dstLeft != 4) return;
        uint32_t c;
        std::memcpy(&c, out, 4);
        if (c < 0x20 || c == 0x7F || (c >= 0xE000 && c <= 0xF8FF) || c > 0xFFFF) return;
        g_cp932.push_back(c);
    };
    for (int b = 0x20; b < 0x100; ++b) {
        char c = (char)b;
        one(&c, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            char c[2] = {(char)lead, (char)trail};
            one(c, 2);
        }
    }
    iconv_close(cd);
    std::sort(g_cp932.begin(), g_cp932.end());
    g_cp932.erase(std::unique(g_cp932.begin(), g_cp932.end()), g_cp932.end());
}

// The first of the named faces that has the character `needed`.
std::string FontFileFind(std::initializer_list<const char*> names, unsigned needed) {
    std::string found;
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    if (!cfg) return found;
    for (const char* name : names) {
        FcPattern* pat = FcNameParse((const FcChar8*)name);
        if (!pat) continue;
        FcConfigSubstitute(cfg, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        if (FcPattern* m = FcFontMatch(cfg, pat, &res)) {
            FcCharSet* cs = nullptr;
            FcChar8* file = nullptr;
            bool has = FcPatternGetCharSet(m, FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetHasChar(cs, needed);
            if (has && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) found = (const char*)file;
            FcPatternDestroy(m);
        }
        FcPatternDestroy(pat);
        if (!found.empty()) break;
    }
    FcConfigDestroy(cfg);
    return found;
}

void FontBuild() {
    if (g_fontBuilt) return;
    g_fontBuilt = true;
    std::string cache = FontCache_Path();
    if (FontCache_Load(&Atlas(), cache)) return;   // built by an earlier start from the same font files
    Cp932Collect();
    g_ranges.clear();
    for (size_t i = 0; i < g_cp932.size();) {
        size_t j = i;
        while (j + 1 < g_cp932.size() && g_cp932[j + 1] == g_cp932[j] + 1) ++j;
        g_ranges.push_back((ImWchar)g_cp932[i]);
        g_ranges.push_back((ImWchar)g_cp932[j]);
        i = j + 1;
    }
    g_ranges.push_back(0);
    ImFontAtlas& atlas = Atlas();
    atlas.TexDesiredWidth = 2048;
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    // Full hinting squeezes thin strokes such as the underscore to nothing at this size.
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    // The Japanese Gothic face (a face with kanji at least); a Western face fills the few symbols it
    // lacks (IPA Gothic has no U+2211), since merged glyphs never replace the first face's own.
    std::string file = FontFileFind({"IPAGothic:lang=ja", "sans-serif:lang=ja"}, 0x8868);
    std::string extra = FontFileFind({"DejaVu Sans", "sans-serif"}, 0x2211);
    bool ok = false;
    if (!file.empty() && g_ranges.size() > 1) {
        ImFontConfig cfg;
        cfg.OversampleH = cfg.OversampleV = 1;
        ok = atlas.AddFontFromFileTTF(file.c_str(), 16.0f, &cfg, g_ranges.data()) != nullptr;
        if (ok && !extra.empty() && extra != file) {
            ImFontConfig merge;
            merge.OversampleH = merge.OversampleV = 1;
            merge.MergeMode = true;
            atlas.AddFontFromFileTTF(extra.c_str(), 16.0f, &merge, g_ranges.data());
        }
        ok = ok && atlas.Build();
        std::vector<std::string> files = {file};
        if (!extra.empty() && extra != file) files.push_back(extra);
        if (ok) FontCache_Save(atlas, files, cache);
    }
    if (!ok) {
        Win_ReportLine(("GUI: no Japanese font found (" + (file.empty() ? std::string("fontconfig") : file) +
                        "); the interface uses its built-in font").c_str());
        atlas.Clear();
        atlas.AddFontDefault();
        atlas.Build();
    }
}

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

bool Drawable(WinHandle w) {
    if (!Win_WindowVisible(w)) return false;
    if (g_drawers.count(Win_WindowClassName(w))) return true;
    std::vector<WinHandle> kids;
    WinLayer_ChildList(w, &kids);
    for (WinHandle k : kids)
        if (g_drawers.count(Win_WindowClassName(k))) return true;
    return false;
}

bool AnythingToDraw() {
    if (!g_modals.empty()) return true;
    std::vector<WinHandle> tops;
    WinLayer_TopLevelList(&tops);
    for (WinHandle w : tops)
        if (Drawable(w)) return true;
    return false;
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

// One layer window and its children as an ImGui window. Its rectangle is the window's own; when the
// user moves or resizes it, the window follows.
void LayerWindowDraw(WinHandle h, const ImVec2& display) {
    WindowState& s = g_states[h];
    WinRect r{};
    Win_WindowRectGet(h, &r);
    bool changed = !s.applied || r.left != s.record.left || r.top != s.record.top || r.right != s.record.right ||
                   r.bottom != s.record.bottom;
    if (changed) {
        // A window taller or wider than the screen is shown cut to it (the log is as tall as the monitor).
        float w = (float)(r.right - r.left), hgt = (float)(r.bottom - r.top);
        if (r.left < display.x && w > display.x - (float)r.left) w = display.x - (float)r.left;
        if (r.top < display.y && hgt > display.y - (float)r.top) hgt = display.y - (float)r.top;
        s.appliedPos = ImVec2((float)r.left, (float)r.top);
        s.appliedSize = ImVec2(std::max(w, 32.0f), std::max(hgt, 32.0f));
        s.record = r;
        s.applied = true;
        ImGui::SetNextWindowPos(s.appliedPos, ImGuiCond_Always);
        ImGui::SetNextWindowSize(s.appliedSize, ImGuiCond_Always);
    }
    if (s.focusRequest) {
        ImGui::SetNextWindowFocus();
        s.focusRequest = false;
    }
    char name[320];
    std::snprintf(name, sizeof name, "%s###zqwin%p", Win_WindowTitle(h), (void*)h);
    bool open = true;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    bool shown = ImGui::Begin(name, &open, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                               ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    s.drawn = false;
    if (shown) {
        ImVec2 origin = ImGui::GetCursorScreenPos();
        ImVec2 avail = ImGui::GetContentRegionAvail();
        s.drawn = true;
        s.clientX = (int)origin.x;
        s.clientY = (int)origin.y;
        WinLayer_ClientSizeSet(h, (int)avail.x, (int)avail.y);
        auto own = g_drawers.find(Win_WindowClassName(h));
        if (own != g_drawers.end()) own->second(h, (int)avail.x, (int)avail.y);
        std::vector<WinHandle> kids;
        WinLayer_ChildList(h, &kids);
        for (WinHandle k : kids) {
            auto d = g_drawers.find(Win_WindowClassName(k));
            if (d == g_drawers.end() || !Win_WindowVisible(k)) continue;
            WinRect kr{};
            Win_WindowRectGet(k, &kr);
            float kw = std::min((float)(kr.right - kr.left), avail.x - (float)kr.left);
            float kh = std::min((float)(kr.bottom - kr.top), avail.y - (float)kr.top);
            if (kw < 1 || kh < 1) continue;
            WindowState& ks = g_states[k];
            ks.drawn = true;
            ks.clientX = (int)origin.x + kr.left;
            ks.clientY = (int)origin.y + kr.top;
            ImGui::SetCursorScreenPos(ImVec2(origin.x + (float)kr.left, origin.y + (float)kr.top));
            ImGui::PushID(k);
            d->second(k, (int)kw, (int)kh);
            ImGui::PopID();
        }
        g_drawnWindows.emplace_back(ImGui::GetCurrentWindow(), h);
    }
    ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImGui::End();
    if (pos.x != s.appliedPos.x || pos.y != s.appliedPos.y || size.x != s.appliedSize.x || size.y != s.appliedSize.y) {
        s.appliedPos = pos;
        s.appliedSize = size;
        s.record = {(int)pos.x, (int)pos.y, (int)(pos.x + size.x), (int)(pos.y + size.y)};
        g_userMoves.push_back({h, (int)pos.x, (int)pos.y, (int)size.x, (int)size.y});
    }
    if (!open) Win_MessagePost(h, WM_CLOSE, 0, 0);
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
    ImGui::NewFrame();
    std::vector<WinHandle> tops;
    WinLayer_TopLevelList(&tops);
    for (WinHandle w : tops)
        if (Drawable(w)) LayerWindowDraw(w, io.DisplaySize);
    // Modal elements draw in the order they opened; one that finished stops being drawn.
    for (size_t i = 0; i < g_modals.size(); ++i)
        if (!g_modals[i]->done) g_modals[i]->done = g_modals[i]->frame(g_modals[i]->state);
    ImGui::Render();
    GuiRender_Draw(ImGui::GetDrawData(), width, height);
    g_drewLastFrame = true;
    g_inFrame = false;
    // Windows the user moved or resized learn of it now, outside the frame.
    std::vector<UserMove> moves;
    moves.swap(g_userMoves);
    for (const UserMove& m : moves)
        if (Win_WindowExists(m.window)) {
            WinLayer_RectSetByUser(m.window, m.x, m.y, m.width, m.height);
            auto it = g_states.find(m.window);
            if (it != g_states.end()) Win_WindowRectGet(m.window, &it->second.record);
        }
}

bool BoxFrame(void* p) {
    BoxState* b = static_cast<BoxState*>(p);
    char id[320];
    std::snprintf(id, sizeof id, "%s###zqbox%p", b->caption.c_str(), p);
    if (!b->opened) {
        ImGui::OpenPopup(id);
        b->opened = true;
    }
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
        return b->result != 0;
    ImGui::PushTextWrapPos(std::max(320.0f, io.DisplaySize.x * 0.6f));
    ImGui::TextUnformatted(b->text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    struct Btn { int id; const char* label; };
    std::vector<Btn> buttons;
    switch (b->type & 0xF) {
    case MB_OKCANCEL: buttons = {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}}; break;
    case MB_YESNO: buttons = {{IDYES, "はい"}, {IDNO, "いいえ"}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, "はい"}, {IDNO, "いいえ"}, {IDCANCEL, "キャンセル"}}; break;
    default: buttons = {{IDOK, "OK"}}; break;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) ImGui::SameLine();
        if (ImGui::Button(buttons[i].label, ImVec2(96, 0))) b->result = buttons[i].id;
    }
    if (!b->result && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
        if (ImGui::IsKeyPressed(VK_RETURN, false)) b->result = buttons[0].id;
        else if (ImGui::IsKeyPressed(VK_ESCAPE, false)) {
            for (const Btn& btn : buttons)
                if (btn.id == IDCANCEL) b->result = IDCANCEL;
            if ((b->type & 0xF) == MB_OK) b->result = IDOK;
        }
    }
    if (b->result) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return b->result != 0;
}
}  // namespace

// ---- drawing of layer windows ----
void Gui_ClassDrawSet(const char* className, GuiDrawFn draw) {
    if (!className) return;
    if (draw) g_drawers[className] = draw;
    else g_drawers.erase(className);
}

// ---- modal elements ----
bool Gui_ModalActive() { return !g_modals.empty(); }

bool Gui_ModalRun(GuiModalFrameFn frame, void* state) {
    if (!frame || g_inFrame || !Gui_Available()) return false;
    ModalEntry entry{frame, state, false};
    g_modals.push_back(&entry);
    bool closeMain = false, quit = false;
    WinParam quitCode = 0;
    int frameNumber = 0;
    while (!entry.done) {
        WinMsg m;
        while (Win_MessagePeek(&m, true)) {
            if (m.message == WM_QUIT) {
                quit = true;
                quitCode = m.wParam;
                break;
            }
            // The owner is disabled while the element is up: its close waits.
            if (m.message == WM_CLOSE && m.window == Win_MainWindow()) {
                closeMain = true;
                continue;
            }
            Win_MessageTranslate(&m);
            Win_MessageDispatch(&m);
        }
        if (quit || !Gui_Present()) break;
        ++frameNumber;
        if (g_testModalHook) g_testModalHook(frameNumber);
        else Plat_Sleep(1);
    }
    g_modals.erase(std::remove(g_modals.begin(), g_modals.end(), &entry), g_modals.end());
    if (closeMain && Win_MainWindow()) Win_MessagePost(Win_MainWindow(), WM_CLOSE, 0, 0);
    if (quit) Win_QuitPost((int)quitCode);
    return entry.done;
}

int Gui_MessageBox(const char* text, const char* caption, unsigned type) {
    BoxState box;
    box.text = text ? text : "";
    box.caption = caption ? caption : "";
    box.type = type;
    Gui_ModalRun(BoxFrame, &box);
    return box.result;
}

// ---- presenting ----
bool Gui_Available() {
    return g_device && Win_MainWindow() && g_context && SDL_GL_GetCurrentContext() == g_context;
}

bool Gui_Present() {
    if (!Gui_Available()) return false;
    return Gfx_Present(g_device, nullptr, nullptr, nullptr) == GFX_OK;
}

// ---- the window layer's side ----
void Gui_Install() { Gfx_GuiDrawHookSet(FrameHook); }

void Gui_MainWindowGone() {
    g_device = nullptr;
    g_context = nullptr;
    g_drewLastFrame = false;
    g_drawnWindows.clear();
    GuiRender_Forget();
}

void Gui_Reset() {
    Gui_MainWindowGone();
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

// ---- font ----
bool Gui_FontHasGlyph(unsigned codePoint) {
    FontBuild();
    ImFontAtlas& atlas = Atlas();
    if (atlas.Fonts.empty() || codePoint > 0xFFFF) return false;
    return atlas.Fonts[0]->FindGlyphNoFallback((ImWchar)codePoint) != nullptr;
}

int Gui_Cp932CodePoints(const unsigned** points) {
    Cp932Collect();
    if (points) *points = g_cp932.data();
    return (int)g_cp932.size();
}

// ---- tests ----
void Gui_TestFrames(int frames) {
    for (int i = 0; i < frames; ++i) Gui_Present();
}

void Gui_TestClick(int x, int y) {
    Win_SynthEvent(WSYN_MOUSEMOVE, 0, x, y);
    Gui_TestFrames(1);
    Win_SynthEvent(WSYN_MOUSEDOWN, 1, x, y);
    Gui_TestFrames(1);
    Win_SynthEvent(WSYN_MOUSEUP, 1, x, y);
    Gui_TestFrames(1);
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
