// The device kit's maths: vectors, 4x4 matrices and quaternions in the device's conventions (row vectors,
// left-handed, radians). Leans on <cmath> only; the viewport record comes from platform/gfx.
#include "platform/gfxx/math.h"

#include <cmath>

#include "platform/gfx/gfx.h"

namespace {

// Below this length Vec3_Normalize and Quat_Normalize take the input as having no direction and
// return a fixed result (zero vector, identity quaternion) instead of dividing by almost nothing.
constexpr float kTinyLength = 1e-7f;

// Starting point for matrices that set their own diagonal. The perspective builders depend on
// m[3][3] staying 0, so that w becomes the view depth alone.
Mat4 Zero() {
    Mat4 r;
    for (auto& row : r.m)
        for (float& e : row) e = 0;
    return r;
}

}  // namespace

// ---- vectors ----

float Vec2_Length(const Vec2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }
float Vec3_Length(const Vec3* v) { return std::sqrt(Vec3_LengthSq(v)); }
float Vec3_LengthSq(const Vec3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
float Vec3_Dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// The result is built in a local first, so `out` may be `a` or `b`. Operand order sets the sign: x
// cross y, (1,0,0) and (0,1,0), gives (0,0,1), and swapping them gives (0,0,-1).
Vec3* Vec3_Cross(Vec3* out, const Vec3* a, const Vec3* b) {
    Vec3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

Vec3* Vec3_Add(Vec3* out, const Vec3* a, const Vec3* b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z};
    return out;
}

Vec3* Vec3_Subtract(Vec3* out, const Vec3* a, const Vec3* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
    return out;
}

Vec3* Vec3_Scale(Vec3* out, const Vec3* v, float s) {
    *out = {v->x * s, v->y * s, v->z * s};
    return out;
}

// `t` is not clamped: 0 gives `a`, 1 gives `b`, and values outside that range carry on along the
// line. From 2 to 6 at t = 0.25 the result is 2 + 4 * 0.25 = 3.
Vec3* Vec3_Lerp(Vec3* out, const Vec3* a, const Vec3* b, float t) {
    *out = {a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t};
    return out;
}

Vec3* Vec3_Normalize(Vec3* out, const Vec3* v) {
    float len = Vec3_Length(v);
    if (len < kTinyLength) {
        *out = {0, 0, 0};
        return out;
    }
    *out = {v->x / len, v->y / len, v->z / len};
    return out;
}

// Treats `v` as the row (x, y, z, 1), so row 3 of the matrix, the translation, is added whole. The
// w that comes out is not divided through; Vec3_TransformCoord does that.
Vec4* Vec3_TransformVec4(Vec4* out, const Vec3* v, const Mat4* m) {
    const auto& a = m->m;
    Vec4 r = {v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0] + a[3][0],
              v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1] + a[3][1],
              v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2] + a[3][2],
              v->x * a[0][3] + v->y * a[1][3] + v->z * a[2][3] + a[3][3]};
    *out = r;
    return out;
}

Vec3* Vec3_TransformCoord(Vec3* out, const Vec3* v, const Mat4* m) {
    Vec4 r;
    Vec3_TransformVec4(&r, v, m);
    // A point on the eye plane has no projection; leave it undivided rather than make infinities.
    float h = r.w != 0 ? 1.0f / r.w : 1.0f;
    *out = {r.x * h, r.y * h, r.z * h};
    return out;
}

// Treats `v` as a direction (w = 0), so row 3 is ignored and translation has no effect. The result
// is not renormalised, and the matrix is used as given: under uneven scaling a surface normal
// stays perpendicular only if the caller passes the inverse transpose.
Vec3* Vec3_TransformNormal(Vec3* out, const Vec3* v, const Mat4* m) {
    const auto& a = m->m;
    Vec3 r = {v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0], v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1],
              v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2]};
    *out = r;
    return out;
}

