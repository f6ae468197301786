// The effect slots: the six effects of the data folder's "System/HLSL" folder the drawers use (the frame's
// 2D and 3D effects, the skinning, the normal map and the bump ground), each loaded on its first use.
// The frame's shader path (lib/render/hlsl) loads and releases the 2D and 3D slots and releases them all
// around a device reset; the model drawing loads its own. Leans on platform/gfxx/effect.h.
#pragma once
#include "platform/gfxx/effect.h"

// ---- types ----
enum { HLSL_SLOT_2D = 0, HLSL_SLOT_3D = 1, HLSL_SLOT_BONE = 2, HLSL_SLOT_BUMPMAP = 3, HLSL_SLOT_BUMPGROUND = 4,
       HLSL_SLOT_SPARE = 5, kHlslEffectSlots = 6 };

struct HLSL_EFFECT_SLOT {
    GfxxEffect* effect;
    int loadRequest;   // loaded on its next use while set; a failed load is not retried until it is set again
};

extern HLSL_EFFECT_SLOT HlslEffects[kHlslEffectSlots];
