// 3D painting: the studio frame's paint step (brush squares where the mouse ray crosses the faces of the
// current texture), the window "3Dペイント" (144) with its colour, brush size and texture save, and the
// save of a texture slot to its file. Leans on the shell's ray test and the library's texture painting.
#pragma once
#include <cstdint>
#include "platform/gfxx/math.h"
#include "platform/win/win.h"
#include "studio/shell/tool_windows.h"

extern uint8_t Paint3DOn;
extern int Paint3DColour[3];
extern int Paint3DBrush;
extern TOOL_WINDOW Paint3DDlgWindow;

// The frame's step: paints while painting is on, the left button is held in the main perspective view and
// the window's colour fields hold numbers. True when something was painted.
bool Paint3D_Step();
// Paints along the ray from `origin` in direction `dir` (normalised) with the colour and brush; the
// number of brush squares painted.
int Paint3D_Ray(const Vec3& origin, const Vec3& dir, const int rgb[3]);
// Saves texture slot `slot` of model `id` to its file (PNG for a ".png" name, BMP otherwise).
bool Model3_TextureSave(int id, int slot);
WinLong Paint3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
void Paint3D_DlgOpen();
