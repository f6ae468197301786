// The device's transforms: view, projection, world and the texture stages' matrices, kept per device in
// the device kit's conventions (row vectors, left-handed). The renderer reads them back when it draws.
// Main thread only, as every device call.
#pragma once
#include "platform/gfx/gfx.h"
#include "platform/gfxx/math.h"

// Transform kinds (numbered as callers know them).
enum {
    GFX_TS_VIEW = 2,
    GFX_TS_PROJECTION = 3,
    GFX_TS_TEXTURE0 = 16,   // .. GFX_TS_TEXTURE0 + 7
    GFX_TS_WORLD = 256,     // .. GFX_TS_WORLD + 3: the world matrices of vertex blending
};
inline constexpr int kGfxTextureTransforms = 8;
inline constexpr int kGfxWorldTransforms = 4;

// A transform the device has not been given is the identity. Other kinds, a null device or a null
// matrix give GFX_ERR_INVALIDCALL.
GfxResult Gfx_TransformSet(GfxDevice* device, int kind, const Mat4* matrix);
GfxResult Gfx_TransformGet(GfxDevice* device, int kind, Mat4* matrix);
// Every transform of the device back to the identity, as after creation: a device reset (which loses
// the device's state) and the device's release call it, so a later device at the same address starts clean.
void Gfx_TransformsReset(GfxDevice* device);
