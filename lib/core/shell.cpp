// The application shell: the main window, the device and its settings, reset, size changes, the
// full-screen switch, the error texts, and the kit's application timer. The device objects of the
// layers above (the text font, the shader path's effects and targets) go around a reset through the
// calls start-up installs.
#include "lib/core/shell.h"

#include <cstring>
#include <string>

#include "lib/core/library.h"
#include "lib/core/media.h"
#include "lib/core/camera.h"
#include "platform/win/clock.h"

// ---- state ----
SHELL_STATE Shell;

namespace {
// Kit timer state, in seconds of the performance counter.
double g_timerBase = 0, g_timerStop = 0, g_timerLastElapsed = 0;
// The timer starts out stopped at 0, so the first TIMER_START moves the base to the current time
// and application time begins at 0.
bool g_timerStopped = true;
// What the layers above drop before a reset and when the device goes (none until start-up sets them).
void (*g_resetPrepare)() = nullptr;
void (*g_deviceRelease)() = nullptr;

// Both values become double before the division, so the fraction survives: 1500 ticks at 1000 per
// second give 1.5.
double CounterSeconds() { return (double)Plat_CounterGet() / (double)Plat_CounterFrequency(); }

// Returns a reference to whichever settings useWindowed selects, so flipping that flag changes
// what the next call returns. Copy the result to keep the old values, as FullScreenToggle does.
SHELL_SETTINGS& Current() { return Shell.useWindowed ? Shell.windowedSettings : Shell.fullScreenSettings; }

// Describes adapter 0 in the desktop's current mode. The windowed and full-screen settings made
// here for one device type differ only in the windowed field.
void SettingsFill(SHELL_SETTINGS& s, int deviceType, bool windowed) {
    std::memset(&s, 0, sizeof s);
    s.adapterOrdinal = 0;
    s.deviceType = deviceType;
    Gfx_CapsGet(deviceType, &s.caps);
    int w = 0, h = 0, fmt = 0, rate = 0;
    Gfx_DesktopModeGet(&w, &h, &fmt, &rate);
    s.adapterFormat = fmt;
    s.backBufferFormat = fmt;
    s.displayWidth = w;
    s.displayHeight = h;
    s.displayFormat = fmt;
    s.refreshRate = rate;
    s.depthStencilFormat = GFX_FMT_D24S8;
    s.multiSampleType = GFX_MULTISAMPLE_NONE;
    s.multiSampleQuality = 0;
    // Depends on the capabilities read above: without hardware transform the device is created
    // with software vertex processing.
    s.vertexProcessing = s.caps.hardwareTransform ? GFX_VP_HARDWARE : GFX_VP_SOFTWARE;
    s.presentInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
    s.windowed = windowed ? 1 : 0;
    s.valid = true;
}

// Rebuilds Shell.params from the current settings. In a window the back buffer takes its size from
// Shell.clientRect, so RectsRead must have run before; in full screen it takes the display mode's
// size.
void ParamsBuild() {
    SHELL_SETTINGS& s = Current();
    GfxPresentParams& p = Shell.params;
    std::memset(&p, 0, sizeof p);
    if (s.windowed) {
        p.backBufferWidth = Shell.clientRect.right - Shell.clientRect.left;
        p.backBufferHeight = Shell.clientRect.bottom - Shell.clientRect.top;
    } else {
        p.backBufferWidth = s.displayWidth;
        p.backBufferHeight = s.displayHeight;
    }
    p.backBufferFormat = s.backBufferFormat;
    p.backBufferCount = 1;
    p.multiSampleType = s.multiSampleType;
    p.multiSampleQuality = s.multiSampleQuality;
    p.swapEffect = GFX_SWAP_DISCARD;
    p.deviceWindow = Shell.mainWindow;
    p.windowed = s.windowed;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = s.depthStencilFormat;
    p.flags = 0;
    // A refresh rate applies to full screen only; a window passes 0, as Direct3D 9 requires.
    p.fullScreenRefreshRate = s.windowed ? 0 : s.refreshRate;
    p.presentationInterval = s.presentInterval;
}

// Takes the size and format from the device instead of the requested parameters, because the
// device has the last word on them.
void BackBufferRead() {
    Gfx_BackBufferDescGet(Shell.device, &Shell.backBufferWidth, &Shell.backBufferHeight, &Shell.backBufferFormat);
}

// Goes by Shell.Windowed, so that flag must already hold the new mode. With ClipCursorFullScreen
// set, full screen confines the cursor to the window and windowed mode lifts the clip; with it
// off, the clip isn't touched.
void CursorSetup() {
    if (!Shell.Windowed && Shell.ShowCursorFullScreen) Win_CursorShow(true);
    if (Shell.ClipCursorFullScreen) {
        if (!Shell.Windowed) {
            WinRect r;
            Win_WindowRectGet(Shell.mainWindow, &r);
            Win_CursorClip(&r);
        } else {
            Win_CursorClip(nullptr);
        }
    }
}

void ObjectsInvalidate() {
    // The kit font has device objects to drop; nothing else of the shell has any.
    Shell.ObjectsRestored = 0;
}

void ObjectsDelete() {
    Shell.fontInited = false;
    Shell.ObjectsInited = 0;
}

int ObjectsInit() {
    Shell.fontInited = true;
    return 0;
}

// Reads the rectangles of the main window into the shell state.
void RectsRead() {
    Win_WindowRectGet(Shell.mainWindow, &Shell.windowRect);
    Win_ClientRectGet(Shell.mainWindow, &Shell.clientRect);
}

// Running out of video memory keeps its own text; other failures are shown as a failed reset. Both
// are fatal, so the main window is told to close.
void ResetFailureShow(int hr) {
    Shell_ErrorShow(hr == GFX_ERR_OUTOFVIDEOMEMORY ? (int)GFX_ERR_OUTOFVIDEOMEMORY : (int)SHELL_ERR_RESETFAILED, SHELL_MSG_FATAL);
}
}  // namespace

