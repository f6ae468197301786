// The 3D motion sub-mode's operations and state beyond the shell's hooks (model3_motion.cpp): key
// creation, deletion, copy, paste and timing, turns, playback, the key frame window and the ZQM rows of
// the file menu. Leans on the model slots and the timeline rows.
#pragma once
#include "lib/model/model3.h"
#include "studio/shell/tool_windows.h"

// ---- file menu rows of the motion sub-mode's menu ----
inline constexpr int kCommandLoadZQM = 40090;
inline constexpr int kCommandSaveZQM = 40091;

// ---- state ----
extern TOOL_WINDOW MotionKeyWindow;   // MOTION_KEY_DLG
extern int MotionChildrenFollow;
extern int MotionRotateAxis;
extern int ModelEdit_SelectedKey;
extern int MotionSavedFrame;
extern int MotionIKActive;
extern int MotionIKTarget[2];
extern int BoneScreenPositions[kModel3Bones][2];

// ---- operations (the current model's current motion, bone keys or the current group's keys by MotionKind) ----
void Model3Edit_Motion_KeySelect();
void Model3Edit_Motion_KeyDelete();
void Model3Edit_Motion_KeyCopy();
void Model3Edit_Motion_KeyPaste();
void Model3Edit_Motion_KeyTiming(int offset);
void Model3Edit_Motion_RotationReset();
// The eight-degree turn of buttons 1431..1436.
void Model3Edit_Motion_Turn(int button);
int Model3Edit_Motion_PrevKeyFrame();
int Model3Edit_Motion_NextKeyFrame();
void Model3Edit_Motion_GotoPrevKey();
void Model3Edit_Motion_GotoNextKey();
void Model3Edit_Motion_PlayToggle();
