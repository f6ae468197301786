// BMP screenshots of the back buffer, and the AVI capture of presented frames.
#pragma once

// Saves the back buffer (or a rectangle of it) as a 24-bit BMP "%s/%s" of the program folder and name.
bool ScreenShot(const char* name);
bool ScreenShotRect(const char* name, int left, int top, int right, int bottom);
// Saves the back buffer to a path as it is given (the programs' ZQ_SCREENSHOT).
bool ScreenShotToPath(const char* path);
