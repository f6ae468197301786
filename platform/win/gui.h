// The user interface inside the main window: one Dear ImGui context drawn by our renderer whenever the
// device presents into the main window; the layer windows (log, dialogs, views) drawn as ImGui windows;
// input handed over by the window layer's routing; a Japanese font (FreeType, found with fontconfig)
// covering every CP932 character; modal loops for message boxes and dialogs; and the one place that
// drives the interface in tests. Leans on platform/gfx (present hook, gui_render). Main thread only.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/win/win.h"

// ---- drawing of layer windows (platform code only) ----
// Draws the content of the windows of a class with ImGui calls, in an area of width x height pixels
// whose top-left corner is the current cursor. A top-level layer window is drawn as an ImGui window
// (title bar, close box) when its class or the class of one of its children has a drawer.
typedef void (*GuiDrawFn)(WinHandle window, int width, int height);
void Gui_ClassDrawSet(const char* className, GuiDrawFn draw);

// ---- modal elements ----
// One frame of a modal element (drawn over the layer windows); returns true once it is finished.
typedef bool (*GuiModalFrameFn)(void* state);
// Shows the element until it finishes: pumps and dispatches messages (the main window's close and the
// quit message wait until it is over) and presents the main window each pass. False when it cannot be
// shown (no device has presented into the main window) or was ended by the quit message.
bool Gui_ModalRun(GuiModalFrameFn frame, void* state);
bool Gui_ModalActive();

// A message box drawn with ImGui (caption as title, OK / キャンセル / はい / いいえ by `type`, Enter
// answers the first button, Escape cancels where there is a cancel): the answer, 0 when it cannot be shown.
int Gui_MessageBox(const char* text, const char* caption, unsigned type);

// ---- presenting ----
// Whether the interface can be shown: a device has presented into the main window and is still the one in use.
bool Gui_Available();
// Presents the main window once (the back buffer as it is, the interface over it); false when unavailable.
bool Gui_Present();
// Shows the main window once more (the scene it last got, the interface over it); false when unavailable.
bool Gui_PresentAgain();

// ---- the window layer's side (platform/win) ----
void Gui_Install();            // the main window exists: draw the interface at present time
void Gui_MainWindowGone();     // its device and context are gone too
void Gui_Reset();              // tests: back to the start (the built font is kept)
void Gui_InputMouseMove(int x, int y);              // main window client coordinates; INT_MIN: outside
void Gui_InputMouseButton(int button, bool down);   // 0 left, 1 right, 2 middle
void Gui_InputWheel(float x, float y);
void Gui_InputKey(int virtualKey, bool down);
void Gui_InputModifiers(bool ctrl, bool shift, bool alt);
void Gui_InputChar(unsigned codePoint);
void Gui_InputFocusDrop();     // a click outside the interface: no ImGui window keeps the keyboard
// Whether a point of the main window falls on the interface as last drawn; `window` gets the layer
// window there (null for the interface's own windows, such as a message box).
bool Gui_HitTest(int x, int y, WinHandle* window);
bool Gui_WantsKeyboard();
// The top-left corner of a layer window's client area as last drawn, in main window client coordinates.
bool Gui_ClientOrigin(WinHandle window, int* x, int* y);
void Gui_WindowFocus(WinHandle window);
void Gui_WindowForget(WinHandle window);

// ---- font ----
// Builds the font when needed; whether it has a glyph of its own for the code point (not the fallback).
bool Gui_FontHasGlyph(unsigned codePoint);
// The code points of the CP932 characters the font's ranges are built from, ascending.
int Gui_Cp932CodePoints(const unsigned** points);

// ---- tests: the one place that drives the interface ----
// Presents `frames` frames (a new window draws nothing on its first frame: run two before a click).
void Gui_TestFrames(int frames);
// A click at a point of the main window: a move frame, a press frame and a release frame.
void Gui_TestClick(int x, int y);
// A key (SDL scancode): a press frame and a release frame. Typed text: one frame.
void Gui_TestKey(int scancode);
void Gui_TestType(const char* utf8);
// Called after each frame a modal loop presents, with the frame's number (1 first); null removes it.
void Gui_TestModalHookSet(void (*hook)(int frame));
// Reads the main window as last presented: B, G, R, A bytes, rows top first.
bool Gui_TestWindowRead(int x, int y, int width, int height, uint8_t* bgra);
// The rectangle of the interface's topmost window as last drawn (main window client coordinates).
bool Gui_TestTopWindowRect(WinRect* rect);
