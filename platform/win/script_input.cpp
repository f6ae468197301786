// Scripted runs: the script's parser and player, the script's clock, the pass count behind ZQ_FRAMES and
// the screenshot of what the user sees. Input goes in as SDL-level events through the window layer, dialog
// clicks and edits as the messages a click or typing posts.
#include "platform/win/script_input.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gui_render.h"
#include "platform/gfxx/image_file.h"
#include "platform/win/clock.h"
#include "platform/win/dialog.h"
#include "platform/win/gui.h"
#include "platform/win/win.h"

namespace {
// ---- types ----
struct KeyName {
    const char* name;
    int scancode;
};

// ---- state ----
// Relative paths are taken from the folder the program started in.
std::string StartFolder() {
    // The buffer holds 4096 bytes; when getcwd fails, for instance because the path is longer than
    // that, the folder falls back to "." and relative paths then follow the current folder.
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}
// Filled while the program's globals are set up, before main, so a later change of folder does not
// alter what relative script, drop and screenshot paths mean.
const std::string g_startFolder = StartFolder();

// Ordered by pass, because the parser turns down a pass number that goes back. ScriptInput_PassEnd
// relies on this: it stops at the first line whose pass still lies ahead.
std::vector<ScriptLine> g_lines;
size_t g_next = 0;            // the first line not played yet
bool g_active = false;
int g_pass = 1;               // the pass being run
int g_shows = 0;             // the main window's show count when the last pass ended
int g_exitCode = 0;           // 3 once a line could not act
// Set once a close has been sent, by a failure, by the end command or by the frame limit. Each of
// them tests it first, so a run sends a single close event.
bool g_closing = false;
int64_t g_clockNs = 0;

// Names match exactly, in capitals. SHIFT, CONTROL and MENU stand for the left-hand key of each
// pair; letters, digits and F1 to F12 are worked out in KeyScancode instead.
const KeyName kKeys[] = {
    {"ESCAPE", SDL_SCANCODE_ESCAPE}, {"RETURN", SDL_SCANCODE_RETURN}, {"SPACE", SDL_SCANCODE_SPACE},
    {"TAB", SDL_SCANCODE_TAB}, {"BACK", SDL_SCANCODE_BACKSPACE}, {"DELETE", SDL_SCANCODE_DELETE},
    {"SHIFT", SDL_SCANCODE_LSHIFT}, {"CONTROL", SDL_SCANCODE_LCTRL}, {"MENU", SDL_SCANCODE_LALT},
    {"LEFT", SDL_SCANCODE_LEFT}, {"RIGHT", SDL_SCANCODE_RIGHT}, {"UP", SDL_SCANCODE_UP}, {"DOWN", SDL_SCANCODE_DOWN},
};

// ---- internal helpers ----
// The script's clock: one frame per pass and nothing else, so waits (sleeps) take real time but no script time.
int64_t ScriptCounter() { return g_clockNs; }
// The counter runs in nanoseconds, so a difference of two counter values divided by this gives
// seconds.
int64_t ScriptFrequency() { return 1000000000LL; }
// Starts at 1000, since the clock is set to one second when a script begins. The cast wraps after
// 2^32 milliseconds, about 49.7 days of script time.
uint32_t ScriptTimeMs() { return (uint32_t)(g_clockNs / 1000000LL); }
void ScriptSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 0)); }

// Letters and digits follow SDL's own scancode order, so "C" gives SDL_SCANCODE_A + 2. SDL puts 0
// after 9, which is why "0" has a case of its own. Gives -1 for an unknown name.
int KeyScancode(const std::string& name) {
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return SDL_SCANCODE_A + (name[0] - 'A');
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') return SDL_SCANCODE_1 + (name[0] - '1');
    if (name == "0") return SDL_SCANCODE_0;
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = std::atoi(name.c_str() + 1);
        // Turning the number back into text rejects what atoi lets through: "F1x" and "F01" both
        // read as 1, but "1" equals neither "1x" nor "01".
        if (n >= 1 && n <= 12 && std::to_string(n) == name.substr(1)) return SDL_SCANCODE_F1 + (n - 1);
    }
    for (const KeyName& k : kKeys)
        if (name == k.name) return k.scancode;
    return -1;
}

