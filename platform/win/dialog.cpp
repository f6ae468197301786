// Modeless dialogs from our resource tables: their controls made as child windows, the controls read and
// written by id, the numbers typed in them, the mouse shared between the controls and the dialog, window
// timers on the injectable clock and the view window class that shows its Present texture.
#include "platform/win/dialog.h"

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/win/clock.h"
#include "platform/win/gui.h"
#include "platform/win/win_layer.h"

// ---- types ----
namespace {
// Turns a resource table into a window whose class is named after the resource, keeps a record per
// window handle, and filters each message in DialogFrameProc before the dialog's own procedure
// sees it. Calls that take a control id first look up the dialog's record, then the child window,
// and then mostly send that child a message. Records of destroyed windows are not removed at once:
// lookups and the timer pass drop them when they meet them. Timers are plain records that
// WinLayer_TimersPost compares with the clock, posting WM_TIMER for those due. View windows have
// no record here; their class name leads to the device whose texture is drawn.
struct DialogState {
    // Kept as a pointer, not copied, so the table and its strings must outlive the dialog.
    const DLG_RESOURCE* resource = nullptr;
    WinProc proc = nullptr;
};

// The pair of window and id is the key: Win_TimerSet updates a matching record instead of adding a
// second one.
struct TimerRec {
    WinHandle window;
    int id;
    int period;
    // A tick of the wrapping 32-bit clock, so compare it only through a signed difference, never
    // with a plain less-than.
    uint32_t due;
};

// ---- state ----
std::map<WinHandle, DialogState> g_dialogs;
std::vector<TimerRec> g_timers;
// Keyed by window class name. The value is a function and may be null, in which case ViewDraw
// shows an empty area.
std::map<std::string, GfxDevice* (*)()> g_viewClasses;

// ---- internal helpers ----
DialogState* DialogOf(WinHandle dialog) {
    auto it = g_dialogs.find(dialog);
    if (it == g_dialogs.end()) return nullptr;
    // The handle's window is gone, so the record goes too. Callers must not keep the returned
    // pointer across calls that may look the dialog up again.
    if (!Win_WindowExists(dialog)) {
        g_dialogs.erase(it);
        return nullptr;
    }
    return &it->second;
}

// Relies on the mouse messages being numbered in one run. In the Windows numbering the wheel lies
// above it, so wheel messages reach the dialog even over a control.
bool IsMouseMessage(unsigned m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

// Every dialog's window procedure: mouse messages that fall on a control are the control's (the
// interface handles them), the rest and everything else go to the dialog's own procedure. A canvas
// and static text let the mouse through to the dialog, as a picture in a dialog does.
WinLong DialogFrameProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    DialogState* d = DialogOf(dialog);
    // Messages that arrive while the window is still being created find no record yet and are
    // answered with 0.
    if (!d || !d->proc) return 0;
    // While the dialog holds the capture it gets every mouse message, so a drag that passes over a
    // button is not cut off.
    if (IsMouseMessage(message) && Win_CaptureGet() != dialog) {
        // The casts to 16 bits keep the sign: a low word of 0xFFFF is x = -1, not 65535.
        int x = (int16_t)Win_LowWord((uintptr_t)lParam), y = (int16_t)Win_HighWord((uintptr_t)lParam);
        std::vector<WinHandle> kids;
        WinLayer_ChildList(dialog, &kids);
        for (WinHandle k : kids) {
            WinRect r{};
            if (!Win_WindowVisible(k) || !Win_WindowRectGet(k, &r)) continue;
            // Right and bottom are exclusive: a control at x = 10 with width 20 takes x from 10 to
            // 29.
            if (x < r.left || y < r.top || x >= r.right || y >= r.bottom) continue;
            int kind = Ctl_Kind(k);
            // A control that lets the mouse through does not end the search, so a button lying
            // inside a group box still keeps the message from the dialog.
            if (kind != DLGC_CANVAS && kind != DLGC_STATIC && kind != DLGC_GROUPBOX) return 0;
        }
    }
    return d->proc(dialog, message, wParam, lParam);
}

// Rounds to the nearest whole number with halves away from zero: 7 * 6 / 4 = 10.5 gives (42 + 2) /
// 4 = 11, and -7 gives -11. The product is formed in 64 bits so that it can't overflow.
int Scale(int v, int num, int den) { return (int)(((long long)v * num + (v >= 0 ? den / 2 : -den / 2)) / den); }

// A view window: the texture its window last received, scaled to the client area.
void ViewDraw(WinHandle window, int width, int height) {
    auto it = g_viewClasses.find(Win_WindowClassName(window));
    GfxDevice* device = it != g_viewClasses.end() && it->second ? it->second() : nullptr;
    int tw = 0, th = 0;
    unsigned tex = device ? Gfx_WindowTextureGet(device, window, &tw, &th) : 0;
    if (!tex || width <= 0 || height <= 0) {
        // With nothing to show, the area is still claimed in the layout, at least one pixel each
        // way.
        ImGui::Dummy(ImVec2((float)(width > 0 ? width : 1), (float)(height > 0 ? height : 1)));
        return;
    }
    // The texture keeps the back buffer's rows top first: v runs down as ImGui's does.
    ImGui::Image((ImTextureID)(intptr_t)tex, ImVec2((float)width, (float)height), ImVec2(0, 0), ImVec2(1, 1));
}

// The dialog's own area: nothing; its controls are child windows the interface draws.
void DialogDraw(WinHandle, int, int) {}

// The index-th item of a tree, counted from the top with children after their parent.
HTREEITEM TreeItemAt(WinHandle tree, int index) {
    // The walk uses only tree messages and does not ask whether an item is expanded. For roots A
    // (children B, C) and D the indices are A 0, B 1, C 2, D 3; an index past the end, or a
    // negative one, gives null.
    HTREEITEM h = (HTREEITEM)(intptr_t)Win_MessageSend(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    for (int i = 0; h; ++i) {
        if (i == index) return h;
        HTREEITEM next = (HTREEITEM)(intptr_t)Win_MessageSend(tree, TVM_GETNEXTITEM, TVGN_CHILD, (WinLong)(intptr_t)h);
        // Without a child, the next item is the next sibling of the nearest item on the way up
        // that has one: from C, which has none, the climb reaches A and finds D.
        for (HTREEITEM up = h; !next && up; up = (HTREEITEM)(intptr_t)Win_MessageSend(tree, TVM_GETNEXTITEM, TVGN_PARENT, (WinLong)(intptr_t)up))
            next = (HTREEITEM)(intptr_t)Win_MessageSend(tree, TVM_GETNEXTITEM, TVGN_NEXT, (WinLong)(intptr_t)up);
        h = next;
    }
    return nullptr;
}
}  // namespace

// ---- dialogs ----
int Dlg_UnitsToPixelsX(int units) { return Scale(units, 6, 4); }
// One and a half pixels per unit, rounded: 5 units are 7.5 and become 8.
int Dlg_UnitsToPixelsY(int units) { return Scale(units, 12, 8); }

// The order matters: class, window, record, controls, menu, and WM_INITDIALOG last, so that the
// procedure finds everything in place when it first runs. The position x, y is used as given,
// without scaling.
WinHandle Dlg_CreateModeless(const DLG_RESOURCE* res, WinHandle owner, WinProc proc, int x, int y) {
    if (!res || !res->name || !proc) return nullptr;
    Win_ClassRegister(res->name, DialogFrameProc);
    Gui_ClassDrawSet(res->name, DialogDraw);
    bool du = res->units == DLG_UNITS;
    auto px = [&](int v) { return du ? Dlg_UnitsToPixelsX(v) : v; };
    auto py = [&](int v) { return du ? Dlg_UnitsToPixelsY(v) : v; };
    // The window's rectangle holds the client area, a title bar of the interface and the menu bar.
    int menuBar = res->menu ? 22 : 0;
    // In dialog units, a 200 x 100 resource with a menu gives 300 + 16 = 316 by 150 + 40 + 22 =
    // 212 pixels.
    WinHandle w = Win_WindowCreate(res->name, res->caption ? res->caption : "", x, y, px(res->width) + 16,
                                   py(res->height) + 40 + menuBar, owner, false);
    if (!w) return nullptr;
    // Must come before the controls and WM_INITDIALOG, since DialogFrameProc drops whatever
    // reaches a window without a record.
    DialogState& d = g_dialogs[w];
    d.resource = res;
    d.proc = proc;
    for (int i = 0; i < res->count && res->controls; ++i) {
        const DLG_CONTROL& c = res->controls[i];
        // Position and size are scaled separately, so each rounds by itself. The table's enabled
        // flag is passed on as a style bit.
        Ctl_Create(w, c.kind, c.id, c.caption, px(c.x), py(c.y), px(c.width), py(c.height),
                   c.style | (c.enabled ? 0u : (unsigned)DLGS_DISABLED));
    }
    if (res->menu)
        if (WinMenu m = Menu_Load(res->menu)) Menu_WindowSet(w, m);
    Win_MessageSend(w, WM_INITDIALOG, 0, 0);
    // The procedure may destroy its own dialog during WM_INITDIALOG; the caller then gets null
    // instead of a dead handle.
    return Win_WindowExists(w) ? w : nullptr;
}

const DLG_RESOURCE* Dlg_Resource(WinHandle dialog) {
    DialogState* d = DialogOf(dialog);
    return d ? d->resource : nullptr;
}

WinHandle Dlg_ControlCreate(WinHandle dialog, int kind, int id, const char* caption, int x, int y, int width,
                            int height, unsigned style) {
    if (!DialogOf(dialog)) return nullptr;
    return Ctl_Create(dialog, kind, id, caption, x, y, width, height, style);
}

// The gate for the id-based calls: a handle that is not a live dialog yields null, even if it is
// some other window with children.
WinHandle Dlg_Item(WinHandle dialog, int id) { return DialogOf(dialog) ? Ctl_Find(dialog, id) : nullptr; }

// A result of 0 can mean a missing control as well as the control's own answer; use Dlg_ItemExists
// where the difference matters.
WinLong Dlg_ItemSend(WinHandle dialog, int id, unsigned message, WinParam wParam, WinLong lParam) {
    WinHandle c = Dlg_Item(dialog, id);
    return c ? Win_MessageSend(c, message, wParam, lParam) : 0;
}

bool Dlg_ItemExists(WinHandle dialog, int id) { return Dlg_Item(dialog, id) != nullptr; }
bool Dlg_ItemEnabled(WinHandle dialog, int id) { return Ctl_Enabled(Dlg_Item(dialog, id)); }

bool Dlg_ItemEnable(WinHandle dialog, int id, bool enabled) {
    WinHandle c = Dlg_Item(dialog, id);
    if (!c) return false;
    Ctl_Enable(c, enabled);
    return true;
}

bool Dlg_ItemShow(WinHandle dialog, int id, bool show) {
    WinHandle c = Dlg_Item(dialog, id);
    if (!c) return false;
    Win_WindowShow(c, show);
    return true;
}

bool Dlg_ItemRectGet(WinHandle dialog, int id, WinRect* rect) {
    WinHandle c = Dlg_Item(dialog, id);
    return c && Win_WindowRectGet(c, rect);
}

bool Dlg_ItemTextSet(WinHandle dialog, int id, const char* text) {
    WinHandle c = Dlg_Item(dialog, id);
    if (!c) return false;
    Win_MessageSend(c, WM_SETTEXT, 0, (WinLong)(intptr_t)(text ? text : ""));
    return true;
}

int Dlg_ItemTextGet(WinHandle dialog, int id, char* text, int size) {
    WinHandle c = Dlg_Item(dialog, id);
    if (!c) {
        // Leaves the caller an empty string instead of whatever the buffer held before.
        if (text && size > 0) text[0] = 0;
        return 0;
    }
    // Without a usable buffer the call measures: it returns the length, which ItemText uses to
    // size its string.
    if (!text || size <= 0) return (int)Win_MessageSend(c, WM_GETTEXTLENGTH, 0, 0);
    return (int)Win_MessageSend(c, WM_GETTEXT, (WinParam)size, (WinLong)(intptr_t)text);
}

bool Dlg_ItemCheckSet(WinHandle dialog, int id, int checked) {
    WinHandle c = Dlg_Item(dialog, id);
    if (!c) return false;
    // Any nonzero value becomes BST_CHECKED, so a third state can't be set through this call.
    Win_MessageSend(c, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return true;
}

int Dlg_ItemCheckGet(WinHandle dialog, int id) {
    WinHandle c = Dlg_Item(dialog, id);
    return c ? (int)Win_MessageSend(c, BM_GETCHECK, 0, 0) : 0;
}

namespace {
std::string ItemText(WinHandle dialog, int id) {
    int n = Dlg_ItemTextGet(dialog, id, nullptr, 0);
    // One extra byte for the terminator, which also keeps &s[0] usable for an empty text. The
    // string is afterwards cut at the first NUL.
    std::string s((size_t)n + 1, '\0');
    Dlg_ItemTextGet(dialog, id, &s[0], n + 1);
    s.resize(std::strlen(s.c_str()));
    // Spaces around the number are what the system's reading skips too.
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
}  // namespace

int Dlg_ItemIntGet(WinHandle dialog, int id, bool* ok, bool isSigned) {
    // Set to false first, so that each early return below reports failure by itself.
    if (ok) *ok = false;
    if (!Dlg_Item(dialog, id)) return 0;
    std::string s = ItemText(dialog, id);
    size_t i = 0;
    bool negative = false;
    // A sign is taken only in signed mode; in unsigned mode "-5" fails at the digit test.
    if (isSigned && i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i >= s.size()) return 0;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
        // Checked after each digit, so v stays far below the 64-bit limit however long the text
        // is.
        if (v > 4294967295LL) return 0;
    }
    if (negative) v = -v;
    // "2147483648" fails as signed but passes as unsigned; "-2147483648" is the lowest signed
    // value accepted.
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : v > 4294967295LL) return 0;
    if (ok) *ok = true;
    // An unsigned result travels in an int: "4294967295" comes back as -1, and the caller converts
    // it to unsigned.
    return (int)(uint32_t)(long long)v;
}

bool Dlg_ItemIntSet(WinHandle dialog, int id, int value, bool isSigned) {
    char text[24];
    if (isSigned) std::snprintf(text, sizeof text, "%d", value);
    else std::snprintf(text, sizeof text, "%u", (unsigned)value);
    return Dlg_ItemTextSet(dialog, id, text);
}

bool Dlg_ItemFloatGet(WinHandle dialog, int id, float* value) {
    if (!Dlg_Item(dialog, id)) return false;
    std::string s = ItemText(dialog, id);
    if (s.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // The whole text must be used up, so "1.5x" fails. strtof also reads "inf" and "nan" and turns
    // "1e50" into infinity; the finite test refuses these.
    if (!end || *end || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}

bool Dlg_ItemClick(WinHandle dialog, int id) {
    WinHandle c = Dlg_Item(dialog, id);
    if (!c || !Ctl_Enabled(c)) return false;
    int kind = Ctl_Kind(c);
    if (kind != DLGC_BUTTON && kind != DLGC_CHECK && kind != DLGC_RADIO) return false;
    // Goes through the control's own input message, so the control changes its state and tells the
    // dialog.
    return Win_MessageSend(c, WM_CTLINPUT, CTLIN_CLICK, 0) != 0;
}

bool Dlg_ItemSelect(WinHandle dialog, int id, int index) {
    WinHandle c = Dlg_Item(dialog, id);
    if (!c || !Ctl_Enabled(c) || index < 0) return false;
    switch (Ctl_Kind(c)) {
    case DLGC_LIST:
        if (index >= (int)Win_MessageSend(c, LB_GETCOUNT, 0, 0)) return false;
        return Win_MessageSend(c, WM_CTLINPUT, CTLIN_SELECT, index) != 0;
    case DLGC_COMBO:
        if (index >= (int)Win_MessageSend(c, CB_GETCOUNT, 0, 0)) return false;
        return Win_MessageSend(c, WM_CTLINPUT, CTLIN_SELECT, index) != 0;
    case DLGC_TREE: {
        // The control selects by item handle, so the index is first translated by walking the
        // tree.
        HTREEITEM h = TreeItemAt(c, index);
        return h && Win_MessageSend(c, WM_CTLINPUT, CTLIN_SELECT, (WinLong)(intptr_t)h) != 0;
    }
    case DLGC_TRACKBAR:
        // The thumb dragged to that position (a position it already holds notifies nothing).
        if (index < (int)Win_MessageSend(c, TBM_GETRANGEMIN, 0, 0) || index > (int)Win_MessageSend(c, TBM_GETRANGEMAX, 0, 0))
            return false;
        // The answer is ignored: a thumb already at that position still counts as success.
        Win_MessageSend(c, WM_CTLINPUT, CTLIN_POS, index);
        return true;
    default: return false;
    }
}

// Dead records are erased along the way. If several open dialogs share a resource, the first in
// handle order is returned.
WinHandle Dlg_FindByResource(const char* name) {
    if (!name) return nullptr;
    for (auto it = g_dialogs.begin(); it != g_dialogs.end();) {
        if (!Win_WindowExists(it->first)) {
            it = g_dialogs.erase(it);
            continue;
        }
        if (it->second.resource && it->second.resource->name && std::strcmp(it->second.resource->name, name) == 0)
            return it->first;
        ++it;
    }
    return nullptr;
}

// ---- timers ----
void Win_TimerSet(WinHandle window, int id, int periodMs) {
    if (!Win_WindowExists(window)) return;
    // A period of 0 or less would leave the timer due on every pass.
    if (periodMs < 1) periodMs = 1;
    uint32_t due = Plat_TimeMsGet() + (uint32_t)periodMs;
    for (TimerRec& t : g_timers)
        if (t.window == window && t.id == id) {
            t.period = periodMs;
            t.due = due;
            return;
        }
    g_timers.push_back({window, id, periodMs, due});
}

// Drops only the record; a WM_TIMER already posted is not taken back here.
void Win_TimerKill(WinHandle window, int id) {
    for (size_t i = 0; i < g_timers.size(); ++i)
        if (g_timers[i].window == window && g_timers[i].id == id) {
            g_timers.erase(g_timers.begin() + (long)i);
            return;
        }
}

int Win_TimerCount(WinHandle window) {
    int n = 0;
    // A destroyed window counts 0 even while its records still wait to be dropped.
    for (const TimerRec& t : g_timers)
        if (t.window == window && Win_WindowExists(window)) ++n;
    return n;
}

void WinLayer_TimersPost() {
    if (g_timers.empty()) return;
    uint32_t now = Plat_TimeMsGet();
    for (size_t i = 0; i < g_timers.size();) {
        TimerRec& t = g_timers[i];
        if (!Win_WindowExists(t.window)) {
            // The next record moves into this slot, so the index stays, and the reference t must
            // not be used any more.
            g_timers.erase(g_timers.begin() + (long)i);
            continue;
        }
        // One message however many periods went by, as a timer coalesces; the clock may wrap.
        if ((int32_t)(now - t.due) >= 0) {
            // Counted from now, not from the missed time: period 100, due at 1000, polled at 1250
            // posts one message and is next due at 1350.
            t.due = now + (uint32_t)t.period;
            Win_MessagePost(t.window, WM_TIMER, (WinParam)t.id, 0);
        }
        ++i;
    }
}

// ---- view windows ----
void Dlg_ViewClassRegister(const char* className, WinProc proc, GfxDevice* (*device)()) {
    if (!className) return;
    Win_ClassRegister(className, proc);
    // The function is stored and called at each draw, so a device replaced later is picked up.
    g_viewClasses[className] = device;
    Gui_ClassDrawSet(className, ViewDraw);
}

// Registered view classes stay. Windows are not destroyed here: a dialog still open loses its
// record, and its messages are then answered with 0.
void Dlg_Reset() {
    g_dialogs.clear();
    g_timers.clear();
}
