// Menus drawn by the interface: the main window's menu bar across the top of the screen, a layer
// window's inside its frame, and the one tracked popup. A pick is kept until the frame is over and then
// made with Menu_Pick (WM_COMMAND to the owner); the menu-loop messages follow what was open.
// Leans on menu.h and the interface's frame (gui.cpp).
#include <imgui.h>

#include <map>
#include <set>
#include <vector>

#include "platform/win/gui.h"
#include "platform/win/gui_internal.h"
#include "platform/win/menu.h"

namespace {
struct PendingPick {
    WinMenu menu;
    WinHandle owner;
    int id;
};
std::vector<PendingPick> g_picks;
std::map<WinMenu, WinRect> g_titles;   // where each popup's title was last drawn closed
std::set<WinHandle> g_openNow, g_openBefore;
WinMenu g_popupShown = nullptr;   // the tracked popup ImGui was told to open
bool g_popupGone = false;

// One level of a menu: a bar's top row (`bar`) or a popup's items.
void LevelDraw(WinMenu menu, WinHandle owner, bool bar) {
    const WinMenuItemView* items = nullptr;
    int n = Menu_ViewItems(menu, &items);
    for (int i = 0; i < n; ++i) {
        const WinMenuItemView& it = items[i];
        bool enabled = !(it.flags & MF_GRAYED);
        ImGui::PushID(i);
        if (it.flags & MF_SEPARATOR) {
            if (!bar) ImGui::Separator();
        } else if (it.flags & MF_POPUP) {
            if (ImGui::BeginMenu(it.text, enabled)) {
                // An open popup's title keeps the place it was drawn at while closed.
                auto t = g_titles.find(it.popup);
                if (t != g_titles.end())
                    Gui_RectRecord(it.popup, 0, t->second.left, t->second.top, t->second.right, t->second.bottom);
                g_openNow.insert(owner);
                LevelDraw(it.popup, owner, false);
                ImGui::EndMenu();
            } else {
                ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                g_titles[it.popup] = {(int)a.x, (int)a.y, (int)b.x, (int)b.y};
                Gui_ItemRectRecord(it.popup, 0);
            }
        } else {
            bool picked = ImGui::MenuItem(it.text, it.accelerator && *it.accelerator ? it.accelerator : nullptr,
                                          (it.flags & MF_CHECKED) != 0, enabled);
            Gui_ItemRectRecord(menu, it.id);
            if (picked) g_picks.push_back({menu, owner, it.id});
        }
        ImGui::PopID();
    }
}
}  // namespace

namespace GuiImpl {
bool MenusToDraw() {
    WinHandle main = Win_MainWindow();
    return (main && Menu_WindowGet(main)) || Menu_PopupOpen();
}

void MainMenuBarDraw() {
    WinHandle main = Win_MainWindow();
    WinMenu menu = main ? Menu_WindowGet(main) : nullptr;
    if (!menu) return;
    if (ImGui::BeginMainMenuBar()) {
        LevelDraw(menu, main, true);
        ImGui::EndMainMenuBar();
    }
}

bool WindowMenuBarDraw(WinHandle window) {
    WinMenu menu = Menu_WindowGet(window);
    if (!menu || !ImGui::BeginMenuBar()) return false;
    LevelDraw(menu, window, true);
    ImGui::EndMenuBar();
    return true;
}

void PopupMenuDraw() {
    WinMenu menu = nullptr;
    WinHandle owner = nullptr;
    int x = 0, y = 0;
    if (!Menu_PopupTracked(&menu, &owner, &x, &y)) {
        g_popupShown = nullptr;
        return;
    }
    if (g_popupShown != menu) {
        ImGui::OpenPopup("##zqpopup");
        g_popupShown = menu;
    }
    ImGui::SetNextWindowPos(ImVec2((float)x, (float)y), ImGuiCond_Appearing);
    if (ImGui::BeginPopup("##zqpopup", ImGuiWindowFlags_NoSavedSettings)) {
        g_openNow.insert(owner);
        LevelDraw(menu, owner, false);
        ImGui::EndPopup();
    } else {
        g_popupGone = true;   // closed by a click elsewhere or Escape
    }
}

void MenuFrameEnd() {
    if (g_popupGone) {
        g_popupGone = false;
        g_popupShown = nullptr;
        Menu_PopupClose();
    }
    std::vector<PendingPick> picks;
    picks.swap(g_picks);
    for (const PendingPick& p : picks) Menu_Pick(p.menu, p.owner, p.id);
    for (WinHandle w : g_openBefore)
        if (!g_openNow.count(w)) Menu_LoopStateSet(w, false);
    for (WinHandle w : g_openNow) Menu_LoopStateSet(w, true);
    g_openBefore.swap(g_openNow);
    g_openNow.clear();
}
}  // namespace GuiImpl
