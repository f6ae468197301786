// Time of one empty frame (clear + present, no read-back) through our device, against a plain SDL2 +
// OpenGL program doing the same in the same run. Prints both and the ratio (goal: within 1.2x).
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/gfx/gfx.h"
#include "platform/win/win.h"

namespace {
const int kW = 1280, kH = 720, kFrames = 300, kWarm = 30;

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

WinLong Proc(WinHandle w, unsigned m, WinParam wp, WinLong lp) { return Win_DefaultProc(w, m, wp, lp); }

double OurDevice() {
    Gfx_Create();
    Win_ClassRegister("bench", Proc);
    WinHandle win = Win_WindowCreate("bench", "bench", 0, 0, kW, kH, nullptr, true);
    GfxPresentParams p{};
    p.backBufferWidth = kW;
    p.backBufferHeight = kH;
    p.deviceWindow = win;
    p.windowed = 1;
    p.presentationInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
    // FRAME_BENCH_SAMPLES=4 measures the multisampled screen (resolved at each present) instead.
    if (const char* s = std::getenv("FRAME_BENCH_SAMPLES")) p.multiSampleType = std::atoi(s);
    GfxDevice* d = nullptr;
    if (Gfx_DeviceCreate(GFX_DEVTYPE_HAL, win, 0, &p, &d) != GFX_OK) {
        std::fprintf(stderr, "no device\n");
        std::exit(1);
    }
    double t0 = 0;
    for (int i = 0; i < kFrames + kWarm; ++i) {
        if (i == kWarm) { glFinish(); t0 = Seconds(); }
        Gfx_BeginScene(d);
        Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF204060u, 1.0f, 0);
        Gfx_EndScene(d);
        Gfx_Present(d, nullptr, nullptr, nullptr);
        glFinish();   // a presented frame is a finished frame: the driver may not defer it
    }
    glFinish();
    double per = (Seconds() - t0) / kFrames;
    Gfx_DeviceRelease(d);
    Win_WindowDestroy(win);
    return per;
}

double PlainProgram() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* w = SDL_CreateWindow("plain", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    SDL_GLContext c = SDL_GL_CreateContext(w);
    SDL_GL_SetSwapInterval(0);
    double t0 = 0;
    for (int i = 0; i < kFrames + kWarm; ++i) {
        if (i == kWarm) { glFinish(); t0 = Seconds(); }
        glViewport(0, 0, kW, kH);
        glClearColor(0.125f, 0.25f, 0.375f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(w);
        glFinish();
    }
    glFinish();
    double per = (Seconds() - t0) / kFrames;
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    return per;
}
}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    double ours = OurDevice();
    double plain = PlainProgram();
    std::printf("empty frame %dx%d: ours %.3f ms, plain SDL2+GL %.3f ms, ratio %.2fx (goal <= 1.20x)\n", kW, kH,
                ours * 1e3, plain * 1e3, ours / plain);
    return 0;
}