Vec4* Vec4_Transform(Vec4* out, const Vec4* v, const Mat4* m) {
    const auto& a = m->m;
    Vec4 r;
    float in[4] = {v->x, v->y, v->z, v->w};
    // Pointers to the result's fields let the loop address them by matrix column.
    float* o[4] = {&r.x, &r.y, &r.z, &r.w};
    for (int c = 0; c < 4; ++c) *o[c] = in[0] * a[0][c] + in[1] * a[1][c] + in[2] * a[2][c] + in[3] * a[3][c];
    *out = r;
    return out;
}

// Cubic Hermite curve from p1 (t = 0) to p2 (t = 1); p0 and p3 only shape the tangents.
Vec3* Vec3_CatmullRom(Vec3* out, const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    float h1 = 2 * t3 - 3 * t2 + 1, h2 = t3 - 2 * t2 + t, h3 = -2 * t3 + 3 * t2, h4 = t3 - t2;
    auto one = [&](float a, float b, float c, float d) {
        // Each tangent is the average of the two neighbouring steps, so m1 equals (c - a) / 2 and
        // consecutive segments meet with the same slope. For 0, 1, 2, 3 at t = 0.5 both tangents
        // are 1 and the weights are 0.5, 0.125, 0.5, -0.125, giving 1.5.
        float m1 = ((b - a) + (c - b)) * 0.5f, m2 = ((c - b) + (d - c)) * 0.5f;
        return h1 * b + h2 * m1 + h3 * c + h4 * m2;
    };
    Vec3 r = {one(p0->x, p1->x, p2->x, p3->x), one(p0->y, p1->y, p2->y, p3->y), one(p0->z, p1->z, p2->z, p3->z)};
    *out = r;
    return out;
}

// A null matrix counts as identity. With row vectors the matrices are joined in the order they
// act: world, view, projection.
Vec3* Vec3_Project(Vec3* out, const Vec3* v, const GfxViewport* viewport, const Mat4* projection, const Mat4* view,
                   const Mat4* world) {
    Mat4 m;
    Mat4_Identity(&m);
    if (world) Mat4_Multiply(&m, &m, world);
    if (view) Mat4_Multiply(&m, &m, view);
    if (projection) Mat4_Multiply(&m, &m, projection);
    Vec3 p;
    // After the divide by w, x and y run from -1 to 1 across the viewport. Screen y grows
    // downwards, hence the 1 - p.y: y = 1 lands on the top edge, and (0, 0) in a 640 x 480
    // viewport at the origin lands on (320, 240).
    Vec3_TransformCoord(&p, v, &m);
    *out = {viewport->x + (1.0f + p.x) * viewport->width * 0.5f, viewport->y + (1.0f - p.y) * viewport->height * 0.5f,
            viewport->minZ + p.z * (viewport->maxZ - viewport->minZ)};
    return out;
}

// Runs Vec3_Project backwards, so the matrices must be the same ones, joined in the same order,
// before the inverse is taken.
Vec3* Vec3_Unproject(Vec3* out, const Vec3* v, const GfxViewport* viewport, const Mat4* projection, const Mat4* view,
                     const Mat4* world) {
    Mat4 m, inverse;
    Mat4_Identity(&m);
    if (world) Mat4_Multiply(&m, &m, world);
    if (view) Mat4_Multiply(&m, &m, view);
    if (projection) Mat4_Multiply(&m, &m, projection);
    // A failed inverse leaves `inverse` unwritten, so it must not be used past this test.
    if (!Mat4_Inverse(&inverse, nullptr, &m)) {
        // No point maps there (a degenerate camera): the origin rather than garbage.
        *out = {0, 0, 0};
        return out;
    }
    float depthRange = viewport->maxZ - viewport->minZ;
    // Undoes the viewport mapping: in a 640 x 480 viewport at the origin, pixel (160, 120) becomes
    // (-0.5, 0.5). An empty width, height or depth range would divide by zero, so that coordinate
    // becomes 0 instead.
    Vec3 ndc = {viewport->width > 0 ? (v->x - viewport->x) * 2.0f / viewport->width - 1.0f : 0.0f,
                viewport->height > 0 ? 1.0f - (v->y - viewport->y) * 2.0f / viewport->height : 0.0f,
                depthRange != 0.0f ? (v->z - viewport->minZ) / depthRange : 0.0f};
    // The divide by w inside this call is what undoes the perspective; a plain multiply by the
    // inverse would not be enough.
    Vec3_TransformCoord(out, &ndc, &inverse);
    return out;
}

