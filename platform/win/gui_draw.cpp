// The layer windows drawn as ImGui windows: which windows have something to draw, and one top-level
// window with its children in its rectangle, followed when the user moves or resizes it.
// Leans on win_layer.h for the window list and on the drawers registered by class.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/win/gui.h"
#include "platform/win/gui_internal.h"
#include "platform/win/menu.h"
#include "platform/win/win_layer.h"

namespace GuiImpl {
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
    if (!g_modals.empty() || MenusToDraw()) return true;
    std::vector<WinHandle> tops;
    WinLayer_TopLevelList(&tops);
    for (WinHandle w : tops)
        if (Drawable(w)) return true;
    return false;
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
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    if (Menu_WindowGet(h)) flags |= ImGuiWindowFlags_MenuBar;
    bool shown = ImGui::Begin(name, &open, flags);
    ImGui::PopStyleVar();
    s.drawn = false;
    if (shown) {
        WindowMenuBarDraw(h);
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
}  // namespace GuiImpl

using namespace GuiImpl;

// ---- drawing of layer windows ----
void Gui_ClassDrawSet(const char* className, GuiDrawFn draw) {
    if (!className) return;
    if (draw) g_drawers[className] = draw;
    else g_drawers.erase(className);
}
