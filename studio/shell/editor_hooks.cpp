// Do-nothing hooks of the editors that are not written yet; each editor's module takes its lines over.
#include "studio/shell/editor_hooks.h"

#include "lib/core/library.h"

// Gives a run of editor hooks and shell services a body that does nothing, so the shell can call
// them by name and link before the editors behind them exist. No function here reads its argument,
// keeps state or returns a value, so a call has no effect and the calls may come in any order.
// Names and parameter types have to match the declarations in editor_hooks.h. When an editor's
// module defines one of these names, its line here has to go, since a plain function may be
// defined once in a program.
void EditLayout_Enter() {}
void EditLayout_Leave() {}
void EditLayout_Update() {}
void EditLayout_DrawOverlay() {}
void EditLayout_Render() {}
// The parameter has a type but no name because the value is dropped. The type still counts: with
// another one this would define an overload and leave the declared function without a body.
void EditLayout_MouseMove(int) {}
void EditLayout_LButtonDown(int) {}
void EditLayout_LButtonUp(int) {}
void EditLayout_MButtonDown(int) {}
void EditLayout_RButtonDown(int) {}
void EditLayout_RButtonUp(int) {}
void EditLayout_Command(int) {}

void Edit2D_Enter() {}
void Edit2D_Leave() {}
void Edit2D_Update() {}
void Edit2D_DrawOverlay() {}
void Edit2D_Render() {}
void Edit2D_MouseMove(int) {}
void Edit2D_LButtonDown(int) {}
void Edit2D_LButtonUp(int) {}
void Edit2D_MButtonDown(int) {}
void Edit2D_MButtonUp(int) {}
void Edit2D_RButtonDown(int) {}
void Edit2D_RButtonUp(int) {}
void Edit2D_Command(int) {}

// This group starts at the overlay: unlike the 2D editor's group above, it has no Enter, Leave,
// Update or Render line.
void Model3Edit_DrawOverlay() {}
void Model3Edit_KeyDown(int) {}
void Model3Edit_KeyUp(int) {}
void Model3Edit_MouseMove(int) {}
void Model3Edit_LButtonDown(int) {}
void Model3Edit_LButtonUp(int) {}
void Model3Edit_MButtonDown(int) {}
void Model3Edit_MButtonUp(int) {}
void Model3Edit_RButtonDown(int) {}
void Model3Edit_RButtonUp(int) {}
void Model3Edit_Command(int) {}

// No Command line in this group, because the header declares none for this editor.
void EditParticle_Enter() {}
void EditParticle_Leave() {}
void EditParticle_Update() {}
void EditParticle_DrawOverlay() {}
void EditParticle_Render() {}
void EditParticle_MouseMove(int) {}
void EditParticle_LButtonDown(int) {}
void EditParticle_LButtonUp(int) {}
void EditParticle_MButtonDown(int) {}
void EditParticle_RButtonDown(int) {}
void EditParticle_RButtonUp(int) {}

void EditEffect_Enter() {}
void EditEffect_Leave() {}
void EditEffect_Update() {}
void EditEffect_DrawOverlay() {}
void EditEffect_Render() {}
void EditEffect_KeyUp(int) {}
void EditEffect_MouseMove(int) {}
void EditEffect_LButtonDown(int) {}
void EditEffect_LButtonUp(int) {}
void EditEffect_MButtonDown(int) {}
void EditEffect_RButtonDown(int) {}
void EditEffect_RButtonUp(int) {}
void EditEffect_Command(int) {}

// The header declares neither Render nor Command for this editor, so the group has neither.
void EditMap2_Enter() {}
void EditMap2_Leave() {}
void EditMap2_Update() {}
void EditMap2_DrawOverlay() {}
void EditMap2_KeyDown(int) {}
void EditMap2_KeyUp(int) {}
void EditMap2_MouseMove(int) {}
void EditMap2_LButtonDown(int) {}
void EditMap2_LButtonUp(int) {}
void EditMap2_MButtonDown(int) {}
void EditMap2_RButtonDown(int) {}
void EditMap2_RButtonUp(int) {}

void EditMap3_Enter() {}
void EditMap3_Leave() {}
void EditMap3_Update() {}
void EditMap3_DrawOverlay() {}
void EditMap3_Render() {}
void EditMap3_KeyDown(int) {}
void EditMap3_KeyUp(int) {}
void EditMap3_MouseMove(int) {}
void EditMap3_LButtonDown(int) {}
void EditMap3_LButtonUp(int) {}
void EditMap3_MButtonDown(int) {}
void EditMap3_RButtonDown(int) {}
void EditMap3_RButtonUp(int) {}
void EditMap3_Command(int) {}

void EditMapData_Enter() {}
void EditMapData_Leave() {}
void EditMapData_Update() {}
void EditMapData_DrawOverlay() {}
void EditMapData_Render() {}
void EditMapData_MouseMove(int) {}
void EditMapData_LButtonDown(int) {}
void EditMapData_LButtonUp(int) {}
void EditMapData_MButtonDown(int) {}
void EditMapData_RButtonDown(int) {}
void EditMapData_RButtonUp(int) {}
void EditMapData_Command(int) {}

void EditMovie_Enter() {}
void EditMovie_Leave() {}
void EditMovie_Update() {}
void EditMovie_DrawOverlay() {}
void EditMovie_Render() {}
void EditMovie_KeyDown(int) {}
void EditMovie_KeyUp(int) {}
void EditMovie_MouseMove(int) {}
void EditMovie_LButtonDown(int) {}
void EditMovie_LButtonUp(int) {}
void EditMovie_MButtonDown(int) {}
void EditMovie_MButtonUp(int) {}
void EditMovie_RButtonDown(int) {}
void EditMovie_RButtonUp(int) {}
void EditMovie_Command(int) {}

void Model3Edit_Motion_Shortcut(int) {}
void Model3Edit_Motion_KeyCreate() {}
// Studio_RefreshAfterChange calls this among the list refreshes of edit mode 12; with an empty
// body that one step changes nothing.
void Model3Edit_Motion_ListsRefresh() {}
void EditMovie_Stop() {}
void Model3Edit_GroupDlgRefresh() {}
void EditEffect_DlgRefresh() {}
void Model3Edit_PaintDlgRefresh() {}
void KeyView_RepaintAll() {}
void KeyView_PaintAll() {}
void Playback_StepZQA() {}
void Playback_StepZQB() {}
void Playback_StepZQO() {}
void Playback_StepZQP() {}
void Playback_StepEffect() {}
void TimelineRows_KeysZQAZQB() {}
void TimelineRows_KeysZQOZQP() {}
// The name is not looked at, so a null or empty one does no harm here.
void FileMenu_LoadMap3Name(const char*) {}
void FileMenu_LoadZQVName(const char*) {}

