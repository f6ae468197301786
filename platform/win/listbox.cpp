// The list box: its lines behind one lock, the LB_ messages, and its drawing as a framed, clipped list
// that keeps the selected line in view.
#include "platform/win/listbox.h"

#include <imgui.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/gui.h"
#include "platform/win/win_layer.h"

// ---- state ----
namespace {
struct ListData {
    std::vector<std::string> lines;
    int selected = -1;
    bool scrollToSelected = false;
};
std::mutex g_lock;
std::map<WinHandle, ListData> g_lists;

// ---- internal helpers ----
void ListDraw(WinHandle window, int width, int height) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_lists.find(window);
    if (it == g_lists.end()) return;
    ListData& d = it->second;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(255, 255, 255, 255));
    if (ImGui::BeginChild("##list", ImVec2((float)width, (float)height), true, ImGuiWindowFlags_HorizontalScrollbar)) {
        float lineHeight = ImGui::GetTextLineHeightWithSpacing();
        if (d.scrollToSelected && d.selected >= 0) {
            float top = (float)d.selected * lineHeight, view = ImGui::GetWindowHeight() - 2 * ImGui::GetStyle().WindowPadding.y;
            float scroll = ImGui::GetScrollY();
            if (top < scroll) ImGui::SetScrollY(top);
            else if (top + lineHeight > scroll + view) ImGui::SetScrollY(top + lineHeight - view);
            d.scrollToSelected = false;
        }
        ImGuiListClipper clipper;
        clipper.Begin((int)d.lines.size(), lineHeight);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                // The text is drawn apart from the selectable item so that no text is read as an id.
                ImVec2 at = ImGui::GetCursorPos();
                ImGui::PushID(i);
                if (ImGui::Selectable("##line", i == d.selected, ImGuiSelectableFlags_AllowItemOverlap)) d.selected = i;
                ImGui::PopID();
                ImGui::SetCursorPos(at);
                ImGui::TextUnformatted(d.lines[(size_t)i].c_str());
            }
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
}
}  // namespace

// ---- public functions ----
WinLong ListBox_Proc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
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
    if (it == g_lists.end()) return message >= LB_ADDSTRING && message <= LB_GETCOUNT ? LB_ERR : 0;
    ListData& d = it->second;
    int index = (int)(intptr_t)wParam;
    bool valid = index >= 0 && index < (int)d.lines.size();
    switch (message) {
    case LB_ADDSTRING:
        d.lines.emplace_back(lParam ? (const char*)lParam : "");
        return (WinLong)d.lines.size() - 1;
    case LB_DELETESTRING:
        if (!valid) return LB_ERR;
        d.lines.erase(d.lines.begin() + index);
        if (d.selected == index) d.selected = -1;
        else if (d.selected > index) --d.selected;
        return (WinLong)d.lines.size();
    case LB_RESETCONTENT:
        d.lines.clear();
        d.selected = -1;
        return 0;
    case LB_SETCURSEL:
        d.selected = valid ? index : -1;
        d.scrollToSelected = valid;
        return valid ? index : LB_ERR;
    case LB_GETCURSEL:
        return d.selected >= 0 ? d.selected : LB_ERR;
    case LB_GETCOUNT:
        return (WinLong)d.lines.size();
    case LB_GETTEXTLEN:
        return valid ? (WinLong)d.lines[(size_t)index].size() : LB_ERR;
    case LB_GETTEXT:
        // The caller sizes the buffer from LB_GETTEXTLEN, as with the system's list box.
        if (!valid || !lParam) return LB_ERR;
        std::memcpy((char*)lParam, d.lines[(size_t)index].c_str(), d.lines[(size_t)index].size() + 1);
        return (WinLong)d.lines[(size_t)index].size();
    default:
        return 0;
    }
}

void WinLayer_BuiltinClassesRegister() {
    Win_ClassRegister("LISTBOX", ListBox_Proc);
    Gui_ClassDrawSet("LISTBOX", ListDraw);
}
