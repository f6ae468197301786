// The fixed-function 3D passes of a frame, in their order: composite-object parts, the draw lists, blob
// shadows and planar projected shadows. (Stencil shadow volumes and the toon texture have switches that
// nothing turns on, so they are not built.) Leans on the draw lists, the model draw
// (model_draw.h), the character objects, the drawing primitives and the fixed-function device.
#pragma once
#include "platform/gfx/gfx.h"

void Render_CompositePass();
void Render_ModelPass();
void Shadow_BlobPass();
void Shadow_PlanarPass();

// The blob shadow's texture (null until "shadow2d.png" was found), and its release (teardown, tests).
GfxTexture* Shadow_BlobTexture();
void Shadow_BlobTextureRelease();
