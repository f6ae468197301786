// Modeless dialogs built from resource tables of ours (control id, kind, caption, rectangle, enabled),
// their controls read and written by id, window timers on the injectable clock, and the view window
// class that shows the texture its window last received through Present. A click in the interface
// posts the same WM_COMMAND a test posts with Dlg_ItemClick. Leans on win.h, gui.h and gfx.h.
#pragma once
#include "platform/gfx/gfx.h"
#include "platform/win/win.h"

// Control kinds of a dialog resource.
enum DlgControlKind { DLGC_BUTTON, DLGC_CHECK, DLGC_RADIO, DLGC_EDIT, DLGC_STATIC, DLGC_READONLY };

// Notification code carried in the high word of a control's WM_COMMAND.
enum { BN_CLICKED = 0, EN_CHANGE = 0x0300 };

// One control: rectangle in pixels of the dialog's client area.
struct DLG_CONTROL {
    int id;
    int kind;
    const char* caption;
    int x, y, width, height;
    bool enabled;
};

// One dialog: its resource name (also its window class), caption, client size and controls.
struct DLG_RESOURCE {
    const char* name;
    const char* caption;
    int width, height;
    const DLG_CONTROL* controls;
    int count;
};

// Creates the dialog as a window owned by `owner` at (x, y), its procedure `proc`; the procedure gets
// WM_INITDIALOG before this returns. Null when the resource or the procedure is missing.
WinHandle Dlg_CreateModeless(const DLG_RESOURCE* resource, WinHandle owner, WinProc proc, int x, int y);
// Controls by id; false (or 0) when the dialog or the control does not exist.
bool Dlg_ItemExists(WinHandle dialog, int id);
bool Dlg_ItemEnabled(WinHandle dialog, int id);
bool Dlg_ItemTextSet(WinHandle dialog, int id, const char* text);
int  Dlg_ItemTextGet(WinHandle dialog, int id, char* text, int size);   // length in bytes
bool Dlg_ItemCheckSet(WinHandle dialog, int id, int checked);
int  Dlg_ItemCheckGet(WinHandle dialog, int id);
// What a click on the control does in the interface: a check box flips, a radio button is checked and
// the dialog gets WM_COMMAND (BN_CLICKED, id). A disabled control takes no click.
bool Dlg_ItemClick(WinHandle dialog, int id);

// Timers: WM_TIMER (wParam the timer id) to the window every `periodMs` of the injectable clock, posted
// when the queue is otherwise empty. Setting an existing id restarts it; a destroyed window's die with it.
void Win_TimerSet(WinHandle window, int id, int periodMs);
void Win_TimerKill(WinHandle window, int id);
int  Win_TimerCount(WinHandle window);

// A window class whose windows show the texture Present last put into them (view windows); `device`
// tells the device in use when the interface draws.
void Dlg_ViewClassRegister(const char* className, WinProc proc, GfxDevice* (*device)());

// The window layer's side: posts the timers that are due (called by the message peek).
void WinLayer_TimersPost();
// Tests: forget every dialog and timer.
void Dlg_Reset();

// ---- placeholders: the controls module replaces these two ----
// The open dialog made from the resource of that name ("OPTION_DLG", or a number as text, "133"); null
// when none is open.
WinHandle Dlg_FindByResource(const char* name);
// Selects item `index` of a list, combo or tree control, with its notification; false when the dialog,
// the control or the item does not exist.
bool Dlg_ItemSelect(WinHandle dialog, int id, int index);
