// Path and file helpers over POSIX and platform/text (paths with '\', names in another letter case).
// ShellOpen starts the desktop's opener with the target as one argument of its own, never through a shell.
#include "lib/core/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/core/library.h"
#include "platform/text/text.h"

// ---- state ----
namespace {
// Counts the terminating zero, so 255 bytes of text fit. Store takes this size for granted, so a
// buffer passed to it must be at least this large.
constexpr int kTextSize = 256;
std::string g_opener = "xdg-open";

// ---- internal helpers ----
// Copies a result into a function's buffer; a longer one is cut at a character boundary and logged.
const char* Store(char* buffer, const char* text, const char* what) {
    if (!Text_CopyUtf8(buffer, kTextSize, text ? text : ""))
        ZQ.LogPrint("%s: the name is longer than %d bytes and was cut: %s", what, kTextSize - 1, buffer);
    return buffer;
}

// Gives a pointer into the given text, not a copy: "a\b/c.txt" yields "c.txt", and a path that
// ends in a separator yields "".
const char* BaseName(const char* name) {
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

// The last '.' that starts an extension: not the first character of the name (".hidden" has none).
const char* ExtensionDot(const char* name) {
    const char* base = BaseName(name);
    // Searching from the base name keeps a dot in a folder out of play: "v1.2\readme" has no
    // extension.
    const char* dot = std::strrchr(base, '.');
    return (dot && dot != base) ? dot : nullptr;
}

std::string Resolved(const char* path) {
    std::string p = path ? path : "";
    // The resolved path can be longer than the one given, hence the spare 4096 bytes; the resize
    // below trims the string to its real length.
    std::string out(p.size() + 4096, '\0');
    Text_PathResolve(p.c_str(), out.data(), (int)out.size());
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Follows symbolic links, so a link to a regular file passes. On success the caller can read the
// size from st.
bool RegularFile(const std::string& p, struct stat* st) {
    return ::stat(p.c_str(), st) == 0 && S_ISREG(st->st_mode);
}
}  // namespace

// ---- public functions ----
bool FileExists(const char* path) {
    if (!path || !*path) return false;
    std::string p = Resolved(path);
    struct stat st;
    if (!RegularFile(p, &st)) return false;   // a folder opens for reading here, not on the original system
    // stat succeeds without read permission on the file itself, so only opening it proves that it
    // can be read.
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

const char* FileExtensionGet(const char* name) {
    thread_local char buffer[kTextSize];
    const char* dot = name ? ExtensionDot(name) : nullptr;
    return Store(buffer, dot ? dot + 1 : "", "FileExtensionGet");
}

const char* FileExtensionRemove(const char* name) {
    thread_local char buffer[kTextSize];
    if (!name) return Store(buffer, "", "FileExtensionRemove");
    const char* dot = ExtensionDot(name);
    // Only the last extension goes: "a.tar.gz" becomes "a.tar", and a folder in front of the name
    // is kept.
    std::string s = dot ? std::string(name, (size_t)(dot - name)) : std::string(name);
    return Store(buffer, s.c_str(), "FileExtensionRemove");
}

const char* PathFolderGet(const char* path) {
    thread_local char buffer[kTextSize];
    if (!path) return Store(buffer, "", "PathFolderGet");
    const char* base = BaseName(path);
    // The -1 drops the separator: in "data\img\a.png" the base starts at offset 9, so 8
    // characters, "data\img", are copied. A file directly under the root gives "".
    std::string s = base == path ? std::string() : std::string(path, (size_t)(base - path - 1));
    return Store(buffer, s.c_str(), "PathFolderGet");
}

bool FolderChange(const char* folder) { return folder && Text_FolderChange(folder); }

// Prefers the kernel's MemAvailable, which counts cache that can be reclaimed; the free pages from
// sysconf are a smaller figure and serve only when that line can't be read.
int FreeMemoryGet() {
    long long bytes = -1;
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long long kb = 0;
            if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) {
                bytes = kb * 1024;
                break;
            }
        }
        std::fclose(f);
    }
    if (bytes < 0) bytes = (long long)sysconf(_SC_AVPHYS_PAGES) * (long long)sysconf(_SC_PAGESIZE);
    // The caller's int holds at most 2 GiB, as the original system reported it.
    if (bytes > INT_MAX) bytes = INT_MAX;
    // A failing sysconf returns -1, which makes the product negative; that is reported as 0.
    return bytes < 0 ? 0 : (int)bytes;
}

