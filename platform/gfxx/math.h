// Vector, matrix and quaternion types in the device's conventions: left-handed, row vectors (v * M),
// matrices stored row by row (m[row][column]), translation in the fourth row.
// The helpers below are the device kit's maths: angles in radians, every function writes its result
// through `out` and returns it, `out` may be one of the inputs. A quaternion (x, y, z, w) turns a row
// vector the way its matrix from Mat4_RotationQuaternion does; Quat_Multiply(q1, q2) turns by q1 first.
#pragma once

struct Vec2 { float x, y; };
struct Vec3 { float x, y, z; };
struct Vec4 { float x, y, z, w; };
struct Quat { float x, y, z, w; };
struct Mat4 { float m[4][4]; };

struct GfxViewport;   // platform/gfx/gfx.h

inline constexpr float kMathPi = 3.141592654f;

// ---- vectors ----
float Vec2_Length(const Vec2* v);
float Vec3_Length(const Vec3* v);
float Vec3_LengthSq(const Vec3* v);
float Vec3_Dot(const Vec3* a, const Vec3* b);
Vec3* Vec3_Cross(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* Vec3_Add(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* Vec3_Subtract(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* Vec3_Scale(Vec3* out, const Vec3* v, float s);
Vec3* Vec3_Lerp(Vec3* out, const Vec3* a, const Vec3* b, float t);
// A vector shorter than 1e-7 gives the zero vector.
Vec3* Vec3_Normalize(Vec3* out, const Vec3* v);
// (v, 1) x m divided by the resulting w (not divided when w is 0).
Vec3* Vec3_TransformCoord(Vec3* out, const Vec3* v, const Mat4* m);
// (v, 0) x m: directions, no translation.
Vec3* Vec3_TransformNormal(Vec3* out, const Vec3* v, const Mat4* m);
// (v, 1) x m, all four components.
Vec4* Vec3_TransformVec4(Vec4* out, const Vec3* v, const Mat4* m);
Vec4* Vec4_Transform(Vec4* out, const Vec4* v, const Mat4* m);
// Catmull-Rom spline through p1 (t = 0) and p2 (t = 1).
Vec3* Vec3_CatmullRom(Vec3* out, const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3, float t);
// Object space to viewport: pixels in x and y, the viewport's depth range in z.
Vec3* Vec3_Project(Vec3* out, const Vec3* v, const GfxViewport* viewport, const Mat4* projection, const Mat4* view,
                   const Mat4* world);
// The inverse of Vec3_Project: a screen point and depth back to the space the world matrix maps from.
Vec3* Vec3_Unproject(Vec3* out, const Vec3* v, const GfxViewport* viewport, const Mat4* projection, const Mat4* view,
                     const Mat4* world);

// ---- matrices ----
Mat4* Mat4_Identity(Mat4* out);
bool Mat4_IsIdentity(const Mat4* m);
// a x b: a applies first.
Mat4* Mat4_Multiply(Mat4* out, const Mat4* a, const Mat4* b);
Mat4* Mat4_Transpose(Mat4* out, const Mat4* m);
float Mat4_Determinant(const Mat4* m);
// Null (and `out` untouched) when m is singular; `determinant` may be null.
Mat4* Mat4_Inverse(Mat4* out, float* determinant, const Mat4* m);
Mat4* Mat4_Translation(Mat4* out, float x, float y, float z);
Mat4* Mat4_Scaling(Mat4* out, float sx, float sy, float sz);
Mat4* Mat4_RotationX(Mat4* out, float radians);
Mat4* Mat4_RotationY(Mat4* out, float radians);
Mat4* Mat4_RotationZ(Mat4* out, float radians);
// About an axis through the origin (normalised here).
Mat4* Mat4_RotationAxis(Mat4* out, const Vec3* axis, float radians);
// Roll about z first, then pitch about x, then yaw about y.
Mat4* Mat4_RotationYawPitchRoll(Mat4* out, float yaw, float pitch, float roll);
Mat4* Mat4_RotationQuaternion(Mat4* out, const Quat* q);
// View looking from `eye` at `at` (+z forward, +x right, +y up).
Mat4* Mat4_LookAtLH(Mat4* out, const Vec3* eye, const Vec3* at, const Vec3* up);
// Projections to depth 0 at the near plane and 1 at the far plane.
Mat4* Mat4_PerspectiveFovLH(Mat4* out, float fovY, float aspect, float zNear, float zFar);
Mat4* Mat4_PerspectiveLH(Mat4* out, float width, float height, float zNear, float zFar);
Mat4* Mat4_OrthoLH(Mat4* out, float width, float height, float zNear, float zFar);
Mat4* Mat4_OrthoOffCenterLH(Mat4* out, float left, float right, float bottom, float top, float zNear, float zFar);

// ---- quaternions ----
Quat* Quat_Identity(Quat* out);
float Quat_Dot(const Quat* a, const Quat* b);
float Quat_Length(const Quat* q);
// A quaternion shorter than 1e-7 gives the identity.
Quat* Quat_Normalize(Quat* out, const Quat* q);
Quat* Quat_Conjugate(Quat* out, const Quat* q);
// Conjugate over the squared length; the identity for a zero quaternion.
Quat* Quat_Inverse(Quat* out, const Quat* q);
// The rotation q1 followed by q2 (the Hamilton product q2 q1).
Quat* Quat_Multiply(Quat* out, const Quat* q1, const Quat* q2);
// About an axis (normalised here).
Quat* Quat_RotationAxis(Quat* out, const Vec3* axis, float radians);
// The rotation part of m (any trace).
Quat* Quat_RotationMatrix(Quat* out, const Mat4* m);
Quat* Quat_RotationYawPitchRoll(Quat* out, float yaw, float pitch, float roll);
// Shortest-arc spherical interpolation; nearly equal ends interpolate linearly.
Quat* Quat_Slerp(Quat* out, const Quat* a, const Quat* b, float t);
