// The dialog controls: list box (one or many selected lines), combo box, tree view, trackbar, scroll
// bar, buttons (push, check, push-like check, radio, group box), edit (single or multi-line, any length),
// static text and a canvas (a CPU RGBA image its owner draws into). Each control is a child window of
// its dialog with an id; it is driven only by messages (the Win32-shaped ones below) and tells its
// parent what the user did with WM_COMMAND, WM_NOTIFY, WM_HSCROLL or WM_VSCROLL, sent at once as the
// system sends them. The interface never changes a control while it draws: a click or key becomes a
// WM_CTLINPUT posted to the control, and the control's procedure does what the user asked.
// Leans on win.h and win_layer.h; drawn by platform/win/gui. Main thread only (list boxes excepted).
#pragma once
#include <cstdint>

#include "platform/win/win.h"

// Control kinds (dialog resources and Ctl_Create).
enum DlgControlKind { DLGC_BUTTON, DLGC_CHECK, DLGC_RADIO, DLGC_EDIT, DLGC_STATIC, DLGC_READONLY,
                      DLGC_LIST, DLGC_COMBO, DLGC_TREE, DLGC_TRACKBAR, DLGC_SCROLLBAR, DLGC_CANVAS,
                      DLGC_GROUPBOX };

// Style flags of a control.
enum : unsigned {
    DLGS_HIDDEN = 0x0001,       // not shown until shown
    DLGS_GROUP = 0x0002,        // starts a radio group (the group runs to the next control with this flag)
    DLGS_PUSHLIKE = 0x0004,     // a check box drawn as a button that stays down
    DLGS_MULTILINE = 0x0008,    // edit: several lines, Enter makes a new line
    DLGS_EXTENDEDSEL = 0x0010,  // list box: Ctrl and Shift pick several lines
    DLGS_VERTICAL = 0x0020,     // scroll bar, trackbar: vertical
    DLGS_DEFAULT = 0x0040,      // the dialog's default push button
    DLGS_NUMBER = 0x0080,       // edit: digits only
    DLGS_DISABLED = 0x0100,     // created disabled (as the resource's `enabled` false)
};

// Notification codes in the high word of WM_COMMAND.
enum { BN_CLICKED = 0, LBN_SELCHANGE = 1, LBN_DBLCLK = 2, CBN_SELCHANGE = 1, EN_CHANGE = 0x0300 };

// Button, edit and window-text messages.
enum : unsigned {
    WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E, WM_ENABLE = 0x000A,
    BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_CLICK = 0x00F5,
    WM_CTLINPUT = WM_USER + 0x3F00,   // the interface's report of what the user did (wParam kind, lParam value)
};
enum { BST_UNCHECKED = 0, BST_CHECKED = 1 };

// List box messages beyond win.h's.
enum : unsigned {
    LB_INSERTSTRING = 0x0181, LB_SETSEL = 0x0185, LB_GETSEL = 0x0187, LB_GETTOPINDEX = 0x018E,
    LB_GETSELCOUNT = 0x0190, LB_GETSELITEMS = 0x0191, LB_SETTOPINDEX = 0x0197, LB_GETITEMDATA = 0x0199,
    LB_SETITEMDATA = 0x019A, LB_SETITEMHEIGHT = 0x01A0, LB_GETITEMHEIGHT = 0x01A1, LB_FINDSTRINGEXACT = 0x01A2,
};

// Combo box messages.
enum : unsigned {
    CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B,
    CB_FINDSTRINGEXACT = 0x0158, CB_SETCURSEL = 0x014E, CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151,
};
enum { CB_ERR = -1 };

// Trackbar messages and the codes of its WM_HSCROLL / WM_VSCROLL.
enum : unsigned {
    TBM_GETPOS = WM_USER, TBM_GETRANGEMIN = WM_USER + 1, TBM_GETRANGEMAX = WM_USER + 2,
    TBM_SETPOS = WM_USER + 5, TBM_SETRANGE = WM_USER + 6, TBM_SETRANGEMIN = WM_USER + 7,
    TBM_SETRANGEMAX = WM_USER + 8, TBM_SETPAGESIZE = WM_USER + 21,
};
enum { TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4, TB_THUMBTRACK = 5,
       TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8 };

// Scroll bar messages and codes. As with the system's, the bar does not move itself: the owner answers
// the codes with SBM_SETPOS (the thumb follows a drag while it lasts).
enum : unsigned {
    SBM_SETPOS = 0x00E0, SBM_GETPOS = 0x00E1, SBM_SETRANGE = 0x00E2, SBM_GETRANGE = 0x00E3,
    SBM_SETSCROLLINFO = 0x00E9, SBM_GETSCROLLINFO = 0x00EA,
};
enum { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
       SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8 };
enum { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_TRACKPOS = 0x10, SIF_ALL = 0x17 };
struct SCROLLINFO {
    unsigned cbSize, fMask;
    int nMin, nMax;
    unsigned nPage;
    int nPos, nTrackPos;
};

