// The end of a test's library session and the screen read-back, shared by every test binary that starts
// the library (each compiles them against its own build of it).
#pragma once
#include <cstdint>
#include <vector>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/sound.h"
#include "lib/model/model3.h"
#include "lib/draw/light.h"
#include "platform/gfx/gfx.h"
#include "platform/win/clock.h"
#include "platform/win/win.h"

// Closes a window left open and brings every global back to its static-initialisation state.
inline void LibrarySessionEnd() {
    if (WinHandle w = Win_MainWindow()) Win_MessageSend(w, WM_CLOSE, 0, 0);
    WinMsg m;
    while (Win_MessagePeek(&m, true)) {}
    Sound_End();
    Model3_AllRelease();
    Plat_ClockReplace(nullptr);
    Lib_TestReset();
    LibInit_TestReset();
    LogWin_TestReset();
    Light_TestReset();
    Win_Reset();
    Win_ScreenSizeOverride(0, 0);
    Win_ProgramPathOverride(nullptr);
}

// The back buffer of the last frame as B, G, R, A rows, top row first.
inline bool LibraryScreenRead(int* width, int* height, std::vector<uint8_t>* pixels) {
    Gfx_BackBufferDescGet(Shell.device, width, height, nullptr);
    pixels->assign((size_t)*width * *height * 4, 0);
    return Gfx_BackBufferRead(Shell.device, 0, 0, *width, *height, pixels->data());
}