// The numbers are SDL's button numbers, since Play hands them unchanged to Win_SynthEvent, which
// stores them in the SDL event.
int ButtonNumber(const std::string& name) {
    if (name == "left") return 1;
    if (name == "middle") return 2;
    if (name == "right") return 3;
    return -1;
}

// Accepts a whole decimal int and nothing else: "12x" leaves `end` at the x and fails. `out` is
// written only on success.
bool IntParse(const std::string& s, int* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *out = (int)v;
    return true;
}

// Splits at blanks; `rest` gets the text after the first `keep` words (leading blanks dropped, trailing
// blanks and a carriage return cut).
std::vector<std::string> Words(const std::string& s, size_t keep, std::string* rest) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        // Tested only once the blanks are skipped and a character is known to follow, so a line
        // with nothing after the kept words leaves `rest` untouched. With keep 4, "5 text DLG 12
        // two  words" gives four words and the rest "two  words", inner blanks kept.
        if (rest && w.size() == keep) {
            size_t e = s.size();
            while (e > i && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
            *rest = s.substr(i, e - i);
            return w;
        }
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        w.push_back(s.substr(i, j - i));
        i = j;
    }
    return w;
}

// One line (not blank, not a comment) into `out`; the reason when it is malformed.
bool LineParse(const std::string& s, ScriptLine* out, std::string* error) {
    std::vector<std::string> head = Words(s, 0, nullptr);
    if (head.size() < 2) { *error = "a pass number and a command are needed"; return false; }
    if (!IntParse(head[0], &out->pass) || out->pass < 1) { *error = "bad pass number \"" + head[0] + "\""; return false; }
    const std::string& verb = head[1];
    // The verbs whose last argument runs to the end of the line, and how many words come before it.
    size_t textAfter = verb == "drop" || verb == "answer" || verb == "shot" ? 2 : verb == "text" ? 4 : 0;
    std::string rest;
    std::vector<std::string> w = textAfter ? Words(s, textAfter, &rest) : head;
    // Comments are cut only for verbs with fixed arguments. In a text, path or answer a '#'
    // belongs to the argument.
    if (!textAfter) {
        // A word starting with '#' begins a comment.
        for (size_t i = 2; i < w.size(); ++i)
            if (w[i][0] == '#') { w.resize(i); break; }
    }
    // `n` counts the pass number and the verb too, so the message subtracts 2: "key" needs 4 words
    // and is said to take 2 arguments.
    auto count = [&](size_t n) {
        if (w.size() == n) return true;
        *error = "\"" + verb + "\" takes " + std::to_string(n - 2) + " argument" + (n == 3 ? "" : "s");
        return false;
    };
    // Indexes `w` without a range check, so `count` must have succeeded first; the && chains below
    // depend on that order.
    auto number = [&](size_t i, int* v) {
        if (IntParse(w[i], v)) return true;
        *error = "bad number \"" + w[i] + "\"";
        return false;
    };
    out->a = out->b = out->c = 0;
    if (verb == "key") {
        if (!count(4)) return false;
        if (w[2] != "down" && w[2] != "up") { *error = "key down or up, not \"" + w[2] + "\""; return false; }
        out->verb = w[2] == "down" ? SCRIPT_KEY_DOWN : SCRIPT_KEY_UP;
        out->a = KeyScancode(w[3]);
        if (out->a < 0) { *error = "unknown key \"" + w[3] + "\""; return false; }
        return true;
    }
    if (verb == "mouse") {
        if (w.size() > 2 && w[2] == "move") {
            out->verb = SCRIPT_MOUSE_MOVE;
            return count(5) && number(3, &out->b) && number(4, &out->c);
        }
        if (w.size() > 2 && (w[2] == "down" || w[2] == "up" || w[2] == "double")) {
            // A double click has no verb of its own: it is a press with a click count of 2. The
            // script supplies the first press and the releases as separate lines.
            out->verb = w[2] == "up" ? SCRIPT_MOUSE_UP : SCRIPT_MOUSE_DOWN;
            out->clicks = w[2] == "double" ? 2 : 1;
            if (!count(6)) return false;
            out->a = ButtonNumber(w[3]);
            if (out->a < 0) { *error = "unknown button \"" + w[3] + "\""; return false; }
            return number(4, &out->b) && number(5, &out->c);
        }
        *error = "mouse move, down, double or up";
        return false;
    }
    if (verb == "wheel") {
        out->verb = SCRIPT_WHEEL;
        if (!count(3) || !number(2, &out->a)) return false;
        // The value stays in wheel units here and Play divides it by 120, so 240 becomes two
        // notches and -120 one notch the other way. Requiring a multiple keeps that division
        // exact.
        if (out->a == 0 || out->a % 120 != 0) { *error = "the wheel turns by notches of 120"; return false; }
        return true;
    }
    if (verb == "look") {
        out->verb = SCRIPT_LOOK;
        return count(4) && number(2, &out->b) && number(3, &out->c);
    }
    if (verb == "command") {
        out->verb = SCRIPT_COMMAND;
        return count(3) && number(2, &out->a);
    }
    if (verb == "click" || verb == "post" || verb == "select" || verb == "text") {
        out->verb = verb == "click" ? SCRIPT_CLICK : verb == "post" ? SCRIPT_POST : verb == "select" ? SCRIPT_SELECT : SCRIPT_TEXT;
        // For "text" the words stop before the text itself, so it counts 4 like click and post.
        // Its text may be empty, which puts an empty text into the control.
        size_t n = verb == "select" ? 5 : 4;
        if (!count(n)) return false;
        out->name = w[2];
        if (!number(3, &out->a)) return false;
        if (verb == "select" && !number(4, &out->b)) return false;
        if (verb == "text") out->text = rest;
        return true;
    }
    if (verb == "drop" || verb == "answer" || verb == "shot") {
        out->verb = verb == "drop" ? SCRIPT_DROP : verb == "answer" ? SCRIPT_ANSWER : SCRIPT_SHOT;
        // Words stops after the pass number and the verb once it finds an argument, so an empty
        // `rest` means that nothing followed the verb.
        if (w.size() != 2 || rest.empty()) { *error = "\"" + verb + "\" needs its text"; return false; }
        out->text = rest;
        return true;
    }
    if (verb == "end") {
        out->verb = SCRIPT_END;
        return count(2);
    }
    *error = "unknown command \"" + verb + "\"";
    return false;
}

