// Layout mode: one screen layout of the library edited on a 1280 x 720 frame. Objects are picked with the
// right button (or in their list) and dragged with the left; images are added from files and given to
// objects; the file menu loads and saves ZQL files, and MAP2 files for the 2D map editor.
// Leans on the library's layouts, image pool, 2D primitives and text queue, and the shell's tool windows.
#include "studio/scene_edit/edit_layout.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/core/image_pool.h"
#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/draw/text.h"
#include "lib/render/render_frame.h"
#include "lib/scene/layout.h"
#include "lib/scene/map2.h"
#include "studio/resources/resources.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"

// ---- state ----
EDIT_LAYOUT EditLayout = {-1, {}, nullptr, -1, {}, nullptr, 0};

// ---- internal helpers ----
namespace {

// Both list dialogs use this id for their list box; each procedure hears only its own dialog, so
// the shared number does not clash.
constexpr int kList = 1373;
// Side in pixels of the square drawn on the selected object. Picking measures to the middle of the
// same square, so a change here moves both the drawing and the picking.
constexpr int kMarker = 64;

// Looks the layout up by index at each call instead of keeping a pointer. ObjectCount,
// SelectedObject and ImageNamed treat a null result as an empty layout.
LAYOUT_DATA* Current() { return Layout_Get(EditLayout.layout); }

int ObjectCount() {
    LAYOUT_DATA* l = Current();
    return l ? (int)l->items.size() : 0;
}

// The pointer goes straight into the items vector, so adding or erasing an object can leave it
// dangling; fetch it again after such a change. Null covers both a missing layout and a selection
// outside the list.
LAYOUT_ITEM* SelectedObject() {
    LAYOUT_DATA* l = Current();
    int s = EditLayout.selectedObject;
    return l && s >= 0 && s < (int)l->items.size() ? &l->items[(size_t)s] : nullptr;
}

bool ImageNamed(int image) {
    LAYOUT_DATA* l = Current();
    return l && image >= 0 && image < (int)l->images.size();
}

// Rebuilds the list box from nothing, asking the callback for each row, and then puts the
// selection back, since the reset drops it. LB_SETCURSEL raises no LBN_SELCHANGE, so a dialog
// procedure can refill its list while it handles one.
void ListFill(WinHandle list, int count, int selected, std::string (*row)(int)) {
    if (!Win_WindowExists(list)) return;
    Win_MessageSend(list, LB_RESETCONTENT, 0, 0);
    Win_MessageSend(list, LB_SETITEMHEIGHT, 0, 18);
    // The string that row returns lives until the end of this statement, so its pointer stays
    // valid during the send.
    for (int i = 0; i < count; ++i) Win_MessageSend(list, LB_ADDSTRING, 0, (WinLong)(intptr_t)row(i).c_str());
    // A selection outside 0 to count - 1 goes out as -1, which leaves no row highlighted.
    Win_MessageSend(list, LB_SETCURSEL, (WinParam)(selected >= 0 && selected < count ? selected : -1), 0);
}

std::string ObjectRow(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%2d", i);
    return text;
}

// ListFill calls this only with i below the image count, and that count is 0 without a layout, so
// neither is tested here.
std::string ImageRow(int i) {
    char text[300];
    std::snprintf(text, sizeof text, "%2d:%s", i, Current()->images[(size_t)i].name);
    return text;
}

// The top-left corner of the 1280 x 720 frame centred in the window.
void FrameCorner(int* x, int* y) {
    *x = (WindowWidthGet() - kBaseWidth) / 2;
    *y = (WindowHeightGet() - kBaseHeight) / 2;
}

// Refuses to delete the only object, so deleting by hand cannot empty a layout.
void ObjectDelete() {
    LAYOUT_DATA* l = Current();
    if (!l || !SelectedObject()) return;
    if (l->items.size() < 2) {
        ZQ.MessageShow(kLayoutMsgLastObject);
        return;
    }
    l->items.erase(l->items.begin() + EditLayout.selectedObject);
    // With three objects, deleting index 2 moves the selection back to 1. Deleting index 0 or 1
    // keeps the number, which then names the object that followed the deleted one.
    if (EditLayout.selectedObject >= (int)l->items.size()) EditLayout.selectedObject = (int)l->items.size() - 1;
}

void ObjectCopy() {
    LAYOUT_ITEM* it = SelectedObject();
    if (!it) return;
    // Copied by value first, because adding an object can move the vector's storage and leave the
    // pointer dangling.
    LAYOUT_ITEM copy = *it;
    // The copy lands exactly on its original and becomes the selection, so the next left drag
    // pulls the copy away.
    EditLayout.selectedObject = Layout_ItemAdd(Current(), copy.image, copy.x, copy.y, copy.value);
}

void ImageAdd() {
    LAYOUT_DATA* l = Current();
    if (!l) return;
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "*", "読み込むイメージファイルを、選択して下さい", "");
    if (name && name[0]) {
        LAYOUT_IMAGE image{};
        // A path longer than the name field is cut in the entry, while the image itself is loaded
        // from the full path.
        std::snprintf(image.name, sizeof image.name, "%s", name);
        // A file that does not load still takes its entry: the layout draws nothing for it.
        image.handle = Image_LoadPath(name);
        l->images.push_back(image);
        EditLayout.selectedImage = (int)l->images.size() - 1;
        EditLayout_RefreshLists();
    }
    // Runs after a cancelled dialog too, since the frame loop was held up for as long as the
    // dialog was open.
    ZQ.FrameTimeReset();
}

