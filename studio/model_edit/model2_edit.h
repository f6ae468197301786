// The 2D model editor's shared state and the sub-mode handlers its frame routes the shell's events to:
// object (5, 2D objects), modelling (7), texture (8), bone (9), weight (10) and motion (11) on the 2D
// bone model of slot 0, plus the group window of the modelling, texture and weight sub-modes.
// Leans on the library's 2D object and 2D model records and the shell's tool windows.
#pragma once
#include "lib/scene/model2.h"
#include "lib/scene/obj2.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/studio.h"

// ---- state shared by the sub-modes ----
// The pointer state of the editor: the previous drag position, the rubber band and the last press.
struct EDIT2D_POINTER {
    int prevX, prevY;
    int rectStartX, rectStartY, rectEndX, rectEndY;
    int clickX, clickY;
};
extern EDIT2D_POINTER Edit2D_Pointer;
extern int Edit2D_SlotIndex;
extern int Edit2D_PrevSubMode;
extern float View2DZoom;
// Selections: the part of the 2D object and its key (the group and texture are the model editors' shared ones).
extern int Edit2D_CurrentItem, Edit2D_SelectedKey;
extern TOOL_WINDOW Model2DDlgWindow;

// The model of slot 0 (null when the slot is empty) and the edited 2D object (null when none).
MODEL2_DATA* Edit2D_Model();
Obj2* Edit2D_Obj2();
// Makes a new model in slot 0 when it holds none (the editor always has one to work on).
void Edit2D_ModelEnsure();
// Message-box text with the program's title.
void Edit2D_Message(const char* text);
// The mouse position of a message relative to the centre of the sub-mode's first view.
void Edit2D_MouseFromMessage(int value);
// A drag start: the mouse (from the message unless `keepShell`) into the previous position, both
// rubber-band corners and the click point; `positionsOnly` leaves the click point alone.
void Edit2D_DragStart(int value, bool keepShell, bool positionsOnly = false);
// The start every sub-mode of the 2D bone model shares: slot 0 current, render kind 3, the sub-mode's menu.
void Edit2D_ModelSubModeBegin();
// Every edge of every polygon in use, as vertex pairs (a, b) of the polygon `p`, indices checked.
template <class F> void Edit2D_PolygonEdges(const MODEL2_DATA* m, F edge) {
    int P = m->polygonCount < (int)m->polygons.size() ? m->polygonCount : (int)m->polygons.size();
    for (int p = 0; p < P; ++p) {
        const MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        int n = poly.cornerCount > 4 ? 4 : poly.cornerCount;
        if (poly.type != 1) continue;
        for (int c = 0; c < n; ++c) {
            int a = poly.corners[c].vertex, b = poly.corners[(c + 1) % n].vertex;
            if (a < m->vertexCount && b < m->vertexCount && a < (int)m->vertices.size() && b < (int)m->vertices.size())
                edge(p, a, b);
        }
    }
}
// An outline edge: a point where both ends fall on one pixel, else a line.
void Edit2D_EdgeDraw(float x0, float y0, float x1, float y1, int r, int g, int b, int a);
// The outline of the model's polygons at its position (rest vertices), in grey `grey`.
void Edit2D_OutlineDraw(const MODEL2_DATA* m, int grey);
// The rubber band in the active view: blue while the left button is held, red while the right is.
void Edit2D_RubberBandDraw();
// The picture area of a tool window (the shell's key-view canvas), made before the painter would make
// one over the whole client area and the window's controls.
void Edit2D_PictureArea(WinHandle dialog, int x, int y, int width, int height);
// The selection of a list: -1 when nothing is selected.
int Edit2D_ListSelection(WinHandle dialog, int id);
// Reads four colour edits as unsigned numbers; false (nothing stored) unless all four hold one.
bool Edit2D_ColourEditsRead(WinHandle dialog, const int ids[4], int out[4]);
// The system colour chooser started from black; false when cancelled (the colour is left alone).
bool Edit2D_ColourChoose(int rgb[3]);
// The refresh after a load, an undo or a change of the whole record (the file menu's refresh).
void Edit2D_RefreshAfterChange();

