// Copies between the device's screen images drawn as a quad by a small program of our own, in place of
// the driver's framebuffer blit: the software driver builds its blit shaders anew in every process (a
// tenth of a second on the first present), while a program of ours comes out of its shader cache.
// Same rectangles and filters as glBlitFramebuffer (x0, y0, x1, y1 in framebuffer pixels; a destination
// with y1 < y0 flips the rows). Every GL state a copy changes is put back. Main thread, with the device's
// context current.
#pragma once
#include <epoxy/gl.h>

struct ScreenCopyRect {
    int x0, y0, x1, y1;
};

// Copies `src` of a 2D texture into `dst` of the framebuffer `drawFbo` (dstWidth x dstHeight pixels).
// `linear` filters as a scaled blit with GL_LINEAR does; otherwise each pixel takes the nearest texel.
void ScreenCopy_Texture(GLuint texture, ScreenCopyRect src, GLuint drawFbo, int dstWidth, int dstHeight,
                        ScreenCopyRect dst, bool linear);
// Resolves `src` of a multisampled texture of `samples` samples into `dst` of `drawFbo`, rectangles of
// one size: each pixel the average of its samples.
void ScreenCopy_Resolve(GLuint texture, int samples, ScreenCopyRect src, GLuint drawFbo, int dstWidth,
                        int dstHeight, ScreenCopyRect dst);
// Forgets the program and objects (the device's context is gone); the next copy makes them again.
void ScreenCopy_Forget();
// Deletes them (the context is still current).
void ScreenCopy_Release();
