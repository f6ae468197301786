// Immediate drawing of points, lines, boxes, triangles and quads in 2D and 3D, from user memory on the
// device of the shell. Leans on the library object (ScreenScaling, the studio's modes and views), the
// shell (device, window and screen sizes), the fixed-function device and the blend types.
#include "lib/draw/primitives.h"

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/draw/blend.h"
#include "platform/gfx/fixed.h"

// ---- state ----
namespace {
// Factors applied to each 2D vertex by Draw2D_Transform. They are stored, so a new window size or
// ScreenScaling value has no effect until Draw2D_ScaleUpdate runs.
float g_scaleX = 1.0f, g_scaleY = 1.0f;

// XYZRHW marks positions as already in screen space, so the device neither transforms nor lights
// them. The flags must agree with VERTEX_2D: 16 bytes of position, 4 of colour and 8 of
// coordinates make 28.
constexpr uint32_t kFvf2D = GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
// Must agree with VERTEX_3D: 12 bytes of position, 12 of normal, 4 each for the two colours and 8
// of coordinates make 40.
constexpr uint32_t kFvf3D = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_SPECULAR | GFX_FVF_TEX1;
// Points and lines: position, normal, colour and coordinates, spaced as the full 3D vertex.
constexpr uint32_t kFvf3DLine = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

// ---- internal helpers ----
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Takes base-screen pixels and stores back-buffer pixels. With z 0 and rhw 1 there is no
// perspective. The colour is packed unclamped, so callers keep each part within 0 to 255.
VERTEX_2D V2(float x, float y, int r, int g, int b, int a, float u, float v) {
    VERTEX_2D out;
    Draw2D_Transform(x, y, &out.x, &out.y);
    out.z = 0;
    out.rhw = 1;
    out.diffuse = Color_Pack(r, g, b, a);
    out.u = u;
    out.v = v;
    return out;
}

// The specular word is 0, so it adds no highlight colour.
VERTEX_3D V3(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
    return VERTEX_3D{x, y, z, nx, ny, nz, colour, 0, u, v};
}

// The count is of primitives, not vertices: 1 for a line of two vertices, 2 for a fan of four.
// Without a device nothing is drawn.
void Draw(int type, int count, const void* vertices, int stride, uint32_t fvf) {
    GfxDevice* d = Shell.device;
    if (!d) return;
    Gfx_FvfSet(d, fvf);
    Gfx_DrawPrimitiveUP(d, type, count, vertices, stride);
}

// Points and lines carry zero normals, which lighting could not shade usefully, so they show their
// own colour. Lighting is switched on afterwards whatever it was before, so a caller that had it
// off must switch it off again.
void Unlit(int type, int count, const VERTEX_3D* vertices) {
    GfxDevice* d = Shell.device;
    if (!d) return;
    Gfx_RenderStateSet(d, GFX_RS_LIGHTING, 0);
    Draw(type, count, vertices, sizeof(VERTEX_3D), kFvf3DLine);
    Gfx_RenderStateSet(d, GFX_RS_LIGHTING, 1);
}

}  // namespace

// ---- public functions ----
uint32_t Color_Pack(int r, int g, int b, int a) {
    // The masks keep an out-of-range value from spilling into its neighbours, but it wraps: 256
    // becomes 0. Red 255, green 128, blue 0, alpha 255 gives 0xFFFF8000.
    return (uint32_t)(a & 0xFF) << 24 | (uint32_t)(r & 0xFF) << 16 | (uint32_t)(g & 0xFF) << 8 | (uint32_t)(b & 0xFF);
}

uint32_t Color_PackClamped(int r, int g, int b, int a) {
    return Color_Pack(Clamp255(r), Clamp255(g), Clamp255(b), Clamp255(a));
}

void Draw2D_ScaleUpdate() {
    if (ZQ.ScreenScaling == 1) {
        // A 1920 x 1080 window over the 1280 x 720 base gives 1.5 on both axes. The axes are
        // scaled separately, so a window of another shape stretches the picture. The cast keeps
        // the division from dropping its fraction.
        g_scaleX = (float)Shell.windowWidth / kBaseWidth;
        g_scaleY = (float)Shell.windowHeight / kBaseHeight;
    } else {
        g_scaleX = g_scaleY = 1.0f;
    }
}

