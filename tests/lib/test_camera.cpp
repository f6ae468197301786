// The camera and the device transforms on a real device, the projection of world points to the screen and
// the 2D overlay, random numbers, and the library's degree-based matrices and quaternions against values
// worked out by hand.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "lib/core/camera.h"
#include "lib/core/shell.h"
#include "platform/gfx/transform.h"
#include "tests/lib/test_app.h"

namespace {

void ExpectVec(const Vec3& v, float x, float y, float z, float eps = 1e-5f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

void ExpectMat(const Mat4& a, const Mat4& b, float eps = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << "element " << r << c;
}

void ExpectQuat(const Quat& q, float x, float y, float z, float w, float eps = 1e-6f) {
    EXPECT_NEAR(q.x, x, eps);
    EXPECT_NEAR(q.y, y, eps);
    EXPECT_NEAR(q.z, z, eps);
    EXPECT_NEAR(q.w, w, eps);
}

Mat4 Rows(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13, float a20, float a21,
          float a22, float a23, float a30, float a31, float a32, float a33) {
    Mat4 m;
    return *Matrix_Set(&m, a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33);
}

Vec3 Apply(const Mat4& m, Vec3 p) {
    Vec3 out;
    return *Vec3_Transform(&out, &p, &m);
}

// Values of the device's default projection (fov pi/4, near 0.1, far 65000) for a 1280 x 720 back buffer.
constexpr float kYScale = 2.4142136f;            // 1 / tan(pi / 8)
constexpr float kXScale = 2.4142136f / (16.0f / 9.0f);
constexpr float kDepthScale = 65000.0f / 64999.9f;
constexpr float kDepthOffset = -0.1f * 65000.0f / 64999.9f;

// ---- degree-based matrices ----

TEST(CameraMath, RotationsInDegrees) {
    Mat4 m;
    float c = std::cos(kMathPi / 2), s = 1;
    ExpectMat(*Matrix_RotationX(&m, 90), Rows(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
    ExpectMat(*Matrix_RotationY(&m, 90), Rows(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1));
    ExpectMat(*Matrix_RotationZ(&m, 90), Rows(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    Mat4 expect;
    ExpectMat(*Matrix_RotationZ(&m, 30), *Mat4_RotationZ(&expect, kMathPi / 6));
    ExpectMat(*Matrix_RotationX(&m, -450), *Mat4_RotationX(&expect, -2.5f * kMathPi), 1e-5f);
    // Angle 0 is exactly the identity (no division by zero on the way).
    Matrix_Identity(&expect);
    for (auto* rotation : {Matrix_RotationX, Matrix_RotationY, Matrix_RotationZ}) ExpectMat(*rotation(&m, 0), expect, 0);

    // Row by row, translation in the last row, scaling on the diagonal.
    Matrix_Set(&m, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(m.m[1][0], 5.0f);
    EXPECT_EQ(m.m[3][2], 15.0f);
    Mat4 copy;
    ExpectMat(*Matrix_Copy(&copy, &m), m, 0);
    ExpectMat(*Matrix_Translation(&m, 7, 8, 9), Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1), 0);
    ExpectMat(*Matrix_Scaling(&m, 2, 3, 4), Rows(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1), 0);
}

TEST(CameraMath, WorldMatrixOrder) {
    Mat4 m, t;
    Vec3 pos = {1, 2, 3}, one = {1, 1, 1}, zero = {0, 0, 0};
    // All angles 0 and scale 1: exactly a translation.
    ExpectMat(*Matrix_World(&m, &pos, 0, 0, 0, &one), *Matrix_Translation(&t, 1, 2, 3), 0);

    // The z angle turns the other way from Matrix_RotationZ.
    Matrix_World(&m, &zero, 0, 0, 90, &one);
    ExpectMat(m, *Matrix_RotationZ(&t, -90));
    ExpectVec(Apply(m, {1, 0, 0}), 0, -1, 0);
    ExpectVec(Apply(t, {1, 0, 0}), 0, -1, 0);
    ExpectVec(Apply(*Matrix_RotationZ(&t, 90), {1, 0, 0}), 0, 1, 0);

    struct Case {
        std::string name;
        Vec3 position;
        float angleY, angleX, angleZ;
        Vec3 scale, in, out;
    } cases[] = {
        // scale, then about x, then about y, then translate
        {"y and x", {1, 2, 3}, 90, 90, 0, {2, 1, 1}, {1, 0, 0}, {1, 2, 1}},
        {"y and x, y axis", {1, 2, 3}, 90, 90, 0, {2, 1, 1}, {0, 1, 0}, {2, 2, 3}},
        // x first, then y, then z negated: (0, 0, 1) -> (0, -1, 0) -> (0, -1, 0) -> (-1, 0, 0)
        {"all three", {0, 0, 0}, 90, 90, 90, {1, 1, 1}, {0, 0, 1}, {-1, 0, 0}},
        {"scale only", {0, 0, 0}, 0, 0, 0, {2, 3, 0}, {1, 1, 1}, {2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix_World(&m, &c.position, c.angleY, c.angleX, c.angleZ, &c.scale);
        ExpectVec(Apply(m, c.in), c.out.x, c.out.y, c.out.z);
    }

    // Scale, then the quaternion's matrix, then the translation.
    Quat q = {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)};
    Vec3 two = {2, 2, 2};
    Matrix_FromScaleRotTrans(&m, &pos, &q, &two);
    ExpectVec(Apply(m, {1, 0, 0}), 1, 2, 5);
}

TEST(CameraMath, InverseLerpShadow) {
    Mat4 m, inv, product, identity, general;
    Matrix_Identity(&identity);
    Vec3 pos = {5, -6, 7}, scale = {2, 3, 4};
    Matrix_World(&m, &pos, 30, -40, 50, &scale);
    ExpectMat(*Matrix_Multiply(&product, &m, Matrix_Inverse(&inv, &m)), identity);
    ExpectMat(inv, *Mat4_Inverse(&general, nullptr, &m), 1e-5f);
    // A projection needs the row exchanges (its last diagonal element is 0).
    Mat4_PerspectiveFovLH(&m, kMathPi / 4, 1.5f, 0.1f, 1000);
    ExpectMat(*Matrix_Multiply(&product, &m, Matrix_Inverse(&inv, &m)), identity, 1e-4f);
    // The output may be the input.
    Matrix_Inverse(&m, &m);
    ExpectMat(m, inv, 0);

    // Singular matrices give huge values, never NaN (a zero pivot is taken as 1e-20).
    Vec3 flat = {1, 1, 0};
    Mat4 zeroMatrix = Rows(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (Mat4 singular : {*Matrix_World(&m, &pos, 10, 20, 30, &flat), zeroMatrix}) {
        Matrix_Inverse(&inv, &singular);
        for (auto& row : inv.m)
            for (float e : row) EXPECT_FALSE(std::isnan(e));
    }
    Matrix_Inverse(&inv, &zeroMatrix);
    float largest = 0;
    for (auto& row : inv.m)
        for (float e : row) largest = std::fmax(largest, std::fabs(e));
    EXPECT_EQ(largest, 1e20f);

    Mat4 a, b;
    Matrix_Identity(&a);
    Matrix_Translation(&b, 4, 8, 12);
    b.m[0][0] = 3;
    Matrix_Lerp(&m, &a, &b, 0.25f);
    EXPECT_EQ(m.m[3][0], 1.0f);
    EXPECT_EQ(m.m[3][2], 3.0f);
    EXPECT_EQ(m.m[0][0], 1.5f);

    // Along (1, -2, 3) onto y = 0: (4, 2, 6) travels one step of the direction to (5, 0, 9).
    ExpectVec(Apply(*Matrix_Shadow(&m, 1, -2, 3), {4, 2, 6}), 5, 0, 9);
    // A direction parallel to the ground projects straight down rather than to infinity.
    ExpectVec(Apply(*Matrix_Shadow(&m, 1, 0, 3), {4, 2, 6}), 4, 0, 6, 0);
}

TEST(CameraMath, Vectors) {
    // Vec3_Transform keeps w out of it: a projected point keeps its undivided depth.
    Mat4 proj;
    Mat4_PerspectiveFovLH(&proj, kMathPi / 2, 1, 1, 101);
    ExpectVec(Apply(proj, {2, 3, 10}), 2, 3, 10 * 1.01f - 1.01f);
    Vec3 v = {1, 2, 3};
    Vec3_Transform(&v, &v, Matrix_Translation(&proj, 1, 1, 1));
    ExpectVec(v, 2, 3, 4, 0);

    Vec3 n = {3, 4, 0};
    ExpectVec(*Vec3_Normalize(&n), 0.6f, 0.8f, 0);
    Vec3 tiny = {9e-8f, 0, 0};
    ExpectVec(*Vec3_Normalize(&tiny), 0, 0, 0, 0);
    Vec3_Add(&v, 1, -1, 0.5f);
    ExpectVec(v, 3, 2, 4.5f, 0);
    Vec3_Sub(&v, 3, 2, 4.5f);
    ExpectVec(v, 0, 0, 0, 0);
    Vec3 x = {1, 0, 0}, y = {0, 1, 0}, out;
    ExpectVec(*Vec3_Cross(&out, &x, &y), 0, 0, 1, 0);
    EXPECT_EQ(Vec3_Dot(&x, &y), 0.0f);
}

// ---- quaternions ----

TEST(CameraMath, AxisAngleUses5732DegreesPerRadian) {
    Quat q;
    Vec3 y = {0, 1, 0}, y2 = {0, 2, 0}, z = {0, 0, 1};
    ExpectQuat(*Quaternion_FromAxisAngle(&q, &y, 57.32f), 0, std::sin(0.5f), 0, std::cos(0.5f));
    // The axis is taken as given.
    ExpectQuat(*Quaternion_FromAxisAngle(&q, &y2, 57.32f), 0, 2 * std::sin(0.5f), 0, std::cos(0.5f));
    // 90 degrees is a little short of a quarter turn with 57.32.
    Quaternion_FromAxisAngle(&q, &z, 90);
    ExpectQuat(q, 0, 0, std::sin(90 / 57.32f / 2), std::cos(90 / 57.32f / 2));
    EXPECT_LT(q.z, std::sin(kMathPi / 4) - 1e-4f);
    ExpectQuat(*Quaternion_FromAxisAngleRad(&q, &z, kMathPi / 2), 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    ExpectQuat(*Quaternion_Identity(&q), 0, 0, 0, 1, 0);

    Vec3 axis;
    float degrees = -1;
    Quaternion_FromAxisAngle(&q, &z, 90);
    Quaternion_ToAxisAngle(&q, &axis, &degrees);
    ExpectVec(axis, 0, 0, 1);
    EXPECT_NEAR(degrees, 90, 1e-3f);
    // No rotation, a whole turn, and a w rounded past 1: axis (0, 0, 0) and 0 degrees, never NaN.
    for (float w : {1.0f, -1.0f, 1.0000001f, -1.0000001f}) {
        SCOPED_TRACE(w);
        Quat r = {0, 0, 0, w};
        degrees = -1;
        Quaternion_ToAxisAngle(&r, &axis, &degrees);
        ExpectVec(axis, 0, 0, 0, 0);
        EXPECT_EQ(degrees, 0.0f);
    }
}

TEST(CameraMath, QuaternionMatrices) {
    Mat4 m, r;
    // The library's layout: m01 = 2(xy - wz), m02 = 2(xz + wy), ... (an unnormalised q shows each term).
    Quat q = {1, 2, 3, 4};
    ExpectMat(*Quaternion_ToMatrix(&m, &q), Rows(-25, -20, 22, 0, 28, -19, 4, 0, -10, 20, -9, 0, 0, 0, 0, 1), 0);
    // So a quarter turn about y is Matrix_RotationY of -90.
    Quat qy = {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)};
    ExpectMat(*Quaternion_ToMatrix(&m, &qy), *Matrix_RotationY(&r, -90));

    // From a matrix and back, for general rotations and for half turns (trace 0), which the bare
    // trace formula cannot do.
    Vec3 zero = {0, 0, 0}, one = {1, 1, 1};
    struct Case { std::string name; float y, x, z; } cases[] = {
        {"y 60", 60, 0, 0}, {"mixed", 30, 20, 10}, {"mixed large", -150, 70, 120},
        {"half turn y", 180, 0, 0}, {"half turn x", 0, 180, 0}, {"half turn z", 0, 0, 180}, {"half turn oblique", 180, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix_World(&m, &zero, c.y, c.x, c.z, &one);
        Quat got;
        Quaternion_FromMatrix(&got, &m);
        EXPECT_GE(got.w, 0.0f);
        EXPECT_NEAR(got.x * got.x + got.y * got.y + got.z * got.z + got.w * got.w, 1.0f, 1e-5f);
        ExpectMat(*Quaternion_ToMatrix(&r, &got), m, 1e-5f);
    }
    Quat half, halfY = {0, 1, 0, 0};
    ExpectQuat(*Quaternion_FromMatrix(&half, Quaternion_ToMatrix(&m, &halfY)), 0, 1, 0, 0);
    // The trace formula as it stands for an ordinary rotation.
    Quaternion_FromMatrix(&half, Quaternion_ToMatrix(&m, &qy));
    ExpectQuat(half, qy.x, qy.y, qy.z, qy.w);
}

TEST(CameraMath, QuaternionProducts) {
    Quat i = {1, 0, 0, 0}, j = {0, 1, 0, 0}, q;
    q = i;
    ExpectQuat(*Quaternion_Multiply(&q, &j), 0, 0, 1, 0);   // i j = k
    q = j;
    ExpectQuat(*Quaternion_Multiply(&q, &i), 0, 0, -1, 0);  // j i = -k
    // The product is normalised; b may be a.
    Quat two = {0, 0, 0, 2}, three = {0, 0, 0, 3};
    ExpectQuat(*Quaternion_Multiply(&two, &three), 0, 0, 0, 1);
    Quat quarter = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    Quaternion_Multiply(&quarter, &quarter);
    ExpectQuat(quarter, 0, 0, 1, 0);
    // a b as matrices is ToMatrix(a) x ToMatrix(b): the child's turn first, then the parent's.
    Vec3 zero = {0, 0, 0}, one = {1, 1, 1};
    Mat4 ma, mb, mab, expect;
    Quat a, b;
    Quaternion_FromMatrix(&a, Matrix_World(&ma, &zero, 20, 30, 40, &one));
    Quaternion_FromMatrix(&b, Matrix_World(&mb, &zero, -70, 10, 5, &one));
    q = a;
    Quaternion_Multiply(&q, &b);
    ExpectMat(*Quaternion_ToMatrix(&mab, &q), *Matrix_Multiply(&expect, &ma, &mb));

    // MulVector: the same product with (v, 0), left as it is.
    q = {0, 0, 0, 1};
    Vec3 v = {2, 0, 0};
    ExpectQuat(*Quaternion_MulVector(&q, &v), 2, 0, 0, 0, 0);

    Quat s = {1, 2, 3, 4}, inv;
    ExpectQuat(*Quaternion_Inverse(&inv, &s), -1 / 30.0f, -2 / 30.0f, -3 / 30.0f, 4 / 30.0f);
    Quat zeroQ = {0, 0, 0, 0};
    ExpectQuat(*Quaternion_Inverse(&inv, &zeroQ), 0, 0, 0, 1, 0);
    ExpectQuat(*Quaternion_Normalize(&zeroQ), 0, 0, 0, 1, 0);
    Quat small = {0, 0, 0, 5e-8f};
    ExpectQuat(*Quaternion_Normalize(&small), 0, 0, 0, 1, 0);
    Quat big = {0, 3, 0, 4};
    ExpectQuat(*Quaternion_Normalize(&big), 0, 0.6f, 0, 0.8f);
}

TEST(CameraMath, Slerp) {
    Quat q = {0.1f, -0.5f, 0.3f, 0.8f}, out;
    Quaternion_Normalize(&q);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        SCOPED_TRACE(t);
        ExpectQuat(*Quaternion_Slerp(&out, &q, &q, t), q.x, q.y, q.z, q.w);
        // q and -q are one rotation; a is the one negated, so the result is -q.
        Quat neg = {-q.x, -q.y, -q.z, -q.w};
        ExpectQuat(*Quaternion_Slerp(&out, &q, &neg, t), neg.x, neg.y, neg.z, neg.w);
    }

    Quat a = {0, 0, 0, 1}, b;
    Vec3 z = {0, 0, 1};
    Quaternion_FromAxisAngleRad(&b, &z, kMathPi / 2);
    ExpectQuat(*Quaternion_Slerp(&out, &a, &b, 0.5f), 0, 0, std::sin(kMathPi / 8), std::cos(kMathPi / 8));
    ExpectQuat(*Quaternion_Slerp(&out, &a, &b, 0), 0, 0, 0, 1);
    ExpectQuat(*Quaternion_Slerp(&out, &a, &b, 1), b.x, b.y, b.z, b.w);
    // Opposite hemispheres: the turn still goes the short way (a negated).
    Quat nb = {-b.x, -b.y, -b.z, -b.w};
    Quaternion_Slerp(&out, &a, &nb, 0.5f);
    ExpectQuat(out, 0, 0, -std::sin(kMathPi / 8), -std::cos(kMathPi / 8));
    // Ends closer than 1 - 0.05 blend linearly, unnormalised.
    Quaternion_FromAxisAngleRad(&b, &z, 10 * kMathPi / 180);
    Quaternion_Slerp(&out, &a, &b, 0.5f);
    ExpectQuat(out, 0, 0, b.z / 2, (1 + b.w) / 2);
}

TEST(CameraMath, CatmullRom) {
    EXPECT_EQ(CatmullRomInterpolate(0, 0, 10, 10, 0.5f), 5.0f);
    EXPECT_NEAR(CatmullRomInterpolate(0, 0, 10, 10, 0.25f), 2.03125f, 1e-6f);
    // Evenly spaced keys stay on their line.
    EXPECT_NEAR(CatmullRomInterpolate(0, 2, 4, 6, 0.75f), 3.5f, 1e-6f);
    struct Keys { float p0, p1, p2, p3; } keys[] = {{3.7f, -1.25f, 8.125f, 100}, {0, 0.1f, 0.3f, -7}, {-1e4f, 1e4f, -3e3f, 5}};
    for (const Keys& k : keys) {
        EXPECT_EQ(CatmullRomInterpolate(k.p0, k.p1, k.p2, k.p3, 0), k.p1);
        EXPECT_EQ(CatmullRomInterpolate(k.p0, k.p1, k.p2, k.p3, 1), k.p2);
    }
}

// ---- random numbers ----

TEST(CameraRandom, RangesAndSteps) {
    std::srand(12345);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = ZQ.RandomInt(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
    float top = 0;
    for (int i = 0; i < 2000; ++i) {
        float f = ZQ.RandomFloat(2.5f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 2.5f);
        ASSERT_NEAR(f * 1000, std::round(f * 1000), 1e-3f);   // thousandths
        top = std::fmax(top, f);
    }
    EXPECT_GT(top, 2.4f);
    for (int n : {0, -3, 1}) EXPECT_EQ(ZQ.RandomInt(n), 0) << n;
    // Ranges that truncate to no thousandths give 0 without dividing by zero.
    for (float x : {0.0005f, 0.0f, -1.0f, std::nanf("")}) EXPECT_EQ(ZQ.RandomFloat(x), 0.0f) << x;
    float huge = ZQ.RandomFloat(1e30f);
    EXPECT_TRUE(std::isfinite(huge));
    EXPECT_GE(huge, 0.0f);
}

// ---- camera and device transforms ----

TEST(CameraDevice, WithoutADeviceOnlyTheRecordChanges) {
    testapp::LibraryShutdown();
    ASSERT_EQ(Shell.device, nullptr);
    ZQ.CameraEyeSet(1, 2, 3);
    ZQ.CameraTargetSet(4, 5, 6);
    ExpectVec(ZQ.CameraEyeGet(), 1, 2, 3, 0);
    ExpectVec(ZQ.CameraTargetGet(), 4, 5, 6, 0);
    Mat4 identity;
    Matrix_Identity(&identity);
    ExpectMat(ZQ.ViewGet(), identity, 0);
    ExpectMat(ZQ.ProjectionGet(), identity, 0);
    Projection_DeviceDefaultSet(1, 1, 1, 10);
    ExpectVec(ZQ.WorldTo2D(1, 2, 3), 0, 0, 0, 0);
    ExpectVec(ZQ.WorldToScreen({1, 2, 3}), 0, 0, 0, 0);
    testapp::LibraryShutdown();
    ExpectVec(LibData.Eye, 0, 0, -15, 0);
}

TEST_F(LibTest, CameraStartsWithTheDefaultProjection) {
    ExpectVec(LibData.Eye, 0, 0, -15, 0);
    ExpectVec(LibData.Target, 0, 0, 0, 0);
    ExpectVec(LibData.Up, 0, 1, 0, 0);
    Mat4 p = ZQ.ProjectionGet();
    ExpectMat(p, Rows(kXScale, 0, 0, 0, 0, kYScale, 0, 0, 0, 0, kDepthScale, 1, 0, 0, kDepthOffset, 0), 1e-5f);
}

TEST_F(LibTest, CameraSettersApplyTheView) {
    ZQ.CameraEyeSet(10, 0, 0);
    ExpectVec(ZQ.CameraEyeGet(), 10, 0, 0, 0);
    // Looking from +x at the origin: world +z is to the right, the origin 10 ahead.
    ExpectMat(ZQ.ViewGet(), Rows(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 10, 1));
    ZQ.CameraTargetSet(10, 0, 5);
    ExpectVec(ZQ.CameraTargetGet(), 10, 0, 5, 0);
    ExpectMat(ZQ.ViewGet(), Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -10, 0, 0, 1));
    ExpectVec(LibData.Up, 0, 1, 0, 0);

    // The device's transforms come back as set; world x view x projection in that order.
    Mat4 world, expect, view = ZQ.ViewGet(), proj = ZQ.ProjectionGet();
    Matrix_Translation(&world, 1, 2, 3);
    ASSERT_EQ(Gfx_TransformSet(Shell.device, GFX_TS_WORLD, &world), GFX_OK);
    ExpectMat(ZQ.WorldGet(), world, 0);
    Matrix_Multiply(&expect, &world, &view);
    Matrix_Multiply(&expect, &expect, &proj);
    ExpectMat(ZQ.WorldViewProjGet(), expect);
}

TEST_F(LibTest, WorldTo2DOfKnownPoints) {
    Mat4 world;
    Gfx_TransformSet(Shell.device, GFX_TS_WORLD, Matrix_Translation(&world, 5, 5, 5));
    ZQ.CameraEyeSet(0, 0, -15);
    ZQ.CameraTargetSet(0, 0, 0);
    struct Case {
        std::string name;
        Vec3 point, out;
    } cases[] = {
        {"origin", {0, 0, 0}, {640, 360, 15 * kDepthScale + kDepthOffset}},
        // view (1, 1, 15): x = (1.358 / 15 + 1) 640, y = (1 - 2.414 / 15) 360
        {"up right", {1, 1, 0}, {697.94110f, 302.05887f, 14.900023f}},
        {"deeper", {-3, 2, 5}, {509.63247f, 273.08831f, 19.900031f}},
        // Behind the eye: mirrored, and the depth (not divided by w) is negative.
        {"behind", {0, 1, -30}, {640, 417.94113f, -15.100023f}},
        // On the eye plane there is no projection: the middle of the screen.
        {"eye plane", {5, 5, -15}, {640, 360, kDepthOffset}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVec(ZQ.WorldTo2D(c.point.x, c.point.y, c.point.z), c.out.x, c.out.y, c.out.z, 2e-3f);
    }
    // It leaves the world transform at identity.
    Mat4 identity;
    ExpectMat(ZQ.WorldGet(), *Matrix_Identity(&identity), 0);

    // Another camera: from +x, world +z is to the right.
    ZQ.CameraEyeSet(10, 0, 0);
    ExpectVec(ZQ.WorldTo2D(0, 0, 1), (1 + kXScale / 10) * 640, 360, 10 * kDepthScale + kDepthOffset, 2e-3f);
    // The viewport's size counts, its corner does not.
    GfxViewport vp = {100, 50, 640, 360, 0, 1};
    Gfx_ViewportSet(Shell.device, &vp);
    ExpectVec(ZQ.WorldTo2D(0, 0, 1), (1 + kXScale / 10) * 320, 180, 10 * kDepthScale + kDepthOffset, 2e-3f);
}

TEST_F(LibTest, WorldToScreenUsesTheWorldTransformAndViewportDepth) {
    Mat4 world;
    Gfx_TransformSet(Shell.device, GFX_TS_WORLD, Matrix_Translation(&world, 1, 1, 0));
    ZQ.CameraEyeSet(0, 0, -15);
    ExpectVec(ZQ.WorldToScreen({0, 0, 0}), 697.94110f, 302.05887f, (15 * kDepthScale + kDepthOffset) / 15, 2e-3f);
    ExpectMat(ZQ.WorldGet(), world, 0);
    // The viewport's corner and depth range apply here.
    GfxViewport vp = {100, 50, 640, 360, 0.5f, 1};
    Gfx_ViewportSet(Shell.device, &vp);
    Vec3 s = ZQ.WorldToScreen({-1, -1, 0});
    ExpectVec(s, 100 + 320, 50 + 180, 0.5f + 0.5f * (15 * kDepthScale + kDepthOffset) / 15, 2e-3f);
}

TEST_F(LibTest, ShadowColorIsStored) {
    float r = -1, g = -1, b = -1, a = -1;
    ZQ.ShadowColorGet(&r, &g, &b, &a);
    EXPECT_EQ(a, 0.2f);
    EXPECT_EQ(r + g + b, 0.0f);
    ZQ.ShadowColorSet(0.1f, 0.2f, 0.3f, 0.4f);
    ZQ.ShadowColorGet(&r, &g, &b, &a);
    EXPECT_EQ(r, 0.1f);
    EXPECT_EQ(g, 0.2f);
    EXPECT_EQ(b, 0.3f);
    EXPECT_EQ(a, 0.4f);
    EXPECT_EQ(LibData.ShadowColor[3], 0.4f);
}

// With screen scaling on, a narrower window still reports overlay coordinates in the 1280 x 720 space.
TEST(CameraDevice, WorldTo2DScalesToTheBaseScreen) {
    testapp::LibraryShutdown();
    Win_ScreenSizeOverride(1024, 768);
    std::string folder;
    ASSERT_TRUE(testapp::LibraryStart(&folder));
    ASSERT_EQ(WindowWidthGet(), 1024);
    ASSERT_EQ(WindowHeightGet(), 720);
    ZQ.CameraEyeSet(0, 0, -15);
    float xScale = kYScale / (1024.0f / 720.0f);
    float unscaled = (1 + xScale / 15) * 512;
    ZQ.ScreenScaling = 0;
    ExpectVec(ZQ.WorldTo2D(1, 1, 0), unscaled, 302.05887f, 14.900023f, 2e-3f);
    ZQ.ScreenScaling = 1;
    ExpectVec(ZQ.WorldTo2D(0, 0, 0), 640, 360, 14.900023f, 2e-3f);
    ExpectVec(ZQ.WorldTo2D(1, 1, 0), unscaled * 1.25f, 302.05887f, 14.900023f, 2e-3f);
    testapp::LibraryShutdown();
    testapp::FolderRemove(folder);
}

}  // namespace
