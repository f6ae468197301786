// Layout mode: the edited screen layout (an index into the library's layout pool), its object and image
// lists, their selections, and the procedures of the two list dialogs. Leans on the library's layouts
// (lib/scene/layout.h), the shell's tool windows and the image pool.
#pragma once
#include "studio/shell/studio.h"

struct EDIT_LAYOUT {
    int layout;             // index in the library's layout pool, -1 before the first entry
    TOOL_WINDOW objectWindow;
    WinHandle objectList;
    int selectedObject;     // -1: none
    TOOL_WINDOW imageWindow;
    WinHandle imageList;
    int selectedImage;      // index into the layout's images
};
extern EDIT_LAYOUT EditLayout;

inline constexpr const char* kLayoutMsgLastObject = "オブジェクトを消去できません。";

// A new layout with one object and no image, centred on the 1280 x 720 frame.
void EditLayout_New();
// Refills the object and image lists (after a ZQL load, and after every change of the lists).
void EditLayout_RefreshLists();
void EditLayout_ObjectListFill();
void EditLayout_ImageListFill();
// The object whose marker centre is nearest to (x, y) by the sum of the distances along x and y (the
// first wins a tie); -1 when the layout has no object.
int EditLayout_ObjectNearest(int x, int y);
WinLong LayoutObjectDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
WinLong LayoutImageDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
// The file menu's by-name loads of the rows this mode answers (ZQL into the edited layout, MAP2 into the
// library's tile map); an empty name loads nothing.
void FileMenu_LoadZQLName(const char* name);
void FileMenu_LoadMAP2Name(const char* name);
