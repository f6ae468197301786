// The screen brightness (0 black .. 1 no fade quad) and its last value set.
#include "lib/render/light.h"

namespace {
float g_brightness = 0;
float g_lastSet = 0;
}  // namespace

void Screen_BrightnessSet(float level) {
    if (level == g_lastSet) return;
    g_lastSet = level;
    g_brightness = level;
}

float Screen_BrightnessGet() { return g_brightness; }

void Light_TestReset() {
    g_brightness = 0;
    g_lastSet = 0;
}
