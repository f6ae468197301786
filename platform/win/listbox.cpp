// The list box: its lines behind one lock, the LB_ messages, single or extended selection, item data
// and line height, what a user's click, double click or arrow key does (WM_CTLINPUT) with the
// LBN_SELCHANGE / LBN_DBLCLK it posts to the parent, and its drawing as a framed, clipped list that
// keeps the selected line in view. The drawing only posts what the user did.
#include "platform/win/listbox.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/controls_internal.h"
#include "platform/win/gui.h"
#include "platform/win/win_layer.h"

// ---- state ----
namespace {
// Keeps the lines, selection and scroll requests of each list window, and changes lines and
// selection only while handling messages. ListDraw shows that state and posts clicks and arrow
// keys as WM_CTLINPUT; ListBox_Proc takes these up later, lets UserPick change the selection and
// posts the notification to the parent. The vectors lines, selected and data run in parallel, so
// an insert or delete must touch all three. WM_CREATE makes a window's entry and must come before
// its other messages.
struct ListData {
    std::vector<std::string> lines;
    std::vector<uint8_t> selected;    // per line; in a single-selection list only `caret` counts
    std::vector<WinLong> data;
    int caret = -1;                   // the current line (the selected one in a single-selection list)
    int anchor = -1;                  // where a Shift range starts
    int itemHeight = 0;               // 0: the font's line
    int top = 0;                      // the first line shown (as last drawn)
    int scrollToTop = -1;             // a line LB_SETTOPINDEX asked to show first, -1 none
    bool scrollToCaret = false;
    bool extended = false;
};
// Held through a whole draw and through a message's work on the list. It is not recursive, so code
// that runs under it must not call ListBox_Proc directly.
std::mutex g_lock;
std::map<WinHandle, ListData> g_lists;

bool IsSelected(const ListData& d, int i) {
    return d.extended ? (i >= 0 && i < (int)d.selected.size() && d.selected[(size_t)i]) : i == d.caret;
}

// ---- internal helpers ----
void ListDraw(WinHandle window, int width, int height) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_lists.find(window);
    if (it == g_lists.end()) return;
    ListData& d = it->second;
    bool enabled = !Ctl_IsControl(window) || Ctl_Enabled(window);
    // Read again at each draw, so that IsSelected looks at the flags or at the caret as the
    // control's present style demands.
    if (Ctl_IsControl(window)) d.extended = (Ctl_Style(window) & DLGS_EXTENDEDSEL) != 0;
    if (!enabled) ImGui::BeginDisabled();
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(255, 255, 255, 255));
    if (ImGui::BeginChild("##list", ImVec2((float)width, (float)height), true, ImGuiWindowFlags_HorizontalScrollbar)) {
        float lineHeight = d.itemHeight > 0 ? (float)d.itemHeight : ImGui::GetTextLineHeightWithSpacing();
        // Scroll requests are applied once and cleared; left standing, they would pull the list
        // back whenever the user scrolled away.
        if (d.scrollToTop >= 0) {
            ImGui::SetScrollY((float)d.scrollToTop * lineHeight);
            d.scrollToTop = -1;
        }
        if (d.scrollToCaret && d.caret >= 0) {
            // Scrolls by the least amount that shows the whole line. With 20-pixel lines, a view
            // of 100 and scroll 0, caret 7 ends at 160, so the scroll becomes 60; a caret already
            // in view moves nothing.
            float top = (float)d.caret * lineHeight, view = ImGui::GetWindowHeight() - 2 * ImGui::GetStyle().WindowPadding.y;
            float scroll = ImGui::GetScrollY();
            if (top < scroll) ImGui::SetScrollY(top);
            else if (top + lineHeight > scroll + view) ImGui::SetScrollY(top + lineHeight - view);
            d.scrollToCaret = false;
        }
        // Without vertical spacing each row is exactly lineHeight tall, which the clipper needs to
        // work out the visible lines from the scroll position.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
        ImGuiListClipper clipper;
        clipper.Begin((int)d.lines.size(), lineHeight);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                // The text is drawn apart from the selectable item so that no text is read as an id.
                ImVec2 at = ImGui::GetCursorPos();
                ImGui::PushID(i);
                bool clicked = ImGui::Selectable("##line", IsSelected(d, i), ImGuiSelectableFlags_AllowItemOverlap |
                                                 ImGuiSelectableFlags_AllowDoubleClick, ImVec2(0, lineHeight));
                Gui_ItemRectRecord(window, i);
                if (clicked) {
                    const ImGuiIO& io = ImGui::GetIO();
                    bool twice = ImGui::IsMouseDoubleClicked(0);
                    WinLong mods = (io.KeyCtrl ? CTLIN_MOD_CTRL : 0) | (io.KeyShift ? CTLIN_MOD_SHIFT : 0);
                    // Posted rather than handled here, because the procedure takes g_lock, which
                    // is still held. Line and modifiers share lParam, and UserPick takes them
                    // apart again.
                    Win_MessagePost(window, WM_CTLINPUT, twice ? CTLIN_DBLCLK : CTLIN_SELECT, (WinLong)i | mods);
                }
                ImGui::PopID();
                ImGui::SetCursorPos(at);
                ImGui::TextUnformatted(d.lines[(size_t)i].c_str());
                // The text advances the cursor by its own height, so the next row's start is set
                // by hand to stay in step with the clipper.
                ImGui::SetCursorPos(ImVec2(at.x, at.y + lineHeight));
            }
        }
        ImGui::PopStyleVar();
        // Rounds down to the line at the upper edge, even if it is partly hidden: scroll 50 with
        // 20-pixel lines gives 2.
        d.top = (int)(ImGui::GetScrollY() / lineHeight);
        // Arrow keys carry no modifiers, so in an extended list they leave just the new line
        // selected. At the first or last line nothing is posted.
        if (ImGui::IsWindowFocused() && d.caret >= 0) {
            if (ImGui::IsKeyPressed(VK_DOWN) && d.caret + 1 < (int)d.lines.size())
                Win_MessagePost(window, WM_CTLINPUT, CTLIN_SELECT, d.caret + 1);
            if (ImGui::IsKeyPressed(VK_UP) && d.caret > 0) Win_MessagePost(window, WM_CTLINPUT, CTLIN_SELECT, d.caret - 1);
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    if (!enabled) ImGui::EndDisabled();
}

