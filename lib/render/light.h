// The scene light and the screen brightness that the fade drives.
#pragma once

void Screen_BrightnessSet(float level);
float Screen_BrightnessGet();
void Light_TestReset();
