// The window layer: window handles, a Win32-shaped message queue, virtual-key codes, capture and cursor,
// screen size, message boxes and the program path. The main window is the one SDL window; every other
// window (log, dialogs, views) is a record of this layer drawn inside it. Nothing above platform/
// sees an SDL type.
#pragma once
#include <cstdint>

typedef struct WinWindowRec* WinHandle;
typedef uintptr_t WinParam;   // wParam
typedef intptr_t  WinLong;    // lParam and results

typedef WinLong (*WinProc)(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);

struct WinRect { int left, top, right, bottom; };
struct WinPoint { int x, y; };

struct WinMsg {
    WinHandle window;
    unsigned message;
    WinParam wParam;
    WinLong lParam;
    uint32_t time;
    WinPoint pt;          // cursor position when posted, in the main window's client coordinates
};

// Message numbers (the values the message procedures compare against).
enum : unsigned {
    WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ACTIVATEAPP = 0x001C, WM_SETCURSOR = 0x0020,
    WM_GETMINMAXINFO = 0x0024, WM_NOTIFY = 0x004E, WM_NCHITTEST = 0x0084,
    WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105,
    WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A,
    WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212, WM_POWERBROADCAST = 0x0218,
    WM_DROPFILES = 0x0233, WM_USER = 0x0400,
    WM_MEDIA_NOTIFYMODE = WM_USER + 200,   // the media window's mode change; lParam is the new mode
};

enum { MEDIA_MODE_STOP = 525 };

// List box messages and results.
enum : unsigned {
    LB_ADDSTRING = 0x0180, LB_DELETESTRING = 0x0182, LB_RESETCONTENT = 0x0184, LB_SETCURSEL = 0x0186,
    LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B,
};
enum { LB_ERR = -1 };

// WM_GETMINMAXINFO's record (lParam points to it).
struct WinMinMaxInfo { WinPoint reserved, maxSize, maxPosition, minTrackSize, maxTrackSize; };

// WM_SIZE kinds, WM_ACTIVATE states, mouse-key flags, hit-test and power codes.
enum { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum { WA_INACTIVE = 0, WA_ACTIVE = 1 };
enum { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };
enum { HTCLIENT = 1 };
enum { PBT_APMQUERYSUSPEND = 0x0000, PBT_APMRESUMESUSPEND = 0x0007 };
enum { SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MAXIMIZE = 0xF030, SC_KEYMENU = 0xF100, SC_MONITORPOWER = 0xF170 };
enum { WHEEL_DELTA = 120 };

// Virtual-key codes.
enum : int {
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04,
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
    VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
    VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F10 = 0x79, VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
    VK_OEM_102 = 0xE2,
};

// Packing helpers as the message procedures read them. A negative coordinate keeps its 16 low bits
// (-1 is 65535), as the system packs a captured cursor outside the window.
inline WinLong Win_MakeLong(int low, int high) { return (WinLong)(uint32_t)(((uint32_t)(uint16_t)low) | ((uint32_t)(uint16_t)high << 16)); }
inline int Win_LowWord(uintptr_t v) { return (int)(v & 0xFFFF); }
inline int Win_HighWord(uintptr_t v) { return (int)((v >> 16) & 0xFFFF); }

// Message box kinds and answers.
enum { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
       MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };
enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// ---- windows ----
// Window classes: a name and the procedure its windows use.
bool Win_ClassRegister(const char* className, WinProc proc);
// The first top-level window made with `mainWindow` set becomes the SDL window (title, client size w x h).
WinHandle Win_WindowCreate(const char* className, const char* title, int x, int y, int width, int height,
                           WinHandle parent, bool mainWindow);
void Win_WindowDestroy(WinHandle window);
bool Win_WindowExists(WinHandle window);
WinHandle Win_MainWindow();
const char* Win_WindowClassName(WinHandle window);
void Win_WindowTitleSet(WinHandle window, const char* title);
const char* Win_WindowTitle(WinHandle window);
bool Win_WindowRectGet(WinHandle window, WinRect* rect);   // outer rectangle in screen coordinates
bool Win_ClientRectGet(WinHandle window, WinRect* rect);   // (0, 0, width, height)
void Win_WindowMove(WinHandle window, int x, int y, int width, int height, bool repaint);
void Win_WindowShow(WinHandle window, bool show);
bool Win_WindowVisible(WinHandle window);
bool Win_WindowMinimised(WinHandle window);
WinHandle Win_WindowParent(WinHandle window);
void* Win_WindowUserData(WinHandle window);
void Win_WindowUserDataSet(WinHandle window, void* data);
// The native window behind the main window (an SDL_Window*, for platform/gfx only).
void* Win_NativeWindow(WinHandle window);

// ---- messages ----
bool Win_MessagePeek(WinMsg* msg, bool remove);            // pumps the system events first
bool Win_MessageGet(WinMsg* msg);                          // waits; false for WM_QUIT
void Win_MessageTranslate(const WinMsg* msg);
WinLong Win_MessageDispatch(const WinMsg* msg);
void Win_MessagePost(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);
WinLong Win_MessageSend(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);
void Win_QuitPost(int exitCode);
WinLong Win_DefaultProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);
// Turns the pending system (SDL) events into queued messages; Peek and Get call it.
void Win_EventsPump();

