// The 3D texture sub-mode: textures, UV projections and 3D painting. Its handlers do nothing until the sub-mode is built.
#include "studio/model_edit/model3_submodes.h"
#include "studio/shell/editor_hooks.h"

void Model3Edit_Texture_Enter() {}
void Model3Edit_Texture_Leave() {}
void Model3Edit_Texture_Frame() {}
void Model3Edit_Texture_KeyUp(int) {}
void Model3Edit_Texture_LButtonDown() {}
void Model3Edit_Texture_MButtonDown() {}
void Model3Edit_Texture_MouseMove() {}
void Model3Edit_Texture_RButtonDown() {}
void Model3Edit_Texture_RButtonUp() {}
void Model3Edit_PaintDlgClose() {}
void Model3Edit_PaintDlgRefresh() {}
