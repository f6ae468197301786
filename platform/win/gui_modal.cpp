// Modal elements of the interface: the loop that shows one until it finishes (messages still dispatched,
// the main window's close held back) and the ImGui message box. Leans on the interface's frame (gui.cpp).
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/gui.h"
#include "platform/win/gui_internal.h"

using namespace GuiImpl;

namespace {
// Blocks the caller while a modal element is on screen, by dispatching messages and presenting
// frames from its own loop. Gui_ModalRun keeps an entry on g_modals while it loops, and stops when
// that entry is done, a quit message arrives or a frame can't be presented. The message box is one
// such element: BoxFrame writes the chosen button into state that lies on the waiting caller's
// stack. A result of 0 means no answer, which is also what a box that was cut short returns.
struct BoxState {
    std::string text, caption;
    unsigned type = 0;
    int result = 0;
    bool opened = false;
};

bool BoxFrame(void* p) {
    BoxState* b = static_cast<BoxState*>(p);
    char id[320];
    // ImGui takes the id only from ### on, so boxes with the same caption are told apart by the
    // address of their state.
    std::snprintf(id, sizeof id, "%s###zqbox%p", b->caption.c_str(), p);
    if (!Gui_CentredModalBegin(id, &b->opened)) return b->result != 0;
    ImGuiIO& io = ImGui::GetIO();
    // Wraps at 60% of the display width but at no less than 320: a width of 1000 gives 600, a
    // width of 400 gives 320 instead of 240.
    ImGui::PushTextWrapPos(std::max(320.0f, io.DisplaySize.x * 0.6f));
    ImGui::TextUnformatted(b->text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    struct Btn { int id; const char* label; };
    std::vector<Btn> buttons;
    switch (b->type & 0xF) {
    case MB_OKCANCEL: buttons = {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}}; break;
    case MB_YESNO: buttons = {{IDYES, "はい"}, {IDNO, "いいえ"}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, "はい"}, {IDNO, "いいえ"}, {IDCANCEL, "キャンセル"}}; break;
    default: buttons = {{IDOK, "OK"}}; break;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i) ImGui::SameLine();
        if (ImGui::Button(buttons[i].label, ImVec2(96, 0))) b->result = buttons[i].id;
    }
    // Keys count only if no button was clicked this frame. Repeat is off, so an Enter still held
    // from before the box opened does not answer it.
    if (!b->result && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
        if (ImGui::IsKeyPressed(VK_RETURN, false)) b->result = buttons[0].id;
        else if (ImGui::IsKeyPressed(VK_ESCAPE, false)) {
            // Escape means Cancel where there is such a button and OK in an MB_OK box; a yes/no
            // box ignores it.
            for (const Btn& btn : buttons)
                if (btn.id == IDCANCEL) b->result = IDCANCEL;
            if ((b->type & 0xF) == MB_OK) b->result = IDOK;
        }
    }
    if (b->result) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return b->result != 0;
}
}  // namespace

// ---- modal elements ----
bool Gui_CentredModalBegin(const char* id, bool* opened) {
    if (!*opened) {
        ImGui::OpenPopup(id);
        *opened = true;
    }
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    return ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
}

bool Gui_ModalActive() { return !g_modals.empty(); }

// Refused while a frame is being built, because the loop presents frames itself. False means the
// element never ran or was cut short, so its state may hold no answer.
bool Gui_ModalRun(GuiModalFrameFn frame, void* state) {
    if (!frame || g_inFrame || !Gui_Available()) return false;
    ModalEntry entry{frame, state, false};
    g_modals.push_back(&entry);
    bool closeMain = false, quit = false;
    WinParam quitCode = 0;
    int frameNumber = 0;
    while (!entry.done) {
        WinMsg m;
        while (Win_MessagePeek(&m, true)) {
            if (m.message == WM_QUIT) {
                quit = true;
                quitCode = m.wParam;
                break;
            }
            // The owner is disabled while the element is up: its close waits.
            if (m.message == WM_CLOSE && m.window == Win_MainWindow()) {
                closeMain = true;
                continue;
            }
            Win_MessageTranslate(&m);
            Win_MessageDispatch(&m);
        }
        // The scene the main window last got stays under the element (the back buffer may hold a view's).
        if (quit || !Gui_PresentAgain()) break;
        ++frameNumber;
        if (g_testModalHook) g_testModalHook(frameNumber);
        else Plat_Sleep(1);
    }
    // The entry lives on this stack, so its pointer must leave g_modals before the function
    // returns.
    g_modals.erase(std::remove(g_modals.begin(), g_modals.end(), &entry), g_modals.end());
    if (closeMain && Win_MainWindow()) Win_MessagePost(Win_MainWindow(), WM_CLOSE, 0, 0);
    // The loop took WM_QUIT off the queue, so it is posted again, with its code, for the message
    // loop outside.
    if (quit) Win_QuitPost((int)quitCode);
    return entry.done;
}

int Gui_MessageBox(const char* text, const char* caption, unsigned type) {
    BoxState box;
    box.text = text ? text : "";
    box.caption = caption ? caption : "";
    box.type = type;
    Gui_ModalRun(BoxFrame, &box);
    return box.result;
}
