// The camera (LibData.Eye, Target, Up) and the device transforms, the projection of world points to the
// screen and to the 2D overlay, the shadow colour, random numbers, and the library's 3D maths.
// Leans on the device kit's maths (platform/gfxx/math.h) and transform table (platform/gfx/transform.h);
// the device is the shell's.
#include "lib/core/camera.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "lib/core/shell.h"
#include "lib/core/library.h"
#include "platform/gfx/transform.h"

namespace {

constexpr float kPi = 3.141592654f;

// Degrees to radians as the matrix rotations do it: 2 pi / (360 / angle), which is 0 for angle 0.
float MatrixRadians(float degrees) {
    if (degrees == 0) return 0;
    // 90 degrees gives 360 / 90 = 4, then 2 pi / 4 = 1.5708. Multiplying by pi / 180 instead could
    // round differently in the last bits.
    return kPi * 2.0f / (360.0f / degrees);
}

Mat4 DeviceTransform(int kind) {
    Mat4 m;
    // Without a device, or when the query fails, the identity stands in, so the getters below
    // return a usable matrix in either case.
    if (!Shell.device || Gfx_TransformGet(Shell.device, kind, &m) != GFX_OK) Matrix_Identity(&m);
    return m;
}

// The Hamilton product a b.
Quat Product(const Quat& a, const Quat& b) {
    // Components are in x, y, z, w order, and i times j gives k: (1,0,0,0) by (0,1,0,0) has z =
    // a.x * b.y = 1. The result is returned by value, so a caller may assign it over one of the
    // operands.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

}  // namespace

// ---- camera and transforms ----

void Library::CameraEyeSet(float x, float y, float z) {
    LibData.Eye = {x, y, z};
    // The view is rebuilt at once from the new eye and the old target, so moving both applies it
    // twice and the second call gives the final view.
    ViewApply();
}

void Library::CameraTargetSet(float x, float y, float z) {
    LibData.Target = {x, y, z};
    ViewApply();
}

Vec3 Library::CameraEyeGet() { return LibData.Eye; }
Vec3 Library::CameraTargetGet() { return LibData.Target; }

void Library::ViewApply() {
    // Eye, Target and Up stay in LibData without a device, so a later call can still apply them.
    // Code that changes LibData.Up directly has to call this for the change to reach the device.
    if (!Shell.device) return;
    Mat4 view;
    Mat4_LookAtLH(&view, &LibData.Eye, &LibData.Target, &LibData.Up);
    Gfx_TransformSet(Shell.device, GFX_TS_VIEW, &view);
}

Mat4 Library::ProjectionGet() { return DeviceTransform(GFX_TS_PROJECTION); }
Mat4 Library::ViewGet() { return DeviceTransform(GFX_TS_VIEW); }
Mat4 Library::WorldGet() { return DeviceTransform(GFX_TS_WORLD); }

Mat4 Library::WorldViewProjGet() {
    Mat4 world = WorldGet(), view = ViewGet(), projection = ProjectionGet(), m;
    // World comes first, then view, then projection, since row vectors meet the leftmost matrix
    // first.
    Matrix_Multiply(&m, &world, &view);
    return *Matrix_Multiply(&m, &m, &projection);
}

Vec3 Library::WorldToScreen(Vec3 point) {
    if (!Shell.device) return {0, 0, 0};
    GfxViewport viewport;
    Gfx_ViewportGet(Shell.device, &viewport);
    // The point goes through whatever world transform the device holds now, so it is a true world
    // position only while that is the identity. WorldTo2D sets the identity itself.
    Mat4 projection = ProjectionGet(), view = ViewGet(), world = WorldGet();
    Vec3 out;
    Vec3_Project(&out, &point, &viewport, &projection, &view, &world);
    return out;
}

Vec3 ScreenToWorld(float x, float y, float depth) {
    if (!Shell.device) return {0, 0, 0};
    GfxViewport viewport;
    Gfx_ViewportGet(Shell.device, &viewport);
    Mat4 projection = ZQ.ProjectionGet(), view = ZQ.ViewGet(), world = ZQ.WorldGet();
    Vec3 screen = {x, y, depth}, out;
    // The reverse of WorldToScreen, with the same viewport and transforms; a point survives the
    // round trip only if none of them changes in between.
    Vec3_Unproject(&out, &screen, &viewport, &projection, &view, &world);
    return out;
}

Vec3 Library::WorldTo2D(float x, float y, float z) {
    if (!Shell.device) return {0, 0, 0};
    Mat4 identity;
    // This stays set on the device after the call, so anything drawn next that needs another world
    // matrix must set it again. It is also why the product below leaves the world matrix out.
    Gfx_TransformSet(Shell.device, GFX_TS_WORLD, Matrix_Identity(&identity));
    Mat4 view = ViewGet(), projection = ProjectionGet(), m;
    Matrix_Multiply(&m, &view, &projection);
    const auto& a = m.m;
    GfxViewport viewport;
    Gfx_ViewportGet(Shell.device, &viewport);

    // A point on the eye plane has no screen position; it lands in the middle rather than at infinity.
    float w = x * a[0][3] + y * a[1][3] + z * a[2][3] + a[3][3];
    float h = w != 0 ? 1.0f / w : 0.0f;
    // Maps -1..1 to 0..width: x / w = 0.5 on an 800-wide viewport gives 1.5 * 800 / 2 = 600. The y
    // line flips the axis, as screen y grows downwards: 0.5 on a height of 600 gives 150.
    float sx = (h * (x * a[0][0] + y * a[1][0] + z * a[2][0] + a[3][0]) + 1.0f) * viewport.width / 2;
    float sy = (1.0f - h * (x * a[0][1] + y * a[1][1] + z * a[2][1] + a[3][1])) * viewport.height / 2;
    // Turns window pixels into the overlay's base size; in a window twice kBaseWidth wide, x is
    // halved. A window side of 0 leaves its coordinate unscaled rather than dividing by zero.
    if (ScreenScaling == 1) {
        int ww = WindowWidthGet(), wh = WindowHeightGet();
        if (ww > 0) sx *= (float)kBaseWidth / ww;
        if (wh > 0) sy *= (float)kBaseHeight / wh;
    }
    // The third value is the clip-space z before division by w, not a 0..1 depth. x and y are not
    // clamped to the screen, and a point behind the eye still gets a position, so callers must
    // judge visibility themselves.
    return {sx, sy, x * a[0][2] + y * a[1][2] + z * a[2][2] + a[3][2]};
}

void Library::ShadowColorSet(float r, float g, float b, float a) {
    LibData.ShadowColor[0] = r;
    LibData.ShadowColor[1] = g;
    LibData.ShadowColor[2] = b;
    LibData.ShadowColor[3] = a;
}

void Library::ShadowColorGet(float* r, float* g, float* b, float* a) {
    // Each output may be null when the caller does not want that channel.
    if (r) *r = LibData.ShadowColor[0];
    if (g) *g = LibData.ShadowColor[1];
    if (b) *b = LibData.ShadowColor[2];
    if (a) *a = LibData.ShadowColor[3];
}

// ---- random numbers (the C library generator, seeded by LibInit) ----

int Library::RandomInt(int n) {
    // The result is 0..n-1; the test also keeps the remainder from dividing by zero.
    if (n <= 0) return 0;
    return std::rand() % n;
}

float Library::RandomFloat(float x) {
    // Written as a negation so that NaN returns 0 as well.
    if (!(x > 0)) return 0;
    float thousandths = std::trunc(x * 1000.0f);
    // Converting a float outside the int range is undefined, so large values are capped first.
    // INT_MAX as a float rounds up to 2147483648, hence the >= rather than >.
    int range = thousandths >= (float)INT_MAX ? INT_MAX : (int)thousandths;
    // Anything below 0.001 truncates to a range of 0, which cannot be a divisor.
    if (range <= 0) return 0;
    // The result is a whole number of thousandths below x: for x = 2.5 the range is 2500 and the
    // values run from 0 to 2.499.
    return (float)((std::rand() % range) * 0.001);
}

void Projection_DeviceDefaultSet(float fovY, float aspect, float zNear, float zFar) {
    if (!Shell.device) return;
    Mat4 projection;
    Mat4_PerspectiveFovLH(&projection, fovY, aspect, zNear, zFar);
    Gfx_TransformSet(Shell.device, GFX_TS_PROJECTION, &projection);
}

// ---- matrices ----

Mat4* Matrix_Copy(Mat4* out, const Mat4* m) {
    *out = *m;
    return out;
}

Mat4* Matrix_Identity(Mat4* out) { return Mat4_Identity(out); }

Mat4* Matrix_Set(Mat4* out, float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                 float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33) {
    *out = {{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}};
    return out;
}

Mat4* Matrix_Translation(Mat4* out, float x, float y, float z) { return Mat4_Translation(out, x, y, z); }
Mat4* Matrix_Scaling(Mat4* out, float sx, float sy, float sz) { return Mat4_Scaling(out, sx, sy, sz); }
Mat4* Matrix_RotationX(Mat4* out, float degrees) { return Mat4_RotationX(out, MatrixRadians(degrees)); }
Mat4* Matrix_RotationY(Mat4* out, float degrees) { return Mat4_RotationY(out, MatrixRadians(degrees)); }
Mat4* Matrix_RotationZ(Mat4* out, float degrees) { return Mat4_RotationZ(out, MatrixRadians(degrees)); }
Mat4* Matrix_Multiply(Mat4* out, const Mat4* a, const Mat4* b) { return Mat4_Multiply(out, a, b); }

Mat4* Matrix_World(Mat4* out, const Vec3* position, float angleY, float angleX, float angleZ, const Vec3* scale) {
    Mat4 m, r;
    // Scaling goes first so it acts along the model's own axes, and translation last so the
    // position is neither scaled nor turned. Each step multiplies into m itself, which relies on
    // Matrix_Multiply accepting its output as an operand; r is scratch for one factor at a time.
    Matrix_Scaling(&m, scale->x, scale->y, scale->z);
    Matrix_Multiply(&m, &m, Matrix_RotationX(&r, angleX));
    Matrix_Multiply(&m, &m, Matrix_RotationY(&r, angleY));
    Matrix_Multiply(&m, &m, Matrix_RotationZ(&r, -angleZ));
    Matrix_Multiply(&m, &m, Matrix_Translation(&r, position->x, position->y, position->z));
    *out = m;
    return out;
}

Mat4* Matrix_FromScaleRotTrans(Mat4* out, const Vec3* position, const Quat* rotation, const Vec3* scale) {
    Mat4 m, r;
    Matrix_Scaling(&m, scale->x, scale->y, scale->z);
    // The rotation has to come from this library's Quaternion_ToMatrix; the device kit's
    // transposed matrix would turn the model the opposite way.
    Matrix_Multiply(&m, &m, Quaternion_ToMatrix(&r, rotation));
    Matrix_Multiply(&m, &m, Matrix_Translation(&r, position->x, position->y, position->z));
    *out = m;
    return out;
}

Mat4* Matrix_Inverse(Mat4* out, const Mat4* src) {
    constexpr int n = 4;
    constexpr float kTiny = 1e-20f;
    // The elimination destroys its input, so it works on a copy; src stays intact and out may be
    // the same matrix.
    float a[n][n];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i][j] = src->m[i][j];

