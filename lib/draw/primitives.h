// Immediate drawing: points, lines, boxes, triangles and quads in 2D screen space and in 3D, drawn at once
// from user memory on the device. 2D coordinates are base-screen pixels (1280 x 720) scaled to the window
// while ScreenScaling is on (the factors follow the window whenever the text font is made), and shifted
// onto the program screen in the studio's program mode. Colours are ints red, green, blue, alpha.
#pragma once
#include <cstdint>

// ---- types ----
// The 2D vertex: pre-transformed position, colour, texture coordinates (28 bytes).
struct VERTEX_2D { float x, y, z, rhw; uint32_t diffuse; float u, v; };
// The 3D vertex of triangles and quads (40 bytes); points and lines leave the specular word unused.
struct VERTEX_3D { float x, y, z, nx, ny, nz; uint32_t diffuse, specular; float u, v; };

// ---- public functions ----
// alpha << 24 | red << 16 | green << 8 | blue, each from its low 8 bits.
uint32_t Color_Pack(int r, int g, int b, int a);
// The same with each value clamped to 0..255 first.
uint32_t Color_PackClamped(int r, int g, int b, int a);

// The scale factors: window size in use / base size while ScreenScaling is 1, else 1 and 1.
void Draw2D_ScaleUpdate();
float Draw2D_ScaleX();
float Draw2D_ScaleY();
// True in the studio's program mode (the mode with the program-screen flag): 2D output is shifted.
bool Draw2D_ProgramScreen();
// Base-screen pixels to back-buffer pixels: scaled, then shifted onto the program screen.
void Draw2D_Transform(float x, float y, float* outX, float* outY);

void Point2D_DrawEx(float x, float y, int r, int g, int b, int a, float u, float v);
void Point2D_Draw(float x, float y, int r, int g, int b, int a);
void Line2D_DrawEx(float x1, float y1, int r1, int g1, int b1, int a1, float u1, float v1, float x2, float y2, int r2,
                   int g2, int b2, int a2, float u2, float v2);
void Line2D_Draw(float x1, float y1, float x2, float y2, int r, int g, int b, int a);
// The outline as four lines: top, right, bottom, left.
void Box2D_Draw(float left, float top, float right, float bottom, int r, int g, int b, int a);
void Triangle2D_Draw(float x1, float y1, int r1, int g1, int b1, int a1, float u1, float v1,
                     float x2, float y2, int r2, int g2, int b2, int a2, float u2, float v2,
                     float x3, float y3, int r3, int g3, int b3, int a3, float u3, float v3);
// A fan of two triangles (corners 0, 1, 2 and 0, 2, 3) in the current blend type; the blend type is 0
// afterwards.
void Quad2D_Draw(float x1, float y1, int r1, int g1, int b1, int a1, float u1, float v1,
                 float x2, float y2, int r2, int g2, int b2, int a2, float u2, float v2,
                 float x3, float y3, int r3, int g3, int b3, int a3, float u3, float v3,
                 float x4, float y4, int r4, int g4, int b4, int a4, float u4, float v4);

// 3D, in the current world transform. Points and lines are drawn unlit (lighting is on again after).
void Point3D_Draw(float x, float y, float z, int r, int g, int b, int a, float u, float v);
void Line3D_Draw(float x1, float y1, float z1, int r1, int g1, int b1, int a1, float u1, float v1,
                 float x2, float y2, float z2, int r2, int g2, int b2, int a2, float u2, float v2);
void Triangle3D_Draw(float x1, float y1, float z1, float nx1, float ny1, float nz1, int r1, int g1, int b1, int a1,
                     float u1, float v1,
                     float x2, float y2, float z2, float nx2, float ny2, float nz2, int r2, int g2, int b2, int a2,
                     float u2, float v2,
                     float x3, float y3, float z3, float nx3, float ny3, float nz3, int r3, int g3, int b3, int a3,
                     float u3, float v3);
void Quad3D_Draw(float x1, float y1, float z1, float nx1, float ny1, float nz1, int r1, int g1, int b1, int a1,
                 float u1, float v1,
                 float x2, float y2, float z2, float nx2, float ny2, float nz2, int r2, int g2, int b2, int a2,
                 float u2, float v2,
                 float x3, float y3, float z3, float nx3, float ny3, float nz3, int r3, int g3, int b3, int a3,
                 float u3, float v3,
                 float x4, float y4, float z4, float nx4, float ny4, float nz4, int r4, int g4, int b4, int a4,
                 float u4, float v4);

// The scale factors back to 1 (tests).
void Draw2D_TestReset();