// An index of -1 clears the flags of all lines.
void SelectOnly(ListData& d, int index) {
    std::fill(d.selected.begin(), d.selected.end(), 0);
    if (index >= 0 && index < (int)d.selected.size()) d.selected[(size_t)index] = 1;
}

// A click on a line (with the modifiers the user held); the notification to send, 0 for none.
int UserPick(ListData& d, int kind, WinLong value) {
    int index = (int)(value & CTLIN_INDEX_MASK);
    // Lines may have gone between the click and the handling of its message, so the index is
    // checked against the present count.
    if (index < 0 || index >= (int)d.lines.size()) return 0;
    bool ctrl = (value & CTLIN_MOD_CTRL) != 0, shift = (value & CTLIN_MOD_SHIFT) != 0;
    if (d.extended && kind == CTLIN_SELECT) {
        // A Shift range turns on an anchor that stays put: with anchor 3, Shift on 6 selects 3 to
        // 6, and Shift on 1 then selects 1 to 3. Holding Ctrl as well keeps the earlier selection
        // and adds the range.
        if (shift && d.anchor >= 0) {
            if (!ctrl) SelectOnly(d, -1);
            for (int i = std::min(d.anchor, index); i <= std::max(d.anchor, index); ++i) d.selected[(size_t)i] = 1;
        } else if (ctrl) {
            // Ctrl flips this line alone. The caret moves here even when the flip unselects the
            // line.
            d.selected[(size_t)index] = d.selected[(size_t)index] ? 0 : 1;
            d.anchor = index;
        } else {
            SelectOnly(d, index);
            d.anchor = index;
        }
    } else if (d.extended) {
        // A double click in an extended list selects its line alone, whatever modifiers were held.
        SelectOnly(d, index);
        d.anchor = index;
    }
    d.caret = index;
    d.scrollToCaret = true;
    return kind == CTLIN_DBLCLK ? LBN_DBLCLK : LBN_SELCHANGE;
}
}  // namespace

