// The log window's lines and "_Log.txt", and the library's message box.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "lib/core/library.h"
#include "lib/core/shell.h"

// ---- state ----
namespace {
std::mutex g_logMutex;                 // the loader thread logs too
std::vector<std::string> g_lines;      // the list box's entries
bool g_listExists = false;
WinHandle g_logWindow = nullptr;
int g_selected = -1;

void FileWrite(const char* line);

// Adds a line to the list and the file (the file's first line is its own notice).
void LineAdd(const char* line) {
    FileWrite(line);
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_lines.emplace_back(line);
    g_selected = (int)g_lines.size() - 1;
}

void FileWrite(const char* line) {
    if (!ZQ.ProgramFolder[0]) return;
    char path[512];
    std::snprintf(path, sizeof path, "%s/%s", ZQ.ProgramFolder, "_Log.txt");
    if (!LibData.LogReady) {
        FILE* f = std::fopen(path, "wb");
        if (!f) return;
        std::fclose(f);
        LibData.LogReady = 1;
        ZQ.LogPrint("ログファイルが使用できる状態になりました。");
    }
    FILE* f = std::fopen(path, "ab");
    if (!f) return;
    std::fputs(line, f);
    std::fputc('\n', f);
    std::fclose(f);
}

WinLong LogWinProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        Win_WindowDestroy(window);
        return 0;
    }
    return Win_DefaultProc(window, message, wParam, lParam);
}
}  // namespace

// ---- public functions ----
void Library::LogPrint(const char* format, ...) {
    if (!g_listExists) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    LineAdd(line);
}

void Library::DebugPrint(const char*, ...) {}

void Library::LogWin_Create() {
    if (g_listExists) return;
    Win_ClassRegister("LogWin", LogWinProc);
    int fullH = Shell.screenHeight > 0 ? Shell.screenHeight : 720;
    g_logWindow = Win_WindowCreate("LogWin", "Log", 0, 0, 292, fullH, nullptr, false);
    g_listExists = true;
}

void Library::LogWin_Move(int x, int y, int width, int height) {
    if (g_logWindow) Win_WindowMove(g_logWindow, x, y, width, height, true);
}

int Library::MessageShow(const char* text) {
    int r = Win_MessageBox(Shell.mainWindow, text, AppTitle, MB_OK);
    FrameTimeReset();
    return r;
}

bool LogWin_Exists() { return g_listExists; }
WinHandle LogWin_Handle() { return Win_WindowExists(g_logWindow) ? g_logWindow : nullptr; }

int LogWin_LineCount() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    return (int)g_lines.size();
}

const char* LogWin_LineGet(int index) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (index < 0 || index >= (int)g_lines.size()) return nullptr;
    return g_lines[(size_t)index].c_str();
}

void LogWin_TestReset() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_lines.clear();
    g_listExists = false;
    g_logWindow = nullptr;
    g_selected = -1;
}
