// Blend types: the library's few ways of mixing a drawn colour with the target, the current one, and the
// device states for it. Every drawer (primitives, particles, effects, the frame renderer) sets and applies it.
// Leans on the shell's device.
#pragma once

// ---- types ----
// Blend types shared by model groups, effect keys, images and particles.
enum { BLEND_ALPHA = 0, BLEND_ADD = 1, BLEND_SUBTRACT = 2, BLEND_ONE_ONE = 3 };

// ---- public functions ----
// The current blend type, and the device states for it (other types leave the device as it is).
void Blend_TypeSet(int type);
int Blend_TypeGet();
void Blend_Apply();
void Blend_TestReset();  // back to BLEND_ALPHA