// ---- key lists: both formats' lists are {count, capacity, keys} kept sorted by frame ----
// The index of the key at `frame`, -1 when none.
template <class LIST> int KeyList_Find(const LIST& l, int frame) {
    for (int i = 0; i < l.count && i < (int)l.keys.size(); ++i)
        if (l.keys[(size_t)i].frame == frame) return i;
    return -1;
}
// The index of the last key not after `frame` (0 when none).
template <class LIST> int KeyList_AtOrBefore(const LIST& l, int frame) {
    int c = 0;
    for (int i = 0; i < l.count && i < (int)l.keys.size(); ++i)
        if (l.keys[(size_t)i].frame <= frame) c = i;
    return c;
}
// Opens a place for a key at `frame` after the keys with an earlier frame, growing the list when it is
// full; the index of the new place, or -1 when a key is there already or the list cannot grow.
template <class LIST> int KeyList_Insert(LIST* l, int frame, void (*reserve)(LIST*, int)) {
    int used = l->count, room = (int)l->keys.size();
    if (used < 0 || used > room || used >= (1 << 20) || KeyList_Find(*l, frame) >= 0) return -1;
    if (l->count + 1 > (int)l->keys.size()) reserve(l, l->count * 2 + 1);
    if (l->count + 1 > (int)l->keys.size()) return -1;
    int n = 0;
    while (n < l->count && (l->keys[(size_t)n].frame) < frame) ++n;
    for (int i = l->count; i > n; --i) l->keys[(size_t)i] = l->keys[(size_t)(i - 1)];
    l->count++;
    return n;
}
template <class LIST> bool KeyList_Remove(LIST* l, int frame) {
    int i = KeyList_Find(*l, frame);
    if (i < 0) return false;
    for (int k = i; k + 1 < l->count; ++k) l->keys[(size_t)k] = l->keys[(size_t)(k + 1)];
    l->count--;
    return true;
}

// ---- sub-mode 5: object ----
void Edit2D_Obj_Enter();
void Edit2D_Obj_Leave();
void Edit2D_Obj_Frame();
void Edit2D_Obj_Overlay();
void Edit2D_Obj_LButtonDown(int value);
void Edit2D_Obj_MouseMove(int value);
void Edit2D_Object_RefreshViews();
// The key operations of the selected part at the object's frame (true when something changed).
bool Edit2D_Obj_KeyCreate();
bool Edit2D_Obj_KeyDelete();
void Edit2D_Obj_KeyCopy();
bool Edit2D_Obj_KeyPaste();
void Edit2D_Obj_Play();
void Edit2D_Obj_Stop();
// The edited object's key list of the selected part in the current motion (null when none).
OBJ2_KEYLIST* Edit2D_Obj_KeyList();
// The ZQA rows of the file menu (the by-name load, the save, new).
void FileMenu_LoadZQAName(const char* name);

// ---- sub-mode 7: modelling (its overlay also serves the texture sub-mode) ----
void Edit2D_Poly_Enter();
void Edit2D_Poly_Leave();
void Edit2D_Poly_Frame();
void Edit2D_Poly_Overlay();
void Edit2D_Poly_LButtonUp();
void Edit2D_Poly_MButtonUp();
void Edit2D_Poly_RButtonUp();
void Edit2D_Poly_MouseMove(int value);
void Edit2D_Modeling_RefreshViews();
// Shapes (0 triangle, 1 square, 2 disc); false when the model has no room (nothing is added).
bool Edit2D_Poly_ShapeAdd(int shape);
// The polygon of the placed free-creation corners plus the mouse corner; false when refused.
bool Edit2D_Poly_FreeCreate();
bool Edit2D_Poly_ColourApply(const int colour[4]);
void Edit2D_Poly_Delete();
void Edit2D_Poly_FaceModeSet(int faceMode);
// Clears every polygon and vertex selection of the model.
void Edit2D_SelectionClear(MODEL2_DATA* m);

