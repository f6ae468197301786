// The 3D modelling sub-mode: vertices, faces and groups; its dialogs, shapes and drags. Its handlers do nothing until the sub-mode is built.
#include "studio/model_edit/model3_submodes.h"
#include "studio/shell/editor_hooks.h"

void Model3Edit_Modeling_Enter() {}
void Model3Edit_Modeling_Leave() {}
void Model3Edit_Modeling_Frame() {}
void Model3Edit_Modeling_Overlay() {}
void Model3Edit_Modeling_Render() {}
void Model3Edit_Modeling_KeyUp(int) {}
void Model3Edit_Modeling_LButtonDown() {}
void Model3Edit_Modeling_LButtonUp() {}
void Model3Edit_Modeling_MButtonDown() {}
void Model3Edit_Modeling_FreeCreateStep() {}
void Model3Edit_Modeling_MouseMove() {}
void Model3Edit_Modeling_RButtonDown() {}
void Model3Edit_Modeling_RButtonUp() {}
void Model3Edit_GroupDlgOpen() {}
void Model3Edit_GroupDlgClose() {}
void Model3Edit_GroupDlgRefresh() {}
