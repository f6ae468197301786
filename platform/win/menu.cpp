// Menus: records made from resource tables, the menu bar of each window, run-time check and grey states,
// the one tracked popup, picks turned into WM_COMMAND and the menu-loop messages.
#include "platform/win/menu.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Turns flat menu tables into trees of records, and tracks each window's bar, the one popup and
// the owners in a menu loop. A handle is a pointer to its record; destroying only marks records
// dead, and Rec turns a dead handle into null before it is used. Check and grey changes go into
// items first and then into views, the array handed out for drawing. A pick comes back through
// Menu_Pick, which posts the command to the owner.
struct WinMenuRec {
    std::string name;
    struct Item {
        unsigned flags;
        int id;
        std::string text, accelerator;
        WinMenu popup;
    };
    std::vector<Item> items;
    std::vector<WinMenuItemView> views;   // rebuilt from items whenever they change
    WinMenu top = nullptr;                // the menu a popup belongs to (itself for a top menu)
    bool alive = true;
};

namespace {
std::vector<std::unique_ptr<WinMenuRec>> g_menus;   // records stay for the run: stale handles are safe
std::map<WinHandle, WinMenu> g_windowMenus;
struct Popup {
    WinMenu menu = nullptr;
    WinHandle owner = nullptr;
    int x = 0, y = 0;
} g_popup;
std::set<WinHandle> g_inLoop;

WinMenuRec* Rec(WinMenu m) { return m && m->alive ? m : nullptr; }

// Views hold raw pointers into the items' strings, so they are built only once a level is
// complete: a growing items vector would move the strings away from under them.
void ViewsBuild(WinMenuRec* m) {
    m->views.clear();
    for (const auto& it : m->items)
        m->views.push_back({it.flags, it.id, it.text.c_str(), it.accelerator.c_str(), it.popup});
}

// Reads one level of the resource from `*pos`; the level ends with its MF_END item.
bool LevelParse(const MENU_RESOURCE* r, int* pos, WinMenuRec* into, WinMenu top, int depth) {
    // Allows eight levels below the top row; deeper nesting fails the whole load.
    if (depth > 8) return false;
    while (*pos < r->count) {
        const MENU_ITEM& src = r->items[(*pos)++];
        // MF_END only shapes the table, so the item drops it, and the end of the level is tested
        // on src.
        WinMenuRec::Item it{src.flags & ~MF_END, src.id, "", "", nullptr};
        const char* text = src.text ? src.text : "";
        const char* tab = std::strchr(text, '\t');
        // A tab splits label from accelerator: "Open", a tab and "Ctrl+O" become the text "Open"
        // and the accelerator "Ctrl+O".
        it.text = tab ? std::string(text, (size_t)(tab - text)) : std::string(text);
        if (tab) it.accelerator = tab + 1;
        if (src.flags & MF_POPUP) {
            auto sub = std::make_unique<WinMenuRec>();
            sub->top = top;
            sub->name = it.text;
            it.popup = sub.get();
            g_menus.push_back(std::move(sub));
            // A popup's children follow it in the same flat table, and the shared pos carries on
            // behind them. For File, Open, Exit (MF_END), Help, the call for File reads two
            // entries and this level resumes at Help.
            if (!LevelParse(r, pos, it.popup, top, depth + 1)) return false;
        }
        into->items.push_back(it);
        // Tested after the children are read, because a popup can itself be the last item of its
        // level.
        if (src.flags & MF_END) {
            ViewsBuild(into);
            return true;
        }
    }
    // The top row may end with the table; a popup must be closed by its MF_END.
    ViewsBuild(into);
    return depth == 0;
}

// Searches depth first in table order, so the first of several equal ids wins. Popup titles and
// separators never match.
WinMenuRec::Item* ItemFind(WinMenuRec* m, int id, int depth = 0) {
    if (!m || depth > 8) return nullptr;
    for (auto& it : m->items) {
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == id) return &it;
        if (it.popup)
            if (WinMenuRec::Item* f = ItemFind(it.popup, id, depth + 1)) return f;
    }
    return nullptr;
}

// Marks the menu and the popups below it, not the menus above it.
void Kill(WinMenuRec* m) {
    if (!m) return;
    m->alive = false;
    for (auto& it : m->items) Kill(it.popup);
}

// Changes the item alone; the callers rebuild the holder's views afterwards.
void FlagSet(WinMenuRec* owner, WinMenuRec::Item* it, unsigned flag, bool on) {
    if (on) it->flags |= flag;
    else it->flags &= ~flag;
    (void)owner;
}

// The record that holds item `id` directly (for rebuilding its views).
WinMenuRec* HolderFind(WinMenuRec* m, int id, int depth = 0) {
    // Walks in the same order as ItemFind, so both settle on the same item when an id occurs
    // twice.
    if (!m || depth > 8) return nullptr;
    for (auto& it : m->items) {
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == id) return m;
        if (it.popup)
            if (WinMenuRec* f = HolderFind(it.popup, id, depth + 1)) return f;
    }
    return nullptr;
}
}  // namespace

WinMenu Menu_Load(const MENU_RESOURCE* resource) {
    if (!resource || !resource->items || resource->count <= 0) return nullptr;
    auto top = std::make_unique<WinMenuRec>();
    WinMenu h = top.get();
    top->top = h;
    top->name = resource->name ? resource->name : "";
    g_menus.push_back(std::move(top));
    int pos = 0;
    if (!LevelParse(resource, &pos, h, h, 0)) {
        Kill(h);
        return nullptr;
    }
    return h;
}

