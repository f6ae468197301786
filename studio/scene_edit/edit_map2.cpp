// The 2D map editor (see edit_map2.h): the cursor cell, painting, scrolling, the overlay and the chip
// dialog. Leans on the library's tile map, image pool, 2D primitives and message boxes.
#include "studio/scene_edit/edit_map2.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "lib/core/image_pool.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/draw/image_draw.h"
#include "lib/draw/primitives.h"
#include "lib/scene/map2.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"

// ---- state ----
EDIT_MAP2 EditMap2 = {0, 0, 0, 0, 0, 0, -1, 0, 0, {}, nullptr};

namespace {
constexpr int kList = 60;
// Vertical offsets of the cursor sprite's four frames in its image.
constexpr int kSpriteFrames[4] = {0, 64, 0, 128};

// Tests for a full table before asking for a file, so no dialog opens when the chip could not be
// stored. The new chip becomes the one to paint with, and the dialog procedure refills the list
// afterwards.
void ChipAdd() {
    MAP2_DATA* m = Map2Current;
    if (!m) return;
    if (m->chipCount >= kMap2Chips) {
        Win_MessageBox(Win_MainWindow(), kMap2MsgFull, AppTitle, 0);
        return;
    }
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "*", "読み込むイメージファイルを、選択して下さい", "");
    if (name && name[0]) {
        // A negative count counts as an empty table, so the first chip goes into slot 0.
        int n = m->chipCount < 0 ? 0 : m->chipCount;
        Map2_ChipLoad(n, name);
        std::snprintf(m->chipNames[n], sizeof m->chipNames[n], "%s", name);
        EditMap2.chip = n;
        m->chipCount = n + 1;
    }
    ZQ.FrameTimeReset();
}
}  // namespace

// ---- public functions ----
void EditMap2_ImageListFill() {
    WinHandle list = EditMap2.imageList;
    const MAP2_DATA* m = Map2Current;
    if (!Win_WindowExists(list)) return;
    Win_MessageSend(list, LB_RESETCONTENT, 0, 0);
    // The count is limited to the table size, so a count outside it cannot make the loop read past
    // the names and passable flags.
    int count = m ? std::clamp(m->chipCount, 0, kMap2Chips) : 0;
    for (int i = 0; i < count; ++i) {
        char row[320];
        std::snprintf(row, sizeof row, "%2d : %s : %s", i, m->passable[i] ? "○" : "×", m->chipNames[i]);
        Win_MessageSend(list, LB_ADDSTRING, 0, (WinLong)(intptr_t)row);
    }
    // The chosen chip may lie beyond the loaded ones, for instance with a map that has no chips;
    // then no row is highlighted.
    Win_MessageSend(list, LB_SETCURSEL, (WinParam)(EditMap2.chip < count ? EditMap2.chip : -1), 0);
}

// Turns the mouse position into a cell of the map. With a 1600 pixel wide window and centreX at
// -320, ox is 480 - 320 = 160; a mouse x of 300 is 140 pixels in, which is column 4, and a scroll
// of 10 makes it cell 14.
void EditMap2_CursorUpdate() {
    const MAP2_DATA* m = Map2Current;
    const EDIT_VIEW& v = ZQ.EditViews[22][0];
    int ox = (int)((WindowWidthGet() - 640) * 0.5f + v.centreX);
    int oy = (int)((WindowHeightGet() - 480) * 0.5f + v.centreY);
    // The cell table holds 64 x 64 cells whatever the map's own sides say.
    int width = m ? std::min(m->width, kMap2Side) : 1, height = m ? std::min(m->height, kMap2Side) : 1;
    // The inner max keeps the upper limit from falling below 0 for a map of width 0, since
    // std::clamp needs its limits in order. Without a map the cursor stays in cell 0.
    EditMap2.cursorX = std::clamp((EditMouseX - ox) / kMap2Tile + EditMap2.scrollX, 0, std::max(width - 1, 0));
    EditMap2.cursorY = std::clamp((EditMouseY - oy) / kMap2Tile + EditMap2.scrollY, 0, std::max(height - 1, 0));
}

// Each handled command falls through to one refill and redraw at the end. Other list notifications
// and unknown ids return 0 before that, so they do not rebuild the list.
WinLong Map2ImageDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    ToolWindow_Message(&EditMap2.imageWindow, dialog, message);
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    MAP2_DATA* m = Map2Current;
    if (id == kList) {
        if (code != LBN_SELCHANGE) return 0;
        int row = (int)Win_MessageSend(EditMap2.imageList, LB_GETCURSEL, 0, 0);
        if (row >= 0) EditMap2.chip = row;
    } else if (id == 59) {
        ChipAdd();
    } else if (id == 65) {
        // Flips the passable flag between 0 and 1; the refilled row then shows the other sign.
        if (m && EditMap2.chip >= 0 && EditMap2.chip < kMap2Chips) m->passable[EditMap2.chip] ^= 1;
    } else if (id == 67) {
        Map2_New();
    } else {
        return 0;
    }
    EditMap2_ImageListFill();
    Studio_RedrawAll();
    return 1;
}

