// Drawing pool images: the texture on stage 0 and one 2D quad of the primitives, its colour clamped.
// Leans on lib/core/image_pool (the records), lib/draw/primitives and the shell's device.
#include "lib/draw/image_draw.h"

#include <cmath>

#include "lib/core/shell.h"
#include "lib/draw/primitives.h"
#include "platform/gfx/fixed.h"

// ---- internal helpers ----
namespace {

// The record a handle variable names when it may be drawn.
IMAGE_DATA* Drawable(const int* handle) {
    // The handle is passed by address, so the pointer is tested before it is read; a record that
    // exists but is not in use counts as nothing to draw.
    if (!handle) return nullptr;
    IMAGE_DATA* r = Image_Get(*handle);
    return r && r->used ? r : nullptr;
}

// Needed because Quad2D_Draw packs only the low 8 bits of each value: unclamped, 256 would turn
// into 0 and -1 into 255.
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Quad2D_Draw does not choose a texture, so each draw calls this first. The texture stays bound
// afterwards.
void TextureStage0(GfxTexture* t) {
    if (Shell.device) Gfx_TextureSet(Shell.device, 0, t);
}

// The quad with one colour (clamped) at every corner.
void Quad(const float* x, const float* y, const float* u, const float* v, int r, int g, int b, int a) {
    r = Clamp255(r);
    g = Clamp255(g);
    b = Clamp255(b);
    a = Clamp255(a);
    // The quad call puts the blend type back to BLEND_ALPHA, so a caller wanting another type sets
    // it again before every image.
    Quad2D_Draw(x[0], y[0], r, g, b, a, u[0], v[0], x[1], y[1], r, g, b, a, u[1], v[1], x[2], y[2], r, g, b, a, u[2], v[2],
                x[3], y[3], r, g, b, a, u[3], v[3]);
}

// Texture corners in the order top left, top right, bottom right, bottom left. The inset is a
// share of the image, not a fixed number of texels: at a width of 200, 0.01 is 2 texels.
const float kInsetU[4] = {0.01f, 0.99f, 0.99f, 0.01f};
const float kInsetV[4] = {0.01f, 0.01f, 0.99f, 0.99f};

}  // namespace

// ---- public functions ----
bool Image_Draw(const int* handle, float x, float y) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    int w = r->info.width, h = r->info.height;
    TextureStage0(r->texture);
    // The corners run round the outline from the top left, in step with the texture corners;
    // changing one order alone would twist or mirror the image.
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    // The plain draw uses the whole texture, without the inset of the coloured draws.
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    Quad(xs, ys, us, vs, 255, 255, 255, 255);
    return true;
}

bool Image_DrawColor(const int* handle, float x, float y, int red, int green, int blue, int alpha) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    int w = r->info.width, h = r->info.height;
    TextureStage0(r->texture);
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    Quad(xs, ys, kInsetU, kInsetV, red, green, blue, alpha);
    return true;
}

bool Image_DrawRotate(const int* handle, float centreX, float centreY, float degrees, float scaleX, float scaleY,
                      int red, int green, int blue, int alpha) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    // Half sizes, so the corners lie around the origin and turn about the centre. A negative scale
    // mirrors the image on that axis.
    float hw = r->info.width * 0.5f * scaleX, hh = r->info.height * 0.5f * scaleY;
    const float dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
    double t = degrees * 3.141592653589793 / 180.0;
    double c = std::cos(t), s = std::sin(t);
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        // Screen y grows downwards, so positive degrees turn clockwise. At 90 degrees a corner
        // offset of (-50, -20) becomes (20, -50), and the centre is added last. The cast drops the
        // fraction towards zero, so 12.7 becomes 12 and the corners sit on whole pixels.
        xs[i] = (float)(int)(dx[i] * c - dy[i] * s + centreX);
        ys[i] = (float)(int)(dx[i] * s + dy[i] * c + centreY);
    }
    TextureStage0(r->texture);
    Quad(xs, ys, kInsetU, kInsetV, red, green, blue, alpha);
    return true;
}

bool Image_DrawCorners(const int* handle, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       float u1, float v1, float u2, float v2, float u3, float v3, float u4, float v4, int red, int green,
                       int blue, int alpha) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    // Turns texture points from pixels into fractions: u 64 in an image 256 wide gives 0.25. A
    // size of 0 or less counts as 1, which avoids dividing by zero.
    float w = r->info.width > 0 ? (float)r->info.width : 1.0f, h = r->info.height > 0 ? (float)r->info.height : 1.0f;
    const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    const float us[4] = {u1 / w, u2 / w, u3 / w, u4 / w}, vs[4] = {v1 / h, v2 / h, v3 / h, v4 / h};
    TextureStage0(r->texture);
    Quad(xs, ys, us, vs, red, green, blue, alpha);
    return true;
}

bool Image_DrawRect(const int* handle, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    int red, int green, int blue, int alpha) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    // The inset texture corners are fixed, so the image is upright only when point 1 is the top
    // left and the others follow clockwise.
    const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    TextureStage0(r->texture);
    Quad(xs, ys, kInsetU, kInsetV, red, green, blue, alpha);
    return true;
}

#ifdef ZQ_GAME_BUILD
bool ImagePool2_DrawFlip(int index, float x, float y, bool flipHorizontal, bool flipVertical) {
    IMAGE_DATA* r = ImagePool2_Get(index);
    if (!r || !r->used) return false;
    float w = 0, h = 0;
    Image_DataSizeGet(r, &w, &h);
    if (Shell.device) {
        // Clamping stops sampling at one edge from wrapping round to the opposite one. The setting
        // is not put back, so later draws on stage 0 inherit it.
        Gfx_SamplerStateSet(Shell.device, 0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
        Gfx_SamplerStateSet(Shell.device, 0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    }
    TextureStage0(r->texture);
    // The 0.01 inset keeps the bilinear filter off the far edge's texels.
    float left = flipHorizontal ? 0.99f : 0.01f, right = flipHorizontal ? 0.01f : 0.99f;
    float top = flipVertical ? 0.99f : 0.01f, bottom = flipVertical ? 0.01f : 0.99f;
    const float qx[4] = {x, x + w, x + w, x};
    const float qy[4] = {y, y, y + h, y + h};
    // Mirroring swaps the texture ends while the screen corners stay put: with flipHorizontal the
    // left corners sample u 0.99 and the right ones 0.01.
    const float qu[4] = {left, right, right, left};
    const float qv[4] = {top, top, bottom, bottom};
    Quad(qx, qy, qu, qv, 255, 255, 255, 255);
    return true;
}

bool ImagePool2_Draw(int index, float x, float y) {
    ImagePool2_DrawFlip(index, x, y, false, false);
    return true;
}
#endif