// A line that cannot act ends the run: what and where on stderr, exit code 3, the window closed as the
// user's close would.
void Fail(const ScriptLine& l, const std::string& why) {
    std::fprintf(stderr, "ZQ_INPUT: line %d: %s\n", l.line, why.c_str());
    g_exitCode = 3;
    // ScriptInput_PassEnd has already stepped g_next past the failing line when it calls Play, so
    // this value stands and ends its loop: no later line is played.
    g_next = g_lines.size();
    if (!g_closing) {
        g_closing = true;
        Win_SynthEvent(WSYN_CLOSE, 0, 0, 0);
    }
}

// A null result means Fail has already run, so callers just leave. ControlFor reports its own
// failure in the same way.
WinHandle DialogFor(const ScriptLine& l) {
    WinHandle d = Dlg_FindByResource(l.name.c_str());
    if (!d) Fail(l, "no dialog " + l.name);
    return d;
}

bool ControlFor(const ScriptLine& l, WinHandle d) {
    if (Dlg_ItemExists(d, l.a)) return true;
    Fail(l, "dialog " + l.name + " has no control " + std::to_string(l.a));
    return false;
}

void Play(const ScriptLine& l) {
    switch (l.verb) {
    case SCRIPT_KEY_DOWN: Win_SynthEvent(WSYN_KEYDOWN, l.a, 0, 0); break;
    case SCRIPT_KEY_UP: Win_SynthEvent(WSYN_KEYUP, l.a, 0, 0); break;
    case SCRIPT_MOUSE_MOVE: Win_SynthEvent(WSYN_MOUSEMOVE, 0, l.b, l.c); break;
    case SCRIPT_MOUSE_DOWN: Win_SynthEvent(WSYN_MOUSEDOWN, l.a, l.b, l.c, false, l.clicks); break;
    case SCRIPT_MOUSE_UP: Win_SynthEvent(WSYN_MOUSEUP, l.a, l.b, l.c); break;
    case SCRIPT_WHEEL: Win_SynthEvent(WSYN_WHEEL, l.a / 120, 0, 0); break;
    case SCRIPT_LOOK: Win_SynthEvent(WSYN_MOUSEREL, 0, l.b, l.c); break;
    // Drop paths are made absolute from the start folder, as the screenshot paths are. `path` has
    // to stay in scope for the call, since the array only points into it.
    case SCRIPT_DROP: {
        std::string path = ScriptInput_PathFromStart(l.text.c_str());
        const char* paths[1] = {path.c_str()};
        Win_SynthDrop(paths, 1);
        break;
    }
    case SCRIPT_COMMAND:
        if (Win_MainWindow()) Win_MessagePost(Win_MainWindow(), WM_COMMAND, (WinParam)l.a, 0);
        break;
    case SCRIPT_CLICK: {
        WinHandle d = DialogFor(l);
        if (!d || !ControlFor(l, d)) break;
        if (!Dlg_ItemEnabled(d, l.a)) { Fail(l, "control " + std::to_string(l.a) + " of " + l.name + " is disabled"); break; }
        Dlg_ItemClick(d, l.a);
        break;
    }
    case SCRIPT_POST:
        // Sent rather than queued, so the dialog handles it before the next script line plays.
        // Unlike click, it does not check that the control exists or is enabled.
        if (WinHandle d = DialogFor(l)) Win_MessageSend(d, WM_COMMAND, (WinParam)l.a, 0);
        break;
    case SCRIPT_TEXT: {
        WinHandle d = DialogFor(l);
        if (!d || !ControlFor(l, d)) break;
        Dlg_ItemTextSet(d, l.a, l.text.c_str());
        // The notification is posted separately after the text is set: control id in the low word,
        // EN_CHANGE in the high word. The dialog sees it when its message is taken from the queue.
        Win_MessagePost(d, WM_COMMAND, (WinParam)Win_MakeLong(l.a, EN_CHANGE), 0);
        break;
    }
    case SCRIPT_SELECT: {
        WinHandle d = DialogFor(l);
        if (!d || !ControlFor(l, d)) break;
        if (!Dlg_ItemSelect(d, l.a, l.b))
            Fail(l, "control " + std::to_string(l.a) + " of " + l.name + " has no item " + std::to_string(l.b));
        break;
    }
    case SCRIPT_ANSWER: Win_ScriptAnswerPush(l.text.c_str()); break;
    case SCRIPT_SHOT:
        // A screenshot that cannot be written is only reported; the run goes on and its exit code
        // stays as it was.
        if (!ScriptInput_ShotSave(ScriptInput_PathFromStart(l.text.c_str()).c_str()))
            std::fprintf(stderr, "ZQ_INPUT: line %d: cannot write \"%s\"\n", l.line, l.text.c_str());
        break;
    case SCRIPT_END:
        if (!g_closing) {
            g_closing = true;
            Win_SynthEvent(WSYN_CLOSE, 0, 0, 0);
        }
        break;
    default: break;
    }
}

