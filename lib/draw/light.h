// The scene light (a point light with a diffuse colour), the ambient colour, the shadow light's target
// and the screen brightness that the fade drives and the overlay turns into its black quad.
#pragma once
#include <cstdint>

#include "platform/gfxx/math.h"

// ---- types ----
struct LIGHT_DATA {
    Vec3 position = {0, 0, 0};
    float diffuse[3] = {1, 1, 1};
    float brightness = 0;          // 0 black .. 1 no fade quad
};

// The one light record, built by static initialisation (lib_globals.cpp).
extern LIGHT_DATA LightData;

// ---- public functions ----
void Light_AmbientSet(float r, float g, float b);
bool Light_DiffuseSet(float r, float g, float b);
bool Light_PositionSet(float x, float y, float z);
bool Light_PositionSet2(Vec3 position);
// A value equal to the last one set changes nothing; another becomes the brightness.
void Screen_BrightnessSet(float level);
float Screen_BrightnessGet();
// Alpha of the fade quad for the brightness: 255 - (int)(brightness x 255); none is drawn at 0 or less.
int Screen_FadeAlphaGet();
void ShadowLightPositionSet(Vec3 position);
void ShadowMapFlagSet(uint8_t on);
// Switches the device's lighting at once.
void Light_Enable(uint8_t on);

// The light record and the last brightness back to their start (tests).
void Light_TestReset();
