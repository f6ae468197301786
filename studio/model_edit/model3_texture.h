// The 3D texture sub-mode: the model's texture slots, the projections and unwraps that give the current
// group's faces their UVs, the UV tools of the image view, and the windows "テクスチャ" and "イメージ".
// Leans on the modelling operations (selection, undo), the library's texture loading and UV projection.
#pragma once

// ---- state ----
extern int UVTool;
extern float TextureViewZoom;
extern int TextureImageScroll[2];

// Marks the texture window and the image view for refresh and fills the texture list and the group
// window's texture combo boxes again.
void Model3Edit_Texture_ListsRefresh();
void Model3Edit_Texture_ListFill();
// The texture window's commands by control number (what its buttons send).
void Model3Edit_Texture_CommandRun(int id);
// Texture slot operations; false when refused or cancelled.
bool Model3Edit_Texture_Add(const char* path);
bool Model3Edit_Texture_Delete();
// Projection kinds 0-5 and 10 on the current group; unwraps 0 UV, 1 vertex, 2 normal.
void Model3Edit_Texture_Project(int kind);
void Model3Edit_Texture_Unwrap(int which);
// Moves the UVs of the marked corners of the selected faces by (dx, dy) pixels of the image view; a planar
// projection's offset moves instead, or its scale while the right button is held too.
void Model3Edit_Texture_UvDrag(float dx, float dy, bool rightHeld);
// The image view's left-button-up: the drag's step.
void Model3Edit_Texture_UvDragEnd();