    // Implicit pivoting: each row weighed by the inverse of its largest element. A row of zeros has no
    // scale; weigh it by 1 so the zero pivot below takes over instead of a division by zero.
    float scale[n];
    // index[j] records which row was swapped into place j, so the solve below can repeat the swaps
    // on the right-hand side.
    int index[n];
    for (int i = 0; i < n; ++i) {
        float big = 0;
        for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(a[i][j]));
        scale[i] = big != 0 ? 1.0f / big : 1.0f;
    }
    // Works in place, column by column. Afterwards the diagonal and everything above it hold U,
    // and the elements below hold L, whose diagonal of ones is implied and not stored.
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0;
        int imax = j;
        // These rows are reduced by the columns already done, and the one with the largest weighed
        // value becomes the pivot. On a tie the later row wins, so changing >= to > could change
        // the rounding of results.
        for (int i = j; i < n; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            float weighed = scale[i] * std::fabs(sum);
            if (weighed >= big) {
                big = weighed;
                imax = i;
            }
        }
        if (j != imax) {
            // The whole row moves, including the part of L already worked out, so both factors
            // stay consistent with the recorded order.
            for (int k = 0; k < n; ++k) std::swap(a[imax][k], a[j][k]);
            // A one-way copy is enough: row j is finished and its scale is not read again.
            scale[imax] = scale[j];
        }
        index[j] = imax;
        // Stored back into a, because the back substitution divides by the same element.
        if (a[j][j] == 0) a[j][j] = kTiny;
        if (j != n - 1) {
            float inv = 1.0f / a[j][j];
            for (int i = j + 1; i < n; ++i) a[i][j] *= inv;
        }
    }

    Mat4 r;
    // Solves src times x = unit vector once per column; each solution is that column of the
    // inverse.
    for (int col = 0; col < n; ++col) {
        float b[n] = {0, 0, 0, 0};
        b[col] = 1;
        // The first row with a nonzero value. Earlier rows would add only zero terms to the sum,
        // so they are skipped.
        int first = -1;
        for (int i = 0; i < n; ++i) {
            // Repeats the recorded row swaps in their original order while substituting forward
            // through L. No division is needed, as L has ones on its diagonal.
            int ip = index[i];
            float sum = b[ip];
            b[ip] = b[i];
            if (first >= 0)
                for (int k = first; k < i; ++k) sum -= a[i][k] * b[k];
            else if (sum != 0)
                first = i;
            b[i] = sum;
        }
        // Runs from the last row up, since each unknown depends on those after it.
        for (int i = n - 1; i >= 0; --i) {
            float sum = b[i];
            for (int k = i + 1; k < n; ++k) sum -= a[i][k] * b[k];
            b[i] = sum / a[i][i];
        }
        for (int i = 0; i < n; ++i) r.m[i][col] = b[i];
    }
    *out = r;
    return out;
}

