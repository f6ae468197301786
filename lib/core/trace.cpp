// The run's trace file: lines led by the pass number, written at once on the main thread and queued
// from others until the main thread's next pass end.
#include "lib/core/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/script_input.h"

namespace {
// ---- state ----
const std::thread::id g_mainThread = std::this_thread::get_id();
std::mutex g_mutex;
std::FILE* g_file = nullptr;
bool g_opened = false;               // opening was tried (once per run)
bool g_finished = false;
std::vector<std::string> g_waiting;  // lines from other threads

// ---- internal helpers ----
std::FILE* FileGet() {
    // The flag is set before the attempt, so an unset variable or a failed open is not tried again
    // and the error is printed once, not for every line.
    if (!g_opened) {
        g_opened = true;
        const char* name = std::getenv("ZQ_TRACE");
        if (name && *name) {
            std::string path = ScriptInput_PathFromStart(name);
            // Append mode keeps what earlier runs wrote; binary mode keeps each line end a single
            // byte on Windows.
            g_file = std::fopen(path.c_str(), "ab");
            if (!g_file) std::fprintf(stderr, "ZQ_TRACE: cannot write \"%s\"\n", path.c_str());
        }
    }
    return g_file;
}

std::string Format(const char* format, va_list args) {
    char buf[1024];
    // Text beyond 1023 characters is cut, and a null format gives an empty text.
    std::vsnprintf(buf, sizeof buf, format ? format : "", args);
    return buf;
}

// Needs g_mutex held and g_file open. The pass number is read here, so a queued line carries the
// pass of its flush.
void Write(const std::string& text) {
    std::fprintf(g_file, "pass %d: %s\n", ScriptInput_Pass(), text.c_str());
    std::fflush(g_file);
}
}  // namespace

// ---- public functions ----
bool Trace_On() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return FileGet() != nullptr && !g_finished;
}

void Trace_Line(const char* format, ...) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!FileGet() || g_finished) return;
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    // The text is already formatted, because the arguments do not outlive the call.
    if (std::this_thread::get_id() == g_mainThread) Write(text);
    else g_waiting.push_back(text);
}

void Trace_Flush() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_file) return;
    for (const std::string& t : g_waiting) Write(t);
    g_waiting.clear();
}

void Trace_Finish(const char* format, ...) {
    // Flushed before locking: Trace_Flush takes the same non-recursive mutex, and the queued lines
    // must precede the end line.
    Trace_Flush();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!FileGet() || g_finished) return;
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    Write("end " + text);
    std::fclose(g_file);
    g_file = nullptr;
    g_finished = true;
}

void Trace_Reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    // Makes the next FileGet read ZQ_TRACE again.
    g_opened = false;
    g_finished = false;
    g_waiting.clear();
}
