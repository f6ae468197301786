// The movie editor (ZQV). Its hooks do nothing until it is built.
#include "studio/shell/file_menu.h"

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
void EditMovie_Stop() {}
void FileMenu_LoadZQVName(const char*) {}
bool EditMovie_FileCommand(int) { return false; }
