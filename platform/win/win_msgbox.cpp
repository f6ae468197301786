// Message boxes for the window layer: SDL's box where a display exists, the interface's box otherwise,
// scripted answers for tests and headless runs, and the report of every box to stderr and the sink.
// Leans on the layer's shared state (win_internal.h) and platform/win/gui.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text/text.h"
#include "platform/win/gui.h"
#include "platform/win/win.h"
#include "platform/win/win_internal.h"

using namespace WinImpl;

// ---- message boxes ----
namespace {
int AnswerCode(const std::string& a) {
    if (a == "OK" || a == "Ok" || a == "ok") return IDOK;
    if (a == "Cancel" || a == "cancel") return IDCANCEL;
    if (a == "Yes" || a == "yes") return IDYES;
    if (a == "No" || a == "no") return IDNO;
    return 0;
}
const char* AnswerName(int code) {
    switch (code) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

int SdlMessageBox(const char* text, const char* caption, unsigned type) {
    unsigned kind = type & 0xF;
    std::vector<SDL_MessageBoxButtonData> buttons;
    auto add = [&](int id, const char* label, Uint32 flags) { buttons.push_back({flags, id, label}); };
    const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, esc = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (kind) {
    case MB_OKCANCEL: add(IDOK, "OK", enter); add(IDCANCEL, "キャンセル", esc); break;
    case MB_YESNO: add(IDYES, "はい", enter); add(IDNO, "いいえ", 0); break;
    case MB_YESNOCANCEL: add(IDYES, "はい", enter); add(IDNO, "いいえ", 0); add(IDCANCEL, "キャンセル", esc); break;
    default: add(IDOK, "OK", enter | esc); break;
    }
    Uint32 flags = (type & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                 : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data = {flags, g_main ? g_main->native : nullptr, caption ? caption : "", text ? text : "",
                               (int)buttons.size(), buttons.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
    if (pressed > 0) return pressed;
    // Closed without a button: the box's cancel, or its only answer.
    return kind == MB_OKCANCEL || kind == MB_YESNOCANCEL ? IDCANCEL : kind == MB_YESNO ? IDNO : IDOK;
}
}  // namespace

int Win_MessageBox(WinHandle, const char* text, const char* caption, unsigned type) {
    unsigned kind = type & 0xF;
    int first = (kind == MB_YESNO || kind == MB_YESNOCANCEL) ? IDYES : IDOK;
    int answer = 0;
    const char* how = "scripted";
    if (!g_answers.empty()) {
        answer = AnswerCode(g_answers.front());
        g_answers.pop_front();
        if (!answer) answer = first;
    } else if (Win_Headless() || !VideoInit()) {
        answer = first;
        how = "default";
    } else {
        how = "user";
        answer = SdlMessageBox(text, caption, type);
        // Where the system cannot show one, the box is drawn inside the main window.
        if (!answer) answer = Gui_MessageBox(text, caption, type);
        if (!answer) {
            answer = first;
            how = "default";
        }
    }
    std::string line = std::string("MessageBox [") + (caption ? caption : "") + "] " + (text ? text : "") +
                       " -> " + AnswerName(answer) + " (" + how + ")";
    Report(line.c_str());
    return answer;
}

void Win_ScriptAnswerPush(const char* answer) { g_answers.push_back(answer ? answer : ""); }
void Win_ScriptAnswersClear() { g_answers.clear(); }
bool Win_ScriptAnswerPop(char* answer, int size) {
    if (g_answers.empty()) return false;
    if (answer && size > 0) Text_CopyUtf8(answer, size, g_answers.front().c_str());
    g_answers.pop_front();
    return true;
}
void Win_ReportSinkSet(void (*sink)(const char*)) { g_sink = sink; }
void Win_ReportLine(const char* line) { Report(line ? line : ""); }

