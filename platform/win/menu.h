// Menus from resource tables of ours: popups, items, separators, greyed and checked items with their
// accelerator text, shown as a window's menu bar (the main window's across its top, a layer window's
// inside its frame) or as a popup menu at a point. A pick posts WM_COMMAND with the item's id to the
// owner; a greyed item posts nothing. The owner gets WM_ENTERMENULOOP when a menu opens and
// WM_EXITMENULOOP when the last one closes. Leans on win.h; drawn by platform/win/gui. Main thread only.
#pragma once
#include "platform/win/win.h"

typedef struct WinMenuRec* WinMenu;

// Item flags of a menu resource (and of Menu_ItemStateGet).
enum : unsigned {
    MF_STRING = 0x0000, MF_GRAYED = 0x0001, MF_CHECKED = 0x0008, MF_POPUP = 0x0010,
    MF_SEPARATOR = 0x0800,
    MF_END = 0x0080,   // resource only: the last item of its popup (or of the menu's top row)
};

// One resource entry. A popup entry (MF_POPUP) is followed by its items; the last item of each level
// carries MF_END. `text` may hold the accelerator text after a tab ("フィット\tF").
struct MENU_ITEM {
    unsigned flags;
    int id;
    const char* text;
};

struct MENU_RESOURCE {
    const char* name;
    const MENU_ITEM* items;
    int count;
};

// A menu made from the resource (null when it is malformed); Menu_Destroy frees it and its popups.
WinMenu Menu_Load(const MENU_RESOURCE* resource);
void Menu_Destroy(WinMenu menu);
bool Menu_Exists(WinMenu menu);
const char* Menu_Name(WinMenu menu);
// The popup at position `index` of the menu's top row (null when that entry is no popup).
WinMenu Menu_SubMenu(WinMenu menu, int index);
int Menu_ItemCount(WinMenu menu);

// A window's menu bar (null removes it; the previous menu is not destroyed, as SetMenu leaves it).
bool Menu_WindowSet(WinHandle window, WinMenu menu);
WinMenu Menu_WindowGet(WinHandle window);

// Run-time state of an item by id, searched through every popup. -1 when no item has the id.
bool Menu_ItemCheck(WinMenu menu, int id, bool checked);
bool Menu_ItemEnable(WinMenu menu, int id, bool enabled);
int  Menu_ItemStateGet(WinMenu menu, int id);
// The item's text without the accelerator part, and the accelerator text ("" when none).
const char* Menu_ItemText(WinMenu menu, int id);
const char* Menu_ItemAccelerator(WinMenu menu, int id);

// Shows `menu` (a popup's items) as a popup at a screen point (as WM_CONTEXTMENU gives it); a pick
// posts WM_COMMAND to `owner`. Only one popup is open at a time. False when nothing can be shown.
bool Menu_PopupTrack(WinMenu menu, WinHandle owner, int x, int y);
bool Menu_PopupOpen();
void Menu_PopupClose();
// What a user's pick of the item does: WM_COMMAND (id) posted to `owner`, any open popup closed.
// False for a greyed item, a separator, a popup title or an id the menu lacks.
bool Menu_Pick(WinMenu menu, WinHandle owner, int id);

// ---- the interface's side ----
struct WinMenuItemView {
    unsigned flags;
    int id;
    const char* text;
    const char* accelerator;
    WinMenu popup;   // the popup's items, for MF_POPUP
};
// Items of one level of a menu (top row or a popup) for drawing.
int Menu_ViewItems(WinMenu menu, const WinMenuItemView** items);
// The popup being tracked: its menu, owner and point; false when none.
bool Menu_PopupTracked(WinMenu* menu, WinHandle* owner, int* x, int* y);
// The interface tells whether a menu of `owner` is open this frame (posts the menu-loop messages).
void Menu_LoopStateSet(WinHandle owner, bool open);
// Tests: forget every menu.
void Menu_Reset();
