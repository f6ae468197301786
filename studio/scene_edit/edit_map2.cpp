// The 2D map editor. Its hooks do nothing until it is built.
#include "studio/shell/editor_hooks.h"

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
