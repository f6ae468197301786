// Motion lists, timeline rows and playback of the 3D models and objects. Its hooks do nothing until it is built.
#include "studio/shell/editor_hooks.h"

void Playback_StepZQP() {}
void TimelineRows_KeysZQOZQP() {}