Mat4* Matrix_Lerp(Mat4* out, const Mat4* a, const Mat4* b, float t) {
    // Built aside so out may be a or b. Blending elements does not keep a rotation rigid: halfway
    // between 0 and 180 degrees about z, the x and y axes shrink to zero. Quaternion_Slerp is the
    // one for turning.
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = a->m[i][j] + (b->m[i][j] - a->m[i][j]) * t;
    *out = r;
    return out;
}

Mat4* Matrix_Shadow(Mat4* out, float dx, float dy, float dz) {
    Matrix_Identity(out);
    out->m[1][1] = 0;
    if (dy != 0) {
        // Slides x and z along the direction until y reaches 0. For direction (1, -2, 0) the
        // factor is 0.5, so the point (0, 4, 0) lands at (2, 0, 0). The length of the direction
        // does not matter, only its ratios.
        out->m[1][0] = -dx / dy;
        out->m[1][2] = -dz / dy;
    }
    return out;
}

// ---- vectors ----

Vec3* Vec3_Transform(Vec3* out, const Vec3* v, const Mat4* m) {
    Vec4 r;
    Vec3_TransformVec4(&r, v, m);
    *out = {r.x, r.y, r.z};
    return out;
}

// The two-argument call is the device kit's overload, so this does not call itself.
Vec3* Vec3_Normalize(Vec3* v) { return Vec3_Normalize(v, v); }