// ---- public functions ----
WinLong ListBox_Proc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    int notify = 0;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        switch (message) {
        case WM_CREATE:
            g_lists[window] = ListData();
            return 0;
        case WM_DESTROY:
            g_lists.erase(window);
            return 0;
        default:
            break;
        }
        auto it = g_lists.find(window);
        // Without an entry, before WM_CREATE or after WM_DESTROY, list messages fail with LB_ERR
        // and others return 0.
        if (it == g_lists.end()) return message >= LB_ADDSTRING && message <= LB_FINDSTRINGEXACT ? LB_ERR : 0;
        ListData& d = it->second;
        // Holds for the messages that pass a line in wParam. Those that use wParam otherwise, such
        // as LB_SETSEL and LB_GETSELITEMS, ignore both values.
        int index = (int)(intptr_t)wParam;
        bool valid = index >= 0 && index < (int)d.lines.size();
        switch (message) {
        case WM_CTLINPUT:
            // Drops a pick that was posted before the control became disabled.
            if (Ctl_IsControl(window) && !Ctl_Enabled(window)) return 0;
            d.extended = (Ctl_Style(window) & DLGS_EXTENDEDSEL) != 0;
            notify = UserPick(d, (int)wParam, lParam);
            break;
        case LB_ADDSTRING:
            d.lines.emplace_back(lParam ? (const char*)lParam : "");
            d.selected.push_back(0);
            d.data.push_back(0);
            return (WinLong)d.lines.size() - 1;
        case LB_INSERTSTRING:
            // An index out of range, -1 included, appends the line.
            if (index < 0 || index > (int)d.lines.size()) index = (int)d.lines.size();
            d.lines.insert(d.lines.begin() + index, lParam ? (const char*)lParam : "");
            d.selected.insert(d.selected.begin() + index, 0);
            d.data.insert(d.data.begin() + index, 0);
            // Keeps the caret on the same text: an insert at 2 moves a caret of 2 to 3.
            if (d.caret >= index) ++d.caret;
            return index;
        case LB_DELETESTRING:
            if (!valid) return LB_ERR;
            d.lines.erase(d.lines.begin() + index);
            d.selected.erase(d.selected.begin() + index);
            d.data.erase(d.data.begin() + index);
            // Deleting the current line leaves none current; a caret further down moves up with
            // its text.
            if (d.caret == index) d.caret = -1;
            else if (d.caret > index) --d.caret;
            return (WinLong)d.lines.size();
        case LB_RESETCONTENT:
            d.lines.clear();
            d.selected.clear();
            d.data.clear();
            d.caret = d.anchor = -1;
            return 0;
        case LB_SETCURSEL:
            // An invalid index, -1 included, clears the selection, yet the return value is still
            // LB_ERR.
            d.caret = valid ? index : -1;
            SelectOnly(d, d.caret);
            d.scrollToCaret = valid;
            return valid ? index : LB_ERR;
        case LB_GETCURSEL:
            return d.caret >= 0 ? d.caret : LB_ERR;
        case LB_SETSEL: {
            // wParam: select or not; lParam: the line, -1 for every line.
            int line = (int)lParam;
            if (line == -1) std::fill(d.selected.begin(), d.selected.end(), wParam ? 1 : 0);
            else if (line >= 0 && line < (int)d.lines.size()) d.selected[(size_t)line] = wParam ? 1 : 0;
            else return LB_ERR;
            // Selecting one line makes it current. Unselecting, or addressing every line, leaves
            // the caret where it was.
            if (line >= 0 && wParam) d.caret = line;
            return 0;
        }
        case LB_GETSEL:
            if (!valid) return LB_ERR;
            d.extended = !Ctl_IsControl(window) ? d.extended : (Ctl_Style(window) & DLGS_EXTENDEDSEL) != 0;
            return IsSelected(d, index) ? 1 : 0;
        case LB_GETSELCOUNT: {
            int n = 0;
            for (uint8_t s : d.selected) n += s ? 1 : 0;
            return n;
        }
        case LB_GETSELITEMS: {
            int* out = (int*)lParam;
            int n = 0, max = (int)(intptr_t)wParam;
            // Writes line numbers in ascending order, at most wParam of them, and returns how many
            // were written; a null buffer gives 0.
            for (int i = 0; i < (int)d.selected.size() && out && n < max; ++i)
                if (d.selected[(size_t)i]) out[n++] = i;
            return n;
        }
        case LB_GETCOUNT:
            return (WinLong)d.lines.size();
        case LB_GETTEXTLEN:
            return valid ? (WinLong)d.lines[(size_t)index].size() : LB_ERR;
        case LB_GETTEXT:
            // The caller sizes the buffer from LB_GETTEXTLEN, as with the system's list box.
            if (!valid || !lParam) return LB_ERR;
            std::memcpy((char*)lParam, d.lines[(size_t)index].c_str(), d.lines[(size_t)index].size() + 1);
            return (WinLong)d.lines[(size_t)index].size();
        case LB_GETITEMDATA:
            // Stored data equal to LB_ERR can't be told from a bad index by the return value.
            return valid ? d.data[(size_t)index] : LB_ERR;
        case LB_SETITEMDATA:
            if (!valid) return LB_ERR;
            d.data[(size_t)index] = lParam;
            return 1;
        case LB_SETITEMHEIGHT:
            // Clamped to 0 to 255, so 300 becomes 255 and -5 becomes 0, which brings back the
            // font's line height.
            d.itemHeight = std::max(0, std::min(255, (int)lParam));
            return 0;
        case LB_GETITEMHEIGHT:
            return d.itemHeight;
        case LB_GETTOPINDEX:
            return d.top;
        case LB_SETTOPINDEX:
            if (!valid) return LB_ERR;
            // The value of top changes at once, so LB_GETTOPINDEX can answer before a draw has
            // done the scrolling.
            d.top = d.scrollToTop = index;
            return 0;
        case LB_FINDSTRINGEXACT: {
            const char* s = lParam ? (const char*)lParam : "";
            // The search starts after the given line and wraps, trying that line last: with 4
            // lines and index 1 the order is 2, 3, 0, 1. An invalid index starts at 0, and an
            // empty list never reaches the modulo.
            size_t start = valid ? (size_t)index + 1 : 0;
            for (size_t n = 0; n < d.lines.size(); ++n) {
                size_t i = (start + n) % d.lines.size();
                if (d.lines[i] == s) return (WinLong)i;
            }
            return LB_ERR;
        }
        default:
            return 0;
        }
    }
    // The parent hears of the user's pick outside the lock: its procedure may ask the list again.
    if (notify && Ctl_IsControl(window))
        if (WinHandle parent = Win_WindowParent(window))
            Win_MessagePost(parent, WM_COMMAND, (WinParam)Win_MakeLong(Ctl_Id(window), notify), (WinLong)(intptr_t)window);
    return notify ? 1 : 0;
}

// The shared name LISTBOX joins the message procedure to its drawing function.
void WinLayer_BuiltinClassesRegister() {
    Win_ClassRegister("LISTBOX", ListBox_Proc);
    Gui_ClassDrawSet("LISTBOX", ListDraw);
    Ctl_ClassesRegister();
}
