// What the controls module shares with the interface that draws the controls (gui_controls.cpp) and
// nobody else: the tree item record and a read-only view of a control's state. Main thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/win/controls.h"

struct TreeItemRec {
    std::string text;
    WinLong param = 0;
    TreeItemRec* parent = nullptr;
    std::vector<TreeItemRec*> children;
    bool expanded = false;
    bool alive = true;
};

struct CtlView {
    int kind, id;
    unsigned style;
    bool enabled;
    const char* text;
    int checked;
    const std::vector<std::string>* lines;   // combo box
    int cur;
    const std::vector<TreeItemRec*>* roots;  // tree view
    const TreeItemRec* selected;
    int minV, maxV, pos, page;               // trackbar and scroll bar (pos: the thumb as shown)
};
bool Ctl_ViewGet(WinHandle control, CtlView* view);

// The canvas image for drawing, without marking it changed.
const uint8_t* Canvas_PixelsView(WinHandle canvas, int* width, int* height);

// gui_controls.cpp: the drawers of the control classes.
void GuiControls_Register();
void GuiControls_Reset();
// gui_font.cpp: rasterises text in the interface's font at a top-left point, calling `plot` with each
// covered pixel and its coverage (1..255); the advance in pixels.
int Gui_TextRaster(const char* utf8, int x, int y, const std::function<void(int, int, int)>& plot);