// Zero means no limit. An unset variable, or one atoi cannot read as a number, gives that too.
int FramesLimit() {
    const char* f = std::getenv("ZQ_FRAMES");
    return f ? std::atoi(f) : 0;
}
}  // namespace

// ---- public functions ----
bool ScriptInput_Parse(const char* text, std::vector<ScriptLine>* lines, int* errorLine, std::string* error) {
    // On failure `lines` holds what was parsed before the bad line, so ScriptInput_Start clears
    // the list itself. Blank and comment lines yield nothing but still count towards the line
    // number.
    lines->clear();
    std::istringstream in(text ? text : "");
    std::string s;
    int number = 0, lastPass = 1;
    while (std::getline(in, s)) {
        ++number;
        if (!s.empty() && s.back() == '\r') s.pop_back();
        size_t first = s.find_first_not_of(" \t");
        if (first == std::string::npos || s[first] == '#') continue;
        ScriptLine l{};
        l.line = number;
        std::string why;
        if (!LineParse(s, &l, &why)) {
            if (errorLine) *errorLine = number;
            if (error) *error = why;
            return false;
        }
        // Passes may repeat or skip ahead, as in 5, 5, 9, but not go back: a line for pass 5 after
        // one for pass 9 would be held up until pass 9.
        if (l.pass < lastPass) {
            if (errorLine) *errorLine = number;
            if (error) *error = "pass " + std::to_string(l.pass) + " comes after pass " + std::to_string(lastPass);
            return false;
        }
        lastPass = l.pass;
        lines->push_back(l);
    }
    return true;
}