void Vec3_Add(Vec3* v, float x, float y, float z) {
    v->x += x;
    v->y += y;
    v->z += z;
}

void Vec3_Sub(Vec3* v, float x, float y, float z) {
    v->x -= x;
    v->y -= y;
    v->z -= z;
}

// ---- quaternions ----

Quat* Quaternion_Identity(Quat* out) { return Quat_Identity(out); }

Quat* Quaternion_FromAxisAngle(Quat* out, const Vec3* axis, float degrees) {
    // 90 degrees becomes 1.5701 rather than 1.5708. Quaternion_ToAxisAngle multiplies by the same
    // constant, so an angle survives the round trip; change both or neither.
    return Quaternion_FromAxisAngleRad(out, axis, degrees / kQuatDegreesPerRadian);
}

Quat* Quaternion_FromAxisAngleRad(Quat* out, const Vec3* axis, float radians) {
    float half = radians * 0.5f;
    float s = std::sin(half);
    *out = {axis->x * s, axis->y * s, axis->z * s, std::cos(half)};
    return out;
}

void Quaternion_ToAxisAngle(const Quat* q, Vec3* axis, float* degrees) {
    // A w a rounding step outside -1..1 would give no angle at all; and at w = -1 (a whole turn) the
    // axis would be divided by a sine that is only rounding noise.
    float w = std::fmax(-1.0f, std::fmin(1.0f, q->w));
    // acos gives 0..pi, so the angle is 0..2 pi. For a unit quaternion, s is the length of (x, y,
    // z), and dividing by it gives a unit axis. With w = 0 the angle is pi, reported as about
    // 180.08 degrees.
    float angle = 2.0f * std::acos(w);
    float s = std::sin(angle * 0.5f);
    if (angle != 0 && std::fabs(s) >= 1e-7f) {
        *axis = {q->x / s, q->y / s, q->z / s};
        *degrees = angle * kQuatDegreesPerRadian;
    } else {
        *axis = {0, 0, 0};
        *degrees = 0;
    }
}

