// Modeless dialogs built from resource tables of ours (control id, kind, caption, rectangle, enabled,
// style flags; sizes in pixels or in dialog units), their controls made as child windows and addressed
// by id, window timers on the injectable clock, and the view window class that shows the texture its
// window last received through Present. A click in the interface posts the same message a test posts
// with Dlg_ItemClick or Dlg_ItemSelect. Leans on win.h, controls.h, menu.h, gui.h and gfx.h.
#pragma once
#include "platform/gfx/gfx.h"
#include "platform/win/controls.h"
#include "platform/win/menu.h"
#include "platform/win/win.h"

// One control: its rectangle in the dialog's client area, in the resource's units.
struct DLG_CONTROL {
    int id;
    int kind;
    const char* caption;
    int x, y, width, height;
    bool enabled;
    unsigned style;   // DLGS_ flags
};

enum { DLG_PIXELS = 0, DLG_UNITS = 1 };

// One dialog: its resource name (also its window class), caption, client size and controls; `units`
// tells how its sizes are given; `menu` is its menu bar (null for none).
struct DLG_RESOURCE {
    const char* name;
    const char* caption;
    int width, height;
    const DLG_CONTROL* controls;
    int count;
    int units;
    const MENU_RESOURCE* menu;
};

// Dialog units of the dialogs' 9-point UI font (6 x 12 pixel base units) to pixels, for x and y.
int Dlg_UnitsToPixelsX(int units);
int Dlg_UnitsToPixelsY(int units);

// Creates the dialog as a window owned by `owner` at (x, y), its procedure `proc`; the procedure gets
// WM_INITDIALOG before this returns. Null when the resource or the procedure is missing.
WinHandle Dlg_CreateModeless(const DLG_RESOURCE* resource, WinHandle owner, WinProc proc, int x, int y);
const DLG_RESOURCE* Dlg_Resource(WinHandle dialog);
// A control made at run time at a rectangle of the dialog's client area (pixels).
WinHandle Dlg_ControlCreate(WinHandle dialog, int kind, int id, const char* caption, int x, int y, int width,
                            int height, unsigned style);

// Controls by id; false (or 0, or null) when the dialog or the control does not exist.
WinHandle Dlg_Item(WinHandle dialog, int id);
WinLong Dlg_ItemSend(WinHandle dialog, int id, unsigned message, WinParam wParam, WinLong lParam);
bool Dlg_ItemExists(WinHandle dialog, int id);
bool Dlg_ItemEnabled(WinHandle dialog, int id);
bool Dlg_ItemEnable(WinHandle dialog, int id, bool enabled);
bool Dlg_ItemShow(WinHandle dialog, int id, bool show);
bool Dlg_ItemRectGet(WinHandle dialog, int id, WinRect* rect);   // pixels of the dialog's client area
bool Dlg_ItemTextSet(WinHandle dialog, int id, const char* text);
int  Dlg_ItemTextGet(WinHandle dialog, int id, char* text, int size);   // length in bytes
bool Dlg_ItemCheckSet(WinHandle dialog, int id, int checked);
int  Dlg_ItemCheckGet(WinHandle dialog, int id);
// Numbers typed in a control. `ok` (may be null) is false when the text is not a number (empty, other
// characters, out of range): the value is then 0 and must not be used.
int  Dlg_ItemIntGet(WinHandle dialog, int id, bool* ok, bool isSigned);
bool Dlg_ItemIntSet(WinHandle dialog, int id, int value, bool isSigned);
// A decimal number; false when the text is not one (the value is left alone).
bool Dlg_ItemFloatGet(WinHandle dialog, int id, float* value);
// What a click on the control does in the interface: a check box flips, a radio button is checked (the
// others of its group cleared) and the dialog gets WM_COMMAND (BN_CLICKED, id). A disabled control
// takes no click.
bool Dlg_ItemClick(WinHandle dialog, int id);
// What a user's pick of item `index` in a list, combo or tree does (the tree counts its items from the
// top, children after their parent), or a trackbar's thumb dragged to position `index`: sets the
// selection and notifies the dialog as the control does (LBN_SELCHANGE, CBN_SELCHANGE, TVN_SELCHANGED, a
// scroll message). False when the control does not exist, is disabled or the index is out of range.
bool Dlg_ItemSelect(WinHandle dialog, int id, int index);
// The open dialog made from the resource with that name, null when none.
WinHandle Dlg_FindByResource(const char* name);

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