// ---- keyboard focus ----
// The window that receives key messages: the main window, or a window of the layer the user clicked.
WinHandle Win_FocusGet();
void Win_FocusSet(WinHandle window);

// ---- dropped files ----
// A window that accepts files gets WM_DROPFILES with a drop handle in wParam.
void Win_DragAcceptFiles(WinHandle window, bool accept);
// index -1: the number of files; otherwise copies that file's path (cut at a character boundary) and
// returns its length in bytes, 0 when there is no such file.
int Win_DragQueryFile(WinParam drop, int index, char* path, int size);
void Win_DragFinish(WinParam drop);

// ---- mouse and cursor ----
void Win_CaptureSet(WinHandle window);
void Win_CaptureRelease();
WinHandle Win_CaptureGet();
int  Win_CursorShow(bool show);            // display counter as the system keeps it
void Win_CursorVisibleSet(bool visible);   // the cursor shape over the window (no counter): null or arrow
void Win_CursorClip(const WinRect* rect);  // null releases
bool Win_CursorPosGet(WinPoint* screenPoint);

// ---- screen and program ----
void Win_ScreenSizeGet(int* width, int* height);
void Win_ScreenSizeOverride(int width, int height);   // tests; 0, 0 restores the real size
// Full path of the program file, with '/' separators.
const char* Win_ProgramPath();
void Win_ProgramPathOverride(const char* path);       // tests; null restores
bool Win_Headless();                                  // no real display (offscreen or dummy video driver)

// ---- message boxes ----
// Shows a box (SDL's where a display exists) or, headless and in tests, takes the next scripted answer
// ("OK", "Cancel", "Yes", "No") or the default one. Every box is logged to stderr and to the sink.
int Win_MessageBox(WinHandle owner, const char* text, const char* caption, unsigned type);
void Win_ScriptAnswerPush(const char* answer);
void Win_ScriptAnswersClear();
bool Win_ScriptAnswerPop(char* answer, int size);     // for dialogs of other layers
// Where the layer reports what it showed and answered (the library's log).
void Win_ReportSinkSet(void (*sink)(const char* line));
// Reports one line to stderr and the sink (boxes, dialogs and their answers).
void Win_ReportLine(const char* line);

// ---- tests ----
// Queues an SDL event made from the arguments, as if the user had done it (kinds below).
enum WinSynthKind { WSYN_KEYDOWN, WSYN_KEYUP, WSYN_MOUSEDOWN, WSYN_MOUSEUP, WSYN_MOUSEMOVE, WSYN_WHEEL,
                    WSYN_CLOSE, WSYN_FOCUS_GAINED, WSYN_FOCUS_LOST, WSYN_RESIZED, WSYN_MINIMIZED, WSYN_EXPOSED,
                    WSYN_MOVED, WSYN_QUIT, WSYN_MOUSEREL };
// key: an SDL scancode; button: 1 left, 2 middle, 3 right; x, y client coordinates (may be outside).
// The mouse button events carry `clicks` as the system counts them (2 for the second press of a double click).
// WSYN_MOUSEREL moves the mouse by (x, y) from where it was, as relative motion (a mouse look).
void Win_SynthEvent(WinSynthKind kind, int keyOrButton, int x, int y, bool repeat = false, int clicks = 1);
// Typed text (UTF-8), as a text-input event; files dropped on the main window.
void Win_SynthText(const char* utf8);
void Win_SynthDrop(const char* const* paths, int count);
// Reset the layer to its start (windows, queue, capture, scripted answers), for tests.
void Win_Reset();
