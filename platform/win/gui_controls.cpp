// The controls drawn with ImGui inside their dialog: buttons, check boxes, radio buttons, group boxes,
// static texts, edits, combo boxes, tree views, trackbars, scroll bars and canvases. A drawer only reads
// the control's state and posts WM_CTLINPUT with what the user did; the control's procedure changes the
// state when the message is dispatched. Leans on controls_internal.h and the renderer's image upload.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/gfx/gui_render.h"
#include "platform/win/controls_internal.h"
#include "platform/win/gui.h"
#include "platform/win/gui_internal.h"
#include "platform/win/win_layer.h"

namespace {
// An edit's line kept between frames. InputText works on a buffer owned by the caller, and whether
// the field is active is known only after it is drawn, so EditDraw acts on the previous frame's
// answer.
struct EditScratch {
    std::string text;
    bool active = false;
};
// A thumb drag that lasts over several frames. grab is the distance in pixels from the thumb's
// near end to the mouse when pressed, so the thumb does not jump under the pointer.
struct ScrollDrag {
    bool dragging = false;
    float grab = 0;
    int lastPosted = INT32_MIN;
};
struct CanvasTex {
    unsigned texture = 0, generation = 0;
};
std::map<WinHandle, EditScratch> g_edits;
std::map<WinHandle, ScrollDrag> g_scrolls;
std::map<WinHandle, CanvasTex> g_canvases;

// Posted rather than sent, since no window procedure may run inside the interface's frame. The
// meaning of value depends on kind and control: a line index for a combo's CTLIN_SELECT, an item's
// address for a tree's, an SB_ or TB_ code for CTLIN_SCROLL.
void Post(WinHandle w, int kind, WinLong value) { Win_MessagePost(w, WM_CTLINPUT, (WinParam)kind, value); }

// Compact controls: the resources' rectangles are sized for a small system font.
struct Compact {
    explicit Compact(bool enabled) : enabled_(enabled) {
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 1));
        if (!enabled_) ImGui::BeginDisabled();
    }
    // Undoes the constructor in reverse order at each exit of a drawer, early returns included.
    // ImGui's style and disabled stacks must balance within the frame.
    ~Compact() {
        if (!enabled_) ImGui::EndDisabled();
        ImGui::PopStyleVar();
    }
    bool enabled_;
};

void ButtonDraw(WinHandle w, int width, int height) {
    CtlView v;
    if (!Ctl_ViewGet(w, &v)) return;
    Compact compact(v.enabled);
    // ImGui derives an item's id from its label, and an empty label would add nothing to the
    // enclosing id, so a space stands in.
    const char* label = v.text && *v.text ? v.text : " ";
    ImVec2 size((float)width, (float)height);
    if (v.kind == DLGC_GROUPBOX) {
        ImVec2 p = ImGui::GetCursorScreenPos();
        float half = ImGui::GetTextLineHeight() * 0.5f;
        ImGui::GetWindowDrawList()->AddRect(ImVec2(p.x, p.y + half), ImVec2(p.x + size.x, p.y + size.y),
                                            ImGui::GetColorU32(ImGuiCol_Border));
        ImGui::SetCursorScreenPos(ImVec2(p.x + 6, p.y));
        ImGui::TextUnformatted(label);
        return;
    }
    bool clicked = false;
    if (v.kind == DLGC_BUTTON || (v.kind == DLGC_CHECK && (v.style & DLGS_PUSHLIKE))) {
        bool down = v.kind == DLGC_CHECK && v.checked;
        if (down) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_ButtonActive));
        clicked = ImGui::Button(label, size);
        if (down) ImGui::PopStyleColor();
    } else if (v.kind == DLGC_CHECK) {
        // Checkbox flips only this copy. The mark is drawn from v.checked again next frame, so it
        // changes for good only once the control has handled CTLIN_CLICK.
        bool on = v.checked != 0;
        clicked = ImGui::Checkbox(label, &on);
    } else if (v.kind == DLGC_RADIO) {
        clicked = ImGui::RadioButton(label, v.checked != 0);
    }
    Gui_ItemRectRecord(w, 0);
    if (clicked) Post(w, CTLIN_CLICK, 0);
}

