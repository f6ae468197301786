// The effect editor (ZQE). Its hooks do nothing until it is built.
#include "studio/shell/file_menu.h"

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
void EditEffect_DlgRefresh() {}
bool EditEffect_FileCommand(int) { return false; }
