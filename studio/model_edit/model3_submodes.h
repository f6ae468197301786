// The 3D model editor's sub-mode handlers, which the editor's frame routes the shell's events to by
// `EditSubMode`, and the tool windows the frame opens and closes for the sub-modes that share them.
// Mouse handlers read the shell's pointer state; key and command handlers get the key or command number.
#pragma once

// Sub-mode 13 (object).
void Model3Edit_Object_Enter();
void Model3Edit_Object_Leave();
void Model3Edit_Object_Frame();
void Model3Edit_Object_Overlay();
void Model3Edit_Object_KeyDown(int value);
void Model3Edit_Object_LButtonDown();
void Model3Edit_Object_MButtonDown();
void Model3Edit_Object_MouseMove();
void Model3Edit_Object_RButtonDown();
void Model3Edit_Object_ItemPick();
void Model3Edit_Object_Command(int value);

// Sub-mode 15 (modeling).
void Model3Edit_Modeling_Enter();
void Model3Edit_Modeling_Leave();
void Model3Edit_Modeling_Frame();
void Model3Edit_Modeling_Overlay();
void Model3Edit_Modeling_Render();
void Model3Edit_Modeling_KeyUp(int value);
void Model3Edit_Modeling_LButtonDown();
void Model3Edit_Modeling_LButtonUp();
void Model3Edit_Modeling_MButtonDown();
void Model3Edit_Modeling_FreeCreateStep();
void Model3Edit_Modeling_MouseMove();
void Model3Edit_Modeling_RButtonDown();
void Model3Edit_Modeling_RButtonUp();

// Sub-mode 16 (texture).
void Model3Edit_Texture_Enter();
void Model3Edit_Texture_Leave();
void Model3Edit_Texture_Frame();
void Model3Edit_Texture_KeyUp(int value);
void Model3Edit_Texture_LButtonDown();
void Model3Edit_Texture_MButtonDown();
void Model3Edit_Texture_MouseMove();
void Model3Edit_Texture_RButtonDown();
void Model3Edit_Texture_RButtonUp();

// Sub-mode 17 (bone).
void Edit3D_Bone_Enter();
void Edit3D_Bone_Leave();
void Edit3D_Bone_Frame();
void Edit3D_Bone_Draw();
void Edit3D_Bone_KeyUp(int value);
void Edit3D_Bone_LButtonDown();
void Edit3D_Bone_LButtonUp();
void Edit3D_Bone_MButtonDown();
void Edit3D_Bone_MouseMove();
void Edit3D_Bone_RButtonDown();
void Edit3D_Bone_RButtonUp();

// Sub-mode 18 (weight).
void Model3Edit_Weight_Enter();
void Model3Edit_Weight_Leave();
void Model3Edit_Weight_Frame();
void Model3Edit_Weight_Overlay();
void Model3Edit_Weight_KeyDown(int value);
void Model3Edit_Weight_LButtonDown();
void Model3Edit_Weight_MButtonDown();
void Model3Edit_Weight_MouseMove();
void Model3Edit_Weight_RButtonDown();
void Model3Edit_Weight_RButtonUp();

// Sub-mode 19 (motion).
void Model3Edit_Motion_Enter();
void Model3Edit_Motion_Leave();
void Model3Edit_Motion_Frame();
void Model3Edit_Motion_Overlay();
void Model3Edit_Motion_LButtonDown();
void Model3Edit_Motion_LButtonUp();
void Model3Edit_Motion_MButtonDown();
void Model3Edit_Motion_MouseMove();
void Model3Edit_Motion_RButtonDown();
void Model3Edit_Motion_RButtonUp();
void Model3Edit_Motion_Command(int value);
// The bone list window of the bone and weight sub-modes (opened on entry when absent, closed on exit).
void Model3Edit_BoneListOpen();
void Model3Edit_BoneListClose();
// This sub-mode's group window of the modelling, texture and weight sub-modes (opened when absent and
// refilled on every entry; closed on exit).
void Model3Edit_GroupDlgOpen();
void Model3Edit_GroupDlgClose();
// The texture sub-mode's paint window, closed when the editor's sub-mode is left.
void Model3Edit_PaintDlgClose();
// The arrow-key step of the focused view (0 left, 1 right, 2 up, 3 down): 2 / zoom, held while the left or
// right button is down (bone and weight sub-modes).
void Model3Edit_ViewStep(int direction);
// The modelling and object sub-modes' step: 1 / zoom, held while the left or middle button is down.
void Model3Edit_ViewStepFine(int direction);