void Menu_Destroy(WinMenu menu) {
    WinMenuRec* m = Rec(menu);
    if (!m) return;
    // Compares top menus, because the tracked popup may be a submenu of the one being destroyed.
    if (g_popup.menu && g_popup.menu->top == m->top) g_popup = Popup();
    for (auto it = g_windowMenus.begin(); it != g_windowMenus.end();)
        it = it->second == m ? g_windowMenus.erase(it) : std::next(it);
    Kill(m);
}

bool Menu_Exists(WinMenu menu) { return Rec(menu) != nullptr; }
const char* Menu_Name(WinMenu menu) { return Rec(menu) ? menu->name.c_str() : ""; }

WinMenu Menu_SubMenu(WinMenu menu, int index) {
    WinMenuRec* m = Rec(menu);
    if (!m || index < 0 || index >= (int)m->items.size()) return nullptr;
    return m->items[(size_t)index].popup;
}

int Menu_ItemCount(WinMenu menu) { return Rec(menu) ? (int)menu->items.size() : 0; }

bool Menu_WindowSet(WinHandle window, WinMenu menu) {
    if (!Win_WindowExists(window)) return false;
    if (menu && !Rec(menu)) return false;
    if (menu) g_windowMenus[window] = menu;
    else g_windowMenus.erase(window);
    return true;
}

WinMenu Menu_WindowGet(WinHandle window) {
    auto it = g_windowMenus.find(window);
    if (it == g_windowMenus.end()) return nullptr;
    // An entry whose window or menu has gone is dropped at the first lookup that finds it.
    if (!Win_WindowExists(window) || !Rec(it->second)) {
        g_windowMenus.erase(it);
        return nullptr;
    }
    return it->second;
}

bool Menu_ItemCheck(WinMenu menu, int id, bool checked) {
    WinMenuRec::Item* it = ItemFind(Rec(menu), id);
    if (!it) return false;
    FlagSet(nullptr, it, MF_CHECKED, checked);
    // Views carry a copy of the flags, so without this the drawing would show the old state.
    // HolderFind can't return null here, as ItemFind has just found the id.
    ViewsBuild(HolderFind(menu, id));
    return true;
}

bool Menu_ItemEnable(WinMenu menu, int id, bool enabled) {
    WinMenuRec::Item* it = ItemFind(Rec(menu), id);
    if (!it) return false;
    FlagSet(nullptr, it, MF_GRAYED, !enabled);
    ViewsBuild(HolderFind(menu, id));
    return true;
}

int Menu_ItemStateGet(WinMenu menu, int id) {
    WinMenuRec::Item* it = ItemFind(Rec(menu), id);
    // -1 means no such item, since 0 is a valid state: neither checked nor grey.
    return it ? (int)it->flags : -1;
}

const char* Menu_ItemText(WinMenu menu, int id) {
    WinMenuRec::Item* it = ItemFind(Rec(menu), id);
    return it ? it->text.c_str() : "";
}

const char* Menu_ItemAccelerator(WinMenu menu, int id) {
    WinMenuRec::Item* it = ItemFind(Rec(menu), id);
    return it ? it->accelerator.c_str() : "";
}

bool Menu_PopupTrack(WinMenu menu, WinHandle owner, int x, int y) {
    if (!Rec(menu) || !Win_WindowExists(owner)) return false;
    WinRect main{};
    if (Win_MainWindow()) Win_WindowRectGet(Win_MainWindow(), &main);
    // Stored relative to the main window: with its corner at (100, 50), a request for (340, 200)
    // becomes (240, 150). Without a main window the position is kept as given.
    g_popup = {menu, owner, x - main.left, y - main.top};
    return true;
}

bool Menu_PopupOpen() { return Rec(g_popup.menu) && Win_WindowExists(g_popup.owner); }
void Menu_PopupClose() { g_popup = Popup(); }

bool Menu_Pick(WinMenu menu, WinHandle owner, int id) {
    WinMenuRec::Item* it = ItemFind(Rec(menu), id);
    // Checked again here, because the item may have turned grey or the owner gone since the menu
    // was drawn.
    if (!it || (it->flags & MF_GRAYED) || !Win_WindowExists(owner)) return false;
    if (g_popup.menu) Menu_PopupClose();
    // The id is cut to 16 bits and the high word stays 0, which in WM_COMMAND stands for a menu
    // pick.
    Win_MessagePost(owner, WM_COMMAND, (WinParam)(uint16_t)id, 0);
    return true;
}

int Menu_ViewItems(WinMenu menu, const WinMenuItemView** items) {
    WinMenuRec* m = Rec(menu);
    if (!m) return 0;
    // The array is good only until a check or grey change rebuilds this menu's views.
    if (items) *items = m->views.data();
    return (int)m->views.size();
}

bool Menu_PopupTracked(WinMenu* menu, WinHandle* owner, int* x, int* y) {
    if (!Menu_PopupOpen()) return false;
    if (menu) *menu = g_popup.menu;
    if (owner) *owner = g_popup.owner;
    if (x) *x = g_popup.x;
    if (y) *y = g_popup.y;
    return true;
}

void Menu_LoopStateSet(WinHandle owner, bool open) {
    if (!owner) return;
    bool was = g_inLoop.count(owner) != 0;
    // Posts on changes only, so reporting an open menu at every frame still gives a single
    // WM_ENTERMENULOOP.
    if (open == was) return;
    if (open) g_inLoop.insert(owner);
    else g_inLoop.erase(owner);
    if (Win_WindowExists(owner)) Win_MessagePost(owner, open ? WM_ENTERMENULOOP : WM_EXITMENULOOP, 0, 0);
}

void Menu_Reset() {
    // Records stay (dead) so that handles kept across a reset stay safe to pass.
    for (auto& m : g_menus) m->alive = false;
    g_windowMenus.clear();
    g_popup = Popup();
    g_inLoop.clear();
}