// ---- public functions ----
void Shell_DeviceCallsSet(void (*resetPrepare)(), void (*release)()) {
    g_resetPrepare = resetPrepare;
    g_deviceRelease = release;
}

void Shell_StateReset() {
    // Zeroing forgets the device and the window without releasing them, so call this only while
    // neither exists.
    std::memset(&Shell, 0, sizeof Shell);
    g_timerBase = g_timerStop = g_timerLastElapsed = 0;
    g_timerStopped = true;
    Shell.Windowed = 1;
    Shell.FrameMoving = 1;
    Shell.useWindowed = true;
    Shell.windowWidth = kBaseWidth;
    Shell.windowHeight = kBaseHeight;
}

double Shell_Timer(int command) {
    double now = CounterSeconds();
    // While stopped, time stands still at g_timerStop; the queries below work on this t and need
    // no case of their own for a stopped timer.
    double t = g_timerStopped ? g_timerStop : now;
    switch (command) {
    case TIMER_RESET:
        g_timerBase = t;
        g_timerLastElapsed = t;
        return 0;
    case TIMER_START:
        // Shifts the base by the length of the stop, so application time goes on where it stood.
        // With base 10, stopped at 15 and started at 20, the base becomes 15 and the time is still
        // 5.
        if (g_timerStopped) g_timerBase += now - g_timerStop;
        g_timerStop = 0;
        g_timerLastElapsed = now;
        g_timerStopped = false;
        return 0;
    case TIMER_STOP:
        // A second stop changes nothing; moving g_timerStop again would add the time in between to
        // the application time.
        if (!g_timerStopped) {
            g_timerStop = now;
            g_timerLastElapsed = now;
            g_timerStopped = true;
        }
        return 0;
    case TIMER_ADVANCE:
        // Moves a stopped timer on by a tenth of a second. On a running timer this has no effect,
        // since t is then the counter and the next stop overwrites the value.
        g_timerStop += 0.1;
        return 0;
    case TIMER_GETABSOLUTETIME:
        return now;
    case TIMER_GETAPPTIME:
        return t - g_timerBase;
    case TIMER_GETELAPSEDTIME: {
        // Time since the previous query, start, stop or reset, whichever came last. Asking has a
        // side effect: a second reader in the same frame gets almost 0.
        double e = t - g_timerLastElapsed;
        g_timerLastElapsed = t;
        return e;
    }
    default:
        return 0;
    }
}

