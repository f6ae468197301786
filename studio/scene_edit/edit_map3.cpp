// The 3D map editor. Its hooks do nothing until it is built.
#include "studio/shell/file_menu.h"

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
void FileMenu_LoadMap3Name(const char*) {}
bool EditMap3_FileCommand(int) { return false; }
