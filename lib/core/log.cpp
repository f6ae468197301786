// The log: the log window ("LogWin", a window of the layer with a list box, drawn inside the main
// window), the lines of "_Log.txt" in the program folder, and the library's message box. Leans on
// platform/win (windows, list box messages, message boxes) and platform/text.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "platform/text/text.h"

// ---- state ----
namespace {
// The log outlives every other global: the library's teardown at exit still logs, and the loader
// thread may be logging while it runs. So the state is made once and never destroyed, and from the
// start of exit on (the window layer's globals may be gone) lines go to the file only.
struct LogState {
    std::recursive_mutex mutex;        // the file's first line logs itself from inside a line
    std::vector<std::string> lines;    // every line the list was given
    bool exiting = false;
};
LogState& Log() {
    static LogState* state = new LogState();
    return *state;
}
bool g_listExists = false;             // once made, the list is taken as existing, closed or not
WinHandle g_logWindow = nullptr;
WinHandle g_list = nullptr;

void ExitBegins() {
    std::lock_guard<std::recursive_mutex> lock(Log().mutex);
    Log().exiting = true;
}

// ---- internal helpers ----
void FileWrite(const char* line) {
    if (!ZQ.ProgramFolder[0]) return;
    char path[600];
    std::snprintf(path, sizeof path, "%s/%s", ZQ.ProgramFolder, "_Log.txt");
    if (!LibData.LogReady) {
        FILE* f = Text_FileOpen(path, "wb");
        if (!f) return;
        std::fclose(f);
        LibData.LogReady = 1;
        ZQ.LogPrint("ログファイルが使用できる状態になりました。");
    }
    FILE* f = Text_FileOpen(path, "ab");
    if (!f) return;
    std::fputs(line, f);
    std::fputc('\n', f);
    std::fclose(f);
}

// Adds a line to the list and selects it; a list whose window was closed takes nothing.
void ListAdd(const char* line) {
    if (Log().exiting || !Win_WindowExists(g_list)) return;
    WinLong index = Win_MessageSend(g_list, LB_ADDSTRING, 0, (WinLong)line);
    if (index >= 0) Win_MessageSend(g_list, LB_SETCURSEL, (WinParam)index, 0);
}

WinLong LogWinProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            Win_WindowDestroy(window);
            return 0;
        }
        break;
    case WM_SIZE: {
        WinRect r{};
        if (Win_WindowExists(g_list) && Win_WindowParent(g_list) == window && Win_WindowRectGet(window, &r))
            Win_WindowMove(g_list, 0, 0, r.right - r.left - 8, r.bottom - r.top - 32, true);
        break;
    }
    default:
        break;
    }
    return Win_DefaultProc(window, message, wParam, lParam);
}
}  // namespace

// ---- public functions ----
void Library::LogPrint(const char* format, ...) {
    if (!g_listExists) return;
    // One line of at most 255 bytes, cut at a character boundary.
    char full[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(full, sizeof full, format, args);
    va_end(args);
    char line[256];
    Text_CopyUtf8(line, sizeof line, full);
    // The line is never a format again: a '%' in it is written as it is.
    LogState& log = Log();
    std::lock_guard<std::recursive_mutex> lock(log.mutex);
    FileWrite(line);
    if (log.exiting) return;
    log.lines.emplace_back(line);
    ListAdd(line);
}

void Library::DebugPrint(const char*, ...) {}

void Library::LogWin_Create() {
    LogState& log = Log();
    std::lock_guard<std::recursive_mutex> lock(log.mutex);
    if (Win_WindowExists(g_logWindow)) return;
    static bool exitHandler = false;
    if (!exitHandler) {
        // Registered after every global was built, so it runs before any of them is destroyed.
        exitHandler = true;
        std::atexit(ExitBegins);
    }
    Win_ClassRegister("LogWin", LogWinProc);
    // 292 pixels wide and as high as the full-screen client area, at the top left; the list inside.
    int screenW = 0, screenH = 0;
    Win_ScreenSizeGet(&screenW, &screenH);
    g_logWindow = Win_WindowCreate("LogWin", "Log", 0, 0, 292, screenH, nullptr, false);
    g_list = Win_WindowCreate("LISTBOX", "", 0, 0, 292, screenH + 32, g_logWindow, false);
    // A window opened again shows what was logged before.
    for (const std::string& l : log.lines) ListAdd(l.c_str());
    g_listExists = true;
}

void Library::LogWin_Move(int x, int y, int width, int height) {
    if (Win_WindowExists(g_logWindow)) Win_WindowMove(g_logWindow, x, y, width, height, true);
}

int Library::MessageShow(const char* text) {
    int r = Win_MessageBox(Shell.mainWindow, text, AppTitle, MB_OK);
    FrameTimeReset();
    return r;
}

bool LogWin_Exists() { return g_listExists; }
WinHandle LogWin_Handle() { return Win_WindowExists(g_logWindow) ? g_logWindow : nullptr; }
WinHandle LogWin_ListHandle() { return Win_WindowExists(g_list) ? g_list : nullptr; }

int LogWin_LineCount() {
    std::lock_guard<std::recursive_mutex> lock(Log().mutex);
    return (int)Log().lines.size();
}

const char* LogWin_LineGet(int index) {
    std::lock_guard<std::recursive_mutex> lock(Log().mutex);
    if (index < 0 || index >= (int)Log().lines.size()) return nullptr;
    return Log().lines[(size_t)index].c_str();
}

void LogWin_TestReset() {
    std::lock_guard<std::recursive_mutex> lock(Log().mutex);
    Log().lines.clear();
    g_listExists = false;
    g_logWindow = nullptr;
    g_list = nullptr;
}