float Draw2D_ScaleX() { return g_scaleX; }
float Draw2D_ScaleY() { return g_scaleY; }

bool Draw2D_ProgramScreen() {
    // The range is checked first because EditMode indexes the settings table; a mode outside it
    // counts as not being the program screen.
    return ZQ.EditMode >= 0 && ZQ.EditMode < kEditModeCount && ModeScreenSettings[ZQ.EditMode].programScreen;
}

void Draw2D_Transform(float x, float y, float* outX, float* outY) {
    *outX = x * g_scaleX;
    *outY = y * g_scaleY;
    // The shift comes after the scaling and is not scaled itself. It centres a 640 x 480 area and
    // adds the view's own centre: on a 1280 x 720 screen the first part is (320, 120). EditSubMode
    // is checked because it indexes the views.
    if (Draw2D_ProgramScreen() && ZQ.EditSubMode >= 0 && ZQ.EditSubMode < kEditModeCount) {
        const EDIT_VIEW& first = ZQ.EditViews[ZQ.EditSubMode][0];
        *outX += (Shell.screenWidth - 640) * 0.5f + first.centreX;
        *outY += (Shell.screenHeight - 480) * 0.5f + first.centreY;
    }
}

void Point2D_DrawEx(float x, float y, int r, int g, int b, int a, float u, float v) {
    VERTEX_2D p = V2(x, y, r, g, b, a, u, v);
    Draw(GFX_PT_POINTLIST, 1, &p, sizeof p, kFvf2D);
}

void Point2D_Draw(float x, float y, int r, int g, int b, int a) { Point2D_DrawEx(x, y, r, g, b, a, 0, 0); }

void Line2D_DrawEx(float x1, float y1, int r1, int g1, int b1, int a1, float u1, float v1, float x2, float y2, int r2,
                   int g2, int b2, int a2, float u2, float v2) {
    // Lines do not call Blend_Apply, so they are mixed by whatever blend states the device holds.
    VERTEX_2D l[2] = {V2(x1, y1, r1, g1, b1, a1, u1, v1), V2(x2, y2, r2, g2, b2, a2, u2, v2)};
    Draw(GFX_PT_LINELIST, 1, l, sizeof l[0], kFvf2D);
}

void Line2D_Draw(float x1, float y1, float x2, float y2, int r, int g, int b, int a) {
    Line2D_DrawEx(x1, y1, r, g, b, a, 0, 0, x2, y2, r, g, b, a, 0, 0);
}

void Box2D_Draw(float left, float top, float right, float bottom, int r, int g, int b, int a) {
    // Right and bottom are coordinates, not a width and height.
    Line2D_Draw(left, top, right, top, r, g, b, a);
    Line2D_Draw(right, top, right, bottom, r, g, b, a);
    Line2D_Draw(left, bottom, right, bottom, r, g, b, a);
    Line2D_Draw(left, top, left, bottom, r, g, b, a);
}

void Triangle2D_Draw(float x1, float y1, int r1, int g1, int b1, int a1, float u1, float v1,
                     float x2, float y2, int r2, int g2, int b2, int a2, float u2, float v2,
                     float x3, float y3, int r3, int g3, int b3, int a3, float u3, float v3) {
    // Like the lines, this neither applies nor resets the blend type; only the quad does.
    VERTEX_2D t[3] = {V2(x1, y1, r1, g1, b1, a1, u1, v1), V2(x2, y2, r2, g2, b2, a2, u2, v2),
                      V2(x3, y3, r3, g3, b3, a3, u3, v3)};
    Draw(GFX_PT_TRIANGLELIST, 1, t, sizeof t[0], kFvf2D);
}