void ShellOpen(const char* target) {
    if (!target || !*target) return;
    // Everything the child needs is made before the fork; the child only forks, execs and exits.
    std::string program = g_opener, arg = target;
    // These pointers lead into the two strings above, which must outlive the fork. As one
    // argument, a target with spaces or quotes arrives unchanged.
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t child = fork();
    if (child == 0) {
        // A second fork leaves the opener to init, so no zombie waits for us.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], argv);
            // Reached only when execvp fails. _exit skips the exit handlers and the flushing of
            // stdio buffers inherited from the parent, which would otherwise write their contents
            // twice.
            _exit(127);
        }
        _exit(0);
    }
    // Waits only for the first child, which exits right after its fork, so the caller isn't held
    // up while the opener runs.
    if (child > 0) waitpid(child, nullptr, 0);
}

void ShellOpen_ProgramSet(const char* program) { g_opener = program && *program ? program : "xdg-open"; }

bool FileDelete(const char* path) {
    if (!path || !*path) return false;
    std::string p = Resolved(path);
    struct stat st;
    // The regular-file test matters because std::remove would also delete an empty folder.
    return RegularFile(p, &st) && std::remove(p.c_str()) == 0;
}

int FileSizeGet(const char* path) {
    if (!path) return -1;
    struct stat st;
    if (!RegularFile(Resolved(path), &st)) return -1;
    // Larger files are reported as INT_MAX, so a 3 GiB file doesn't turn negative in the int.
    return st.st_size > INT_MAX ? INT_MAX : (int)st.st_size;
}

int FileLineCount(const char* path) {
    if (!path) return -1;
    struct stat st;
    std::string p = Resolved(path);
    if (!RegularFile(p, &st)) return -1;
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return -1;
    // Starting with a line feed makes an empty file count 0 lines. "a\nb" gives 1 + 1 = 2, and
    // "a\nb\n" gives 2 as well.
    int lines = 0, last = '\n';
    char chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        for (size_t i = 0; i < n; ++i)
            if (chunk[i] == '\n') ++lines;
        last = (unsigned char)chunk[n - 1];
    }
    std::fclose(f);
    if (last != '\n') ++lines;   // a last line without its line feed counts too
    return lines;
}

// Tries the environment variable, then the desktop entry in user-dirs.dirs, then "Desktop" under
// HOME; an empty result moves on to the next source. On failure path holds "".
bool DesktopFolderGet(char* path) {
    if (!path) return false;
    path[0] = 0;
    const char* home = std::getenv("HOME");
    std::string desktop;
    if (const char* env = std::getenv("XDG_DESKTOP_DIR")) desktop = env;
    if (desktop.empty() && home) {
        const char* cfg = std::getenv("XDG_CONFIG_HOME");
        std::string dirs = (cfg && *cfg ? std::string(cfg) : std::string(home) + "/.config") + "/user-dirs.dirs";
        if (FILE* f = std::fopen(dirs.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, f)) {
                const char* key = "XDG_DESKTOP_DIR=\"";
                if (std::strncmp(line, key, std::strlen(key)) != 0) continue;
                std::string v = line + std::strlen(key);
                size_t q = v.find('"');
                if (q != std::string::npos) v.resize(q);
                // The value may start with a literal $HOME, which no shell expands here: with
                // HOME=/home/u, "$HOME/Desk" becomes "/home/u/Desk".
                if (v.rfind("$HOME", 0) == 0) v = std::string(home) + v.substr(5);
                desktop = v;
                break;
            }
            std::fclose(f);
        }
    }
    if (desktop.empty() && home) desktop = std::string(home) + "/Desktop";
    if (desktop.empty()) return false;
    Store(path, desktop.c_str(), "DesktopFolderGet");
    return true;
}

// Works on this folder alone and doesn't descend into subfolders.
void FolderDeleteShortExt(const char* folder) {
    if (!folder || !*folder) return;
    std::string dir = Resolved(folder);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const char* dot = ExtensionDot(e->d_name);
        size_t extLength = dot ? std::strlen(dot + 1) : 0;
        // "a.txt" (3) is deleted, while "a.jpeg" (4), "a." (0) and ".txt" (no extension) stay. The
        // entries "." and ".." give 0 too.
        if (extLength < 1 || extLength > 3) continue;
        std::string p = dir + "/" + e->d_name;
        struct stat st;
        // lstat looks at the entry itself, so symbolic links are left in place, unlike in
        // RegularFile.
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(p.c_str());
    }
    closedir(d);
}

char* TextDuplicate(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// *pointer must be null or come from new[], as TextDuplicate's copies do. A null text frees the
// old copy and leaves null.
bool TextReplace(char** pointer, const char* text) {
    if (!pointer) return false;
    // Copying before the delete lets text point into the old string.
    char* copy = TextDuplicate(text);
    delete[] *pointer;
    *pointer = copy;
    return true;
}
