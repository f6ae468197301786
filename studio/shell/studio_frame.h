// The studio's per-frame update: current pointers, per-sub-mode settings, mouse camera, playback,
// window title, the mode's frame hook, the library's updates, camera and light. Leans on modes.h.
#pragma once
#include "studio/shell/studio.h"

void Studio_Frame();
// Runs the studio frame; the loop's idle pass and the library's App_Frame both come here.
void Studio_FrameCallback();
// The window title the frame would set now.
// The editing modes whose views are flat screens panned in pixels.
bool ModeScreenEditing(int mode);
void Studio_TitleFormat(char* out, int size);