// ---- sub-mode 8: texture ----
void Edit2D_Tex_Enter();
void Edit2D_Tex_Leave();
void Edit2D_Tex_Frame();
void Edit2D_Tex_MouseMove(int value);
void Edit2D_Tex_FillTextureList();
// Adds a texture file as the next entry (false when refused or cancelled).
bool Edit2D_Tex_Add(const char* file);
void Edit2D_Tex_MappingSet(int mapping);

// ---- the group window (modelling, texture and weight sub-modes) ----
void Group2D_Open();
void Group2D_Close();
void Group2D_ListFill();
// Makes `group` current: selects exactly its polygons and their vertices.
void Group2D_Select(int group);
// Counts one more group in (at most 256) and makes the last one current.
void Group2D_Add();

// ---- sub-modes 9 and 10: bone and weight ----
void Edit2D_Bone_Enter();
void Edit2D_Bone_Update();
void Edit2D_Bone_Draw();
void Edit2D_Bone_Drag(int value);
// The bone nearest to a picking-space point from the rest (or animated) positions; -1 without bones.
int Edit2D_BoneNearest(int mouseX, int mouseY, bool animated);
void Edit2D_Weight_Enter();
void Edit2D_Weight_Leave();
void Edit2D_Weight_Frame();
void Edit2D_Weight_Overlay();
void Edit2D_Weight_MouseMove(int value);
void Edit2D_Weight_RButtonUp();
// Binds the selected vertices to bones (0 and 0: back to automatic binding); false when refused.
bool Edit2D_Weight_Apply(int bone1, int bone2, float weight);
// Binds every vertex marked for automatic binding to its nearest bone with weight 1 (the bone list's).
void Edit2D_AutoBind();
// The bone list window of the bone and weight sub-modes, and the selection of one row in it.
void Edit2D_BoneListOpen();
void Edit2D_BoneListClose();
void Edit2D_BoneListSelect(int bone);

// ---- sub-mode 11: motion ----
void Edit2D_Motion_Enter();
void Edit2D_Motion_Leave();
void Edit2D_Motion_Frame();
void Edit2D_Motion_Overlay();
void Edit2D_Motion_LButtonDown(int value);
void Edit2D_Motion_MouseMove(int value);
void Edit2D_Motion_RefreshViews();
void Edit2D_Motion_SelectKeyList();
MODEL2_KEYLIST* Edit2D_Motion_KeyList();
bool Edit2D_Motion_KeyCreate();
bool Edit2D_Motion_KeyDelete();
void Edit2D_Motion_KeyCopy();
bool Edit2D_Motion_KeyPaste();
// The snap of a timeline release: the nearest key from 7 frames before to 1 after the current frame.
void Edit2D_Motion_Snap();
// The frame of a timeline x position brought into the current motion (0 for a motion of length 0).
int Edit2D_FrameWrap(int frame, int length);
void Edit2D_Motion_Play();
void Edit2D_Motion_Stop();
// The nearest key frame before (after) `frame` on the selected timeline row; `frame` when there is none.
int Edit2D_Object_PrevKeyFrame(int frame);
int Edit2D_Object_NextKeyFrame(int frame);
int Edit2D_Motion_PrevKeyFrame(int frame);
int Edit2D_Motion_NextKeyFrame(int frame);
// Moves the selected key at the current frame by `step` frames onto a free frame (not below 0).
bool Edit2D_KeyMove(bool model, int step);
// The timeline windows' mouse (`model` false: the 2D object's 2D_OBJ_KEY_DLG, true: MOTION_KEY_DLG).
void Edit2D_TimelineMouse(bool model, unsigned message, WinParam wParam, WinLong lParam);