// ---- matrices ----

Mat4* Mat4_Identity(Mat4* out) {
    *out = Zero();
    out->m[0][0] = out->m[1][1] = out->m[2][2] = out->m[3][3] = 1;
    return out;
}

// Compares exactly, with no tolerance, so a product that is identity only up to rounding returns
// false.
bool Mat4_IsIdentity(const Mat4* m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m->m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// With row vectors the product applies `a` first, then `b`. The local result lets `out` be either
// operand, which Vec3_Project, Vec3_Unproject and Mat4_RotationYawPitchRoll rely on.
Mat4* Mat4_Multiply(Mat4* out, const Mat4* a, const Mat4* b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

// Needs the local copy: writing in place would overwrite elements still to be read when `out` is
// `m`.
Mat4* Mat4_Transpose(Mat4* out, const Mat4* m) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

namespace {

// Cofactor expansion in double precision: the adjugate's transpose lands in `adj`, the determinant is returned.
double Adjugate(const Mat4* src, double adj[4][4]) {
    double a[16];
    // Flattened row by row, so a[6] is m[1][2].
    for (int i = 0; i < 16; ++i) a[i] = src->m[i / 4][i % 4];
    // Each entry already sits where the inverse needs it: inv[1], row 0 column 1, is the signed
    // minor left by removing row 1 and column 0. Mat4_Inverse therefore only divides, with no
    // further transpose.
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] -
             a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] +
             a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] -
             a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] +
              a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] +
             a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] -
             a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] +
             a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] -
              a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
             a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] +
             a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] -
              a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] +
              a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
             a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
             a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
              a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    for (int i = 0; i < 16; ++i) adj[i / 4][i % 4] = inv[i];
    // Expands along the first source row, using the first column of `inv` as its cofactors.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

}  // namespace

float Mat4_Determinant(const Mat4* m) {
    double adj[4][4];
    return (float)Adjugate(m, adj);
}

// Returns null and leaves `out` untouched when there is no inverse. `out` may be `m`, since the
// adjugate is complete before the first write.
Mat4* Mat4_Inverse(Mat4* out, float* determinant, const Mat4* m) {
    double adj[4][4];
    double det = Adjugate(m, adj);
    // Written before the test, so callers get it on failure too. The narrowing can round a tiny
    // determinant to 0 even though the inverse succeeds, so judge success by the returned pointer.
    if (determinant) *determinant = (float)det;
    if (det == 0 || !std::isfinite(det)) return nullptr;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i][j] = (float)(adj[i][j] / det);
    return out;
}

