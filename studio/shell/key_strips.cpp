// Key strips and image views: the canvases that show a track's keys and a texture. Its hooks do nothing until it is built.
#include "studio/shell/editor_hooks.h"

void KeyView_RepaintAll() {}
void KeyView_PaintAll() {}
