// The list box control ("LISTBOX"), a class the window layer provides: lines of text with one selected
// line, driven by the LB_ messages and drawn by the interface inside its parent. Its lines may be added
// from another thread (the loader logs) while the main thread draws them.
#pragma once
#include "platform/win/win.h"

WinLong ListBox_Proc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);
