// The main window's message procedure: the program's hook first, then key and mouse state, the aspect
// rule on resizing, paint, close, activation, menu-loop pause and the media loop restart.
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/media.h"
#include "platform/win/clock.h"

namespace {
// A packed 16-bit coordinate as the message carries it; values above 10000 are positions of a captured
// cursor left of or above the window. Stored positions have always had 65535 (not 65536) taken off, so a
// cursor one pixel outside reads 0; programs and saved layouts were made against that reading.
int Coordinate(int half) {
    int v = half & 0xFFFF;
    if (v > 10000) v -= 65535;
    return v;
}

enum { CMD_CHANGE_DEVICE = 40002, CMD_TOGGLE_FULLSCREEN = 40003, CMD_TOGGLE_FRAMEMOVING = 40004,
       CMD_SINGLE_STEP = 40005, CMD_EXIT = 40006 };
}  // namespace

WinLong Lib_WndProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    App_WndMsg(window, message, wParam, lParam);
    return LibData.Lib_MsgProc(window, message, wParam, lParam);
}

WinLong LIB_DATA::Lib_MsgProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    Library& z = ZQ;
    int x = Coordinate(Win_LowWord((uintptr_t)lParam));
    int y = Coordinate(Win_HighWord((uintptr_t)lParam));
    switch (message) {
    case WM_SIZE: {
        WinRect r;
        if (!Win_WindowRectGet(window, &r)) break;
        int width = r.right - r.left;
        int height = z.StudioFlag ? (int)((width + 6) * 0.75 + 44) : (int)((width + 6) * 0.5625 + 25);
        if (z.OSVersion < 5) height -= 8;
        else if (z.OSVersion == 5 || z.OSVersion == 7) height += 1;
        else if (z.OSVersion == 8) height += 2;
        Win_WindowMove(window, r.left, r.top, width, height, true);
        if (wParam != SIZE_MINIMIZED) {
            DeviceReset();
            z.WindowSizeUpdate();
        }
        break;
    }
    case WM_ACTIVATE:
        z.FrameTimeReset();
        break;
    case WM_PAINT:
        if (Shell.device && !ActiveGet() && Shell.Windowed && Shell.ObjectsInited && Shell.ObjectsRestored) Shell_Paint();
        break;
    case WM_CLOSE:
        Shell_WindowClose();
        return 0;
    case WM_SETCURSOR:
        // Hides the system cursor over the window, leaving the device cursor when it is to be shown.
        // The cursor shape is set, not the display counter, which would sink on every mouse move.
        if (ActiveGet() && !Shell.Windowed) {
            Win_CursorVisibleSet(Shell.ShowCursorFullScreen != 0);
            return 1;
        }
        break;
    case WM_GETMINMAXINFO:
        if (lParam) {
            WinMinMaxInfo* info = reinterpret_cast<WinMinMaxInfo*>(lParam);
            info->minTrackSize.x = 100;
            info->minTrackSize.y = 100;
        }
        break;
    case WM_NCHITTEST:
        if (!Shell.Windowed) return HTCLIENT;
        break;
    case WM_KEYDOWN: {
        int k = (int)(wParam & 0xFF);
        z.Key[k] = 1;
        if (z.KeyTrigger[k] == 0) z.KeyTrigger[k] = 1;
        break;
    }
    case WM_KEYUP: {
        int k = (int)(wParam & 0xFF);
        z.Key[k] = 0;
        z.KeyTrigger[k] = 3;
        break;
    }
    case WM_COMMAND:
        switch (Win_LowWord(wParam)) {
        case CMD_CHANGE_DEVICE:
            Pause(true);
            Shell_UserSelectDevice();
            Pause(false);
            return 0;
        case CMD_TOGGLE_FULLSCREEN:
            Pause(true);
            if (z.FullScreenToggle() < 0) Shell_ErrorShow(SHELL_ERR_RESETFAILED, SHELL_MSG_FATAL);
            Pause(false);
            return 0;
        case CMD_TOGGLE_FRAMEMOVING:
            Shell.FrameMoving = !Shell.FrameMoving;
            Shell_Timer(Shell.FrameMoving ? TIMER_START : TIMER_STOP);
            break;
        case CMD_SINGLE_STEP:
            Shell_Timer(Shell.FrameMoving ? TIMER_STOP : TIMER_ADVANCE);
            Shell.FrameMoving = 0;
            Shell.SingleStep = 1;
            break;
        case CMD_EXIT:
            Win_MessageSend(window, WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
        }
        break;
    case WM_SYSCOMMAND:
        if (!Shell.Windowed) {
            switch (wParam & 0xFFF0) {
            case SC_SIZE: case SC_MOVE: case SC_MAXIMIZE: case SC_KEYMENU: case SC_MONITORPOWER:
                return 1;
            default:
                break;
            }
        }
        break;
    case WM_MOUSEMOVE:
        z.MouseX = x;
        z.MouseY = y;
        break;
    case WM_LBUTTONDOWN:
        z.MouseLeft = 1;
        Win_CaptureSet(window);
        z.LeftDownX = x;
        z.LeftDownY = y;
        break;
    case WM_MBUTTONDOWN:
        z.MouseMiddle = 1;
        Win_CaptureSet(window);
        z.MiddleDownX = x;
        z.MiddleDownY = y;
        break;
    case WM_RBUTTONDOWN:
        z.MouseRight = 1;
        Win_CaptureSet(window);
        z.RightDownX = x;
        z.RightDownY = y;
        break;
    case WM_LBUTTONUP:
        z.MouseLeft = 0;
        Win_CaptureRelease();
        z.LeftUpX = x;
        z.LeftUpY = y;
        break;
    case WM_MBUTTONUP:
        z.MouseMiddle = 0;
        Win_CaptureRelease();
        z.MiddleUpX = x;
        z.MiddleUpY = y;
        break;
    case WM_RBUTTONUP:
        z.MouseRight = 0;
        Win_CaptureRelease();
        z.RightUpX = x;
        z.RightUpY = y;
        break;
    case WM_ENTERMENULOOP:
        Pause(true);
        break;
    case WM_EXITMENULOOP:
        Pause(false);
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) return 1;
        break;
    case WM_MEDIA_NOTIFYMODE:
        if (lParam == MEDIA_MODE_STOP) {
            if (Media_Looping()) Media_Restart();
            else Media_Stop();
        }
        break;
    default:
        break;
    }
    return Win_DefaultProc(window, message, wParam, lParam);
}
