// The camera and the device transforms, the projection of world points to the screen, random numbers,
// and the library's own 3D maths: matrices with angles in degrees, vectors, quaternions, spherical and
// Catmull-Rom interpolation. The camera members (CameraEyeSet, ViewApply, WorldTo2D, RandomInt, ...) are
// members of `Library` (library.h); everything here is a free function without state.
// Conventions: row vectors (p x M), m[row][column], translation in the last row, A x B applies A first.
// Matrix rotations turn degrees into radians with 2 pi / 360; the quaternion axis-angle functions use
// 57.32 degrees per radian. Stored poses depend on both, so neither is "corrected" to the exact value.
// Vec3_Cross(out, a, b) and Vec3_Dot(a, b) are the device kit's (platform/gfxx/math.h).
#pragma once
#include "lib/core/library.h"
#include "platform/gfxx/math.h"

// Degrees per radian of the quaternion axis-angle functions.
inline constexpr float kQuatDegreesPerRadian = 57.32f;

// The device's projection: left-handed perspective with a vertical field of view in radians (the
// device restore sets pi/4, back-buffer aspect, 0.1, 65000). Nothing happens without a device.
void Projection_DeviceDefaultSet(float fovY, float aspect, float zNear, float zFar);

// ---- matrices (angles in degrees) ----
Mat4* Matrix_Copy(Mat4* out, const Mat4* m);
Mat4* Matrix_Identity(Mat4* out);
// The values row by row.
Mat4* Matrix_Set(Mat4* out, float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                 float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);
Mat4* Matrix_Translation(Mat4* out, float x, float y, float z);
Mat4* Matrix_Scaling(Mat4* out, float sx, float sy, float sz);
Mat4* Matrix_RotationX(Mat4* out, float degrees);
Mat4* Matrix_RotationY(Mat4* out, float degrees);
Mat4* Matrix_RotationZ(Mat4* out, float degrees);
// a x b; `out` may be a or b.
Mat4* Matrix_Multiply(Mat4* out, const Mat4* a, const Mat4* b);
// The world-matrix builder: Scaling(scale) x RotationX(angleX) x RotationY(angleY) x RotationZ(-angleZ)
// x Translation(position). Note the argument order of the angles (about Y first) and the negated z angle.
Mat4* Matrix_World(Mat4* out, const Vec3* position, float angleY, float angleX, float angleZ, const Vec3* scale);
// Scaling x Quaternion_ToMatrix(rotation) x Translation.
Mat4* Matrix_FromScaleRotTrans(Mat4* out, const Vec3* position, const Quat* rotation, const Vec3* scale);
// Crout LU decomposition with implicit partial pivoting; a zero pivot is taken as 1e-20, so a singular
// matrix gives huge (or infinite) elements rather than a failure.
Mat4* Matrix_Inverse(Mat4* out, const Mat4* m);
// Each element a + (b - a) x t.
Mat4* Matrix_Lerp(Mat4* out, const Mat4* a, const Mat4* b, float t);
// Projects onto the plane y = 0 along the direction (dx, dy, dz); a direction with dy = 0 (parallel to
// the plane) projects straight down instead.
Mat4* Matrix_Shadow(Mat4* out, float dx, float dy, float dz);

// ---- screen ----
// The world point under a screen point (client pixels of the rendered view) at a depth (0 the near plane),
// through the device's current viewport, projection, view and world transforms.
Vec3 ScreenToWorld(float x, float y, float depth);

// ---- vectors ----
// (v, 1) x m without dividing by w; `out` may be v.
Vec3* Vec3_Transform(Vec3* out, const Vec3* v, const Mat4* m);
// In place; a vector shorter than 1e-7 becomes (0, 0, 0).
Vec3* Vec3_Normalize(Vec3* v);
// In place: v += (x, y, z), v -= (x, y, z).
void Vec3_Add(Vec3* v, float x, float y, float z);
void Vec3_Sub(Vec3* v, float x, float y, float z);

// ---- quaternions (x, y, z, w) ----
Quat* Quaternion_Identity(Quat* out);
// half = degrees / 57.32 x 0.5; (axis x sin half, cos half); the axis is taken as given (not normalised).
Quat* Quaternion_FromAxisAngle(Quat* out, const Vec3* axis, float degrees);
Quat* Quaternion_FromAxisAngleRad(Quat* out, const Vec3* axis, float radians);
// The axis (x, y, z) / sin(half angle) and the angle in degrees (x 57.32); axis (0, 0, 0) and 0 degrees
// for no rotation (w = 1 or -1).
void Quaternion_ToAxisAngle(const Quat* q, Vec3* axis, float* degrees);
// The quaternion of a rotation matrix (in the convention of Quaternion_ToMatrix), w >= 0.
Quat* Quaternion_FromMatrix(Quat* out, const Mat4* m);
// m01 = 2(xy - wz), m02 = 2(xz + wy), m10 = 2(xy + wz), ...: the transpose of the device kit's
// Mat4_RotationQuaternion, which is what the library's bones and keys are stored in.
Mat4* Quaternion_ToMatrix(Mat4* out, const Quat* q);
// In place; a quaternion shorter than 1e-7 becomes the identity.
Quat* Quaternion_Normalize(Quat* q);
// (-x, -y, -z, w) / (x² + y² + z² + w²); the identity for a zero quaternion.
Quat* Quaternion_Inverse(Quat* out, const Quat* q);
// a becomes the normalised Hamilton product a b; b may be a.
Quat* Quaternion_Multiply(Quat* a, const Quat* b);
// q becomes q (v, 0), not normalised.
Quat* Quaternion_MulVector(Quat* q, const Vec3* v);
// Spherical interpolation from a (t = 0) to b (t = 1). When a and b lie in opposite half-spaces a is the
// one negated, so the result may be the negated quaternion of the same rotation (slerp of q and -q is -q).
Quat* Quaternion_Slerp(Quat* out, const Quat* a, const Quat* b, float t);

// The Catmull-Rom value between p1 (t = 0) and p2 (t = 1), p0 and p3 the keys before and after.
float CatmullRomInterpolate(float p0, float p1, float p2, float p3, float t);
