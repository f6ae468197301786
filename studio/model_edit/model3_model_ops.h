// The 3D modelling operations on the current slot's model: selection modes, delete, split, flip, merge,
// extrude, colours, copy and paste, face creation, the model flags; and the appends the shapes, added
// files, the group window and free creation share. Every append is checked against the vertex and
// polygon maxima first and refused whole. Leans on the model record, the shell's selection buffers and
// the undo history.
#pragma once
#include "lib/model/model3.h"

// ---- state ----
// The modelling clipboard (a pool model, -1 until the first copy); the colour fields show the shell's
// `CurrentColour`.
extern int ModelingClipboard;
// The marked corner (polygon, corner; -1 none).
extern int MarkedCornerPolygon, MarkedCornerIndex;
// Set by every operation: the modelling window fills its controls again on its next tick.
extern int ModelingDlgRefresh;

// ---- helpers shared by the sub-modes ----
// The model the modelling operations edit (the current slot's), null when none.
Model3* Model3Edit_OpsModel();
// True when `vertices` more vertex entries (positions, normals, colours, UVs each) and `polygons` more
// polygons fit; otherwise shows the refusal and returns false.
bool Model3Edit_Room(const Model3* m, int vertices, int polygons);
// Appends entries (the caller checked the room); each returns the new index.
int Model3Edit_VertexAdd(Model3* m, const Vec3& p, const MODEL3_VERTEX_SKIN& skin);
int Model3Edit_NormalAdd(Model3* m, const Vec3& n);
int Model3Edit_ColourAdd(Model3* m, const MODEL3_RGBA& c);
int Model3Edit_UvAdd(Model3* m, const MODEL3_UV& uv);
int Model3Edit_PolygonAdd(Model3* m, const MODEL3_POLYGON& p);
// The colour entry equal to `c` (the last one), appended when none is; -1 when the list is full.
int Model3Edit_ColourFind(Model3* m, const MODEL3_RGBA& c);
// Selection buffer access that never leaves the buffer.
bool Model3Edit_VertexSelected(int v);
void Model3Edit_VertexSelect(int v, int on);
// Every polygon and vertex unselected.
void Model3Edit_SelectionClear(Model3* m);
// The group is shown (its faces take part in selections).
bool Model3Edit_GroupShown(const Model3* m, int group);
// Writes `UndoLabel` and records the step; marks the windows for refresh.
void Model3Edit_Record(const char* label);
// In every selected polygon, corner j + 1 takes the entry `field` of corner j, corner 0 the last one's.
void Model3Edit_CornersRotate(Model3* m, int MODEL3_CORNER::*field);
// The draw data follows the model's arrays again.
void Model3Edit_DrawRefresh(Model3* m);
// Sizes the model's render record (draw tables, texture slots) when the loader never did.
void Model3Edit_RenderReady(Model3* m);
// The four entries of a corner, checked against the arrays (false when one is out of range).
bool Model3Edit_CornerValid(const Model3* m, const MODEL3_CORNER& c);

// ---- operations (buttons of the modelling window and keys) ----
void Model3Edit_Modeling_VertexMode();
void Model3Edit_Modeling_FaceMode();
void Model3Edit_Modeling_SelectModeToggle();
void Model3Edit_Modeling_SelectAll();
void Model3Edit_Modeling_SelectInvert();
void Model3Edit_Modeling_AutoSelectToggle();
// T, R, G: the tool, or the selection mode again when it is the tool already.
void Model3Edit_Modeling_ToolKey(int tool);
bool Model3Edit_Modeling_PolygonErase(int n);
void Model3Edit_Modeling_RemoveSelected();
void Model3Edit_Modeling_Delete();
void Model3Edit_Modeling_Split();
void Model3Edit_Modeling_ColorNoRotate();
void Model3Edit_Modeling_Flip();
void Model3Edit_Modeling_FaceRemove();
void Model3Edit_Modeling_LeftHalfDelete();
void Model3Edit_Modeling_Merge();
void Model3Edit_Modeling_Extrude();
void Model3Edit_Modeling_Optimize();
void Model3Edit_Modeling_Normals();
void Model3Edit_Modeling_FaceCreate();
// Stores the colour (each clamped to 0..255) and gives it to the selected corners; records `label`.
void Model3Edit_Modeling_ColorApply(const int rgba[4], const char* label);
// False (after its message) outside face mode.
bool Model3Edit_Modeling_Copy();
void Model3Edit_Modeling_Cut();
// The first pasted polygon, or -1 when nothing was pasted (no clipboard, or no room).
int Model3Edit_Modeling_Paste(bool record);
// 0 lighting, 1 vertex-colour mode, 2 edge.
void Model3Edit_Modeling_FlagToggle(int which);
void Model3Edit_Modeling_Polygonize();
// The selection count text of control 1156.
void Model3Edit_Modeling_CountText(char* out, int size);