void Quad2D_Draw(float x1, float y1, int r1, int g1, int b1, int a1, float u1, float v1,
                 float x2, float y2, int r2, int g2, int b2, int a2, float u2, float v2,
                 float x3, float y3, int r3, int g3, int b3, int a3, float u3, float v3,
                 float x4, float y4, int r4, int g4, int b4, int a4, float u4, float v4) {
    VERTEX_2D q[4] = {V2(x1, y1, r1, g1, b1, a1, u1, v1), V2(x2, y2, r2, g2, b2, a2, u2, v2),
                      V2(x3, y3, r3, g3, b3, a3, u3, v3), V2(x4, y4, r4, g4, b4, a4, u4, v4)};
    // Blend_TypeSet only stores the type, so it has to reach the device before the draw.
    Blend_Apply();
    // Both triangles share corner 1, so the corners must run round the outline; a crossed order
    // would fold the quad over itself.
    Draw(GFX_PT_TRIANGLEFAN, 2, q, sizeof q[0], kFvf2D);
    // A chosen type lasts for one quad. Applying alpha again also returns the device to it, which
    // later lines and triangles depend on since they set no blend states.
    Blend_TypeSet(BLEND_ALPHA);
    Blend_Apply();
}

void Point3D_Draw(float x, float y, float z, int r, int g, int b, int a, float u, float v) {
    // Points take the low 8 bits of each colour value, while Line3D_Draw clamps them.
    VERTEX_3D p = V3(x, y, z, 0, 0, 0, Color_Pack(r, g, b, a), u, v);
    Unlit(GFX_PT_POINTLIST, 1, &p);
}

void Line3D_Draw(float x1, float y1, float z1, int r1, int g1, int b1, int a1, float u1, float v1,
                 float x2, float y2, float z2, int r2, int g2, int b2, int a2, float u2, float v2) {
    VERTEX_3D l[2] = {V3(x1, y1, z1, 0, 0, 0, Color_PackClamped(r1, g1, b1, a1), u1, v1),
                      V3(x2, y2, z2, 0, 0, 0, Color_PackClamped(r2, g2, b2, a2), u2, v2)};
    Unlit(GFX_PT_LINELIST, 1, l);
}

void Triangle3D_Draw(float x1, float y1, float z1, float nx1, float ny1, float nz1, int r1, int g1, int b1, int a1,
                     float u1, float v1,
                     float x2, float y2, float z2, float nx2, float ny2, float nz2, int r2, int g2, int b2, int a2,
                     float u2, float v2,
                     float x3, float y3, float z3, float nx3, float ny3, float nz3, int r3, int g3, int b3, int a3,
                     float u3, float v3) {
    // Drawn with the lighting state the device already has, so the normals count while lighting is
    // on. Colours are not clamped here.
    VERTEX_3D t[3] = {V3(x1, y1, z1, nx1, ny1, nz1, Color_Pack(r1, g1, b1, a1), u1, v1),
                      V3(x2, y2, z2, nx2, ny2, nz2, Color_Pack(r2, g2, b2, a2), u2, v2),
                      V3(x3, y3, z3, nx3, ny3, nz3, Color_Pack(r3, g3, b3, a3), u3, v3)};
    Draw(GFX_PT_TRIANGLELIST, 1, t, sizeof t[0], kFvf3D);
}

void Quad3D_Draw(float x1, float y1, float z1, float nx1, float ny1, float nz1, int r1, int g1, int b1, int a1,
                 float u1, float v1,
                 float x2, float y2, float z2, float nx2, float ny2, float nz2, int r2, int g2, int b2, int a2,
                 float u2, float v2,
                 float x3, float y3, float z3, float nx3, float ny3, float nz3, int r3, int g3, int b3, int a3,
                 float u3, float v3,
                 float x4, float y4, float z4, float nx4, float ny4, float nz4, int r4, int g4, int b4, int a4,
                 float u4, float v4) {
    // The quad is split along the diagonal from corner 1 to corner 3. Both halves keep the same
    // winding, so culling treats them alike.
    Triangle3D_Draw(x1, y1, z1, nx1, ny1, nz1, r1, g1, b1, a1, u1, v1, x2, y2, z2, nx2, ny2, nz2, r2, g2, b2, a2, u2, v2,
                    x3, y3, z3, nx3, ny3, nz3, r3, g3, b3, a3, u3, v3);
    Triangle3D_Draw(x1, y1, z1, nx1, ny1, nz1, r1, g1, b1, a1, u1, v1, x3, y3, z3, nx3, ny3, nz3, r3, g3, b3, a3, u3, v3,
                    x4, y4, z4, nx4, ny4, nz4, r4, g4, b4, a4, u4, v4);
}

void Draw2D_TestReset() { g_scaleX = g_scaleY = 1.0f; }
