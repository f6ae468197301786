// What the window layer shares with its interface modules (gui, list box, file dialog) and nobody
// above platform/win: the windows drawn inside the main window and their rectangles. Main thread only.
#pragma once
#include <vector>

#include "platform/win/win.h"

// Alive windows other than the main window whose parent is none or the main window, in creation order.
void WinLayer_TopLevelList(std::vector<WinHandle>* out);
// Alive children of a window, in creation order.
void WinLayer_ChildList(WinHandle parent, std::vector<WinHandle>* out);
// The user moved or resized a window through the interface: its rectangle follows, and it gets
// WM_MOVE and WM_SIZE as it would from a move.
void WinLayer_RectSetByUser(WinHandle window, int x, int y, int width, int height);
// The client size of a window as the interface last drew it (its content area).
void WinLayer_ClientSizeSet(WinHandle window, int width, int height);
// Registers the classes the layer provides itself ("LISTBOX"); called before the first window.
void WinLayer_BuiltinClassesRegister();