// Returns string literals, so the result stays valid and must not be freed. Unlisted codes get the
// generic text.
const char* Shell_ErrorText(int code) {
    switch (code) {
    case SHELL_ERR_NODIRECT3D:
        return "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
               "installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that "
               "match\nthe installed DirectX DLLs.";
    case SHELL_ERR_NOCOMPATIBLEDEVICES:
        return "ビデオカードが、DirectX 9 に対応していない可能性があります。\n使用できる Direct3D デバイスが、見つかりませんでした。";
    case SHELL_ERR_NOWINDOWABLEDEVICES:
        return "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
               "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.";
    case SHELL_ERR_NOHARDWAREDEVICE: return "No hardware-accelerated Direct3D devices\nwere found.";
    case SHELL_ERR_HALNOTCOMPATIBLE:
        return "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
    case SHELL_ERR_NOWINDOWEDHAL:
        return "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to "
               "see a\nlist of available devices and modes.";
    case SHELL_ERR_NODESKTOPHAL:
        return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
               "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes.";
    case SHELL_ERR_NOHALTHISMODE:
        return "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with "
               "the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available "
               "devices and modes.";
    case SHELL_ERR_NONZEROREFCOUNT:
        return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    case SHELL_ERR_MEDIANOTFOUND: return "Could not load required media.";
    case SHELL_ERR_RESETFAILED: return "Could not reset the Direct3D device.";
    case SHELL_ERR_NULLREFDEVICE:
        return "ビデオカードが、DirectX 9 に対応していない可能性があります。\nD3DAPPERR_NULLREFDEVICE";
    case GFX_E_OUTOFMEMORY: return "Not enough memory.";
    case GFX_ERR_OUTOFVIDEOMEMORY: return "Not enough video memory.";
    case GFX_ERR_DRIVERINTERNALERROR: return "A serious problem occured inside the display driver.";
    default: return "Generic application error. Enable\ndebug output for detailed information.";
    }
}

// Returns the code unchanged, so that callers can report and return in one statement. After a
// fatal error further ones are no longer shown.
int Shell_ErrorShow(int code, int kind) {
    if (Shell.FatalShown) return code;
    std::string text = Shell_ErrorText(code);
    // A driver failure is fatal whatever kind the caller passed, and this also leaves out the text
    // about the reference rasterizer.
    if (code == GFX_ERR_DRIVERINTERNALERROR) kind = SHELL_MSG_FATAL;
    if (kind == SHELL_MSG_WARNING_REF)
        text += "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nDirect3D "
                "feature set, but runs very slowly.";
    if (kind == SHELL_MSG_FATAL) {
        // Set before the box opens, so an error raised while it is up, or during the close that
        // follows, doesn't open another.
        Shell.FatalShown = 1;
        Win_MessageBox(Shell.mainWindow, text.c_str(), AppTitle, MB_OK | MB_ICONERROR);
        if (Shell.mainWindow) Win_MessageSend(Shell.mainWindow, WM_CLOSE, 0, 0);
    } else {
        Win_MessageBox(Shell.mainWindow, text.c_str(), AppTitle, MB_OK | MB_ICONWARNING);
    }
    return code;
}

