// The views of every sub-mode: the view windows (class "WIN_DLG", drawn with the texture their view was
// presented into), opening, closing and reopening them, the current view, the movie mode's camera per
// view type, the wheel, picking helpers, the selection buffers and the underlay images (`SKETCH_DLG`).
// Leans on studio.h, tool_windows.h and the library's camera and model table.
#pragma once
#include <cstdint>

#include "lib/core/library.h"
#include "studio/shell/studio.h"

// Registers the view window class (once; start-up and tests).
void View_ClassRegister();
// Opens a view window in the first free view 1..7 of the current sub-mode; nothing when all are used.
void View_Add(int reopen, int x, int y, int width, int height);
void View_CloseExtra();
// Destroys a view window and its menu.
void View_WindowDestroy(WinHandle window);
void View_Reopen();
// The camera of a view about to be rendered in the movie mode, by its view type.
void View_CameraSet(int viewIndex);
void View_Fit();
// The ground grid (3D lines on y = 0) and the 2D grid of a view, drawn only for a view with a window.
void View_GroundGridDraw(const EDIT_VIEW* view);
void View_GridDraw(const EDIT_VIEW* view);
// The axis gizmo of the perspective views; `GizmoAxis` is the end nearest to the cursor (0 x, 1 y, 2 z).
void Gizmo_AxisDraw();
extern int GizmoAxis;
// Modelling state the model editors share: the tool (0 vertex select, 1 move, 2 rotate, 3 scale, 5 face
// select, 6 free creation), face mode, the move mode of the modelling drags and the drag mode.
extern int ModelTool, ModelFaceMode, ModelingMoveMode, DragMode;
// Modelling state the 2D and 3D model editors share: the colour applied to faces and the corners of a
// polygon being created freely.
extern int CurrentColour[4];
extern float FreeCorners[4][3];
extern int FreeCornerCount;
void View_WheelBack();
void View_WheelForward();
void View_ClickPick();
void View_ProjectAll();
// The vertex or bone nearest to the mouse in the perspective view (rest or posed positions).
void View_VertexPick(bool posed);
void View_BonePick(bool posed);
// The rubber band on one polygon corner of the current 3D model (screen x, y against the rectangle).
void Select_RectTestZQP(int polygon, int corner, float x, float y, float left, float top, float right, float bottom);

// The ray/triangle test on both faces: t, u and v divided by the determinant.
bool Ray_TriangleHit(const Vec3& origin, const Vec3& dir, const Vec3& p0, const Vec3& p1, const Vec3& p2, float* t,
                     float* u, float* v);

// Selection buffers of the model editors.
extern int* VertexSelection;
extern int* VertexMarks;
extern float* VertexScreen;
extern float* PolygonCentres;
extern float* PolygonScreenAux;
extern uint8_t* VertexBytes;
extern int PickedVertex, PickedPolygon, ModelEdit_CurrentVertex;
extern uint8_t RectSelectFlags[2];
void Select_BuffersAlloc();
// The buffers' lengths (0 before the allocation).
int Select_VertexCapacity();
void Select_All(uint8_t flag);
void Select_RectMode();

// Underlay images of the 2D views.
extern char SketchFiles[3][256];
extern int SketchImages[3];
extern uint8_t SketchShow;
extern TOOL_WINDOW SketchDlgWindow;
WinLong SketchDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
// Opens `SKETCH_DLG` for the view window `owner` (only activated when open).
void View_SketchDlgOpen(WinHandle owner);
