// The effect slots, every one asking for its load until its first use.
#include "lib/draw/effect_slots.h"

// ---- state ----
HLSL_EFFECT_SLOT HlslEffects[kHlslEffectSlots] = {{nullptr, 1}, {nullptr, 1}, {nullptr, 1},
                                                  {nullptr, 1}, {nullptr, 1}, {nullptr, 1}};