// Objects refer to images by index, so the indices have to close up when one image goes. With
// images 0 to 3 and image 2 deleted, objects on 3 move to 2 and objects on 2 move to 1. Index 0
// stays 0, and -1, no image, is left alone.
void ImageDelete() {
    LAYOUT_DATA* l = Current();
    int s = EditLayout.selectedImage;
    if (!l || !ImageNamed(s)) return;
    for (LAYOUT_ITEM& it : l->items)
        if (it.image > 0 && it.image >= s) it.image -= 1;
    l->images.erase(l->images.begin() + s);
    // An object left naming no image draws nothing; the file keeps only indices that name an image.
    for (LAYOUT_ITEM& it : l->items)
        if (it.image >= (int)l->images.size()) it.image = -1;
    // Deleting the last entry leaves the selection one past the end, so it steps back by one. When
    // no image is left it settles at 0, which ImageNamed then rejects.
    if (!ImageNamed(EditLayout.selectedImage)) EditLayout.selectedImage -= 1;
    if (EditLayout.selectedImage < 0) EditLayout.selectedImage = 0;
    EditLayout_ImageListFill();
}

}  // namespace

// ---- public functions ----
void EditLayout_ObjectListFill() { ListFill(EditLayout.objectList, ObjectCount(), EditLayout.selectedObject, ObjectRow); }

void EditLayout_ImageListFill() {
    LAYOUT_DATA* l = Current();
    ListFill(EditLayout.imageList, l ? (int)l->images.size() : 0, EditLayout.selectedImage, ImageRow);
}

// Pulls the object selection back into range before the lists are drawn from it. The image
// selection is not corrected here; when it is out of range the image list just shows no highlight.
void EditLayout_RefreshLists() {
    // A layout without objects (a file may hold none) has nothing selected.
    if (EditLayout.selectedObject >= ObjectCount()) EditLayout.selectedObject = ObjectCount() - 1;
    EditLayout_ObjectListFill();
    EditLayout_ImageListFill();
}

void EditLayout_New() {
    CurrentModelSlot = 0;
    DragMode = 0;
    KeyStripNameWidth = 230;
    KeyStripTop = 84;
    // The pool index has to be stored first, because Current finds the layout through it.
    EditLayout.layout = Layout_Create();
    LAYOUT_DATA* l = Current();
    Layout_Reset(l);
    // Follows Layout_Reset, so whatever the reset does to this field, the layout ends up holding
    // its own index.
    l->index = EditLayout.layout;
    Layout_ItemAdd(l, -1, 0, 0, 0);
    int x, y;
    FrameCorner(&x, &y);
    // The offset is worked out once from the window size at this moment: a 1600 x 900 window gives
    // (160, 90).
    Layout_OffsetSet(l, x, y);
    for (int i = 0; i < kEditViewCount; ++i) ZQ.EditViews[3][i].zoom = 0.1f;
    EditLayout.selectedObject = 0;
    EditLayout.selectedImage = 0;
    EditLayout_RefreshLists();
}

