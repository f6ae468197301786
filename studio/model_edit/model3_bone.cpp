// The 3D bone sub-mode. Its handlers do nothing until the sub-mode is built.
#include "studio/model_edit/model3_submodes.h"

void Edit3D_Bone_Enter() {}
void Edit3D_Bone_Leave() {}
void Edit3D_Bone_Frame() {}
void Edit3D_Bone_Draw() {}
void Edit3D_Bone_KeyUp(int) {}
void Edit3D_Bone_LButtonDown() {}
void Edit3D_Bone_LButtonUp() {}
void Edit3D_Bone_MButtonDown() {}
void Edit3D_Bone_MouseMove() {}
void Edit3D_Bone_RButtonDown() {}
void Edit3D_Bone_RButtonUp() {}
void Model3Edit_BoneListOpen() {}
void Model3Edit_BoneListClose() {}
