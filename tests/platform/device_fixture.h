// A main window of the given client size with a device on it, as the device-layer tests need.
#pragma once
#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "platform/win/win.h"

namespace devicetest {

inline WinLong Proc(WinHandle w, unsigned m, WinParam wp, WinLong lp) { return Win_DefaultProc(w, m, wp, lp); }

// Resets the window layer, makes the window and the device and begins a scene.
inline void Open(const char* name, int width, int height, WinHandle* win, GfxDevice** dev) {
    Win_Reset();
    ASSERT_EQ(Gfx_Create(), GFX_OK);
    Win_ClassRegister(name, Proc);
    *win = Win_WindowCreate(name, name, 0, 0, width, height, nullptr, true);
    ASSERT_NE(*win, nullptr);
    GfxPresentParams p{};
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.deviceWindow = *win;
    p.windowed = 1;
    ASSERT_EQ(Gfx_DeviceCreate(GFX_DEVTYPE_HAL, *win, 0, &p, dev), GFX_OK);
    Gfx_BeginScene(*dev);
}

}  // namespace devicetest
