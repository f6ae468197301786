// The map-data editor. Its hooks do nothing until it is built.
#include "studio/shell/editor_hooks.h"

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
