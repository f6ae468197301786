// Start-up to the first frame: `Vant` and `Ostrel` run with ZQ_FRAMES=1 (start, one frame, close) against a
// plain SDL2 + OpenGL program that opens the same window, clears it, presents once and exits (this program
// run with --plain). Each is started as a process in turns, after one run of each that is not counted (it
// fills the file cache and the font atlas file); prints the medians and the ratios (goal: <= 3x), of the
// wall clock and of the processor time the process and its threads used (steadier on a shared machine).
#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kRuns = 7;

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int Plain() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* w = SDL_CreateWindow("plain", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
    SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!c) return 1;
    glViewport(0, 0, 1280, 720);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(w);
    glFinish();
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

struct Timing {
    double wall, cpu;
};

// Wall and processor time of one run of `program` (with `arg` when given), its output thrown away;
// wall < 0 when it failed.
Timing Run(const std::string& program, const char* arg) {
    double t0 = Seconds();
    pid_t pid = fork();
    if (pid == 0) {
        FILE* null = std::freopen("/dev/null", "w", stdout);
        null = std::freopen("/dev/null", "w", stderr);
        (void)null;
        execl(program.c_str(), program.c_str(), arg, (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, -1};
    double cpu = (double)use.ru_utime.tv_sec + (double)use.ru_utime.tv_usec * 1e-6 + (double)use.ru_stime.tv_sec +
                 (double)use.ru_stime.tv_usec * 1e-6;
    return {Seconds() - t0, cpu};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc > 1 && !std::strcmp(argv[1], "--plain")) return Plain();
    setenv("ZQ_FRAMES", "1", 1);
    char self[1024] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
    std::string folder = self;
    folder = folder.substr(0, folder.rfind('/') + 1);
    struct Program { const char* name; std::string path; const char* arg; std::vector<double> wall, cpu; } programs[] = {
        {"plain SDL2+GL", self, "--plain", {}, {}},
        {"Vant", folder + "Vant", nullptr, {}, {}},
        {"Ostrel", folder + "Ostrel", nullptr, {}, {}},
    };
    for (Program& p : programs)
        if (Run(p.path, p.arg).wall < 0) {
            std::fprintf(stderr, "%s did not run\n", p.path.c_str());
            return 1;
        }
    for (int r = 0; r < kRuns; ++r)
        for (Program& p : programs) {
            Timing t = Run(p.path, p.arg);
            p.wall.push_back(t.wall);
            p.cpu.push_back(t.cpu);
        }
    double plain = Median(programs[0].wall), plainCpu = Median(programs[0].cpu);
    std::printf("start-up to the first frame: plain SDL2+GL %.0f ms, processor time %.0f ms\n", plain * 1e3,
                plainCpu * 1e3);
    for (int i = 1; i < 3; ++i) {
        double t = Median(programs[i].wall), c = Median(programs[i].cpu);
        std::printf("start-up to the first frame: %s %.0f ms, ratio %.2fx (goal <= 3.00x); processor time %.0f ms, "
                    "ratio %.2fx\n",
                    programs[i].name, t * 1e3, t / plain, c * 1e3, c / plainCpu);
    }
    return 0;
}
