// Drawing the images of the 2D image pools as screen quads: plain, coloured, rotated and scaled about
// the centre, through four corners, and the game's second-pool images mirrored. Leans on the image
// pools (lib/core/image_pool) and the 2D quad of the primitives.
#pragma once
#include "lib/core/image_pool.h"

// ---- public functions ----
// Each draw returns false without drawing for a null pointer, a handle outside the pool or a record not
// in use. Coordinates are base-screen pixels; the current blend type applies; colours are clamped.
bool Image_Draw(const int* handle, float x, float y);
bool Image_DrawColor(const int* handle, float x, float y, int r, int g, int b, int a);
bool Image_DrawRotate(const int* handle, float centreX, float centreY, float degrees, float scaleX, float scaleY, int r,
                      int g, int b, int a);
// Texture points in pixels of the image.
bool Image_DrawCorners(const int* handle, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       float u1, float v1, float u2, float v2, float u3, float v3, float u4, float v4, int r, int g,
                       int b, int a);
bool Image_DrawRect(const int* handle, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    int r, int g, int b, int a);
#ifdef ZQ_GAME_BUILD
// A second-pool image at (x, y) in its own size, white and opaque, optionally mirrored; false for an
// index outside the pool or a record not in use.
bool ImagePool2_DrawFlip(int index, float x, float y, bool flipHorizontal, bool flipVertical);
bool ImagePool2_Draw(int index, float x, float y);
#endif
