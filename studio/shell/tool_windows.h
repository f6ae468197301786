// Tool windows: the protocol every modeless tool dialog of the studio follows (a record per dialog,
// a 50 ms timer, refresh flags instead of writing controls from the data), the general redraw request
// and the per-frame refresh of the dialogs that need one. Leans on studio.h and platform/win/dialog.h.
#pragma once
#include "platform/win/dialog.h"
#include "studio/shell/studio.h"

inline constexpr int kToolTimerId = 1;
inline constexpr int kToolTimerMs = 50;

// Opens the dialog of `record` from its resource, owned by the main window: when it is open already it
// is only made active. `atSaved` places it at the record's saved x and y. The dialog's handle.
WinHandle ToolWindow_Open(TOOL_WINDOW* record, const DLG_RESOURCE* resource, WinProc proc, bool atSaved,
                          WinHandle owner = nullptr);
// Opens the dialog as ToolWindow_Open does, the first time at (x, y) in width x height pixels; an open
// dialog is left where it is.
WinHandle ToolWindow_OpenPlaced(TOOL_WINDOW* record, const char* resource, WinProc proc, int x, int y, int width,
                                int height);
// The screen's size as tool windows are placed against it: no larger than the main window (a window that
// is not maximised would otherwise hide them past its edge).
void ToolWindow_ScreenSizeGet(int* width, int* height);
// Destroys the dialog (its timer dies with it) and clears the handle; the saved position stays.
void ToolWindow_Close(TOOL_WINDOW* record);
// The steps every dialog procedure starts with: the position is stored on every message, WM_INITDIALOG
// starts the timer and asks for a refresh. Returns true when the procedure should fill its controls now
// (a message other than WM_INITDIALOG and WM_COMMAND while refresh is 1); the flag is then cleared.
bool ToolWindow_Message(TOOL_WINDOW* record, WinHandle dialog, unsigned message);

void ToolDlg_RefreshAll();
