// The 3D modelling sub-mode's windows as other modules reach them (the handlers are in model3_submodes.h).
#pragma once
#include "studio/shell/tool_windows.h"

extern TOOL_WINDOW ModelingDlgWindow;
extern TOOL_WINDOW PolyNumDlgWindow;
// Writes the selection count into the modelling window.
void Model3Edit_Modeling_CountShow();
// Marks the modelling window, the group window and the views for refresh.
void Model3Edit_Modeling_DlgRefresh();
// Redraws every view when the current model is another one or changed its counts since the last call.
void Model3Edit_Modeling_SeenModelCheck();
