// The 3D motion sub-mode: motions and keys. Its handlers do nothing until the sub-mode is built.
#include "studio/model_edit/model3_submodes.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"

void Model3Edit_Motion_Enter() {}
void Model3Edit_Motion_Leave() {}
void Model3Edit_Motion_Frame() {}
void Model3Edit_Motion_Overlay() {}
void Model3Edit_Motion_LButtonDown() {}
void Model3Edit_Motion_LButtonUp() {}
void Model3Edit_Motion_MButtonDown() {}
void Model3Edit_Motion_MouseMove() {}
void Model3Edit_Motion_RButtonDown() {}
void Model3Edit_Motion_RButtonUp() {}
void Model3Edit_Motion_Command(int) {}
void Model3Edit_Motion_Shortcut(int) {}
void Model3Edit_Motion_KeyCreate() {}
void Model3Edit_Motion_ListsRefresh() {}
bool Model3Edit_MotionFileCommand(int) { return false; }
