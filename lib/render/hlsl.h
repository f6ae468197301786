// The shader path of the frame: the six effect slots, the render targets of the 3D effect (shadow map,
// scene, depth-of-field source, bloom, blend), the scene passes through "HLSL_3D" and the post effect
// through "HLSL_2D" onto the back buffer. Leans on platform/gfxx/effect.h and the frame's draw lists.
#pragma once
#include "lib/draw/effect_slots.h"
#include "platform/gfxx/effect.h"

struct DRAW_ITEM;

// ---- public functions ----
// Makes the render targets when they are not made yet (the frame calls it while the shader path is on).
void Shader_ResourcesMake();
bool Shader_ResourcesMade();
// Releases the effects (setting their load requests) and every render target; made again on demand.
void Shader_Release();
// The device reset's entry point: the same as Shader_Release.
void RenderHLSL_ResourcesRelease();

void RenderHLSL_Frame();
void RenderHLSL_Scene();
void RenderHLSL_3D(GfxxEffect* effect);
void RenderHLSL_Material(GfxxEffect* effect, const DRAW_ITEM& item);
void RenderHLSL_2D();

// The effect of slot HLSL_SLOT_2D or HLSL_SLOT_3D, loaded first when its request is set (null when it
// cannot be loaded).
GfxxEffect* HlslEffect_Get(int slot);
// The render target T0..T5 and the shadow map (index 6), null when not made (tests).
GfxTexture* Shader_TargetGet(int index);

// Everything back to its state after static initialisation (tests).
void Shader_TestReset();