bool ScriptInput_Start() {
    const char* file = std::getenv("ZQ_INPUT");
    // No script is a success: the run stays inactive and the real clock stays in place.
    if (!file || !*file) return true;
    std::string path = ScriptInput_PathFromStart(file);
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "ZQ_INPUT: cannot read \"%s\"\n", path.c_str());
        return false;
    }
    std::stringstream all;
    all << f.rdbuf();
    int line = 0;
    std::string error;
    if (!ScriptInput_Parse(all.str().c_str(), &g_lines, &line, &error)) {
        std::fprintf(stderr, "ZQ_INPUT: line %d: %s\n", line, error.c_str());
        g_lines.clear();
        return false;
    }
    g_next = 0;
    g_active = true;
    // Script time begins at one second instead of zero.
    g_clockNs = 1000000000LL;
    PlatClock clock = {ScriptCounter, ScriptFrequency, ScriptTimeMs, ScriptSleep};
    Plat_ClockReplace(&clock);
    return true;
}

bool ScriptInput_Active() { return g_active; }
int ScriptInput_Pass() { return g_pass; }
int ScriptInput_ExitCode(int normal) { return g_exitCode ? g_exitCode : normal; }

void ScriptInput_PassEnd() {
    // The interface is shown on every pass, over the last scene the main window got.
    if (Gfx_WindowShowCount() == g_shows) Gui_PresentAgain();
    // Read again after the possible present, so the next pass is compared with the count as it
    // stands now.
    g_shows = Gfx_WindowShowCount();
    while (g_next < g_lines.size() && g_lines[g_next].pass <= g_pass) Play(g_lines[g_next++]);
    // The limit works without a script as well. With ZQ_FRAMES=3 the close is sent at the end of
    // pass 3. If the script already closed the window, the ZQ_SCREENSHOT picture is not taken.
    int limit = FramesLimit();
    if (limit > 0 && g_pass >= limit && !g_closing) {
        g_closing = true;
        if (const char* shot = std::getenv("ZQ_SCREENSHOT")) {
            std::string path = ScriptInput_PathFromStart(shot);
            if (!ScriptInput_ShotSave(path.c_str())) std::fprintf(stderr, "ZQ_SCREENSHOT: cannot write \"%s\"\n", path.c_str());
        }
        Win_SynthEvent(WSYN_CLOSE, 0, 0, 0);
    }
    ++g_pass;
    // Integer division makes a frame 16,666,666 ns, so 60 passes add 999,999,960 ns, 40 short of a
    // second. It moves after the lines have played, so every line of a pass sees the same time.
    if (g_active) g_clockNs += 1000000000LL / 60;
}

std::string ScriptInput_PathFromStart(const char* path) {
    std::string p = path ? path : "";
    // Absolute paths and the empty path pass through unchanged.
    if (!p.empty() && p[0] != '/') p = g_startFolder + "/" + p;
    return p;
}

// Read back after the swap: headless runs draw into a single-buffered window, which keeps what it shows.
bool ScriptInput_ShotSave(const char* path) {
    WinRect rc{};
    if (!Gui_Available() || !Win_ClientRectGet(Win_MainWindow(), &rc)) return false;
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> pixels((size_t)w * h * 4);
    // The file is written only when the window could be read. The buffer holds four bytes per
    // pixel for the whole client area.
    return GuiRender_WindowRead(0, 0, w, h, h, pixels.data()) && Gfxx_BmpSave(path, pixels.data(), w, h);
}

void ScriptInput_Reset() {
    g_lines.clear();
    g_next = 0;
    g_active = false;
    g_pass = 1;
    // Takes the present count rather than zero, so shows from before the reset are not mistaken
    // for shows of the first new pass.
    g_shows = Gfx_WindowShowCount();
    g_exitCode = 0;
    g_closing = false;
}