// Tree view: items are handles; messages and the WM_NOTIFY records.
typedef struct TreeItemRec* HTREEITEM;
#define TVI_ROOT ((HTREEITEM)(intptr_t)-0x10000)
#define TVI_FIRST ((HTREEITEM)(intptr_t)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(intptr_t)-0x0FFFE)
enum : unsigned {
    TVM_INSERTITEM = 0x1100, TVM_DELETEITEM = 0x1101, TVM_EXPAND = 0x1102, TVM_GETCOUNT = 0x1105,
    TVM_GETNEXTITEM = 0x110A, TVM_SELECTITEM = 0x110B, TVM_GETITEM = 0x110C, TVM_SETITEM = 0x110D,
};
enum { TVGN_ROOT = 0, TVGN_NEXT = 1, TVGN_PREVIOUS = 2, TVGN_PARENT = 3, TVGN_CHILD = 4, TVGN_CARET = 9 };
enum { TVE_COLLAPSE = 1, TVE_EXPAND = 2, TVE_TOGGLE = 3 };
enum { TVIF_TEXT = 0x1, TVIF_PARAM = 0x4, TVIF_STATE = 0x8, TVIF_HANDLE = 0x10 };
enum { TVIS_SELECTED = 0x2, TVIS_EXPANDED = 0x20 };
enum { TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2 };
struct TVITEM {
    unsigned mask;
    HTREEITEM hItem;
    unsigned state, stateMask;
    char* pszText;       // TVM_GETITEM: the caller's buffer of cchTextMax bytes; else the text to set
    int cchTextMax;
    WinLong lParam;
};
struct TVINSERTSTRUCT {
    HTREEITEM hParent, hInsertAfter;
    TVITEM item;
};
struct NMHDR {
    WinHandle hwndFrom;
    uintptr_t idFrom;
    int code;
};
enum { TVN_SELCHANGED = -402, NM_DBLCLK = -3 };
struct NMTREEVIEW {
    NMHDR hdr;
    unsigned action;
    TVITEM itemOld, itemNew;   // pszText points to the item's text while the notification runs
    WinPoint ptDrag;
};

// What the interface reports in WM_CTLINPUT's wParam.
enum CtlInputKind {
    CTLIN_CLICK,        // a button or check box pressed and released on it
    CTLIN_SELECT,       // list/combo: lParam the line (list: with CTLIN_MOD_* in the high bits); tree: the item
    CTLIN_DBLCLK,       // list: the line double-clicked; tree: the item
    CTLIN_TEXT,         // edit: the text typed is in the control's pending text
    CTLIN_POS,          // trackbar dragged to lParam; scroll bar thumb dragged to lParam
    CTLIN_SCROLL,       // scroll bar or trackbar: lParam a SB_/TB_ code (line, page, end)
    CTLIN_EXPAND,       // tree: the item's expansion toggled
};
enum : WinLong { CTLIN_MOD_CTRL = (WinLong)1 << 28, CTLIN_MOD_SHIFT = (WinLong)1 << 29,
                 CTLIN_INDEX_MASK = ((WinLong)1 << 28) - 1 };

// Makes a control as a child of `parent` at a rectangle of the parent's client area (pixels).
WinHandle Ctl_Create(WinHandle parent, int kind, int id, const char* caption, int x, int y, int width,
                     int height, unsigned style);
bool Ctl_IsControl(WinHandle window);
int  Ctl_Id(WinHandle control);
int  Ctl_Kind(WinHandle control);
unsigned Ctl_Style(WinHandle control);
bool Ctl_Enabled(WinHandle control);
void Ctl_Enable(WinHandle control, bool enabled);
// The child of `parent` with the id, null when none.
WinHandle Ctl_Find(WinHandle parent, int id);
// The text a user's typing left for CTLIN_TEXT (the interface's side).
void Ctl_PendingTextSet(WinHandle control, const char* text);

// ---- canvas: a CPU RGBA image (R, G, B, A bytes, rows top first) ----
// Colours are 0xAARRGGBB. Drawing is clipped to the image; the interface shows it on its next frame.
uint8_t* Canvas_Pixels(WinHandle canvas, int* width, int* height);
void Canvas_Clear(WinHandle canvas, uint32_t argb);
void Canvas_Line(WinHandle canvas, int x0, int y0, int x1, int y1, uint32_t argb);
void Canvas_Box(WinHandle canvas, int left, int top, int right, int bottom, uint32_t argb, bool fill);
// Text in the interface's font at a top-left point; the width drawn in pixels.
int  Canvas_Text(WinHandle canvas, int x, int y, const char* utf8, uint32_t argb);
void Canvas_Invalidate(WinHandle canvas);
// The interface's side: the image changed since the last call.
bool Canvas_TakeDirty(WinHandle canvas);

// Registers the control classes (the window layer calls it with its own).
void Ctl_ClassesRegister();