// ---- mode hooks ----
void EditMap2_Enter() {
    Mode_MenuSet(StudioRes_Menu("MENU_MAP2"));
    // The order matters: the second folder name is relative to the data folder, and the sprite
    // below is given by its bare file name.
    FolderChange(ZQ.DataFolder);
    FolderChange("MAP2_2Dマップ");
    Map2_Create();
    Map2_New();
    Image_Load(&EditMap2.sprite, "cat.psd");
    EditMap2.scrollX = EditMap2.scrollY = 0;
    EditMap2.painting = 0;
    ModeScreenSettings[22].gameWidth = kBaseWidth;
    ModeScreenSettings[22].gameHeight = kBaseHeight;
    ZQ.EditViews[22][0].centreX = -320;
    ZQ.EditViews[22][0].centreY = -180;
    int sw, sh;
    ToolWindow_ScreenSizeGet(&sw, &sh);
    // The window touches the right edge of the screen and ends 18 pixels above the bottom, as 553
    // - 535 = 18.
    ToolWindow_OpenPlaced(&EditMap2.imageWindow, "55", Map2ImageDlgProc, sw - 468, sh - 553, 468, 535);
    EditMap2.imageList = Dlg_Item(EditMap2.imageWindow.window, kList);
    EditMap2_ImageListFill();
    // Gives the keyboard back to the main window after the dialog has opened, so that the arrow
    // keys scroll the map.
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
}

void EditMap2_Leave() {
    Model3FullArrays = 1;
    ToolWindow_Close(&EditMap2.imageWindow);
    EditMap2.imageList = nullptr;
    // Ends a stroke that is still going on, so the mode does not start painting by itself when it
    // is entered again.
    EditMap2.painting = 0;
}

void EditMap2_Update() {
    ZQ.BackColorSet(128, 128, 128);
    EditMap2_CursorUpdate();
    Studio_RedrawAll();
    MAP2_DATA* m = Map2Current;
    // Painting happens here once a frame while the button is held, in the cell worked out just
    // above. The size test matters because the cursor rests on cell 0 even when the map has no
    // cells.
    if (EditMap2.painting && m && m->width > 0 && m->height > 0 && EditMap2.chip >= 0 && EditMap2.chip < kMap2Chips)
        m->cells[EditMap2.cursorY][EditMap2.cursorX] = EditMap2.chip;
    EditMap2.spriteClock += FrameStep;
    // The remainder is carried over, so the animation keeps its pace on slow frames: a clock of 63
    // advances three frames and leaves 3.
    while (EditMap2.spriteClock > 20) {
        EditMap2.spriteClock -= 20;
        EditMap2.spriteFrame = (EditMap2.spriteFrame + 1) % 4;
    }
}

void EditMap2_DrawOverlay() {
    Map2_Draw((float)(-EditMap2.scrollX * kMap2Tile), (float)(-EditMap2.scrollY * kMap2Tile));
    Image_SetTexture(-1);
    // The scroll is taken off again, because the map is drawn shifted by it: cell 14 with a scroll
    // of 10 is drawn at x = 128.
    float x = (float)((EditMap2.cursorX - EditMap2.scrollX) * kMap2Tile);
    float y = (float)((EditMap2.cursorY - EditMap2.scrollY) * kMap2Tile);
    Box2D_Draw(x, y, x + kMap2Tile, y + kMap2Tile, 255, 255, 0, 255);
    float v = (float)kSpriteFrames[EditMap2.spriteFrame & 3];
    // The sprite stays at a fixed 64 x 64 place on the screen and only its source rows change;
    // frame 3 takes rows 128 to 192.
    Image_DrawCorners(&EditMap2.sprite, 608, 312, 672, 312, 672, 376, 608, 376, 0, v, 64, v, 64, v + 64, 0, v + 64, 255,
                      255, 255, 255);
}

// The scroll has no limits, so the view can leave the map; EditMap2_CursorUpdate still keeps the
// cursor cell inside it.
void EditMap2_KeyDown(int key) {
    switch (key) {
    case VK_LEFT: EditMap2.scrollX -= 1; break;
    case VK_RIGHT: EditMap2.scrollX += 1; break;
    case VK_UP: EditMap2.scrollY -= 1; break;
    case VK_DOWN: EditMap2.scrollY += 1; break;
    default: return;
    }
    Studio_RedrawAll();
}

void EditMap2_KeyUp(int) {}

void EditMap2_MouseMove(int) {
    int held = (ZQ.MouseLeft ? 1 : 0) + (ZQ.MouseMiddle ? 1 : 0) + (ZQ.MouseRight ? 1 : 0);
    if (held == 1) {
        DragLastX = EditMouseX;
        DragLastY = EditMouseY;
    }
}

// The shell has stored the drag anchors at the press before the button hooks run.
void EditMap2_LButtonDown(int) { EditMap2.painting = 1; }
void EditMap2_LButtonUp(int) { EditMap2.painting = 0; }
void EditMap2_MButtonDown(int) {}
void EditMap2_RButtonDown(int) {}

void EditMap2_RButtonUp(int) {}
