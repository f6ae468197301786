// Relative mouse motion for looking around: while it is on, the system keeps the pointer inside the
// main window and reports movement only, so turning never stops at a screen edge. Leans on SDL's
// relative mouse mode and an event watch that adds up the motion of every mouse event.
#pragma once

// On or off (only a change reaches SDL; without a real display the mode stays off, the sum still runs).
void Win_MouseLookSet(bool on);
bool Win_MouseLookGet();
// The motion summed since the last take, in pixels; the sum starts again from 0.
void Win_MouseLookTake(int* dx, int* dy);
// Motion that comes from elsewhere than a mouse event (scripted input).
void Win_MouseLookAdd(int dx, int dy);
