// The application shell: main window and device state shared by start-up, the window procedure,
// present and reset. Main thread only.
#pragma once
#include "platform/gfx/gfx.h"
#include "platform/win/win.h"

// Shell error codes shown by Shell_ErrorShow.
enum : int32_t {
    SHELL_ERR_NODIRECT3D = (int32_t)0x82000001,
    SHELL_ERR_NOCOMPATIBLEDEVICES = (int32_t)0x82000003,
    SHELL_ERR_NOWINDOWABLEDEVICES = (int32_t)0x82000004,
    SHELL_ERR_NOHARDWAREDEVICE = (int32_t)0x82000005,
    SHELL_ERR_HALNOTCOMPATIBLE = (int32_t)0x82000006,
    SHELL_ERR_NOWINDOWEDHAL = (int32_t)0x82000007,
    SHELL_ERR_NODESKTOPHAL = (int32_t)0x82000008,
    SHELL_ERR_NOHALTHISMODE = (int32_t)0x82000009,
    SHELL_ERR_NONZEROREFCOUNT = (int32_t)0x8200000A,
    SHELL_ERR_MEDIANOTFOUND = (int32_t)0x8200000B,
    SHELL_ERR_RESETFAILED = (int32_t)0x8200000C,
    SHELL_ERR_NULLREFDEVICE = (int32_t)0x8200000D,
    SHELL_ERR_FILENOTFOUND = (int32_t)0x80070002,
};

enum { SHELL_MSG_WARNING = 0, SHELL_MSG_FATAL = 1, SHELL_MSG_WARNING_REF = 2 };

// One chosen display setting (windowed or full screen).
struct SHELL_SETTINGS {
    int adapterOrdinal;
    int deviceType;
    GfxCaps caps;
    int adapterFormat, backBufferFormat;
    int displayWidth, displayHeight, displayFormat, refreshRate;
    int depthStencilFormat;
    int multiSampleType, multiSampleQuality;
    int vertexProcessing;
    uint32_t presentInterval;
    int windowed;
    bool valid;
};

struct SHELL_STATE {
    bool objectCreated;          // the system object
    GfxDevice* device;
    WinHandle mainWindow;        // owner of message boxes
    WinHandle focusWindow;
    void* instance;
    uint8_t Windowed, DeviceLost, FrameMoving, SingleStep, ObjectsInited, ObjectsRestored;
    uint8_t ShowCursorFullScreen, ClipCursorFullScreen, IgnoreSizeChange, StartFullScreen, FatalShown;
    int windowStyle;
    WinRect windowRect, clientRect, storedWindowRect;
    SHELL_SETTINGS windowedSettings, fullScreenSettings;
    bool useWindowed;            // which of the two sets is current
    GfxPresentParams params;
    int backBufferWidth, backBufferHeight, backBufferFormat;
    int behaviour;
    int windowWidth, windowHeight;   // window size in use
    int screenWidth, screenHeight;   // read at start-up
    bool timerRunning;
    double timerLast;                // kit timer: time of the last elapsed read
    bool fontInited;
};

extern SHELL_STATE Shell;

// Shell operations.
// The device objects of the layers above the shell: `resetPrepare` drops them before a device reset
// (made again on their next use), `release` before the device itself goes. Start-up installs both.
void Shell_DeviceCallsSet(void (*resetPrepare)(), void (*release)());
void Shell_StateReset();
int Shell_Create(void* instance);
int Shell_ChooseSettings();
int Shell_DeviceInit();
int Shell_DeviceRestore();
// Initialises and restores the device objects again on the device in use (the second start-up pass).
int Shell_DeviceReinit();
void Shell_DeviceRelease();
int DeviceReset();
int Shell_SizeChange();
int Shell_UserSelectDevice();
int Shell_ErrorShow(int code, int kind);
const char* Shell_ErrorText(int code);
void Shell_ForceWindowed();
void Shell_DisplayModeGet(int* width, int* height);
void Shell_WindowedParamsSet();
void VideoMemoryGet(int* total, int* free, int* used);
void Shell_Paint();
void Shell_WindowClose();
WinLong Lib_WndProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);

// The kit's application timer: reset, start, stop, advance, absolute, application and elapsed time.
enum { TIMER_RESET, TIMER_START, TIMER_STOP, TIMER_ADVANCE, TIMER_GETABSOLUTETIME, TIMER_GETAPPTIME, TIMER_GETELAPSEDTIME };
double Shell_Timer(int command);
