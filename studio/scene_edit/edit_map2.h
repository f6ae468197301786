// The 2D map editor: paints the library's one tile map (64 x 64 cells of 32 x 32 pixels, up to 16 chip
// images) with the chip chosen in the image dialog; the arrow keys scroll. Leans on the library's tile
// map (lib/scene/map2.h), image pool and 2D primitives, and the shell's tool windows.
#pragma once
#include "studio/shell/studio.h"

struct EDIT_MAP2 {
    int cursorX, cursorY;    // the cell under the mouse
    int scrollX, scrollY;    // in cells, not bounded
    int painting;
    int chip;                // the chip painted with
    int sprite;              // the cursor sprite's image handle
    int spriteFrame;
    float spriteClock;
    TOOL_WINDOW imageWindow;
    WinHandle imageList;
};
extern EDIT_MAP2 EditMap2;

inline constexpr const char* kMap2MsgFull = "これ以上 追加できません。";

void EditMap2_ImageListFill();
// The cell under the mouse, kept within the map (and within the 64 x 64 cell table).
void EditMap2_CursorUpdate();
WinLong Map2ImageDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
