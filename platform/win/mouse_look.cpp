// Relative mouse motion for the game's mouse look. Leans on SDL (relative mouse mode, event watch) and
// the window layer's main window.
#include "platform/win/mouse_look.h"

#include <SDL.h>

#include <atomic>

#include "platform/win/win.h"

// ---- state ----
namespace {
std::atomic<int> g_sumX{0}, g_sumY{0};
std::atomic<bool> g_watching{false};
bool g_on = false;

// ---- internal helpers ----
int MotionWatch(void*, SDL_Event* e) {
    if (e->type == SDL_MOUSEMOTION && e->motion.which != SDL_TOUCH_MOUSEID) {
        g_sumX += e->motion.xrel;
        g_sumY += e->motion.yrel;
    }
    return 1;
}

void WatchEnsure() {
    bool expected = false;
    if (g_watching.compare_exchange_strong(expected, true)) SDL_AddEventWatch(MotionWatch, nullptr);
}
}  // namespace

// ---- public functions ----
void Win_MouseLookSet(bool on) {
    WatchEnsure();
    if (on == g_on) return;
    g_on = on;
    if (Win_Headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

bool Win_MouseLookGet() { return g_on; }

void Win_MouseLookTake(int* dx, int* dy) {
    WatchEnsure();
    int x = g_sumX.exchange(0), y = g_sumY.exchange(0);
    if (dx) *dx = x;
    if (dy) *dy = y;
}

void Win_MouseLookAdd(int dx, int dy) {
    g_sumX += dx;
    g_sumY += dy;
}
