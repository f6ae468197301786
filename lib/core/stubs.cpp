// Do-nothing entry points of modules not written yet (see stubs.h).
#include "lib/core/stubs.h"

void ShadowQuad_Refill() {}
void ToonTexture_Load() {}




