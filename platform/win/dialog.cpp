// Modeless dialogs from our resource tables: the controls' state per dialog, their drawing with ImGui
// (a click becomes WM_COMMAND, never an action of its own), window timers on the injectable clock and
// the view window class that shows its Present texture.
#include "platform/win/dialog.h"

#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/win/clock.h"
#include "platform/win/gui.h"

// ---- types ----
namespace {
struct ControlState {
    DLG_CONTROL control;
    std::string text;
    int checked = 0;
    char edit[256] = {};
};

struct DialogState {
    const DLG_RESOURCE* resource = nullptr;
    std::vector<ControlState> controls;
};

struct TimerRec {
    WinHandle window;
    int id;
    int period;
    uint32_t due;
};

// ---- state ----
std::map<WinHandle, DialogState> g_dialogs;
std::vector<TimerRec> g_timers;
std::map<std::string, GfxDevice* (*)()> g_viewClasses;

// ---- internal helpers ----
DialogState* DialogOf(WinHandle dialog) {
    auto it = g_dialogs.find(dialog);
    if (it == g_dialogs.end()) return nullptr;
    if (!Win_WindowExists(dialog)) {
        g_dialogs.erase(it);
        return nullptr;
    }
    return &it->second;
}

ControlState* ControlOf(WinHandle dialog, int id) {
    DialogState* d = DialogOf(dialog);
    if (!d) return nullptr;
    for (ControlState& c : d->controls)
        if (c.control.id == id) return &c;
    return nullptr;
}

void CommandPost(WinHandle dialog, int id, int code) {
    Win_MessagePost(dialog, WM_COMMAND, (WinParam)Win_MakeLong(id, code), 0);
}

// The dialog's controls at their rectangles; what the user does is told to the dialog as messages.
void DialogDraw(WinHandle dialog, int width, int height) {
    DialogState* d = DialogOf(dialog);
    if (!d) return;
    ImVec2 origin = ImGui::GetCursorScreenPos();
    for (ControlState& c : d->controls) {
        const DLG_CONTROL& k = c.control;
        ImGui::SetCursorScreenPos(ImVec2(origin.x + (float)k.x, origin.y + (float)k.y));
        ImGui::PushID(k.id);
        if (!k.enabled) ImGui::BeginDisabled();
        ImVec2 size((float)k.width, (float)k.height);
        switch (k.kind) {
        case DLGC_BUTTON:
            if (ImGui::Button(c.text.c_str(), size)) CommandPost(dialog, k.id, BN_CLICKED);
            break;
        case DLGC_CHECK: {
            bool on = c.checked != 0;
            if (ImGui::Checkbox(c.text.c_str(), &on)) Dlg_ItemClick(dialog, k.id);
            break;
        }
        case DLGC_RADIO:
            if (ImGui::RadioButton(c.text.c_str(), c.checked != 0)) Dlg_ItemClick(dialog, k.id);
            break;
        case DLGC_EDIT:
            ImGui::SetNextItemWidth((float)k.width);
            if (ImGui::InputText("##edit", c.edit, sizeof c.edit)) {
                c.text = c.edit;
                CommandPost(dialog, k.id, EN_CHANGE);
            }
            break;
        default:
            ImGui::TextUnformatted(c.text.c_str());
            break;
        }
        if (!k.enabled) ImGui::EndDisabled();
        ImGui::PopID();
    }
}

// A view window: the texture its window last received, scaled to the client area.
void ViewDraw(WinHandle window, int width, int height) {
    auto it = g_viewClasses.find(Win_WindowClassName(window));
    GfxDevice* device = it != g_viewClasses.end() && it->second ? it->second() : nullptr;
    int tw = 0, th = 0;
    unsigned tex = device ? Gfx_WindowTextureGet(device, window, &tw, &th) : 0;
    if (!tex || width <= 0 || height <= 0) {
        ImGui::Dummy(ImVec2((float)(width > 0 ? width : 1), (float)(height > 0 ? height : 1)));
        return;
    }
    // The texture keeps the back buffer's rows top first: v runs down as ImGui's does.
    ImGui::Image((ImTextureID)(intptr_t)tex, ImVec2((float)width, (float)height), ImVec2(0, 0), ImVec2(1, 1));
}
}  // namespace