void StaticDraw(WinHandle w, int width, int height) {
    CtlView v;
    if (!Ctl_ViewGet(w, &v)) return;
    Compact compact(v.enabled);
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::PushClipRect(p, ImVec2(p.x + (float)width, p.y + (float)height), true);
    // The wrap position is local to the window, unlike the clip rectangle above, which is in
    // screen coordinates; hence GetCursorPosX and not p.x.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + (float)width);
    ImGui::TextUnformatted(v.text ? v.text : "");
    ImGui::PopTextWrapPos();
    ImGui::PopClipRect();
}

void EditDraw(WinHandle w, int width, int height) {
    CtlView v;
    if (!Ctl_ViewGet(w, &v)) return;
    Compact compact(v.enabled);
    EditScratch& e = g_edits[w];
    // While the user types, ImGui keeps the line it shows; otherwise the control's text is shown.
    if (!e.active) e.text = v.text ? v.text : "";
    ImGuiInputTextFlags flags = 0;
    if (v.style & DLGS_NUMBER) flags |= ImGuiInputTextFlags_CharsDecimal;
    bool changed;
    if (v.style & DLGS_MULTILINE) {
        changed = ImGui::InputTextMultiline("##edit", &e.text, ImVec2((float)width, (float)height), flags);
    } else {
        ImGui::SetNextItemWidth((float)width);
        changed = ImGui::InputText("##edit", &e.text, flags);
    }
    // Once this turns false, the next frame reloads the control's own text, so typed text stays
    // only if the control took it from CTLIN_TEXT.
    e.active = ImGui::IsItemActive();
    Gui_ItemRectRecord(w, 0);
    if (changed) {
        // The message carries no text, so the new line is set aside before posting, ready for
        // whoever handles CTLIN_TEXT.
        Ctl_PendingTextSet(w, e.text.c_str());
        Post(w, CTLIN_TEXT, 0);
    }
}

