// Do-nothing entry points of modules not written yet (see stubs.h).
#include "lib/core/stubs.h"

void ShadowQuad_Refill() {}
void ToonTexture_Load() {}

void MovieData_PlayStateSet(int) {}


int MovieData_PlayStateGet() { return 0; }
int MovieData_ActiveGet() { return 0; }
void MovieData_ImageTracksDraw() {}
int MovieData_TrackCount() { return 0; }
const char* MovieData_MessageTrackText(int) { return nullptr; }

void Movie_FrameProcess() {}
