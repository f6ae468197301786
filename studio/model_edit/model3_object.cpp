// The 3D object sub-mode: editing composite objects (ZQO). Its handlers do nothing until the sub-mode is built.
#include "studio/model_edit/model3_submodes.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"

void Model3Edit_Object_Enter() {}
void Model3Edit_Object_Leave() {}
void Model3Edit_Object_Frame() {}
void Model3Edit_Object_Overlay() {}
void Model3Edit_Object_KeyDown(int) {}
void Model3Edit_Object_LButtonDown() {}
void Model3Edit_Object_MButtonDown() {}
void Model3Edit_Object_MouseMove() {}
void Model3Edit_Object_RButtonDown() {}
void Model3Edit_Object_ItemPick() {}
void Model3Edit_Object_Command(int) {}
bool Model3Edit_ObjectFileCommand(int) { return false; }