// Brings up the graphics layer, the window, the settings and the device in that order; each step
// runs only if those before it left code at 0. Returns 0 or the error that was shown.
int Shell_Create(void* instance) {
    int code = 0;
    if (Gfx_Create() != GFX_OK) {
        code = SHELL_ERR_NODIRECT3D;
    } else {
        Shell.objectCreated = true;
        // A window that already exists is kept and used for the device.
        if (!Shell.mainWindow || !Win_WindowExists(Shell.mainWindow)) {
            Win_ClassRegister("D3D Window", Lib_WndProc);
            int w = Shell.windowWidth, h = Shell.windowHeight;
            int x = (Shell.screenWidth - w) / 2, y = (Shell.screenHeight - h) / 2;
            // Centres the window: 1280 on a screen 1920 wide gives x = 320. A window larger than
            // the screen would get a negative position, which becomes 0 so that its title bar
            // stays reachable.
            Shell.mainWindow = Win_WindowCreate("D3D Window", AppTitle, x < 0 ? 0 : x, y < 0 ? 0 : y, w, h, nullptr, true);
            Shell.instance = instance;
            if (!Shell.mainWindow) code = GFX_E_FAIL;
        }
    }
    if (code == 0) {
        if (!Shell.focusWindow) Shell.focusWindow = Shell.mainWindow;
        Shell.windowStyle = 0;
        // Shell_DeviceInit takes the size of a windowed back buffer from these rectangles.
        RectsRead();
        code = Shell_ChooseSettings();
    }
    if (code == 0) {
        Shell_Timer(TIMER_START);
        code = Shell_DeviceInit();
    }
    if (code == 0) {
        Pause(false);
        return 0;
    }
    Gfx_Release();
    Shell.objectCreated = false;
    return Shell_ErrorShow(code, SHELL_MSG_FATAL);
}

int Shell_ChooseSettings() {
    // One adapter with a hardware device; the enumeration's confirm rules (no pure device, blending
    // after the pixel shader, alpha textures) all hold on the layer's device.
    SettingsFill(Shell.windowedSettings, GFX_DEVTYPE_HAL, true);
    SettingsFill(Shell.fullScreenSettings, GFX_DEVTYPE_HAL, false);
    bool haveWindowed = Shell.windowedSettings.valid, haveFull = Shell.fullScreenSettings.valid;
    if (!haveWindowed && !haveFull) return SHELL_ERR_NOCOMPATIBLEDEVICES;
    // With both settings valid StartFullScreen decides; otherwise the valid one is used, whatever
    // was asked for.
    Shell.useWindowed = !((Shell.StartFullScreen && haveFull) || !haveWindowed);
    return 0;
}

// Creates the device from the current settings and then the shell's objects. It overwrites
// Shell.device, so an existing device must go through Shell_DeviceRelease first.
int Shell_DeviceInit() {
    SHELL_SETTINGS& s = Current();
    // useWindowed is the mode asked for, Windowed the mode in force; CursorSetup below reads the
    // latter.
    Shell.Windowed = (uint8_t)s.windowed;
    ParamsBuild();
    if (s.caps.nullReference) Shell_ErrorShow(SHELL_ERR_NULLREFDEVICE, SHELL_MSG_WARNING);
    Shell.behaviour = s.vertexProcessing | GFX_MULTITHREADED;
    GfxDevice* dev = nullptr;
    int hr = Gfx_DeviceCreate(s.deviceType, Shell.focusWindow, Shell.behaviour, &Shell.params, &dev);
    if (hr == GFX_OK) {
        Shell.device = dev;
        if (Shell.Windowed) {
            WinRect& r = Shell.windowRect;
            Win_WindowMove(Shell.mainWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, false);
            Win_WindowShow(Shell.mainWindow, true);
        }
        // Replaces the capabilities found before creation with those of the device itself.
        Gfx_DeviceCapsGet(dev, &s.caps);
        if (s.deviceType == GFX_DEVTYPE_REF) {
            // The reference device renders in software, so shaders and antialiasing are turned
            // off. Shell_WindowedParamsSet then asks for no multisampling.
            ZQ.ShaderLevel = 0;
            ZQ.AntiAliasDefault = 0;
        }
        BackBufferRead();
        CursorSetup();
        hr = ObjectsInit();
        if (hr < 0) {
            ObjectsDelete();
        } else {
            hr = Shell_DeviceRestore();
            if (hr < 0) ObjectsInvalidate();
        }
        if (hr >= 0) {
            Shell.ObjectsInited = 1;
            Shell.ObjectsRestored = 1;
            return 0;
        }
        // A half-initialised device is released before the fallback below creates another.
        Gfx_DeviceRelease(Shell.device);
        Shell.device = nullptr;
    }
    // Missing media or files would fail on another device as well, so they skip the fallback. The
    // device type test ends the recursion: the second call runs with GFX_DEVTYPE_REF and can't
    // come back here.
    if (hr != SHELL_ERR_MEDIANOTFOUND && hr != SHELL_ERR_FILENOTFOUND && s.deviceType == GFX_DEVTYPE_HAL) {
        // Fall back to the reference device in a window.
        SHELL_SETTINGS ref;
        SettingsFill(ref, GFX_DEVTYPE_REF, true);
        if (ref.valid) {
            Shell.windowedSettings = ref;
            Shell.useWindowed = true;
            // The new parameters are for a window, so they need the present client size.
            RectsRead();
            Shell_ErrorShow(hr, SHELL_MSG_WARNING_REF);
            return Shell_DeviceInit();
        }
    }
    return hr;
}

