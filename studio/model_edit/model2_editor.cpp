// The 2D model editor: 2D objects (ZQA) and 2D bone models (ZQB). Its hooks do nothing until it is built.
#include "studio/shell/file_menu.h"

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
bool Edit2D_FileCommand(int) { return false; }
