// The dialog controls as child windows: their records, the messages that drive them, what a user's
// click or key (WM_CTLINPUT) does to each and the notification it sends, the canvas image with its
// drawing, and the radio groups. The list box lives in listbox.cpp (its lines may come from another
// thread); its generic attributes (id, kind, style, enabled) are kept here like every control's.
#include "platform/win/controls.h"

#include "platform/win/controls_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/win/gui.h"
#include "platform/win/listbox.h"
#include "platform/win/win_layer.h"


namespace {
// One record holds the fields of all kinds, and each kind uses only its own share. The map's nodes
// don't move, so a CtlRec reference stays good while other controls are added or erased, and ends
// when its own record is erased.
struct CtlRec {
    int kind = DLGC_STATIC;
    int id = 0;
    unsigned style = 0;
    bool enabled = true;
    // For an edit, pending is what the user typed and text is what the program reads; CTLIN_TEXT
    // moves the first into the second.
    std::string text, pending;
    int checked = 0;
    // combo box
    std::vector<std::string> lines;
    // Runs parallel to lines: each insert, erase and clear must touch both, or item data lands on
    // the wrong line.
    std::vector<WinLong> data;
    int cur = -1;
    // tree view
    std::vector<std::unique_ptr<TreeItemRec>> items;   // every item made, alive or not (stale handles are safe)
    std::vector<TreeItemRec*> roots;
    // Null or an alive item; TreeKill clears it when that item goes.
    TreeItemRec* selected = nullptr;
    // trackbar and scroll bar
    int minV = 0, maxV = 100, pos = 0, page = 10, trackPos = 0;
    bool tracking = false;
    // canvas
    int cw = 0, ch = 0;
    std::vector<uint8_t> pixels;
    bool dirty = true;
};

std::map<WinHandle, CtlRec> g_ctls;

// Looks a control up and drops its record if the window is gone, so a leftover record is never
// handed out. Callers must accept null.
CtlRec* CtlOf(WinHandle w) {
    auto it = g_ctls.find(w);
    if (it == g_ctls.end()) return nullptr;
    if (!Win_WindowExists(w)) {
        g_ctls.erase(it);
        return nullptr;
    }
    return &it->second;
}

const char* ClassOf(int kind) {
    switch (kind) {
    case DLGC_BUTTON: case DLGC_CHECK: case DLGC_RADIO: case DLGC_GROUPBOX: return "BUTTON";
    case DLGC_EDIT: return "EDIT";
    case DLGC_LIST: return "LISTBOX";
    case DLGC_COMBO: return "COMBOBOX";
    case DLGC_TREE: return "SysTreeView32";
    case DLGC_TRACKBAR: return "msctls_trackbar32";
    case DLGC_SCROLLBAR: return "SCROLLBAR";
    case DLGC_CANVAS: return "ZQ_CANVAS";
    default: return "STATIC";
    }
}

void Notify(WinHandle control, const CtlRec& c, int code) {
    WinHandle parent = Win_WindowParent(control);
    if (parent) Win_MessagePost(parent, WM_COMMAND, (WinParam)Win_MakeLong(c.id, code), (WinLong)(intptr_t)control);
}

void ScrollNotify(WinHandle control, const CtlRec& c, int code, int pos) {
    WinHandle parent = Win_WindowParent(control);
    unsigned msg = (c.style & DLGS_VERTICAL) ? WM_VSCROLL : WM_HSCROLL;
    if (parent) Win_MessagePost(parent, msg, (WinParam)Win_MakeLong(code, pos), (WinLong)(intptr_t)control);
}

// With lo above hi the result depends on v: Clamp(5, 10, 0) gives 10 but Clamp(20, 10, 0) gives 0.
// Callers whose range can be inverted therefore raise hi to at least lo first.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The radio buttons of one group: from the nearest control at or before `control` that starts a group
// up to the next one that does, in creation order.
void RadioGroupCheck(WinHandle control) {
    WinHandle parent = Win_WindowParent(control);
    std::vector<WinHandle> kids;
    WinLayer_ChildList(parent, &kids);
    auto at = std::find(kids.begin(), kids.end(), control);
    if (at == kids.end()) return;
    size_t self = (size_t)(at - kids.begin()), first = self, last = kids.size();
    // Walks back from the control itself, so a radio that carries DLGS_GROUP is its own group's
    // start. With no flag found the group begins at the first child.
    while (first > 0) {
        CtlRec* k = CtlOf(kids[first]);
        if (k && (k->style & DLGS_GROUP)) break;
        --first;
    }
    // Starts past the control, because its own flag opens this group and must not close it. With
    // children A (group), B, C (group) and B clicked, first is 0 and last is 2, so only A and B
    // are touched.
    for (size_t i = self + 1; i < kids.size(); ++i) {
        CtlRec* k = CtlOf(kids[i]);
        if (k && (k->style & DLGS_GROUP)) {
            last = i;
            break;
        }
    }
    for (size_t i = first; i < last; ++i) {
        CtlRec* k = CtlOf(kids[i]);
        // Other kinds of control inside the group are passed over and keep their state.
        if (k && k->kind == DLGC_RADIO) k->checked = kids[i] == control ? 1 : 0;
    }
}

// ---- tree helpers ----
bool TreeAlive(const CtlRec& c, HTREEITEM h) {
    for (const auto& it : c.items)
        if (it.get() == h) return it->alive;
    return false;
}

// Marks an item and its whole subtree dead. The records stay in items, so their addresses are not
// reused and an old handle can't match a newer item. The caller must take the item out of its own
// level; doing it here would break the loop over the parent's children.
void TreeKill(CtlRec& c, TreeItemRec* item) {
    item->alive = false;
    if (c.selected == item) c.selected = nullptr;
    for (TreeItemRec* k : item->children) TreeKill(c, k);
    item->children.clear();
}

// Depth first, each parent before its children, collapsed branches included: roots A (with B and
// C) and D give A, B, C, D.
void TreeOrder(const std::vector<TreeItemRec*>& level, std::vector<TreeItemRec*>* out) {
    for (TreeItemRec* t : level) {
        out->push_back(t);
        TreeOrder(t->children, out);
    }
}

std::vector<TreeItemRec*>& SiblingsOf(CtlRec& c, TreeItemRec* item) {
    return item->parent ? item->parent->children : c.roots;
}

void TreeItemFill(TVITEM* out, TreeItemRec* t, CtlRec& c) {
    out->mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
    out->hItem = t;
    // Selection is read from the control's present state. TreeSelect changes it before filling, so
    // the old item appears unselected unless the same item was chosen again.
    out->state = (t && c.selected == t ? TVIS_SELECTED : 0) | (t && t->expanded ? TVIS_EXPANDED : 0);
    out->stateMask = TVIS_SELECTED | TVIS_EXPANDED;
    out->pszText = t ? const_cast<char*>(t->text.c_str()) : nullptr;
    out->cchTextMax = t ? (int)t->text.size() + 1 : 0;
    out->lParam = t ? t->param : 0;
}

// Selects an item and tells the parent with TVN_SELCHANGED (sent: its records live on this stack).
void TreeSelect(WinHandle control, CtlRec& c, TreeItemRec* item, unsigned action) {
    TreeItemRec* old = c.selected;
    c.selected = item;
    // Opens every ancestor so the selected item can be seen; the item's own expansion is left as
    // it is.
    for (TreeItemRec* p = item ? item->parent : nullptr; p; p = p->parent) p->expanded = true;
    WinHandle parent = Win_WindowParent(control);
    if (!parent) return;
    // Copies of both texts, so the pointers in the record hold even if the parent renames an item
    // while it handles the notification.
    std::string oldText = old ? old->text : "", newText = item ? item->text : "";
    NMTREEVIEW nm{};
    nm.hdr = {control, (uintptr_t)c.id, TVN_SELCHANGED};
    nm.action = action;
    TreeItemFill(&nm.itemOld, old, c);
    TreeItemFill(&nm.itemNew, item, c);
    nm.itemOld.pszText = old ? &oldText[0] : nullptr;
    nm.itemNew.pszText = item ? &newText[0] : nullptr;
    Win_MessageSend(parent, WM_NOTIFY, (WinParam)c.id, (WinLong)(intptr_t)&nm);
}

WinLong TreeMessage(WinHandle w, CtlRec& c, unsigned message, WinParam wParam, WinLong lParam) {
    switch (message) {
    case TVM_INSERTITEM: {
        const TVINSERTSTRUCT* ins = (const TVINSERTSTRUCT*)(intptr_t)lParam;
        if (!ins) return 0;
        TreeItemRec* parent = (ins->hParent && ins->hParent != TVI_ROOT) ? ins->hParent : nullptr;
        if (parent && !TreeAlive(c, parent)) return 0;
        auto rec = std::make_unique<TreeItemRec>();
        rec->text = (ins->item.mask & TVIF_TEXT) && ins->item.pszText ? ins->item.pszText : "";
        rec->param = (ins->item.mask & TVIF_PARAM) ? ins->item.lParam : 0;
        rec->parent = parent;
        // The raw pointer is the handle the caller gets. It must be taken before the move empties
        // rec.
        TreeItemRec* h = rec.get();
        c.items.push_back(std::move(rec));
        std::vector<TreeItemRec*>& level = parent ? parent->children : c.roots;
        // The new item goes right after the named sibling: level A, B with A named becomes A, N,
        // B. TVI_LAST or a handle not in this level isn't found, so the item goes to the end.
        auto after = std::find(level.begin(), level.end(), ins->hInsertAfter);
        if (ins->hInsertAfter == TVI_FIRST) level.insert(level.begin(), h);
        else if (after != level.end()) level.insert(after + 1, h);
        else level.push_back(h);
        return (WinLong)(intptr_t)h;
    }
    case TVM_DELETEITEM: {
        HTREEITEM h = (HTREEITEM)(intptr_t)lParam;
        // Null or TVI_ROOT empties the whole tree. TreeKill leaves c.roots alone, so the loop can
        // run over it and the list is cleared afterwards.
        if (!h || h == TVI_ROOT) {
            for (TreeItemRec* r : c.roots) TreeKill(c, r);
            c.roots.clear();
            return 1;
        }
        if (!TreeAlive(c, h)) return 0;
        std::vector<TreeItemRec*>& level = SiblingsOf(c, h);
        level.erase(std::remove(level.begin(), level.end(), h), level.end());
        TreeKill(c, h);
        return 1;
    }
    case TVM_EXPAND: {
        HTREEITEM h = (HTREEITEM)(intptr_t)lParam;
        if (!TreeAlive(c, h)) return 0;
        // Only the low two bits choose the action: 1 collapses, 2 expands, and 3 or 0 toggles.
        int how = (int)wParam & 3;
        h->expanded = how == TVE_EXPAND ? true : how == TVE_COLLAPSE ? false : !h->expanded;
        return 1;
    }
    case TVM_GETCOUNT: {
        std::vector<TreeItemRec*> all;
        TreeOrder(c.roots, &all);
        return (WinLong)all.size();
    }
    case TVM_GETNEXTITEM: {
        HTREEITEM h = (HTREEITEM)(intptr_t)lParam;
        // The root and caret queries don't use the item in lParam, so they are answered before the
        // alive check that would refuse a null handle.
        switch ((int)wParam) {
        case TVGN_ROOT: return c.roots.empty() ? 0 : (WinLong)(intptr_t)c.roots[0];
        case TVGN_CARET: return (WinLong)(intptr_t)c.selected;
        default: break;
        }
        if (!TreeAlive(c, h)) return 0;
        if ((int)wParam == TVGN_PARENT) return (WinLong)(intptr_t)h->parent;
        if ((int)wParam == TVGN_CHILD) return h->children.empty() ? 0 : (WinLong)(intptr_t)h->children[0];
        std::vector<TreeItemRec*>& level = SiblingsOf(c, h);
        // An alive item is always in its sibling list, since insertion puts it there and deletion
        // kills what it takes out. The steps to the neighbours rely on that.
        auto at = std::find(level.begin(), level.end(), h);
        if ((int)wParam == TVGN_NEXT) return at + 1 < level.end() ? (WinLong)(intptr_t)*(at + 1) : 0;
        if ((int)wParam == TVGN_PREVIOUS) return at > level.begin() ? (WinLong)(intptr_t)*(at - 1) : 0;
        return 0;
    }
    case TVM_SELECTITEM: {
        HTREEITEM h = (HTREEITEM)(intptr_t)lParam;
        // A null handle is allowed and clears the selection; a dead one is refused with the
        // selection unchanged.
        if (h && !TreeAlive(c, h)) return 0;
        TreeSelect(w, c, h, TVC_UNKNOWN);
        return 1;
    }
    case TVM_GETITEM: {
        TVITEM* it = (TVITEM*)(intptr_t)lParam;
        if (!it || !TreeAlive(c, it->hItem)) return 0;
        TreeItemRec* t = it->hItem;
        // Text is copied only when the caller set TVIF_TEXT and gave a buffer with room;
        // cchTextMax is passed on as the limit.
        if ((it->mask & TVIF_TEXT) && it->pszText && it->cchTextMax > 0) Text_CopyUtf8(it->pszText, it->cchTextMax, t->text.c_str());
        if (it->mask & TVIF_PARAM) it->lParam = t->param;
        if (it->mask & TVIF_STATE) it->state = (c.selected == t ? TVIS_SELECTED : 0) | (t->expanded ? TVIS_EXPANDED : 0);
        return 1;
    }
    case TVM_SETITEM: {
        const TVITEM* it = (const TVITEM*)(intptr_t)lParam;
        // Only text and parameter can be set here. Selection and expansion change through
        // TVM_SELECTITEM and TVM_EXPAND.
        if (!it || !TreeAlive(c, it->hItem)) return 0;
        if ((it->mask & TVIF_TEXT) && it->pszText) it->hItem->text = it->pszText;
        if (it->mask & TVIF_PARAM) it->hItem->param = it->lParam;
        return 1;
    }
    default: return 0;
    }
}

// ---- combo helpers ----
WinLong ComboMessage(WinHandle w, CtlRec& c, unsigned message, WinParam wParam, WinLong lParam) {
    int index = (int)(intptr_t)wParam;
    // Worked out for every message, but it means something only for those that carry a line number
    // in wParam.
    bool valid = index >= 0 && index < (int)c.lines.size();
    switch (message) {
    case CB_ADDSTRING:
        c.lines.emplace_back(lParam ? (const char*)(intptr_t)lParam : "");
        c.data.push_back(0);
        return (WinLong)c.lines.size() - 1;
    case CB_INSERTSTRING: {
        // Any index out of range, -1 included, means append.
        if (index < 0 || index > (int)c.lines.size()) index = (int)c.lines.size();
        c.lines.insert(c.lines.begin() + index, lParam ? (const char*)(intptr_t)lParam : "");
        c.data.insert(c.data.begin() + index, 0);
        // Keeps the same line selected: with cur 2, an insert at 1 makes it 3. With no selection
        // cur is -1, below every index, and stays so.
        if (c.cur >= index) ++c.cur;
        return index;
    }
    case CB_DELETESTRING:
        if (!valid) return CB_ERR;
        c.lines.erase(c.lines.begin() + index);
        c.data.erase(c.data.begin() + index);
        // Deleting the selected line leaves none selected; deleting one above it moves cur up by
        // one so it still names the same line.
        if (c.cur == index) c.cur = -1;
        else if (c.cur > index) --c.cur;
        return (WinLong)c.lines.size();
    case CB_RESETCONTENT: c.lines.clear(); c.data.clear(); c.cur = -1; return 0;
    case CB_GETCOUNT: return (WinLong)c.lines.size();
    case CB_GETCURSEL: return c.cur >= 0 ? c.cur : CB_ERR;
    // An invalid index clears the selection and returns CB_ERR. The parent gets no CBN_SELCHANGE,
    // which is kept for the user's own choice.
    case CB_SETCURSEL: c.cur = valid ? index : -1; return valid ? index : CB_ERR;
    case CB_GETLBTEXTLEN: return valid ? (WinLong)c.lines[(size_t)index].size() : CB_ERR;
    case CB_GETLBTEXT:
        // The caller sizes the buffer from CB_GETLBTEXTLEN, as with the system's combo box.
        if (!valid || !lParam) return CB_ERR;
        std::memcpy((char*)(intptr_t)lParam, c.lines[(size_t)index].c_str(), c.lines[(size_t)index].size() + 1);
        return (WinLong)c.lines[(size_t)index].size();
    case CB_GETITEMDATA: return valid ? c.data[(size_t)index] : CB_ERR;
    case CB_SETITEMDATA: if (!valid) return CB_ERR; c.data[(size_t)index] = lParam; return 1;
    case CB_FINDSTRINGEXACT: {
        const char* s = lParam ? (const char*)(intptr_t)lParam : "";
        // The search begins after index and wraps round to end on index itself: with 5 lines and
        // index 2 the order is 3, 4, 0, 1, 2. An index of -1 starts at the first line. The match
        // is exact, letter case included.
        for (size_t i = (size_t)(index + 1); i < c.lines.size(); ++i)
            if (c.lines[i] == s) return (WinLong)i;
        for (size_t i = 0; i <= (size_t)index && i < c.lines.size(); ++i)
            if (c.lines[i] == s) return (WinLong)i;
        return CB_ERR;
    }
    default: return 0;
    }
    (void)w;
}

// ---- range helpers (trackbar and scroll bar) ----
WinLong RangeMessage(WinHandle w, CtlRec& c, unsigned message, WinParam wParam, WinLong lParam) {
    switch (message) {
    case TBM_GETPOS: case SBM_GETPOS: return c.pos;
    case TBM_GETRANGEMIN: return c.minV;
    case TBM_GETRANGEMAX: return c.maxV;
    // Setting the position from the program clamps it and notifies nobody.
    case TBM_SETPOS: c.pos = Clamp((int)lParam, c.minV, c.maxV); return 0;
    case SBM_SETPOS: {
        int old = c.pos;
        // The last reachable position leaves one page in view: range 0 to 99 with page 10 stops at
        // 90. A page of 0 counts like 1, and a page longer than the range pins the position to
        // minV.
        c.pos = Clamp((int)(intptr_t)wParam, c.minV, std::max(c.minV, c.maxV - std::max(0, c.page - 1)));
        return old;
    }
    case TBM_SETRANGE:
        // Both ends come packed in lParam, minimum in the low word and maximum in the high word.
        c.minV = Win_LowWord((uintptr_t)lParam);
        c.maxV = Win_HighWord((uintptr_t)lParam);
        c.pos = Clamp(c.pos, c.minV, c.maxV);
        return 0;
    // Ends set one at a time can cross for a moment; the inner max then holds the position at minV
    // until the other end arrives.
    case TBM_SETRANGEMIN: c.minV = (int)lParam; c.pos = Clamp(c.pos, c.minV, std::max(c.minV, c.maxV)); return 0;
    case TBM_SETRANGEMAX: c.maxV = (int)lParam; c.pos = Clamp(c.pos, c.minV, std::max(c.minV, c.maxV)); return 0;
    case TBM_SETPAGESIZE: { int old = c.page; c.page = (int)lParam; return old; }
    case SBM_SETRANGE:
        c.minV = (int)(intptr_t)wParam;
        c.maxV = (int)lParam;
        c.pos = Clamp(c.pos, c.minV, std::max(c.minV, c.maxV));
        return 1;
    case SBM_GETRANGE:
        if (wParam) *(int*)(intptr_t)wParam = c.minV;
        if (lParam) *(int*)(intptr_t)lParam = c.maxV;
        return 1;
    case SBM_SETSCROLLINFO: {
        const SCROLLINFO* si = (const SCROLLINFO*)(intptr_t)lParam;
        if (!si) return c.pos;
        if (si->fMask & SIF_RANGE) { c.minV = si->nMin; c.maxV = si->nMax; }
        if (si->fMask & SIF_PAGE) c.page = (int)si->nPage;
        if (si->fMask & SIF_POS) c.pos = si->nPos;
        // Clamped once, after all the fields are in, so a new position is judged by the new range
        // and page. It also runs when only the page changes: 0 to 99 at position 90 drops to 80
        // when the page grows from 10 to 20.
        c.pos = Clamp(c.pos, c.minV, std::max(c.minV, c.maxV - std::max(0, c.page - 1)));
        return c.pos;
    }
    case SBM_GETSCROLLINFO: {
        SCROLLINFO* si = (SCROLLINFO*)(intptr_t)lParam;
        if (!si) return 0;
        if (si->fMask & SIF_RANGE) { si->nMin = c.minV; si->nMax = c.maxV; }
        if (si->fMask & SIF_PAGE) si->nPage = (unsigned)c.page;
        if (si->fMask & SIF_POS) si->nPos = c.pos;
        // Outside a drag the tracking position is simply the current one, so an owner can read it
        // at any time.
        if (si->fMask & SIF_TRACKPOS) si->nTrackPos = c.tracking ? c.trackPos : c.pos;
        return 1;
    }
    default: return 0;
    }
    (void)w;
}

// What the user did, as the interface reported it (or a test, or Dlg_ItemSelect, asked for it).
WinLong Input(WinHandle w, CtlRec& c, int kind, WinLong value) {
    // A disabled control ignores the user, and BM_CLICK too since it comes through here. Messages
    // that set state still work. The result is 1 when the input was acted on, else 0.
    if (!c.enabled) return 0;
    switch (c.kind) {
    case DLGC_BUTTON: case DLGC_CHECK: case DLGC_RADIO:
        if (kind != CTLIN_CLICK) return 0;
        // State changes before the notification in each branch, so a parent that asks BM_GETCHECK
        // in its handler reads the new value.
        if (c.kind == DLGC_CHECK) c.checked = c.checked ? 0 : 1;
        else if (c.kind == DLGC_RADIO) RadioGroupCheck(w);
        Notify(w, c, BN_CLICKED);
        return 1;
    case DLGC_EDIT:
        // Unchanged text raises no EN_CHANGE. WM_SETTEXT makes both strings equal, so a CTLIN_TEXT
        // still waiting after it does nothing.
        if (kind != CTLIN_TEXT || c.pending == c.text) return 0;
        c.text = c.pending;
        Notify(w, c, EN_CHANGE);
        return 1;
    case DLGC_COMBO: {
        // The mask strips the modifier bits. A value of -1 becomes 268435455, which the bounds
        // check then refuses.
        int i = (int)(value & CTLIN_INDEX_MASK);
        if (kind != CTLIN_SELECT || i < 0 || i >= (int)c.lines.size()) return 0;
        c.cur = i;
        Notify(w, c, CBN_SELCHANGE);
        return 1;
    }
    case DLGC_TREE: {
        TreeItemRec* t = (TreeItemRec*)(intptr_t)value;
        // The item may have been deleted between the click and this message, so the pointer is
        // checked before anything reads it.
        if (!TreeAlive(c, t)) return 0;
        if (kind == CTLIN_EXPAND) {
            t->expanded = !t->expanded;
            return 1;
        }
        if (kind == CTLIN_SELECT) {
            TreeSelect(w, c, t, TVC_BYMOUSE);
            return 1;
        }
        if (kind == CTLIN_DBLCLK) {
            // The header lives on this stack, so it has to be sent, not posted: the parent must be
            // done with it before the function returns.
            NMHDR hdr{w, (uintptr_t)c.id, NM_DBLCLK};
            if (WinHandle parent = Win_WindowParent(w)) Win_MessageSend(parent, WM_NOTIFY, (WinParam)c.id, (WinLong)(intptr_t)&hdr);
            return 1;
        }
        return 0;
    }
    case DLGC_TRACKBAR:
        if (kind == CTLIN_POS) {
            int p = Clamp((int)value, c.minV, c.maxV);
            // A drag that stays on the same position is not reported again.
            if (p == c.pos) return 0;
            c.pos = p;
            ScrollNotify(w, c, TB_THUMBTRACK, p);
            return 1;
        }
        if (kind == CTLIN_SCROLL) {
            int code = (int)value;
            // Line codes move by 1 and page codes by the page size, up being negative. Other codes
            // give step 0 and are passed on with the position as it is. At 95 in 0 to 100 with
            // page 10, a page down clamps 105 to 100.
            int step = code == TB_LINEUP ? -1 : code == TB_LINEDOWN ? 1 : code == TB_PAGEUP ? -c.page : code == TB_PAGEDOWN ? c.page : 0;
            if (step) c.pos = Clamp(c.pos + step, c.minV, c.maxV);
            ScrollNotify(w, c, code, c.pos);
            return 1;
        }
        return 0;
    case DLGC_SCROLLBAR:
        if (kind == CTLIN_POS) {
            // The drag goes into trackPos only. Unlike the trackbar, pos waits for the owner's
            // SBM_SETPOS.
            c.tracking = true;
            c.trackPos = Clamp((int)value, c.minV, std::max(c.minV, c.maxV - std::max(0, c.page - 1)));
            ScrollNotify(w, c, SB_THUMBTRACK, c.trackPos);
            return 1;
        }
        if (kind == CTLIN_SCROLL) {
            int code = (int)(value & 0xFFFF);
            if (code == SB_THUMBPOSITION) {
                // The drag is over, so the thumb shows pos again; an owner that doesn't answer
                // with a new position sees it jump back.
                c.tracking = false;
                ScrollNotify(w, c, SB_THUMBPOSITION, c.trackPos);
            } else {
                ScrollNotify(w, c, code, 0);
            }
            // Every action closes with one SB_ENDSCROLL. When the code is that one already, it
            // went out just above and isn't repeated.
            if (code != SB_ENDSCROLL) ScrollNotify(w, c, SB_ENDSCROLL, 0);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

// Makes the image fit the window, at least 1 by 1. A change of size throws the old drawing away,
// fills with opaque white and moves the buffer, so pixel pointers handed out before it are dead.
void CanvasEnsure(WinHandle w, CtlRec& c) {
    WinRect r{};
    Win_WindowRectGet(w, &r);
    int cw = std::max(1, r.right - r.left), ch = std::max(1, r.bottom - r.top);
    if (cw == c.cw && ch == c.ch && !c.pixels.empty()) return;
    c.cw = cw;
    c.ch = ch;
    c.pixels.assign((size_t)cw * (size_t)ch * 4, 255);
    c.dirty = true;
}

void Plot(CtlRec& c, int x, int y, uint32_t argb) {
    // The clipping for lines and text happens here, point by point, so their callers may pass
    // coordinates outside the image.
    if (x < 0 || y < 0 || x >= c.cw || y >= c.ch) return;
    uint8_t* p = &c.pixels[((size_t)y * (size_t)c.cw + (size_t)x) * 4];
    unsigned a = argb >> 24;
    uint8_t src[3] = {(uint8_t)(argb >> 16), (uint8_t)(argb >> 8), (uint8_t)argb};
    // Blends by the colour's alpha over what is there: red at alpha 128 on white gives (255, 127,
    // 127). Alpha 0 changes nothing and 255 replaces.
    for (int i = 0; i < 3; ++i) p[i] = (uint8_t)((src[i] * a + p[i] * (255 - a)) / 255);
    p[3] = 255;
}

// Answers what all kinds share, then hands the rest to the handler for the kind. A window without
// a record gets 0 for everything.
WinLong CtlProc(WinHandle w, unsigned message, WinParam wParam, WinLong lParam) {
    CtlRec* c = CtlOf(w);
    if (!c) return 0;
    switch (message) {
    // The erase ends the record c points to, so nothing may use it afterwards.
    case WM_DESTROY: g_ctls.erase(w); return 0;
    case WM_CTLINPUT: return Input(w, *c, (int)wParam, lParam);
    case WM_ENABLE: c->enabled = wParam != 0; return 0;
    case WM_SETTEXT:
        c->text = lParam ? (const char*)(intptr_t)lParam : "";
        c->pending = c->text;
        Win_WindowTitleSet(w, c->text.c_str());
        return 1;
    // Length in bytes without the ending zero; a WM_GETTEXT buffer needs one more.
    case WM_GETTEXTLENGTH: return (WinLong)c->text.size();
    case WM_GETTEXT: {
        char* out = (char*)(intptr_t)lParam;
        int size = (int)(intptr_t)wParam;
        if (!out || size <= 0) return 0;
        Text_CopyUtf8(out, size, c->text.c_str());
        return (WinLong)std::strlen(out);
    }
    case BM_GETCHECK: return c->checked;
    // Sets this button alone: no notification, and other radios in the group keep their marks.
    // Only a click goes through RadioGroupCheck.
    case BM_SETCHECK: c->checked = wParam ? 1 : 0; return 0;
    case BM_CLICK: return Input(w, *c, CTLIN_CLICK, 0);
    default: break;
    }
    if (c->kind == DLGC_COMBO) return ComboMessage(w, *c, message, wParam, lParam);
    if (c->kind == DLGC_TREE) return TreeMessage(w, *c, message, wParam, lParam);
    if (c->kind == DLGC_TRACKBAR || c->kind == DLGC_SCROLLBAR) return RangeMessage(w, *c, message, wParam, lParam);
    return 0;
}
}  // namespace

// ---- public functions ----
WinHandle Ctl_Create(WinHandle parent, int kind, int id, const char* caption, int x, int y, int width, int height,
                     unsigned style) {
    if (!Win_WindowExists(parent)) return nullptr;
    Ctl_ClassesRegister();
    WinHandle w = Win_WindowCreate(ClassOf(kind), caption ? caption : "", x, y, width, height, parent, false);
    if (!w) return nullptr;
    CtlRec& c = g_ctls[w];
    // Clears whatever an earlier window with the same handle value may have left.
    c = CtlRec();
    c.kind = kind;
    c.id = id;
    c.style = style;
    c.enabled = !(style & DLGS_DISABLED);
    c.text = c.pending = caption ? caption : "";
    if (kind == DLGC_SCROLLBAR) c.page = 1;
    if (style & DLGS_HIDDEN) Win_WindowShow(w, false);
    return w;
}

bool Ctl_IsControl(WinHandle window) { return CtlOf(window) != nullptr; }
int Ctl_Id(WinHandle control) { CtlRec* c = CtlOf(control); return c ? c->id : 0; }
// Returns -1 for no control because 0 is a real kind, DLGC_BUTTON.
int Ctl_Kind(WinHandle control) { CtlRec* c = CtlOf(control); return c ? c->kind : -1; }
unsigned Ctl_Style(WinHandle control) { CtlRec* c = CtlOf(control); return c ? c->style : 0; }
bool Ctl_Enabled(WinHandle control) { CtlRec* c = CtlOf(control); return c && c->enabled; }
void Ctl_Enable(WinHandle control, bool enabled) { if (CtlRec* c = CtlOf(control)) c->enabled = enabled; }

WinHandle Ctl_Find(WinHandle parent, int id) {
    std::vector<WinHandle> kids;
    WinLayer_ChildList(parent, &kids);
    // If several children share an id, the first in the list wins; children that aren't controls
    // are skipped.
    for (WinHandle k : kids)
        if (CtlRec* c = CtlOf(k))
            if (c->id == id) return k;
    return nullptr;
}

// Changes nothing the program can read yet. It must come before the CTLIN_TEXT that takes the text
// over.
void Ctl_PendingTextSet(WinHandle control, const char* text) {
    if (CtlRec* c = CtlOf(control)) c->pending = text ? text : "";
}

// The interface's read of a control's state for drawing (gui_controls.cpp).
bool Ctl_ViewGet(WinHandle control, CtlView* v) {
    CtlRec* c = CtlOf(control);
    if (!c || !v) return false;
    v->kind = c->kind;
    v->id = c->id;
    v->style = c->style;
    v->enabled = c->enabled;
    v->text = c->text.c_str();
    v->checked = c->checked;
    v->lines = &c->lines;
    v->cur = c->cur;
    v->roots = &c->roots;
    v->selected = c->selected;
    v->minV = c->minV;
    v->maxV = c->maxV;
    // While a scroll bar is dragged the thumb is drawn under the mouse, even though the owner
    // hasn't accepted the position.
    v->pos = c->tracking ? c->trackPos : c->pos;
    v->page = c->page;
    return true;
}

// ---- canvas ----
uint8_t* Canvas_Pixels(WinHandle canvas, int* width, int* height) {
    CtlRec* c = CtlOf(canvas);
    if (!c || c->kind != DLGC_CANVAS) return nullptr;
    CanvasEnsure(canvas, *c);
    if (width) *width = c->cw;
    if (height) *height = c->ch;
    // Marked as changed in advance, since the caller writes after this returns. One who keeps the
    // pointer and draws later needs Canvas_Invalidate.
    c->dirty = true;
    return c->pixels.data();
}

void Canvas_Clear(WinHandle canvas, uint32_t argb) {
    CtlRec* c = CtlOf(canvas);
    if (!c || c->kind != DLGC_CANVAS) return;
    CanvasEnsure(canvas, *c);
    for (size_t i = 0; i < c->pixels.size(); i += 4) {
        c->pixels[i] = (uint8_t)(argb >> 16);
        c->pixels[i + 1] = (uint8_t)(argb >> 8);
        c->pixels[i + 2] = (uint8_t)argb;
        // The colour's alpha is ignored: clearing replaces every pixel and leaves it opaque.
        c->pixels[i + 3] = 255;
    }
    c->dirty = true;
}

void Canvas_Line(WinHandle canvas, int x0, int y0, int x1, int y1, uint32_t argb) {
    CtlRec* c = CtlOf(canvas);
    if (!c || c->kind != DLGC_CANVAS) return;
    CanvasEnsure(canvas, *c);
    // Bresenham, endpoints included; far-off points are clamped so a wild coordinate costs nothing.
    auto lim = [](int v) { return Clamp(v, -65536, 65536); };
    // Clamping also keeps the sums below within int. A line with a far end may change its slope
    // slightly.
    x0 = lim(x0); y0 = lim(y0); x1 = lim(x1); y1 = lim(y1);
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1, dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1, err = dx + dy;
    // After clamping a line has at most 131073 points, so the guard is never what ends it.
    for (int guard = 0; guard < 300000; ++guard) {
        Plot(*c, x0, y0, argb);
        if (x0 == x1 && y0 == y1) break;
        // From (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2; the points are (0,0), (1,0),
        // (2,1) and (3,1). Both tests use the same e2, so one step can move in x and y together.
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
    c->dirty = true;
}

void Canvas_Box(WinHandle canvas, int left, int top, int right, int bottom, uint32_t argb, bool fill) {
    CtlRec* c = CtlOf(canvas);
    if (!c || c->kind != DLGC_CANVAS) return;
    CanvasEnsure(canvas, *c);
    if (!fill) {
        // Right and bottom are exclusive, hence the -1: a box 0, 0, 4, 3 covers columns 0 to 3 and
        // rows 0 to 2, the same area as when filled.
        Canvas_Line(canvas, left, top, right - 1, top, argb);
        Canvas_Line(canvas, left, bottom - 1, right - 1, bottom - 1, argb);
        Canvas_Line(canvas, left, top, left, bottom - 1, argb);
        Canvas_Line(canvas, right - 1, top, right - 1, bottom - 1, argb);
        return;
    }
    // Clipped before the loops, so a huge box costs no more than the image. A box with right at or
    // before left draws nothing.
    int l = Clamp(left, 0, c->cw), r = Clamp(right, 0, c->cw), t = Clamp(top, 0, c->ch), b = Clamp(bottom, 0, c->ch);
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) Plot(*c, x, y, argb);
    c->dirty = true;
}

int Canvas_Text(WinHandle canvas, int x, int y, const char* utf8, uint32_t argb) {
    CtlRec* c = CtlOf(canvas);
    if (!c || c->kind != DLGC_CANVAS || !utf8) return 0;
    CanvasEnsure(canvas, *c);
    int width = Gui_TextRaster(utf8, x, y, [&](int px, int py, int coverage) {
        // Glyph coverage from 0 to 255 scales the colour's alpha, which smooths the edges: alpha
        // 128 at coverage 128 gives 64.
        uint32_t a = ((argb >> 24) * (uint32_t)coverage) / 255;
        Plot(*c, px, py, (argb & 0xFFFFFFu) | (a << 24));
    });
    c->dirty = true;
    return width;
}

void Canvas_Invalidate(WinHandle canvas) {
    if (CtlRec* c = CtlOf(canvas)) c->dirty = true;
}

// For reading: unlike Canvas_Pixels it doesn't mark the image changed, so showing it doesn't ask
// for another update.
const uint8_t* Canvas_PixelsView(WinHandle canvas, int* width, int* height) {
    CtlRec* c = CtlOf(canvas);
    if (!c || c->kind != DLGC_CANVAS) return nullptr;
    CanvasEnsure(canvas, *c);
    if (width) *width = c->cw;
    if (height) *height = c->ch;
    return c->pixels.data();
}

bool Canvas_TakeDirty(WinHandle canvas) {
    CtlRec* c = CtlOf(canvas);
    if (!c) return false;
    // Sizing comes first, so a resize counts as a change in this same call. Reading clears the
    // flag, which leaves room for one reader only.
    CanvasEnsure(canvas, *c);
    bool d = c->dirty;
    c->dirty = false;
    return d;
}

void Ctl_ClassesRegister() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a call that comes back here during registration returns at once.
    done = true;
    // LISTBOX isn't in this list; the other class names from ClassOf all share CtlProc, which
    // tells kinds apart by the record.
    for (const char* name : {"BUTTON", "EDIT", "STATIC", "COMBOBOX", "SysTreeView32", "msctls_trackbar32", "SCROLLBAR",
                             "ZQ_CANVAS"})
        Win_ClassRegister(name, CtlProc);
    GuiControls_Register();
}