Quat* Quaternion_FromMatrix(Quat* out, const Mat4* mat) {
    const auto& m = mat->m;
    // With m[3][3] = 1 the sum is 4 w², so s is 2w; the identity gives 4, s = 2 and w = 1. Each
    // off-diagonal difference below is 4w times one component, so dividing by 2s leaves that
    // component.
    float trace = m[0][0] + m[1][1] + m[2][2] + m[3][3];
    Quat r;
    if (trace > 1e-4f) {
        float s = std::sqrt(trace);
        r.w = s / 2;
        r.x = (m[2][1] - m[1][2]) / (2 * s);
        r.y = (m[0][2] - m[2][0]) / (2 * s);
        r.z = (m[1][0] - m[0][1]) / (2 * s);
    } else {
        // Half-turn rotations have no usable trace (the root of zero, or of a small negative number
        // after rounding): take the root from the largest diagonal element instead.
        float one = m[3][3];
        // A half turn about x has the diagonal 1, -1, -1: axis 0 is chosen, d = 1 + 1 + 1 + 1 = 4,
        // s = 2, and x = 1 with w = 0. Starting from the largest component keeps the divisor well
        // away from zero.
        int axis = m[0][0] >= m[1][1] && m[0][0] >= m[2][2] ? 0 : m[1][1] >= m[2][2] ? 1 : 2;
        float d = axis == 0 ? one + m[0][0] - m[1][1] - m[2][2]
                : axis == 1 ? one - m[0][0] + m[1][1] - m[2][2]
                            : one - m[0][0] - m[1][1] + m[2][2];
        float s = d > 0 ? std::sqrt(d) : 0.0f;
        if (s < 1e-7f) {
            Quat_Identity(&r);   // no rotation in it at all (a zero or flattened matrix)
        } else if (axis == 0) {
            // Here s is twice the chosen component. The sums of mirrored elements give the other
            // two, and the difference gives w.
            r.x = s / 2;
            r.w = (m[2][1] - m[1][2]) / (2 * s);
            r.y = (m[0][1] + m[1][0]) / (2 * s);
            r.z = (m[0][2] + m[2][0]) / (2 * s);
        } else if (axis == 1) {
            r.y = s / 2;
            r.w = (m[0][2] - m[2][0]) / (2 * s);
            r.x = (m[0][1] + m[1][0]) / (2 * s);
            r.z = (m[1][2] + m[2][1]) / (2 * s);
        } else {
            r.z = s / 2;
            r.w = (m[1][0] - m[0][1]) / (2 * s);
            r.x = (m[0][2] + m[2][0]) / (2 * s);
            r.y = (m[1][2] + m[2][1]) / (2 * s);
        }
        // A quaternion and its negation are the same rotation; this picks the one whose w is not
        // negative.
        if (r.w < 0) r = {-r.x, -r.y, -r.z, -r.w};
    }
    *out = r;
    return out;
}

