// Vector, matrix and quaternion types in the device's conventions: left-handed, row vectors (v * M),
// matrices stored row by row (m[row][column]), translation in the fourth row.
#pragma once

struct Vec2 { float x, y; };
struct Vec3 { float x, y, z; };
struct Vec4 { float x, y, z, w; };
struct Quat { float x, y, z, w; };
struct Mat4 { float m[4][4]; };