int Shell_DeviceRestore() {
    Shell.fontInited = true;
    // A 1280×720 back buffer gives about 1.78; a height of 0 gives 1 instead of a division by
    // zero.
    float aspect = Shell.backBufferHeight > 0 ? (float)Shell.backBufferWidth / (float)Shell.backBufferHeight : 1.0f;
    // A field of view of 45 degrees, with the near plane at 0.1 and the far plane at 65000.
    Projection_DeviceDefaultSet(3.14159265f / 4.0f, aspect, 0.1f, 65000.0f);
    return 0;
}

// Rebuilds the shell's objects on the device that exists; only without one does it run the full
// creation.
int Shell_DeviceReinit() {
    if (!Shell.device) return Shell_DeviceInit();
    ObjectsInvalidate();
    ObjectsDelete();
    int hr = ObjectsInit();
    if (hr >= 0) hr = Shell_DeviceRestore();
    if (hr < 0) return hr;
    Shell.ObjectsInited = 1;
    Shell.ObjectsRestored = 1;
    return 0;
}

// The objects go before the device they belong to. The flags keep a second call from dropping the
// shell's objects twice, but the installed release call runs each time, even without a device, and
// must cope with that.
void Shell_DeviceRelease() {
    if (Shell.ObjectsRestored) ObjectsInvalidate();
    if (Shell.ObjectsInited) ObjectsDelete();
    if (g_deviceRelease) g_deviceRelease();   // their GL objects go with the device's context
    if (Shell.device) Gfx_DeviceRelease(Shell.device);
    Shell.device = nullptr;
}

// Applies Shell.params to the existing device and restores what depends on it. Without a device
// there is nothing to reset, which counts as success. After a failure ObjectsRestored stays 0.
int DeviceReset() {
    if (!Shell.device) return 0;
    // Picks up a client size that has changed since the last look. Shell_SizeChange may call back
    // into this function, but it stores the new rectangle first, so the nested call finds no
    // difference and the recursion ends.
    Shell_SizeChange();
    if (Shell.ObjectsRestored) {
        Shell.ObjectsRestored = 0;
        ObjectsInvalidate();
    }
    if (!Shell.device) Shell_DeviceInit();
    // The layers above must drop their device objects while the old state is still there, so this
    // comes right before the reset.
    if (g_resetPrepare) g_resetPrepare();
    int hr = Gfx_DeviceReset(Shell.device, &Shell.params);
    if (hr < 0) return hr;
    // The cursor, the projection's aspect and the window size follow the new back buffer, so it is
    // read before they are set.
    BackBufferRead();
    CursorSetup();
    hr = Shell_DeviceRestore();
    if (hr < 0) {
        ObjectsInvalidate();
        return hr;
    }
    Shell.ObjectsRestored = 1;
    if (!Shell.FrameMoving) {
        // With frame movement off, a single step is requested. Starting and stopping the timer
        // keeps the application time but moves the elapsed-time mark to now, so the duration of
        // the reset isn't counted.
        Shell.SingleStep = 1;
        Shell_Timer(TIMER_START);
        Shell_Timer(TIMER_STOP);
    }
    return 0;
}