Mat4* Quaternion_ToMatrix(Mat4* out, const Quat* q) {
    // The formulas hold for a unit quaternion; another length distorts the matrix instead of just
    // scaling it. A quarter turn about z gives m01 = -1 and m10 = 1, so the row vector (1, 0, 0)
    // goes to (0, -1, 0).
    float x = q->x, y = q->y, z = q->z, w = q->w;
    Matrix_Identity(out);
    out->m[0][0] = 1 - 2 * (y * y + z * z);
    out->m[0][1] = 2 * (x * y - w * z);
    out->m[0][2] = 2 * (x * z + w * y);
    out->m[1][0] = 2 * (x * y + w * z);
    out->m[1][1] = 1 - 2 * (x * x + z * z);
    out->m[1][2] = 2 * (y * z - w * x);
    out->m[2][0] = 2 * (x * z - w * y);
    out->m[2][1] = 2 * (y * z + w * x);
    out->m[2][2] = 1 - 2 * (x * x + y * y);
    return out;
}

Quat* Quaternion_Normalize(Quat* q) { return Quat_Normalize(q, q); }

Quat* Quaternion_Inverse(Quat* out, const Quat* q) { return Quat_Inverse(out, q); }

Quat* Quaternion_Multiply(Quat* a, const Quat* b) {
    *a = Product(*a, *b);
    // Normalising stops rounding from building up over a chain of products. For unit quaternions
    // the result turns by a first and then by b, matching Matrix_Multiply of their
    // Quaternion_ToMatrix matrices.
    return Quaternion_Normalize(a);
}

Quat* Quaternion_MulVector(Quat* q, const Vec3* v) {
    *q = Product(*q, Quat{v->x, v->y, v->z, 0});
    return q;
}

Quat* Quaternion_Slerp(Quat* out, const Quat* qa, const Quat* qb, float t) {
    Quat a = *qa, b = *qb;
    // For unit quaternions this is the cosine of the angle between them, and it is not negative
    // after the flip below.
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (c < 0) {
        a = {-a.x, -a.y, -a.z, -a.w};
        c = -c;
    }
    float sa, sb;
    if (1 + c > 0.05f) {
        // Above a cosine of 0.95 the sine used as divisor gets small, so a straight blend is used.
        // It is not normalised afterwards; at the 0.95 limit the halfway result is about 1.3
        // percent short of unit length.
        if (1 - c < 0.05f) {
            sa = 1 - t;
            sb = t;
        } else {
            float omega = std::acos(c);
            float so = std::sin(omega);
            // The weights keep the turning speed even. With c = 0 and t = 0.5, omega is pi / 2 and
            // both weights are 0.7071.
            sa = std::sin((1 - t) * omega) / so;
            sb = std::sin(t * omega) / so;
        }
    } else {
        b = {-a.y, a.x, -a.w, a.z};
        sa = std::sin((0.5f - t) * kPi);
        sb = std::sin(t * kPi);
    }
    *out = {sa * a.x + sb * b.x, sa * a.y + sb * b.y, sa * a.z + sb * b.z, sa * a.w + sb * b.w};
    return out;
}

// ---- interpolation ----

float CatmullRomInterpolate(float p0, float p1, float p2, float p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    // The slope at each inner key is half the distance between its neighbours, which assumes
    // evenly spaced keys. For keys 0, 0, 1, 0 at t = 0.5 the slopes are 0.5 and 0, giving 0.125 *
    // 0.5 + 0.5 * 1 = 0.5625. The curve may overshoot the keys.
    float m1 = ((p1 - p0) + (p2 - p1)) * 0.5f;
    float m2 = ((p2 - p1) + (p3 - p2)) * 0.5f;
    return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 + (t3 - t2) * m2;
}