// Looks at every object and sets no limit on the distance, so a click far from everything still
// finds one. The test on best accepts the first object without needing a large starting distance,
// and the strict comparison keeps the earlier object on a tie.
int EditLayout_ObjectNearest(int x, int y) {
    LAYOUT_DATA* l = Current();
    if (!l) return -1;
    int best = -1, bestDistance = 0;
    for (int i = 0; i < (int)l->items.size(); ++i) {
        const LAYOUT_ITEM& it = l->items[(size_t)i];
        // With the offset at (160, 90), an object at (0, 0) has its centre at (192, 122); a click
        // at (200, 120) is then 8 + 2 = 10 away.
        int cx = l->offsetX + it.x + kMarker / 2, cy = l->offsetY + it.y + kMarker / 2;
        int d = std::abs(cx - x) + std::abs(cy - y);
        if (best < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// The tool window sees each message first; after that only WM_COMMAND matters, and 0 reports the
// rest as not handled. Button 1393 deletes the selected object and 1395 copies it, both followed
// by a refill, because the row numbers may have changed.
WinLong LayoutObjectDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    ToolWindow_Message(&EditLayout.objectWindow, dialog, message);
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    if (id == kList && code == LBN_SELCHANGE) {
        int row = (int)Win_MessageSend(EditLayout.objectList, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives a negative value when no row is selected, so the row is checked
        // before it becomes the selection.
        if (row >= 0 && row < ObjectCount()) {
            EditLayout.selectedObject = row;
            // The image selection follows the object. For an object without an image it becomes
            // -1, and the image list shows no highlight.
            EditLayout.selectedImage = SelectedObject()->image;
        }
        EditLayout.objectWindow.refresh = 1;
        EditLayout_RefreshLists();
        Studio_RedrawAll();
    } else if (id == 1393) {
        ObjectDelete();
        EditLayout_RefreshLists();
        Studio_RedrawAll();
    } else if (id == 1395) {
        ObjectCopy();
        EditLayout_RefreshLists();
        Studio_RedrawAll();
    }
    return 1;
}

// Button 1398 adds an image, 177 deletes the selected one, and 67 gives the selected image to the
// selected object. Picking a row changes only the image selection, not the object.
WinLong LayoutImageDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    ToolWindow_Message(&EditLayout.imageWindow, dialog, message);
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    if (id == kList && code == LBN_SELCHANGE) {
        // May store a negative value when no row is selected; ImageNamed filters it out before the
        // index is used for deleting or assigning.
        EditLayout.selectedImage = (int)Win_MessageSend(EditLayout.imageList, LB_GETCURSEL, 0, 0);
        EditLayout.imageWindow.refresh = 1;
    } else if (id == 1398) {
        ImageAdd();
    } else if (id == 177) {
        ImageDelete();
    } else if (id == 67) {
        LAYOUT_ITEM* it = SelectedObject();
        if (it && ImageNamed(EditLayout.selectedImage)) it->image = EditLayout.selectedImage;
    }
    Studio_RedrawAll();
    return 1;
}

// ---- mode hooks ----
void EditLayout_Enter() {
    Mode_MenuSet(StudioRes_Menu("MENU_LAYOUT"));
    ZQ.RenderKind = 1;
    ZQ.ScreenScaling = 0;
    ModeScreenSettings[3].gameWidth = kBaseWidth;
    ModeScreenSettings[3].gameHeight = kBaseHeight;
    CurrentModelSlot = 0;
    TimelineScale = 8;
    for (EDIT_VIEW& v : ZQ.EditViews[3]) v.centreX = v.centreY = v.centreZ = 0;
    // The layout is made before the dialogs are opened, so the lists are filled by the refresh at
    // the end, once both list handles are known.
    EditLayout_New();
    int w = WindowWidthGet();
    // Both windows hang from the right edge. In a 1600 pixel wide window this one spans 1328 to
    // 1600 and the image window 1058 to 1320, which leaves a gap of 8 pixels.
    EditLayout.objectList = Dlg_Item(ToolWindow_OpenPlaced(&EditLayout.objectWindow, "LAYOUT_OBJECT_DLG", LayoutObjectDlgProc,
                                                w - 272, 32, 272, 711), kList);
    EditLayout.imageList = Dlg_Item(ToolWindow_OpenPlaced(&EditLayout.imageWindow, "LAYOUT_IMAGE_DLG", LayoutImageDlgProc,
                                               w - 542, 320, 262, 461), kList);
    EditLayout_RefreshLists();
}

void EditLayout_Leave() {
    Layout_Clear(EditLayout.layout);
    Playing = 0;
    View_CloseExtra();
    Model3FullArrays = 1;
}

void EditLayout_Update() {
    ZQ.BackColorSet(128, 128, 128);
    Draw3D_Set(1);
    Studio_RedrawAll();
}

// The marker and the centre lines are drawn after the layout, so they lie on top of its images.
void EditLayout_DrawOverlay() {
    Text_Print(200, 8, "%s", "レイアウト編集モードは、現在開発中です。");
    if (LAYOUT_DATA* l = Current()) {
        Layout_Draw(l);
        if (const LAYOUT_ITEM* it = SelectedObject()) {
            float x = (float)(l->offsetX + it->x), y = (float)(l->offsetY + it->y);
            Image_SetTexture(-1);
            Box2D_Draw(x, y, x + kMarker, y + kMarker, 255, 0, 0, 255);
        }
    }
    int bx, by;
    FrameCorner(&bx, &by);
    Image_SetTexture(-1);
    // The cross sits 36 pixels above the middle of the 720 pixel frame: this line is at 323
    // instead of 359, and the upright one runs from -36 to 683.
    Line2D_Draw((float)bx, (float)(by + 323), (float)(bx + 1279), (float)(by + 323), 0, 0, 0, 96);
    Line2D_Draw((float)(bx + 639), (float)(by - 36), (float)(bx + 639), (float)(by + 683), 0, 0, 0, 96);
}

void EditLayout_Render() {}

// Acts only while exactly one of the left and right buttons is held and the middle one is not. A
// left drag adds the mouse movement to the object's position with no limit at the frame's edge.
void EditLayout_MouseMove(int) {
    bool left = ZQ.MouseLeft && !ZQ.MouseMiddle && !ZQ.MouseRight;
    bool right = ZQ.MouseRight && !ZQ.MouseLeft && !ZQ.MouseMiddle;
    if (left) {
        if (LAYOUT_ITEM* it = SelectedObject()) {
            it->x += (int)EditMouseDeltaX;
            it->y += (int)EditMouseDeltaY;
            Studio_RedrawAll();
        }
    }
    // The anchors follow the mouse during a right drag as well, though that moves no object.
    if (left || right) {
        DragLastX = EditMouseX;
        DragLastY = EditMouseY;
    }
}

// The shell has stored the drag anchors at the press before the button hooks run.
void EditLayout_LButtonDown(int) {}
void EditLayout_LButtonUp(int) {}
void EditLayout_MButtonDown(int) {}

void EditLayout_RButtonDown(int) {
    int picked = EditLayout_ObjectNearest(EditMouseX, EditMouseY);
    // An empty layout has nothing to pick: the selection stays as it is.
    if (picked < 0) return;
    EditLayout.selectedObject = picked;
    // The index has just come from the search over this same layout, so SelectedObject cannot be
    // null here.
    EditLayout.selectedImage = SelectedObject()->image;
    EditLayout_RefreshLists();
    Studio_RedrawAll();
}

void EditLayout_RButtonUp(int) {}

// The rendering item (40056) and the options of the mode's menu are greyed, and "新規作成" has no use.
void EditLayout_Command(int) {}

// ---- file menu rows: layouts and 2D maps ----
void FileMenu_LoadZQLName(const char* name) {
    if (!Current()) return;
    if (name && name[0]) {
        CurrentModelSlot = 0;
        // The first object's image of the layout on screen is taken as the image selection.
        LAYOUT_DATA* before = Current();
        // Read before the load, because afterwards Current would give the new layout. An object
        // without an image, -1, is turned into 0 below.
        int image = before && !before->items.empty() ? before->items[0].image : 0;
        int index = Layout_LoadNew(name);
        // A failed load keeps the old layout on screen, but the selection still goes back to its
        // first object.
        if (index >= 0) EditLayout.layout = index;
        EditLayout.selectedObject = 0;
        EditLayout.selectedImage = image < 0 ? 0 : image;
        EditLayout_RefreshLists();
    }
    Studio_RedrawAll();
    ZQ.FrameTimeReset();
}

void FileMenu_LoadMAP2Name(const char* name) {
    if (name && name[0]) Map2_Load(name);
    ZQ.FrameTimeReset();
}

// True means the row belongs to this mode, even when the dialog was cancelled or there is no
// layout; false leaves the command to the caller. A cancelled dialog needs no test in the load
// rows, as the by-name functions ignore a null or empty name.
bool EditLayout_FileCommand(int command) {
    switch (command) {
    case 65: {
        if (!Current()) return true;
        FileMenu_LoadZQLName(ZQ.FileOpenDialog(Win_MainWindow(), "ZQL", "読み込む ZQL ファイルを選択して下さい", ""));
        return true;
    }
    case 66: {
        LAYOUT_DATA* l = Current();
        if (!l) return true;
        const char* name = ZQ.FileSaveDialog(Win_MainWindow(), "ZQL", "名前を付けてファイルに保存",
                                             l->path[0] ? l->path : "新規.ZQL");
        if (name && name[0]) Layout_Save(Current(), name);
        ZQ.FrameTimeReset();
        return true;
    }
    case 53:
        FileMenu_LoadMAP2Name(ZQ.FileOpenDialog(Win_MainWindow(), "MAP2", "読み込む MAP2 ファイルを選択して下さい", ""));
        return true;
    case 54: {
        const char* name = ZQ.FileSaveDialog(Win_MainWindow(), "MAP2", "名前を付けてファイルに保存", "");
        if (name && name[0]) Map2_Save(name);
        ZQ.FrameTimeReset();
        return true;
    }
    default: return false;
    }
}
