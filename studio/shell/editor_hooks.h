// The hooks every editor gives the shell (entering, leaving, the frame, the draws, input and commands) and
// the shell services the editors share; each editor's module defines its own.
#pragma once
#include "studio/shell/tool_windows.h"
#include "studio/shell/views.h"

// The 2D model editor's group window "2D_GROUP_DLG": the settings' defaults place it.
extern TOOL_WINDOW Group2DWindow;
// The 2D model editor's motion window and the 3D model editor's slot window "LAYER_DLG": the shell marks
// them for refresh (playback, every redraw).
extern TOOL_WINDOW Motion2DWindow;
extern TOOL_WINDOW LayerDlgWindow;

void Preview_Enter();
void Preview_Leave();
void Preview_Update();
void Preview_Render();
void Preview_MouseMove(int value);
void Preview_LButtonDown(int value);
void Preview_LButtonUp(int value);
void Preview_MButtonDown(int value);
void Preview_RButtonDown(int value);
void Preview_RButtonUp(int value);
void Preview_Command(int value);

void EditLayout_Enter();
void EditLayout_Leave();
void EditLayout_Update();
void EditLayout_DrawOverlay();
void EditLayout_Render();
void EditLayout_MouseMove(int value);
void EditLayout_LButtonDown(int value);
void EditLayout_LButtonUp(int value);
void EditLayout_MButtonDown(int value);
void EditLayout_RButtonDown(int value);
void EditLayout_RButtonUp(int value);
void EditLayout_Command(int value);

void Edit2D_Enter();
void Edit2D_Leave();
void Edit2D_Update();
void Edit2D_DrawOverlay();
void Edit2D_Render();
void Edit2D_MouseMove(int value);
void Edit2D_LButtonDown(int value);
void Edit2D_LButtonUp(int value);
void Edit2D_MButtonDown(int value);
void Edit2D_MButtonUp(int value);
void Edit2D_RButtonDown(int value);
void Edit2D_RButtonUp(int value);
void Edit2D_Command(int value);

void Model3Edit_Enter();
void Model3Edit_Leave();
void Model3Edit_Update();
void Model3Edit_DrawOverlay();
void Model3Edit_Render();
void Model3Edit_KeyDown(int value);
void Model3Edit_KeyUp(int value);
void Model3Edit_MouseMove(int value);
void Model3Edit_LButtonDown(int value);
void Model3Edit_LButtonUp(int value);
void Model3Edit_MButtonDown(int value);
void Model3Edit_MButtonUp(int value);
void Model3Edit_RButtonDown(int value);
void Model3Edit_RButtonUp(int value);
void Model3Edit_Command(int value);

void EditParticle_Enter();
void EditParticle_Leave();
void EditParticle_Update();
void EditParticle_DrawOverlay();
void EditParticle_Render();
void EditParticle_MouseMove(int value);
void EditParticle_LButtonDown(int value);
void EditParticle_LButtonUp(int value);
void EditParticle_MButtonDown(int value);
void EditParticle_RButtonDown(int value);
void EditParticle_RButtonUp(int value);

void EditEffect_Enter();
void EditEffect_Leave();
void EditEffect_Update();
void EditEffect_DrawOverlay();
void EditEffect_Render();
void EditEffect_KeyUp(int value);
void EditEffect_MouseMove(int value);
void EditEffect_LButtonDown(int value);
void EditEffect_LButtonUp(int value);
void EditEffect_MButtonDown(int value);
void EditEffect_RButtonDown(int value);
void EditEffect_RButtonUp(int value);
void EditEffect_Command(int value);

void EditMap2_Enter();
void EditMap2_Leave();
void EditMap2_Update();
void EditMap2_DrawOverlay();
void EditMap2_KeyDown(int value);
void EditMap2_KeyUp(int value);
void EditMap2_MouseMove(int value);
void EditMap2_LButtonDown(int value);
void EditMap2_LButtonUp(int value);
void EditMap2_MButtonDown(int value);
void EditMap2_RButtonDown(int value);
void EditMap2_RButtonUp(int value);

void EditMap3_Enter();
void EditMap3_Leave();
void EditMap3_Update();
void EditMap3_DrawOverlay();
void EditMap3_Render();
void EditMap3_KeyDown(int value);
void EditMap3_KeyUp(int value);
void EditMap3_MouseMove(int value);
void EditMap3_LButtonDown(int value);
void EditMap3_LButtonUp(int value);
void EditMap3_MButtonDown(int value);
void EditMap3_RButtonDown(int value);
void EditMap3_RButtonUp(int value);
void EditMap3_Command(int value);

void EditMapData_Enter();
void EditMapData_Leave();
void EditMapData_Update();
void EditMapData_DrawOverlay();
void EditMapData_Render();
void EditMapData_MouseMove(int value);
void EditMapData_LButtonDown(int value);
void EditMapData_LButtonUp(int value);
void EditMapData_MButtonDown(int value);
void EditMapData_RButtonDown(int value);
void EditMapData_RButtonUp(int value);
void EditMapData_Command(int value);

void EditMovie_Enter();
void EditMovie_Leave();
void EditMovie_Update();
void EditMovie_DrawOverlay();
void EditMovie_Render();
void EditMovie_KeyDown(int value);
void EditMovie_KeyUp(int value);
void EditMovie_MouseMove(int value);
void EditMovie_LButtonDown(int value);
void EditMovie_LButtonUp(int value);
void EditMovie_MButtonDown(int value);
void EditMovie_MButtonUp(int value);
void EditMovie_RButtonDown(int value);
void EditMovie_RButtonUp(int value);
void EditMovie_Command(int value);

void EditProgram_Enter();
void EditProgram_Leave();
void EditProgram_Update();
void EditProgram_DrawOverlay();
void EditProgram_Render();
void EditProgram_KeyDown(int value);
void EditProgram_KeyUp(int value);
void EditProgram_Command(int value);

// Called by the loop's key-up step and the main window (3D motion sub-mode).
void Model3Edit_Motion_Shortcut(int key);
void Model3Edit_Motion_KeyCreate();
void Model3Edit_Motion_ListsRefresh();
void EditMovie_Stop();
void EditMovie_Wheel(bool back);

// Shell services of the tool-window, view, file-menu, undo and key-strip modules.
void Undo_Undo(int slot);
void Undo_Redo(int slot);
void Studio_RefreshAfterChange();
// The 2D model editor's part of it (lists, timeline rows and tool windows of its sub-modes).
void Edit2D_RefreshAfterChange();
// The wheel's key step of the 2D object and 2D motion sub-modes (`next`: to the next key, else the previous).
void Edit2D_WheelStep(bool next);
// Per-frame refreshes of the group, effect and paint dialogs; the key strips' repaint flags.
void Model3Edit_GroupDlgRefresh();
void EditEffect_DlgRefresh();
void Model3Edit_PaintDlgRefresh();
void KeyView_RepaintAll();
void KeyView_PaintAll();
void Playback_StepZQA();
void Playback_StepZQB();
void Playback_StepZQO();
void Playback_StepZQP();
void Playback_StepEffect();
void TimelineRows_KeysZQAZQB();
void TimelineRows_KeysZQOZQP();
void FileMenu_LoadModel3Name(const char* name);
void FileMenu_LoadMap3Name(const char* name);
void FileMenu_LoadZQVName(const char* name);
// The file menu's commands by number; false when the number is none of them.
bool FileMenu_CommandRun(int command);