int Shell_SizeChange() {
    // Set while FullScreenToggle is at work: its ParamsBuild has already chosen the size, which
    // the client rectangle would otherwise overwrite.
    if (Shell.IgnoreSizeChange) return 0;
    WinRect oldClient = Shell.clientRect;
    RectsRead();
    // Compares sizes only, so a window that was merely moved causes no reset.
    if (oldClient.right - oldClient.left == Shell.clientRect.right - Shell.clientRect.left &&
        oldClient.bottom - oldClient.top == Shell.clientRect.bottom - Shell.clientRect.top)
        return 0;
    Pause(true);
    // Only the size changes here; the other parameters stay as they were last set.
    Shell.params.backBufferWidth = Shell.clientRect.right - Shell.clientRect.left;
    Shell.params.backBufferHeight = Shell.clientRect.bottom - Shell.clientRect.top;
    if (Shell.device) {
        int hr = DeviceReset();
        if (hr < 0) ResetFailureShow(hr);
    }
    Pause(false);
    return 0;
}

int Library::FullScreenToggle() {
    // A copy, because Current() refers to the other settings once useWindowed flips.
    SHELL_SETTINGS before = Current();
    Pause(true);
    Shell.IgnoreSizeChange = 1;
    // Keeps the window's place on the desktop, which the failure path below puts back.
    if (Shell.Windowed) Win_WindowRectGet(Shell.mainWindow, &Shell.storedWindowRect);
    Shell.useWindowed = !Shell.useWindowed;
    Shell.Windowed = (uint8_t)(Shell.useWindowed ? 1 : 0);
    SHELL_SETTINGS& now = Current();
    int hr;
    // The same adapter and device type need only a reset. They differ after the fallback to the
    // reference device, which replaced the windowed settings alone; the device is then released
    // and created anew.
    if (now.adapterOrdinal == before.adapterOrdinal && now.deviceType == before.deviceType) {
        ParamsBuild();
        hr = DeviceReset();
    } else {
        Shell_DeviceRelease();
        hr = Shell_DeviceInit();
    }
    Shell.IgnoreSizeChange = 0;
    if (hr < 0) {
        // The switch to full screen failed: the flags and the window's place return to windowed
        // mode before the error is shown.
        if (!Shell.Windowed) {
            Shell.useWindowed = true;
            Shell.Windowed = 1;
            WinRect& r = Shell.storedWindowRect;
            Win_WindowMove(Shell.mainWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
            Win_WindowShow(Shell.mainWindow, true);
        }
        ResetFailureShow(hr);
        Pause(false);
        return hr;
    }
    if (Shell.Windowed) {
        WinRect& r = Shell.storedWindowRect;
        // A rectangle still zeroed has no width and is not applied.
        if (r.right > r.left) Win_WindowMove(Shell.mainWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
    } else {
        Win_WindowRectGet(Shell.mainWindow, &Shell.storedWindowRect);
    }
    // Takes over the size the device really got and fits the media window to it.
    WindowSizeUpdate();
    Pause(false);
    return 0;
}

int Shell_UserSelectDevice() {
    // Full screen is left before the box is opened; if that fails, the device stays as it is and
    // the result is -1.
    if (!Shell.Windowed && ZQ.FullScreenToggle() < 0) {
        Shell_ErrorShow(SHELL_ERR_RESETFAILED, SHELL_MSG_FATAL);
        return -1;
    }
    // The settings dialog offers the one adapter and device there is: OK keeps the current settings.
    if (Win_MessageBox(Shell.mainWindow, "Direct3D Settings", AppTitle, MB_OKCANCEL) == IDOK) {
        // OK creates the device anew from the settings in force, while Cancel leaves it running.
        Shell_DeviceRelease();
        int hr = Shell_DeviceInit();
        if (hr < 0) {
            ResetFailureShow(hr);
            return hr;
        }
    }
    if (!Shell.FrameMoving) {
        Shell.SingleStep = 1;
        Shell_Timer(TIMER_START);
        Shell_Timer(TIMER_STOP);
    }
    return 0;
}

void Shell_ForceWindowed() {
    if (Shell.Windowed) return;
    Pause(true);
    Shell.useWindowed = true;
    // Released first, because Shell_DeviceInit stores a new device without looking at the old one.
    // That call also sets Shell.Windowed from the windowed settings.
    Shell_DeviceRelease();
    Shell_DeviceInit();
    Pause(false);
}

void Shell_DisplayModeGet(int* width, int* height) { Gfx_DesktopModeGet(width, height, nullptr, nullptr); }

// Only fills Shell.params. DeviceReset passes them on, whereas Shell_DeviceInit builds its own
// from the settings and discards these.
void Shell_WindowedParamsSet() {
    GfxPresentParams& p = Shell.params;
    p.backBufferCount = 1;
    // Four samples need both the antialiasing setting and a shader level above 0.
    p.multiSampleType = (ZQ.AntiAliasDefault && ZQ.ShaderLevel > 0) ? GFX_MULTISAMPLE_4 : GFX_MULTISAMPLE_NONE;
    p.deviceWindow = Shell.mainWindow;
    if (!Shell.Windowed) {
        p.backBufferWidth = 640;
        p.backBufferHeight = 480;
    } else {
        RectsRead();
        p.backBufferWidth = Shell.clientRect.right - Shell.clientRect.left;
        p.backBufferHeight = Shell.clientRect.bottom - Shell.clientRect.top;
        Shell.windowWidth = p.backBufferWidth;
        Shell.windowHeight = p.backBufferHeight;
    }
}

void VideoMemoryGet(int* total, int* free, int* used) {
    // No video-memory query exists on this platform: all 0, as for newer systems.
    if (total) *total = 0;
    if (free) *free = 0;
    if (used) *used = 0;
}

// Tears down in reverse order of creation: the device, the graphics layer, then the window the
// device draws into. The quit message is posted even when no window exists.
void Shell_WindowClose() {
    Shell_DeviceRelease();
    Gfx_Release();
    Shell.objectCreated = false;
    Shell.fontInited = false;
    WinHandle w = Shell.mainWindow;
    if (w) Win_WindowDestroy(w);
    Win_QuitPost(0);
    Shell.mainWindow = nullptr;
}

// ---- members of the library object ----
bool V_SyncGet() { return LibData.VSync != 0; }

void Library::BackColorSet(int r, int g, int b) {
    ClearColor[0] = r;
    ClearColor[1] = g;
    ClearColor[2] = b;
}

// The program's window size is the back buffer's, not the outer window's, so call this after the
// device has been reset or created.
void Library::WindowSizeUpdate() {
    BackBufferRead();
    Shell.windowWidth = Shell.backBufferWidth;
    Shell.windowHeight = Shell.backBufferHeight;
    LogPrint("WindowSize %d×%d", Shell.windowWidth, Shell.windowHeight);
    Media_WindowMove(0, 0, Shell.windowWidth, Shell.windowHeight);
}

void Library::Lib_Nop() {}

int WindowWidthGet() { return Shell.windowWidth; }
int WindowHeightGet() { return Shell.windowHeight; }
bool WindowedGet() { return Shell.Windowed != 0; }
