// The scene light, the ambient colour, the shadow light's target and the screen brightness: values the
// programs set and the renderer reads when it sets up a frame. Leans on the library object, the shell's
// device and the fixed-function device states.
#include "lib/draw/light.h"

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "platform/gfx/fixed.h"

// ---- state ----
namespace {
float g_lastBrightness = -1.0f;
}  // namespace

// ---- public functions ----
void Light_AmbientSet(float r, float g, float b) {
    ZQ.Ambient[0] = r;
    ZQ.Ambient[1] = g;
    ZQ.Ambient[2] = b;
}

bool Light_DiffuseSet(float r, float g, float b) {
    LightData.diffuse[0] = r;
    LightData.diffuse[1] = g;
    LightData.diffuse[2] = b;
    return true;
}

bool Light_PositionSet(float x, float y, float z) {
    LightData.position = {x, y, z};
    return true;
}

bool Light_PositionSet2(Vec3 position) {
    LightData.position = position;
    return true;
}

void Screen_BrightnessSet(float level) {
    if (level == g_lastBrightness) return;
    g_lastBrightness = level;
    LightData.brightness = level;
}

float Screen_BrightnessGet() { return LightData.brightness; }

int Screen_FadeAlphaGet() {
    // A brightness below 0 would wrap in the colour's 8 bits: it is as black as 0; above 1 as bright as 1.
    float v = LightData.brightness;
    if (!(v >= 0)) return 255;
    if (v > 1) return 0;
    return 255 - (int)(v * 255);
}

void ShadowLightPositionSet(Vec3 position) { LibData.ShadowLightPos = position; }

void ShadowMapFlagSet(uint8_t on) { LibData.ShadowMapOn = on; }

void Light_Enable(uint8_t on) {
    if (Shell.device) Gfx_RenderStateSet(Shell.device, GFX_RS_LIGHTING, on ? 1 : 0);
}

void Light_TestReset() {
    LightData = LIGHT_DATA();
    g_lastBrightness = -1.0f;
}