// The offsets go in row 3, where Vec3_TransformVec4 adds them to the point.
Mat4* Mat4_Translation(Mat4* out, float x, float y, float z) {
    Mat4_Identity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

Mat4* Mat4_Scaling(Mat4* out, float sx, float sy, float sz) {
    *out = Zero();
    out->m[0][0] = sx;
    out->m[1][1] = sy;
    out->m[2][2] = sz;
    out->m[3][3] = 1;
    return out;
}

// A positive angle turns +y towards +z: at 90 degrees (0,1,0) picks out row 1 and becomes (0,0,1).
Mat4* Mat4_RotationX(Mat4* out, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    Mat4_Identity(out);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

// A positive angle turns +z towards +x, which is why the minus sign sits in row 0 here.
Mat4* Mat4_RotationY(Mat4* out, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    Mat4_Identity(out);
    out->m[0][0] = c;
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

// A positive angle turns +x towards +y.
Mat4* Mat4_RotationZ(Mat4* out, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    Mat4_Identity(out);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

// Rotation about any axis, with the same sense as the three single-axis builders: axis (0,0,1)
// gives exactly Mat4_RotationZ. The axis may have any length but needs a direction, since a zero
// axis leaves only the cosine on the diagonal.
Mat4* Mat4_RotationAxis(Mat4* out, const Vec3* axis, float radians) {
    Vec3 v;
    Vec3_Normalize(&v, axis);
    float c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    Mat4_Identity(out);
    out->m[0][0] = k * v.x * v.x + c;
    out->m[0][1] = k * v.x * v.y + s * v.z;
    out->m[0][2] = k * v.x * v.z - s * v.y;
    out->m[1][0] = k * v.x * v.y - s * v.z;
    out->m[1][1] = k * v.y * v.y + c;
    out->m[1][2] = k * v.y * v.z + s * v.x;
    out->m[2][0] = k * v.x * v.z + s * v.y;
    out->m[2][1] = k * v.y * v.z - s * v.x;
    out->m[2][2] = k * v.z * v.z + c;
    return out;
}

// Applies roll first, then pitch, then yaw. Changing the multiply order changes the orientation,
// and Quat_RotationYawPitchRoll must keep the same one.
Mat4* Mat4_RotationYawPitchRoll(Mat4* out, float yaw, float pitch, float roll) {
    Mat4 z, x, y;
    Mat4_RotationZ(&z, roll);
    Mat4_RotationX(&x, pitch);
    Mat4_RotationY(&y, yaw);
    Mat4_Multiply(out, &z, &x);
    return Mat4_Multiply(out, out, &y);
}

// Expects a unit quaternion, as nothing here divides by the length. For 90 degrees about z, z = w
// = 0.7071, so m[0][0] is 0 and m[0][1] is 1, matching Mat4_RotationZ.
Mat4* Mat4_RotationQuaternion(Mat4* out, const Quat* q) {
    float x = q->x, y = q->y, z = q->z, w = q->w;
    Mat4_Identity(out);
    out->m[0][0] = 1 - 2 * (y * y + z * z);
    out->m[0][1] = 2 * (x * y + z * w);
    out->m[0][2] = 2 * (x * z - y * w);
    out->m[1][0] = 2 * (x * y - z * w);
    out->m[1][1] = 1 - 2 * (x * x + z * z);
    out->m[1][2] = 2 * (y * z + x * w);
    out->m[2][0] = 2 * (x * z + y * w);
    out->m[2][1] = 2 * (y * z - x * w);
    out->m[2][2] = 1 - 2 * (x * x + y * y);
    return out;
}

Mat4* Mat4_LookAtLH(Mat4* out, const Vec3* eye, const Vec3* at, const Vec3* up) {
    Vec3 zaxis, xaxis, yaxis, d;
    // `eye` and `at` must differ, or there is no viewing direction.
    Vec3_Normalize(&zaxis, Vec3_Subtract(&d, at, eye));
    // `up` need not be perpendicular to the view but must not be parallel to it, or the cross
    // product vanishes. The y axis below needs no normalising, being the cross of two
    // perpendicular unit vectors.
    Vec3_Normalize(&xaxis, Vec3_Cross(&d, up, &zaxis));
    Vec3_Cross(&yaxis, &zaxis, &xaxis);
    Mat4_Identity(out);
    // The axes go in as columns, which makes this the inverse of the camera's own placement: it
    // takes world points into view space.
    out->m[0][0] = xaxis.x; out->m[0][1] = yaxis.x; out->m[0][2] = zaxis.x;
    out->m[1][0] = xaxis.y; out->m[1][1] = yaxis.y; out->m[1][2] = zaxis.y;
    out->m[2][0] = xaxis.z; out->m[2][1] = yaxis.z; out->m[2][2] = zaxis.z;
    // Moves the eye to the origin, measured along the view axes. An eye at (0,0,-5) looking at the
    // origin gets m[3][2] = 5, so the origin lies 5 in front.
    out->m[3][0] = -Vec3_Dot(&xaxis, eye);
    out->m[3][1] = -Vec3_Dot(&yaxis, eye);
    out->m[3][2] = -Vec3_Dot(&zaxis, eye);
    return out;
}

// `fovY` is the full vertical angle and `aspect` is width over height.
Mat4* Mat4_PerspectiveFovLH(Mat4* out, float fovY, float aspect, float zNear, float zFar) {
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    float xScale = yScale / aspect;
    *out = Zero();
    out->m[0][0] = xScale;
    out->m[1][1] = yScale;
    // With w set to z, depth runs from 0 at zNear to 1 at zFar. For 1 and 3 the terms are 1.5 and
    // -1.5: z = 1 gives 0 / 1 and z = 3 gives 3 / 3. The two planes must differ.
    out->m[2][2] = zFar / (zFar - zNear);
    out->m[2][3] = 1;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
    return out;
}

// `width` and `height` are the view's size at the near plane, so moving zNear changes the field of
// view. Depth maps as in Mat4_PerspectiveFovLH.
Mat4* Mat4_PerspectiveLH(Mat4* out, float width, float height, float zNear, float zFar) {
    *out = Zero();
    out->m[0][0] = 2 * zNear / width;
    out->m[1][1] = 2 * zNear / height;
    out->m[2][2] = zFar / (zFar - zNear);
    out->m[2][3] = 1;
    out->m[3][2] = zNear * zFar / (zNear - zFar);
    return out;
}

// w stays 1, so size does not change with depth. Depth is linear: for planes 1 and 5, z = 5 gives
// 1.25 - 0.25 = 1.
Mat4* Mat4_OrthoLH(Mat4* out, float width, float height, float zNear, float zFar) {
    Mat4_Identity(out);
    out->m[0][0] = 2 / width;
    out->m[1][1] = 2 / height;
    out->m[2][2] = 1 / (zFar - zNear);
    out->m[3][2] = zNear / (zNear - zFar);
    return out;
}

Mat4* Mat4_OrthoOffCenterLH(Mat4* out, float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4_Identity(out);
    out->m[0][0] = 2 / (right - left);
    out->m[1][1] = 2 / (top - bottom);
    out->m[2][2] = 1 / (zFar - zNear);
    // Shifts the middle of the range to 0: with left 0 and right 800 the scale is 0.0025 and the
    // shift -1, so x = 400 gives 0. A `bottom` greater than `top` turns y over, as for pixel
    // coordinates.
    out->m[3][0] = (left + right) / (left - right);
    out->m[3][1] = (top + bottom) / (bottom - top);
    out->m[3][2] = zNear / (zNear - zFar);
    return out;
}

// ---- quaternions ----

Quat* Quat_Identity(Quat* out) {
    *out = {0, 0, 0, 1};
    return out;
}

float Quat_Dot(const Quat* a, const Quat* b) { return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w; }
float Quat_Length(const Quat* q) { return std::sqrt(Quat_Dot(q, q)); }

Quat* Quat_Normalize(Quat* out, const Quat* q) {
    float len = Quat_Length(q);
    if (len < kTinyLength) return Quat_Identity(out);
    *out = {q->x / len, q->y / len, q->z / len, q->w / len};
    return out;
}

// Equals the inverse only for a unit quaternion; Quat_Inverse handles other lengths.
Quat* Quat_Conjugate(Quat* out, const Quat* q) {
    *out = {-q->x, -q->y, -q->z, q->w};
    return out;
}

Quat* Quat_Inverse(Quat* out, const Quat* q) {
    // This is the squared length, which is the right divisor: (0,0,0,2) gives n = 4 and w = 0.5,
    // and the product is 1.
    float n = Quat_Dot(q, q);
    if (n <= 0) return Quat_Identity(out);
    *out = {-q->x / n, -q->y / n, -q->z / n, q->w / n};
    return out;
}

// Rotates by `q1` first, then `q2`, the same order as Mat4_Multiply on their matrices.
Quat* Quat_Multiply(Quat* out, const Quat* q1, const Quat* q2) {
    const Quat& a = *q2;   // Hamilton product a b with a = q2, b = q1
    const Quat& b = *q1;
    // `a` and `b` still refer to the inputs, so all four components are worked out before `out`,
    // which may be one of them, is written.
    Quat r = {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    *out = r;
    return out;
}

Quat* Quat_RotationAxis(Quat* out, const Vec3* axis, float radians) {
    Vec3 v;
    Vec3_Normalize(&v, axis);
    // Quaternions carry half the angle: a 180 degree turn about z is (0,0,1,0).
    float s = std::sin(radians * 0.5f);
    *out = {v.x * s, v.y * s, v.z * s, std::cos(radians * 0.5f)};
    return out;
}

// Expects a pure rotation in the upper 3x3, as scaling would spoil the square roots. Each branch
// solves for a component known to be large, so the divisor `s` stays well away from 0.
Quat* Quat_RotationMatrix(Quat* out, const Mat4* mat) {
    const auto& m = mat->m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    Quat r;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;   // 4 w
        r.w = 0.25f * s;
        r.x = (m[1][2] - m[2][1]) / s;
        r.y = (m[2][0] - m[0][2]) / s;
        r.z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        // Half turns end up in these branches, where w is near 0 and useless as a divisor. For 180
        // degrees about x the diagonal is 1, -1, -1, so s = 4, x = 1 and w = 0.
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;   // 4 x
        r.x = 0.25f * s;
        r.w = (m[1][2] - m[2][1]) / s;
        r.y = (m[0][1] + m[1][0]) / s;
        r.z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] >= m[2][2]) {
        float s = std::sqrt(1.0f - m[0][0] + m[1][1] - m[2][2]) * 2;   // 4 y
        r.y = 0.25f * s;
        r.w = (m[2][0] - m[0][2]) / s;
        r.x = (m[0][1] + m[1][0]) / s;
        r.z = (m[1][2] + m[2][1]) / s;
    } else {
        float s = std::sqrt(1.0f - m[0][0] - m[1][1] + m[2][2]) * 2;   // 4 z
        r.z = 0.25f * s;
        r.w = (m[0][1] - m[1][0]) / s;
        r.x = (m[0][2] + m[2][0]) / s;
        r.y = (m[1][2] + m[2][1]) / s;
    }
    *out = r;
    return out;
}

// The written-out product of the three single-axis quaternions, in the roll, pitch, yaw order of
// Mat4_RotationYawPitchRoll.
Quat* Quat_RotationYawPitchRoll(Quat* out, float yaw, float pitch, float roll) {
    float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    *out = {cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr, cy * cp * cr + sy * sp * sr};
    return out;
}

// Expects unit quaternions, since their dot product is used as the cosine of the angle between
// them.
Quat* Quat_Slerp(Quat* out, const Quat* a, const Quat* b, float t) {
    Quat to = *b;
    float c = Quat_Dot(a, b);
    // A quaternion and its negative are the same rotation, so flipping one end makes the path take
    // the shorter way round.
    if (c < 0) {
        c = -c;
        to = {-to.x, -to.y, -to.z, -to.w};
    }
    float sa, sb;
    // Nearly equal ends would divide by a sine close to 0, and rounding could push `c` past 1,
    // where acos has no value. Over so small an angle a straight blend is almost the same.
    if (c > 0.9999f) {
        sa = 1 - t;
        sb = t;
    } else {
        float omega = std::acos(c);
        float so = std::sin(omega);
        sa = std::sin((1 - t) * omega) / so;
        sb = std::sin(t * omega) / so;
    }
    *out = {sa * a->x + sb * to.x, sa * a->y + sb * to.y, sa * a->z + sb * to.z, sa * a->w + sb * to.w};
    return out;
}
