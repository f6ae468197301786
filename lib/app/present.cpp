// Presenting a frame: the lost-device test and reset, rendering, the present rules per program and
// edit mode, and the capture hand-off; the paint handler's present.
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/media.h"
#include "lib/render/render_frame.h"
#include "lib/core/capture.h"

namespace {
// Presents and records a lost device when presenting reports one.
bool PresentChecked(const WinRect* src, const WinRect* dst, WinHandle target) {
    int hr = Gfx_Present(Shell.device, src, dst, target);
    // The flag makes Shell_RenderPresent test the device before it draws again, and makes the idle
    // pass sleep.
    if (hr == GFX_ERR_DEVICELOST) {
        Shell.DeviceLost = 1;
        ZQ.LogPrint("デバイスロスト発生");
    }
    return hr == GFX_OK;
}

// Picks the part of the back buffer and the target window by edit mode and view type. Nothing is
// shown when an index is out of range or the view is unused or has no window.
void StudioPresent() {
    if (RenderViewIndex < 0 || RenderViewIndex >= kEditViewCount || ZQ.EditSubMode < 0 || ZQ.EditSubMode >= kEditModeCount)
        return;
    EDIT_VIEW& v = ZQ.EditViews[ZQ.EditSubMode][RenderViewIndex];
    if (!v.used || !v.window) return;
    int W = Shell.windowWidth, H = Shell.windowHeight;
    int mode = ZQ.EditMode;
    if (mode == 21) {
        PresentChecked(nullptr, nullptr, nullptr);
        return;
    }
    if (mode == 3 || mode == 25) {
        if (v.viewType == 0) {
            if (ZQ.MouseMiddle) {
                // Stretches one corner pixel over the whole window area, which fills it with that
                // pixel's colour.
                WinRect s{0, 0, 1, 1}, d{0, 0, W, H};
                PresentChecked(&s, &d, nullptr);
            }
            // The view's centre shifts the source sideways and the destination down. Both stay W
            // by H, so nothing is scaled, and the destination is kept in PresentRect.
            int cx = (int)v.centreX, cy = (int)v.centreY;
            WinRect s{-cx, 0, W - cx, H}, d{0, cy, W, H + cy};
            PresentChecked(&s, &d, v.window);
            LibData.PresentRect[0] = d.left;
            LibData.PresentRect[1] = d.top;
            LibData.PresentRect[2] = d.right;
            LibData.PresentRect[3] = d.bottom;
        } else if (v.viewType >= 1 && v.viewType <= 3) {
            // Cuts the view's size from the middle of the buffer: with W at 1280 and a width of
            // 640, the source runs from 320 to 960 and lands at 0 to 640.
            int x0 = (int)((W - v.width) * 0.5), y0 = (int)((H - v.height) * 0.5);
            WinRect s{x0, y0, W - x0, H - y0}, d{0, 0, v.width, v.height};
            PresentChecked(&s, &d, v.window);
        } else if (v.viewType == 4) {
            // Centred like the case above, but by the client size, and the right and bottom edges
            // are the start plus that size, so an odd difference can't stretch the picture.
            int x0 = (int)((W - v.clientWidth) * 0.5), y0 = (int)((H - v.clientHeight) * 0.5);
            WinRect s{x0, y0, x0 + v.clientWidth, y0 + v.clientHeight}, d{0, 0, v.clientWidth, v.clientHeight};
            PresentChecked(&s, &d, v.window);
        }
        return;
    }
    if (v.viewType == 0) {
        WinRect r{0, 0, W, H};
        PresentChecked(&r, &r, v.window);
    } else {
        WinRect r{0, 0, v.width, v.height};
        PresentChecked(&r, &r, v.window);
    }
}
}  // namespace

// Draws and shows one frame, then makes any capture. A lost device goes through test, reset and a
// second test over several passes before drawing resumes.
void LIB_DATA::Shell_RenderPresent() {
    Media_Update();   // media move on by the clock; a video paints itself; an end is reported
    if (Media_VideoPlaying()) return;
    if (!Shell.device) return;
    if (Shell.DeviceLost) {
        int hr = Gfx_CooperativeLevelTest(Shell.device);
        if (hr == GFX_ERR_DEVICELOST) return;
        // The device can now be reset. In a window the desktop's format is read again first, as it
        // may have changed meanwhile. DeviceLost stays set, so a later pass must get GFX_OK before
        // it is cleared.
        if (hr == GFX_ERR_DEVICENOTRESET) {
            if (Shell.Windowed) {
                int fmt = 0;
                Gfx_DesktopModeGet(nullptr, nullptr, &fmt, nullptr);
                Shell.params.backBufferFormat = fmt;
                Shell.windowedSettings.backBufferFormat = fmt;
            }
            DeviceReset();
            return;
        }
        if (hr != GFX_OK) return;
        ZQ.LogPrint("デバイスロストから復帰");
        Shell.DeviceLost = 0;
    }
    double elapsed = Shell_Timer(TIMER_GETELAPSEDTIME);
    // Skips the frame when the timer hasn't advanced while frames are moving.
    if (elapsed == 0 && Shell.FrameMoving) return;
    // A single step is used up by the one frame it allows.
    if (Shell.FrameMoving || Shell.SingleStep) Shell.SingleStep = 0;
    Render_Frame();
    if (!ZQ.StudioFlag) PresentChecked(nullptr, nullptr, nullptr);
    else StudioPresent();

    int W = Shell.windowWidth, H = Shell.windowHeight;
    if (ZQ.RenderKind == 11 && AVI_CaptureOpen()) AVI_FrameCapture();
    // A still picture is a one-time request: it is taken from the frame just rendered, then the
    // earlier render kind comes back. Edit mode 25 saves only the middle 1280 x 720, so a 1920 x
    // 1080 window starts at 320, 180.
    if (ZQ.RenderKind == 10) {
        if (ZQ.EditMode == 25) {
            int x = (int)((W - 1280) / 2.0f), y = (int)((H - 720) / 2.0f);
            ScreenShotRect(ZQ.CaptureName, x, y, x + 1280, y + 720);
        } else {
            ScreenShot(ZQ.CaptureName);
        }
        ZQ.RenderKind = ZQ.SavedRenderKind;
    }
}

// Used by WM_PAINT while the loop is inactive. In the studio the last picture is shown again
// without rendering.
void Shell_Paint() {
    if (!ZQ.StudioFlag) Render_Frame();
    Gfx_Present(Shell.device, nullptr, nullptr, nullptr);
}