// ---- dialogs ----
WinHandle Dlg_CreateModeless(const DLG_RESOURCE* res, WinHandle owner, WinProc proc, int x, int y) {
    if (!res || !res->name || !proc) return nullptr;
    Win_ClassRegister(res->name, proc);
    Gui_ClassDrawSet(res->name, DialogDraw);
    // The window's rectangle holds the client area and a title bar of the interface.
    WinHandle w = Win_WindowCreate(res->name, res->caption ? res->caption : "", x, y, res->width + 16,
                                   res->height + 40, owner, false);
    if (!w) return nullptr;
    DialogState& d = g_dialogs[w];
    d.resource = res;
    d.controls.clear();
    for (int i = 0; i < res->count; ++i) {
        ControlState c;
        c.control = res->controls[i];
        c.text = c.control.caption ? c.control.caption : "";
        Text_CopyUtf8(c.edit, (int)sizeof c.edit, c.text.c_str());
        d.controls.push_back(c);
    }
    Win_MessageSend(w, WM_INITDIALOG, 0, 0);
    return Win_WindowExists(w) ? w : nullptr;
}

bool Dlg_ItemExists(WinHandle dialog, int id) { return ControlOf(dialog, id) != nullptr; }

bool Dlg_ItemEnabled(WinHandle dialog, int id) {
    ControlState* c = ControlOf(dialog, id);
    return c && c->control.enabled;
}

bool Dlg_ItemTextSet(WinHandle dialog, int id, const char* text) {
    ControlState* c = ControlOf(dialog, id);
    if (!c) return false;
    c->text = text ? text : "";
    Text_CopyUtf8(c->edit, (int)sizeof c->edit, c->text.c_str());
    return true;
}

int Dlg_ItemTextGet(WinHandle dialog, int id, char* text, int size) {
    ControlState* c = ControlOf(dialog, id);
    if (!c) {
        if (text && size > 0) text[0] = 0;
        return 0;
    }
    if (!text || size <= 0) return (int)c->text.size();
    Text_CopyUtf8(text, size, c->text.c_str());
    return (int)std::strlen(text);
}

bool Dlg_ItemCheckSet(WinHandle dialog, int id, int checked) {
    ControlState* c = ControlOf(dialog, id);
    if (!c) return false;
    c->checked = checked ? 1 : 0;
    return true;
}

int Dlg_ItemCheckGet(WinHandle dialog, int id) {
    ControlState* c = ControlOf(dialog, id);
    return c ? c->checked : 0;
}

bool Dlg_ItemClick(WinHandle dialog, int id) {
    ControlState* c = ControlOf(dialog, id);
    if (!c || !c->control.enabled) return false;
    if (c->control.kind == DLGC_CHECK) c->checked = c->checked ? 0 : 1;
    else if (c->control.kind == DLGC_RADIO) c->checked = 1;
    else if (c->control.kind == DLGC_STATIC || c->control.kind == DLGC_READONLY) return false;
    CommandPost(dialog, id, BN_CLICKED);
    return true;
}

// ---- timers ----
void Win_TimerSet(WinHandle window, int id, int periodMs) {
    if (!Win_WindowExists(window)) return;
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

void Win_TimerKill(WinHandle window, int id) {
    for (size_t i = 0; i < g_timers.size(); ++i)
        if (g_timers[i].window == window && g_timers[i].id == id) {
            g_timers.erase(g_timers.begin() + (long)i);
            return;
        }
}

int Win_TimerCount(WinHandle window) {
    int n = 0;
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
            g_timers.erase(g_timers.begin() + (long)i);
            continue;
        }
        // One message however many periods went by, as a timer coalesces; the clock may wrap.
        if ((int32_t)(now - t.due) >= 0) {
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
    g_viewClasses[className] = device;
    Gui_ClassDrawSet(className, ViewDraw);
}

void Dlg_Reset() {
    g_dialogs.clear();
    g_timers.clear();
}

// ---- placeholders: the controls module replaces these two ----
WinHandle Dlg_FindByResource(const char* name) {
    if (!name) return nullptr;
    for (auto it = g_dialogs.begin(); it != g_dialogs.end(); ++it)
        if (Win_WindowExists(it->first) && it->second.resource && it->second.resource->name &&
            std::strcmp(it->second.resource->name, name) == 0)
            return it->first;
    return nullptr;
}

// No list, combo or tree control exists yet.
bool Dlg_ItemSelect(WinHandle, int, int) { return false; }