void ComboDraw(WinHandle w, int width, int height) {
    CtlView v;
    if (!Ctl_ViewGet(w, &v)) return;
    Compact compact(v.enabled);
    const std::vector<std::string>& lines = *v.lines;
    // A selection outside the list, such as -1 for none, shows an empty box instead of indexing
    // past the lines.
    const char* preview = v.cur >= 0 && v.cur < (int)lines.size() ? lines[(size_t)v.cur].c_str() : "";
    ImGui::SetNextItemWidth((float)width);
    bool open = ImGui::BeginCombo("##combo", preview);
    // The box is recorded as part -1, which leaves 0 and up for the lines of the open list.
    Gui_ItemRectRecord(w, -1);
    // A closed combo box with the keyboard steps its selection with the arrow keys.
    if (!open && ImGui::IsItemFocused()) {
        if (ImGui::IsKeyPressed(VK_DOWN) && v.cur + 1 < (int)lines.size()) Post(w, CTLIN_SELECT, v.cur + 1);
        if (ImGui::IsKeyPressed(VK_UP) && v.cur > 0) Post(w, CTLIN_SELECT, v.cur - 1);
    }
    if (open) {
        for (int i = 0; i < (int)lines.size(); ++i) {
            // The index goes into the id, so lines with the same text remain separate items.
            ImGui::PushID(i);
            if (ImGui::Selectable(lines[(size_t)i].c_str(), i == v.cur)) Post(w, CTLIN_SELECT, i);
            Gui_ItemRectRecord(w, i);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    (void)height;
}

// The items as drawn, top to bottom (children of collapsed items are not drawn).
void TreeLevelDraw(WinHandle w, const std::vector<TreeItemRec*>& level, const TreeItemRec* selected, int* index,
                   std::vector<const TreeItemRec*>* shown) {
    for (const TreeItemRec* t : level) {
        // A parent is added before its children, which gives the order on screen. The arrow keys
        // in TreeDraw step through this list.
        shown->push_back(t);
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        // A leaf pushes nothing on ImGui's tree stack, so the TreePop below must be skipped for
        // it; both places test for children.
        if (t->children.empty()) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
        if (t == selected) flags |= ImGuiTreeNodeFlags_Selected;
        // The control's state is imposed on each frame. A click on the arrow toggles ImGui's copy
        // only, and lasts only if the control answers CTLIN_EXPAND by changing expanded.
        if (!t->children.empty()) ImGui::SetNextItemOpen(t->expanded, ImGuiCond_Always);
        bool open = ImGui::TreeNodeEx((const void*)t, flags, "%s", t->text.c_str());
        // The count runs on through all levels: a parent with one child followed by a sibling
        // gives 0, 1, 2.
        Gui_ItemRectRecord(w, (*index)++);
        // The order matters: a click on the arrow must not also select, and the second press of a
        // double click counts as a click too, so it is tested before the plain click.
        if (ImGui::IsItemToggledOpen()) Post(w, CTLIN_EXPAND, (WinLong)(intptr_t)t);
        else if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) Post(w, CTLIN_DBLCLK, (WinLong)(intptr_t)t);
        else if (ImGui::IsItemClicked(0)) Post(w, CTLIN_SELECT, (WinLong)(intptr_t)t);
        if (open && !t->children.empty()) {
            TreeLevelDraw(w, t->children, selected, index, shown);
            ImGui::TreePop();
        }
    }
}

void TreeDraw(WinHandle w, int width, int height) {
    CtlView v;
    if (!Ctl_ViewGet(w, &v)) return;
    Compact compact(v.enabled);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(255, 255, 255, 255));
    if (ImGui::BeginChild("##tree", ImVec2((float)width, (float)height), true)) {
        int index = 0;
        std::vector<const TreeItemRec*> shown;
        TreeLevelDraw(w, *v.roots, v.selected, &index, &shown);
        // The arrow keys move the selection to the item drawn above or below, as a click there would.
        if (ImGui::IsWindowFocused() && !shown.empty()) {
            // The selection is not found when there is none or when it lies under a collapsed
            // parent. Down then takes the first item shown and up does nothing; at the last item
            // down posts that item again.
            auto at = std::find(shown.begin(), shown.end(), v.selected);
            if (ImGui::IsKeyPressed(VK_DOWN))
                Post(w, CTLIN_SELECT, (WinLong)(intptr_t)(at == shown.end() ? shown.front() : at + 1 < shown.end() ? *(at + 1) : *at));
            else if (ImGui::IsKeyPressed(VK_UP) && at != shown.end() && at != shown.begin())
                Post(w, CTLIN_SELECT, (WinLong)(intptr_t)*(at - 1));
        }
    }
    // EndChild is due even when BeginChild returned false, so it stands outside the condition.
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

void TrackbarDraw(WinHandle w, int width, int height) {
    CtlView v;
    if (!Ctl_ViewGet(w, &v)) return;
    Compact compact(v.enabled);
    int value = v.pos;
    bool changed;
    if (v.style & DLGS_VERTICAL) {
        changed = ImGui::VSliderInt("##track", ImVec2((float)width, (float)height), &value, v.minV, v.maxV, "");
    } else {
        ImGui::SetNextItemWidth((float)width);
        changed = ImGui::SliderInt("##track", &value, v.minV, v.maxV, "");
    }
    Gui_ItemRectRecord(w, 0);
    if (changed) Post(w, CTLIN_POS, value);
    // Posted after any position from this frame, so the control hears of the end of the drag last.
    if (ImGui::IsItemDeactivated()) Post(w, CTLIN_SCROLL, TB_ENDTRACK);
    // Keys count only while the slider is not held, and only name the step; its size is left to
    // the control.
    if (ImGui::IsItemFocused() && !ImGui::IsItemActive()) {
        bool vertical = (v.style & DLGS_VERTICAL) != 0;
        if (ImGui::IsKeyPressed(vertical ? VK_UP : VK_LEFT)) Post(w, CTLIN_SCROLL, TB_LINEUP);
        if (ImGui::IsKeyPressed(vertical ? VK_DOWN : VK_RIGHT)) Post(w, CTLIN_SCROLL, TB_LINEDOWN);
        if (ImGui::IsKeyPressed(VK_PRIOR)) Post(w, CTLIN_SCROLL, TB_PAGEUP);
        if (ImGui::IsKeyPressed(VK_NEXT)) Post(w, CTLIN_SCROLL, TB_PAGEDOWN);
    }
}

// A scroll bar: two arrows and the track with its thumb, laid along x or y.
void ScrollDraw(WinHandle w, int width, int height) {
    CtlView v;
    if (!Ctl_ViewGet(w, &v)) return;
    Compact compact(v.enabled);
    bool vertical = (v.style & DLGS_VERTICAL) != 0;
    float len = (float)(vertical ? height : width), thick = (float)(vertical ? width : height);
    // The arrows are square until the bar gets short: 30 long and 16 thick gives arrows of 10 and
    // a track of 10.
    float arrow = std::min(thick, len / 3);
    float track = std::max(1.0f, len - 2 * arrow);
    // Both ends count, so 0 to 99 spans 100. The lower limit of 1 keeps the division for the thumb
    // valid for a reversed range.
    int span = std::max(1, v.maxV - v.minV + 1);
    int page = std::max(1, v.page);
    // The thumb's share of the track is the page's share of the range, but no shorter than the bar
    // is thick. A 200 by 16 bar has a track of 168; a page of 10 in 100 gives 16.8.
    float thumb = std::max(std::min(thick, track), track * (float)std::min(page, span) / (float)span);
    // The highest position leaves a full page in view: 0 to 99 with a page of 10 ends at 90. If
    // the page covers the range, last equals minV and the thumb stays at 0.
    int last = std::max(v.minV, v.maxV - page + 1);
    float travel = std::max(0.0f, track - thumb);
    float thumbAt = last > v.minV ? travel * (float)(v.pos - v.minV) / (float)(last - v.minV) : 0;
    ImVec2 o = ImGui::GetCursorScreenPos();
    // Turns a distance and a size along the bar into a corner and an extent on screen, so the rest
    // of the code needs no case for the direction.
    auto at = [&](float along, float size) {
        return vertical ? std::make_pair(ImVec2(o.x, o.y + along), ImVec2(thick, size))
                        : std::make_pair(ImVec2(o.x + along, o.y), ImVec2(size, thick));
    };
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ScrollDrag& drag = g_scrolls[w];
    // Places one invisible button and paints it. ImGui's IsItem calls refer to the latest item, so
    // each part's state must be asked for before the next part is placed.
    auto part = [&](const char* id, float along, float size, int rectPart) {
        auto r = at(along, size);
        ImGui::SetCursorScreenPos(r.first);
        ImGui::InvisibleButton(id, r.second);
        Gui_ItemRectRecord(w, rectPart);
        dl->AddRectFilled(r.first, ImVec2(r.first.x + r.second.x, r.first.y + r.second.y),
                          ImGui::GetColorU32(rectPart == 1 ? ImGuiCol_ScrollbarBg : ImGuiCol_Button));
    };
    part("##lo", 0, arrow, 0);
    if (ImGui::IsItemActivated()) Post(w, CTLIN_SCROLL, SB_LINEUP);
    part("##track", arrow, track, 1);
    bool trackActivated = ImGui::IsItemActivated(), trackActive = ImGui::IsItemActive(),
         trackDeactivated = ImGui::IsItemDeactivated();
    // Measured from the start of the track, as thumbAt is, so the two can be compared directly.
    float mouse = (vertical ? ImGui::GetIO().MousePos.y - o.y : ImGui::GetIO().MousePos.x - o.x) - arrow;
    if (trackActivated) {
        // With the thumb at 75.6 and 16.8 long, a press at 50 pages up, one at 100 pages down, and
        // one at 80 starts a drag with a grab of 4.4.
        if (mouse < thumbAt) Post(w, CTLIN_SCROLL, SB_PAGEUP);
        else if (mouse >= thumbAt + thumb) Post(w, CTLIN_SCROLL, SB_PAGEDOWN);
        else {
            drag.dragging = true;
            drag.grab = mouse - thumbAt;
            drag.lastPosted = INT32_MIN;
        }
    }
    if (drag.dragging && trackActive && travel > 0) {
        float f = std::clamp((mouse - drag.grab) / travel, 0.0f, 1.0f);
        // Adding 0.5 rounds to the nearest position. With a travel of 151.2, a range of 0 to 90
        // and that grab, the mouse at 110 gives 62.86, posted as 63.
        int p = v.minV + (int)(f * (float)(last - v.minV) + 0.5f);
        // A mouse held still, or moved by less than a position, posts nothing new.
        if (p != drag.lastPosted) {
            drag.lastPosted = p;
            Post(w, CTLIN_POS, p);
        }
    }
    if (trackDeactivated && drag.dragging) {
        drag.dragging = false;
        Post(w, CTLIN_SCROLL, SB_THUMBPOSITION);
    }
    part("##hi", arrow + track, arrow, 2);
    if (ImGui::IsItemActivated()) Post(w, CTLIN_SCROLL, SB_LINEDOWN);
    auto t = at(arrow + thumbAt, thumb);
    dl->AddRectFilled(t.first, ImVec2(t.first.x + t.second.x, t.first.y + t.second.y),
                      ImGui::GetColorU32(ImGuiCol_ScrollbarGrab));
    ImRect thumbRect(t.first, ImVec2(t.first.x + t.second.x, t.first.y + t.second.y));
    // The thumb is only painted and is no ImGui item, so its rectangle is recorded from
    // coordinates, as part 3.
    Gui_RectRecord(w, 3, (int)thumbRect.Min.x, (int)thumbRect.Min.y, (int)thumbRect.Max.x, (int)thumbRect.Max.y);
    // The parts moved the cursor about; one dummy item over the whole bar leaves the layout as if
    // a single control had been placed.
    ImGui::SetCursorScreenPos(o);
    ImGui::Dummy(ImVec2((float)width, (float)height));
}

void CanvasDraw(WinHandle w, int width, int height) {
    // Textures of canvases that are gone are given back first.
    for (auto it = g_canvases.begin(); it != g_canvases.end();) {
        if (!Win_WindowExists(it->first)) {
            GuiRender_ImageDelete(it->second.texture, it->second.generation);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = g_canvases.erase(it);
        } else {
            ++it;
        }
    }
    CanvasTex& t = g_canvases[w];
    bool dirty = Canvas_TakeDirty(w);
    int cw = 0, ch = 0;
    const uint8_t* pixels = Canvas_PixelsView(w, &cw, &ch);
    if (!pixels) return;
    // Pixels are uploaded only when the canvas changed or the renderer no longer accepts the
    // texture and generation kept here.
    if (dirty || !GuiRender_ImageValid(t.texture, t.generation))
        t.texture = GuiRender_ImageUpload(t.texture, &t.generation, cw, ch, pixels);
    if (!t.texture) return;
    // Drawn at the canvas's own size, one texel to a pixel, not stretched to the control's
    // rectangle.
    ImGui::Image((ImTextureID)(intptr_t)t.texture, ImVec2((float)cw, (float)ch));
    Gui_ItemRectRecord(w, 0);
    (void)width;
    (void)height;
}
}  // namespace

// The names are the keys under which the window drawing looks up a drawer by window class, so they
// must match exactly, case included.
void GuiControls_Register() {
    Gui_ClassDrawSet("BUTTON", ButtonDraw);
    Gui_ClassDrawSet("STATIC", StaticDraw);
    Gui_ClassDrawSet("EDIT", EditDraw);
    Gui_ClassDrawSet("COMBOBOX", ComboDraw);
    Gui_ClassDrawSet("SysTreeView32", TreeDraw);
    Gui_ClassDrawSet("msctls_trackbar32", TrackbarDraw);
    Gui_ClassDrawSet("SCROLLBAR", ScrollDraw);
    Gui_ClassDrawSet("ZQ_CANVAS", CanvasDraw);
}

// Edits take their text from the control again at the next draw, and a thumb drag under way is
// dropped.
void GuiControls_Reset() {
    g_edits.clear();
    g_scrolls.clear();
    g_canvases.clear();
}
