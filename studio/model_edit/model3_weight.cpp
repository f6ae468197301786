// The 3D weight sub-mode: binding vertices to bones. Its handlers do nothing until the sub-mode is built.
#include "studio/model_edit/model3_submodes.h"

void Model3Edit_Weight_Enter() {}
void Model3Edit_Weight_Leave() {}
void Model3Edit_Weight_Frame() {}
void Model3Edit_Weight_Overlay() {}
void Model3Edit_Weight_KeyDown(int) {}
void Model3Edit_Weight_LButtonDown() {}
void Model3Edit_Weight_MButtonDown() {}
void Model3Edit_Weight_MouseMove() {}
void Model3Edit_Weight_RButtonDown() {}
void Model3Edit_Weight_RButtonUp() {}
