// Headless proof runs: ZQ_FRAMES=N renders N frames and then closes the main window as the user's
// close would; ZQ_SCREENSHOT=FILE.bmp saves the last presented frame there first.
#pragma once
#include "platform/gfx/gfx.h"

// Called by Present after a rendered frame reached a window.
void ProofRun_FramePresented(GfxDevice* device);
// Frames counted so far, and the limit (0 without ZQ_FRAMES).
int ProofRun_Frames();
int ProofRun_Limit();
