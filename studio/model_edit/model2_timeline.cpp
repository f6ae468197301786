// The 2D models' timeline rows and playback steps. Its hooks do nothing until it is built.
#include "studio/shell/editor_hooks.h"

void Playback_StepZQA() {}
void Playback_StepZQB() {}
void TimelineRows_KeysZQAZQB() {}
