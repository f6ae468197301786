// The layout mode: screen layouts (ZQL). Its hooks do nothing until it is built.
#include "studio/shell/file_menu.h"

void EditLayout_Enter() {}
void EditLayout_Leave() {}
void EditLayout_Update() {}
void EditLayout_DrawOverlay() {}
void EditLayout_Render() {}
void EditLayout_MouseMove(int) {}
void EditLayout_LButtonDown(int) {}
void EditLayout_LButtonUp(int) {}
void EditLayout_MButtonDown(int) {}
void EditLayout_RButtonDown(int) {}
void EditLayout_RButtonUp(int) {}
void EditLayout_Command(int) {}
bool EditLayout_FileCommand(int) { return false; }
