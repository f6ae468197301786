// model_check: loads model files through the library's one model load, in the game's record sizes and
// in the studio's, and prints one line per file: "loaded" with its counts, or "refused" with the reason.
// Each file is loaded in a child process with a time limit, so a crash or a hang is reported as such;
// the exit code is non-zero only then. For CI and benchmarks over any folder of models.
//   model_check [--timeout SECONDS] FILE_OR_FOLDER...
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"

// ---- the hooks a program of the library defines ----
const char* AppTitle = "model_check";
void Library::App_Frame() {}
void Library::App_SceneDraw() {}
void Library::App_OverlayDraw() {}
int App_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }

// ---- state ----
namespace {
std::vector<std::string> g_boxes;   // message boxes the loads showed

// ---- internal helpers ----
void ReportLine(const char* line) {
    // "MessageBox [caption] text -> answer (how)": keep the text.
    std::string s = line;
    if (s.rfind("MessageBox [", 0) != 0) return;
    size_t start = s.find("] ");
    size_t end = s.rfind(" -> ");
    if (start == std::string::npos || end == std::string::npos || end < start) return;
    g_boxes.push_back(s.substr(start + 2, end - start - 2));
}

std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s;
}

bool ModelExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    int count = 0;
    const MODEL3_READER_ENTRY* table = Model3_ReaderTable(&count);
    for (int i = 0; i < count; ++i)
        if (!strcasecmp(table[i].extension, ext.c_str())) return true;
    return false;
}

// One load in the record sizes of the studio (`studio`) or the game: "loaded ..." or "refused: ...".
std::string LoadOnce(const std::filesystem::path& file, bool studio) {
    ZQ.StudioFlag = studio ? 1 : 0;
    g_boxes.clear();
    int firstLine = LogWin_LineCount();
    std::string folder = file.parent_path().string();
    std::string name = file.filename().string();
    int id = Model3_FileLoadFolder(-1, folder.empty() ? "." : folder.c_str(), name.c_str());
    Model3* m = Model3_Get(id);
    std::string out;
    if (id >= 0 && m) {
        char text[256];
        std::snprintf(text, sizeof text, "loaded vertices %d polygons %d groups %d textures %d bones %d motions %d",
                      m->vertexCount, m->polygonCount, m->groupCount, (int)m->textureCount, m->boneCount,
                      m->motionCount);
        out = text;
        Model3_Release(id);
    } else {
        std::string why;
        if (!g_boxes.empty()) why = g_boxes.front();
        for (int i = LogWin_LineCount() - 1; why.empty() && i >= firstLine; --i) why = LogWin_LineGet(i);
        out = "refused: " + OneLine(why.empty() ? "no reason given" : why);
    }
    Model3_LoaderPump();
    return out;
}

// The child's work: both loads, one line.
std::string Check(const std::filesystem::path& file) {
    std::string game = LoadOnce(file, false);
    std::string studio = LoadOnce(file, true);
    std::string line = file.string() + "\t" + game;
    if (studio != game) line += "\t(studio: " + studio + ")";
    return line;
}

enum Outcome { OUT_LOADED, OUT_REFUSED, OUT_CRASHED, OUT_HUNG };

Outcome RunChild(const std::filesystem::path& file, int timeoutSeconds, std::string* line) {
    int fds[2];
    if (pipe(fds) != 0) {
        *line = file.string() + "\tcrashed: no pipe";
        return OUT_CRASHED;
    }
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The checker's own test makes its child fail on purpose: "crash" or "hang".
        if (const char* fault = std::getenv("ZQ_MODEL_CHECK_FAULT")) {
            if (!std::strcmp(fault, "crash")) raise(SIGSEGV);
            if (!std::strcmp(fault, "hang")) pause();
        }
        std::string result = Check(file) + "\n";
        size_t done = 0;
        while (done < result.size()) {
            ssize_t n = write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += (size_t)n;
        }
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        *line = file.string() + "\tcrashed: no child process";
        return OUT_CRASHED;
    }
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool hung = false;
    for (;;) {
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count();
        if (left <= 0) {
            hung = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int r = poll(&p, 1, left);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, (size_t)n);
    }
    close(fds[0]);
    if (hung) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (hung) {
        *line = file.string() + "\thung: no result after " + std::to_string(timeoutSeconds) + " s";
        return OUT_HUNG;
    }
    if (WIFSIGNALED(status)) {
        *line = file.string() + "\tcrashed: signal " + std::to_string(WTERMSIG(status)) + " (" +
                strsignal(WTERMSIG(status)) + ")";
        return OUT_CRASHED;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.empty()) {
        *line = file.string() + "\tcrashed: exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return OUT_CRASHED;
    }
    while (!got.empty() && got.back() == '\n') got.pop_back();
    *line = got;
    size_t tab = got.find('\t');
    return tab != std::string::npos && got.compare(tab + 1, 6, "loaded") == 0 ? OUT_LOADED : OUT_REFUSED;
}

int Usage() {
    std::fprintf(stderr, "usage: model_check [--timeout SECONDS] FILE_OR_FOLDER...\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    // Never a real window or message box: every message is answered and recorded.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int timeout = 30;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc) {
            timeout = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return Usage();
        } else {
            args.emplace_back(argv[i]);
        }
    }
    if (args.empty()) return Usage();

    ZQ.LogWin_Create();
    Win_ReportSinkSet(ReportLine);
    if (!LibData.SkinBindScratch) LibData.SkinBindScratch = new uint8_t[(size_t)VertexMax * 8]();

    int counts[4] = {0, 0, 0, 0}, skipped = 0;
    for (const std::string& arg : args) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        bool folder = std::filesystem::is_directory(arg, ec);
        if (folder) {
            for (auto it = std::filesystem::recursive_directory_iterator(arg, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec)) files.push_back(it->path());
            std::sort(files.begin(), files.end());
        } else if (std::filesystem::exists(arg, ec)) {
            files.emplace_back(arg);
        } else {
            std::printf("%s\trefused: no such file or folder\n", arg.c_str());
            ++counts[OUT_REFUSED];
            continue;
        }
        for (const auto& f : files) {
            // In a folder only model files are loaded; a file named on the command line always is.
            if (folder && !ModelExtension(f)) {
                std::printf("%s\tskipped: not a model file\n", f.string().c_str());
                ++skipped;
                continue;
            }
            std::string line;
            Outcome o = RunChild(f, timeout, &line);
            ++counts[o];
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
    }
    std::fprintf(stderr, "model_check: %d loaded, %d refused, %d crashed, %d hung, %d skipped\n", counts[OUT_LOADED],
                 counts[OUT_REFUSED], counts[OUT_CRASHED], counts[OUT_HUNG], skipped);
    // Exit without the library's teardown: no window or device was made, and nothing needs saving.
    std::fflush(stdout);
    _exit(counts[OUT_CRASHED] + counts[OUT_HUNG] > 0 ? 1 : 0);
}
