// The device kit's maths against values worked out by hand in the device's conventions (row vectors,
// left-handed, m[row][column], translation in the last row), and the per-device transform table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/gfx/gfx.h"
#include "platform/gfx/transform.h"
#include "platform/gfxx/math.h"

namespace {

constexpr float kHalfPi = kMathPi / 2;

void ExpectVec(const Vec3& v, float x, float y, float z, float eps = 1e-5f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

void ExpectMat(const Mat4& a, const Mat4& b, float eps = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << "element " << r << c;
}

// The same rotation: q and -q both count.
void ExpectSameRotation(const Quat& a, const Quat& b, float eps = 1e-5f) {
    float sign = Quat_Dot(&a, &b) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, eps);
    EXPECT_NEAR(a.y, sign * b.y, eps);
    EXPECT_NEAR(a.z, sign * b.z, eps);
    EXPECT_NEAR(a.w, sign * b.w, eps);
}

Mat4 Rows(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13, float a20, float a21,
          float a22, float a23, float a30, float a31, float a32, float a33) {
    return {{{a00, a01, a02, a03}, {a10, a11, a12, a13}, {a20, a21, a22, a23}, {a30, a31, a32, a33}}};
}

TEST(Math, BuildersMovePointsAsWorkedOut) {
    Mat4 m;
    Vec3 longY = {0, 5, 0}, diagonal = {1, 1, 1};
    struct Case {
        std::string name;
        Mat4 matrix;
        Vec3 in, out;
    } cases[] = {
        {"translation", *Mat4_Translation(&m, 1, 2, 3), {1, 1, 1}, {2, 3, 4}},
        {"scaling", *Mat4_Scaling(&m, 2, 3, -1), {1, 1, 1}, {2, 3, -1}},
        // Left-handed: a positive turn is clockwise looking along the axis towards the origin.
        {"rotation x 90", *Mat4_RotationX(&m, kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"rotation y 90", *Mat4_RotationY(&m, kHalfPi), {1, 0, 0}, {0, 0, -1}},
        {"rotation z 90", *Mat4_RotationZ(&m, kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"axis y 90", *Mat4_RotationAxis(&m, &longY, kHalfPi), {1, 0, 0}, {0, 0, -1}},
        {"axis (1,1,1) 120", *Mat4_RotationAxis(&m, &diagonal, 2 * kMathPi / 3), {1, 0, 0}, {0, 1, 0}},
        // roll (z) first, then pitch (x), then yaw (y)
        {"yaw pitch roll", *Mat4_RotationYawPitchRoll(&m, kHalfPi, kHalfPi, kHalfPi), {1, 0, 0}, {1, 0, 0}},
        {"yaw only", *Mat4_RotationYawPitchRoll(&m, kHalfPi, 0, 0), {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 out;
        ExpectVec(*Vec3_TransformCoord(&out, &c.in, &c.matrix), c.out.x, c.out.y, c.out.z);
    }
}

TEST(Math, RotationRowsAndProductOrder) {
    Mat4 m;
    float c = std::cos(0.5f), s = std::sin(0.5f);
    ExpectMat(*Mat4_RotationX(&m, 0.5f), Rows(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
    ExpectMat(*Mat4_RotationY(&m, 0.5f), Rows(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1));
    ExpectMat(*Mat4_RotationZ(&m, 0.5f), Rows(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    ExpectMat(*Mat4_Translation(&m, 7, 8, 9), Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1));

    // a x b applies a first: translate (1, 0, 0) then turn 90 about z takes (1, 0, 0) to (0, 2, 0).
    Mat4 t, r, tr, rt;
    Mat4_Translation(&t, 1, 0, 0);
    Mat4_RotationZ(&r, kHalfPi);
    Mat4_Multiply(&tr, &t, &r);
    Mat4_Multiply(&rt, &r, &t);
    Vec3 p = {1, 0, 0}, out;
    ExpectVec(*Vec3_TransformCoord(&out, &p, &tr), 0, 2, 0);
    ExpectVec(*Vec3_TransformCoord(&out, &p, &rt), 1, 1, 0);

    // The output may be an input.
    Mat4_Multiply(&t, &t, &r);
    ExpectMat(t, tr);

    Mat4 a = Rows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    ExpectMat(*Mat4_Transpose(&m, &a), Rows(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    Mat4_Identity(&m);
    EXPECT_TRUE(Mat4_IsIdentity(&m));
    m.m[3][0] = 1e-3f;
    EXPECT_FALSE(Mat4_IsIdentity(&m));
}

TEST(Math, InverseUndoesAndRefusesSingular) {
    Mat4 world, r, inv, product, identity;
    Mat4_Identity(&identity);
    Mat4_Scaling(&world, 2, 3, 4);
    Mat4_Multiply(&world, &world, Mat4_RotationYawPitchRoll(&r, 0.3f, -0.7f, 1.1f));
    Mat4_Multiply(&world, &world, Mat4_Translation(&r, 5, -6, 7));
    float det = 0;
    ASSERT_NE(Mat4_Inverse(&inv, &det, &world), nullptr);
    EXPECT_NEAR(det, 24.0f, 1e-4f);
    ExpectMat(*Mat4_Multiply(&product, &world, &inv), identity);

    // A projection has a zero corner; its inverse takes a clip point back to the view.
    Mat4 proj;
    Mat4_PerspectiveFovLH(&proj, kHalfPi, 1.5f, 1, 100);
    ASSERT_NE(Mat4_Inverse(&inv, nullptr, &proj), nullptr);
    ExpectMat(*Mat4_Multiply(&product, &proj, &inv), identity);

    Mat4 singular = Rows(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    Mat4 untouched = world;
    EXPECT_EQ(Mat4_Inverse(&untouched, &det, &singular), nullptr);
    EXPECT_EQ(det, 0.0f);
    ExpectMat(untouched, world, 0);
    EXPECT_EQ(Mat4_Determinant(&singular), 0.0f);
}

TEST(Math, ViewAndProjections) {
    Mat4 m;
    Vec3 out;
    // Looking from (10, 0, 0) at the origin: forward is -x, so world +z is to the right.
    Vec3 eye = {10, 0, 0}, at = {0, 0, 0}, up = {0, 1, 0};
    Mat4_LookAtLH(&m, &eye, &at, &up);
    ExpectMat(m, Rows(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 10, 1));
    Vec3 p = {0, 0, 1};
    ExpectVec(*Vec3_TransformCoord(&out, &p, &m), 1, 0, 10);
    // The library's default camera.
    Vec3 eye2 = {0, 0, -15};
    ExpectMat(*Mat4_LookAtLH(&m, &eye2, &at, &up), Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 15, 1));

    struct Case {
        std::string name;
        Mat4 matrix;
        Vec3 in, out;
    } cases[] = {
        // fov 90, aspect 2, near 1, far 101: x scale 0.5, y scale 1, depth 0 at near and 1 at far.
        {"fov near corner", *Mat4_PerspectiveFovLH(&m, kHalfPi, 2, 1, 101), {2, 1, 1}, {1, 1, 0}},
        {"fov far centre", m, {0, 0, 101}, {0, 0, 1}},
        {"fov half way", m, {0, 0, 2}, {0, 0, 101.0f / 200.0f}},
        // a 2 x 1 window at the near plane 1, far 11
        {"perspective near corner", *Mat4_PerspectiveLH(&m, 2, 1, 1, 11), {1, 0.5f, 1}, {1, 1, 0}},
        {"perspective far", m, {-11, 0, 11}, {-1, 0, 1}},
        {"ortho corner", *Mat4_OrthoLH(&m, 200, 100, 0, 10), {100, 50, 10}, {1, 1, 1}},
        {"ortho near", m, {-100, 0, 0}, {-1, 0, 0}},
        // screen-like: left 0, right 200, bottom 100, top 0
        {"off centre top left", *Mat4_OrthoOffCenterLH(&m, 0, 200, 100, 0, 0, 1), {0, 0, 0}, {-1, 1, 0}},
        {"off centre bottom right", m, {200, 100, 1}, {1, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVec(*Vec3_TransformCoord(&out, &c.in, &c.matrix), c.out.x, c.out.y, c.out.z);
    }
    Mat4_PerspectiveFovLH(&m, kHalfPi, 2, 1, 101);
    ExpectMat(m, Rows(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0));
}

TEST(Math, VectorsAndTransforms) {
    Vec3 x = {1, 0, 0}, y = {0, 1, 0}, out;
    ExpectVec(*Vec3_Cross(&out, &x, &y), 0, 0, 1);
    Vec3 a = {1, 2, 3}, b = {4, 5, 6};
    EXPECT_EQ(Vec3_Dot(&a, &b), 32.0f);
    ExpectVec(*Vec3_Cross(&out, &a, &b), -3, 6, -3);
    ExpectVec(*Vec3_Add(&out, &a, &b), 5, 7, 9);
    ExpectVec(*Vec3_Subtract(&out, &a, &b), -3, -3, -3);
    ExpectVec(*Vec3_Scale(&out, &a, 2), 2, 4, 6);
    ExpectVec(*Vec3_Lerp(&out, &a, &b, 0.5f), 2.5f, 3.5f, 4.5f);
    Vec3 v = {3, 4, 0};
    EXPECT_EQ(Vec3_Length(&v), 5.0f);
    ExpectVec(*Vec3_Normalize(&out, &v), 0.6f, 0.8f, 0);
    Vec3 tiny = {5e-8f, 0, 0};
    ExpectVec(*Vec3_Normalize(&out, &tiny), 0, 0, 0, 0);
    Vec2 v2 = {3, 4};
    EXPECT_EQ(Vec2_Length(&v2), 5.0f);

    // Coordinates divide by w, normals ignore the translation, Vec4 keeps w.
    Mat4 m = Rows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 1, 1, 1, 1, 0);
    Vec3 p = {1, 2, 4};
    ExpectVec(*Vec3_TransformCoord(&out, &p, &m), 3.0f / 4, 5.0f / 4, 9.0f / 4);
    ExpectVec(*Vec3_TransformNormal(&out, &p, &m), 2, 4, 8);
    Vec4 h;
    Vec3_TransformVec4(&h, &p, &m);
    EXPECT_EQ(h.x, 3.0f);
    EXPECT_EQ(h.w, 4.0f);
    Vec4 h4 = {1, 2, 4, 0};
    Vec4_Transform(&h4, &h4, &m);
    EXPECT_EQ(h4.x, 2.0f);
    EXPECT_EQ(h4.w, 4.0f);
    // On the eye plane (w = 0) the point stays undivided instead of going to infinity.
    Vec3 onPlane = {-1, -1, 0};
    ExpectVec(*Vec3_TransformCoord(&out, &onPlane, &m), -1, -1, 1);
}

TEST(Math, CatmullRomPassesThroughItsKeys) {
    Vec3 p0 = {0, 0, 1}, p1 = {0, 2, 1}, p2 = {10, 4, 1}, p3 = {10, 6, 1}, out;
    EXPECT_EQ(Vec3_CatmullRom(&out, &p0, &p1, &p2, &p3, 0)->y, 2.0f);
    ExpectVec(*Vec3_CatmullRom(&out, &p0, &p1, &p2, &p3, 1), 10, 4, 1, 0);
    // Straight evenly spaced keys stay on the line; the x keys 0, 0, 10, 10 meet in the middle at 5.
    ExpectVec(*Vec3_CatmullRom(&out, &p0, &p1, &p2, &p3, 0.5f), 5, 3, 1);
    ExpectVec(*Vec3_CatmullRom(&out, &p0, &p1, &p2, &p3, 0.25f), 2.03125f, 2.5f, 1);
}

TEST(Math, ProjectToViewport) {
    GfxViewport vp = {10, 20, 200, 100, 0.25f, 0.75f};
    Mat4 world;
    Mat4_Translation(&world, 1, 0, 0);
    Vec3 p = {0, 0, 0}, out;
    // Clip (1, 0, 0): the right edge, halfway down.
    ExpectVec(*Vec3_Project(&out, &p, &vp, nullptr, nullptr, &world), 210, 70, 0.25f);
    Vec3 q = {-2, 1, 1};
    ExpectVec(*Vec3_Project(&out, &q, &vp, nullptr, nullptr, &world), 10, 20, 0.75f);
}

TEST(Math, QuaternionsMatchTheirMatrices) {
    Quat q, r;
    Mat4 m, expect;
    Vec3 yAxis = {0, 3, 0};
    Quat_RotationAxis(&q, &yAxis, kHalfPi);
    EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    ExpectMat(*Mat4_RotationQuaternion(&m, &q), *Mat4_RotationY(&expect, kHalfPi));

    // Yaw, pitch and roll as a quaternion are the matrix of the same angles.
    Quat_RotationYawPitchRoll(&q, 0.4f, -1.2f, 2.5f);
    ExpectMat(*Mat4_RotationQuaternion(&m, &q), *Mat4_RotationYawPitchRoll(&expect, 0.4f, -1.2f, 2.5f));

    // Multiply(q1, q2) turns by q1 first, as Mat(q1) x Mat(q2).
    Quat q1, q2;
    Vec3 axis1 = {1, 2, 3}, axis2 = {-2, 0.5f, 1};
    Quat_RotationAxis(&q1, &axis1, 0.8f);
    Quat_RotationAxis(&q2, &axis2, -1.9f);
    Mat4 m1, m2;
    Mat4_Multiply(&expect, Mat4_RotationQuaternion(&m1, &q1), Mat4_RotationQuaternion(&m2, &q2));
    ExpectMat(*Mat4_RotationQuaternion(&m, Quat_Multiply(&q, &q1, &q2)), expect);

    // From a matrix and back, including half turns whose trace is -1.
    struct Case { std::string name; Vec3 axis; float angle; } cases[] = {
        {"small", {1, 2, 3}, 0.1f}, {"general", {-1, 0.5f, 2}, 2.0f}, {"half turn x", {1, 0, 0}, kMathPi},
        {"half turn y", {0, 1, 0}, kMathPi}, {"half turn z", {0, 0, 1}, kMathPi}, {"half turn oblique", {1, 1, 0}, kMathPi},
        {"nearly half", {0, 1, 1}, 3.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quat_RotationAxis(&q, &c.axis, c.angle);
        Quat_RotationMatrix(&r, Mat4_RotationQuaternion(&m, &q));
        ExpectSameRotation(r, q);
    }

    Quat zero = {0, 0, 0, 0};
    Quat_Normalize(&r, &zero);
    EXPECT_EQ(r.w, 1.0f);
    Quat_Inverse(&r, &zero);
    EXPECT_EQ(r.w, 1.0f);
    Quat s = {1, 2, 3, 4}, inv, one;
    Quat_Multiply(&one, Quat_Inverse(&inv, &s), &s);
    ExpectSameRotation(one, {0, 0, 0, 1});
    Quat_Conjugate(&r, &s);
    EXPECT_EQ(r.x, -1.0f);
    EXPECT_EQ(r.w, 4.0f);
    EXPECT_NEAR(Quat_Length(&s), std::sqrt(30.0f), 1e-6f);
}

TEST(Math, SlerpTakesTheShortArc) {
    Quat a, b, out, expect;
    Vec3 z = {0, 0, 1};
    Quat_Identity(&a);
    Quat_RotationAxis(&b, &z, kHalfPi);
    ExpectSameRotation(*Quat_Slerp(&out, &a, &b, 0.5f), *Quat_RotationAxis(&expect, &z, kHalfPi / 2));
    ExpectSameRotation(*Quat_Slerp(&out, &a, &b, 0), a);
    ExpectSameRotation(*Quat_Slerp(&out, &a, &b, 1), b);
    // The other sign of the same end still turns by 22.5 degrees, not the long way round.
    Quat nb = {-b.x, -b.y, -b.z, -b.w};
    ExpectSameRotation(*Quat_Slerp(&out, &a, &nb, 0.25f), *Quat_RotationAxis(&expect, &z, kHalfPi / 4));
    // Equal ends.
    ExpectSameRotation(*Quat_Slerp(&out, &b, &b, 0.7f), b);
}

TEST(Math, TransformTableKeepsEachDevicesMatrices) {
    // The table only keys on the device pointer, so two addresses stand in for two devices.
    int first = 0, second = 0;
    GfxDevice* d1 = reinterpret_cast<GfxDevice*>(&first);
    GfxDevice* d2 = reinterpret_cast<GfxDevice*>(&second);
    Mat4 m, got, identity;
    Mat4_Identity(&identity);

    // A device never set reads the identity for every kind.
    for (int kind : {(int)GFX_TS_VIEW, (int)GFX_TS_PROJECTION, (int)GFX_TS_WORLD, GFX_TS_WORLD + 3, GFX_TS_TEXTURE0 + 7}) {
        got = Rows(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
        EXPECT_EQ(Gfx_TransformGet(d1, kind, &got), GFX_OK) << kind;
        ExpectMat(got, identity, 0);
    }

    int kinds[] = {GFX_TS_VIEW, GFX_TS_PROJECTION, GFX_TS_WORLD, GFX_TS_WORLD + 1, GFX_TS_TEXTURE0, GFX_TS_TEXTURE0 + 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Gfx_TransformSet(d1, kinds[i], Mat4_Translation(&m, (float)i, 0, 0)), GFX_OK);
    EXPECT_EQ(Gfx_TransformSet(d2, GFX_TS_VIEW, Mat4_Scaling(&m, 2, 2, 2)), GFX_OK);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kinds[i]);
        Gfx_TransformGet(d1, kinds[i], &got);
        ExpectMat(got, *Mat4_Translation(&m, (float)i, 0, 0), 0);
    }
    Gfx_TransformGet(d2, GFX_TS_VIEW, &got);
    EXPECT_EQ(got.m[0][0], 2.0f);
    Gfx_TransformGet(d2, GFX_TS_WORLD, &got);
    ExpectMat(got, identity, 0);

    // Kinds the device does not have, a null device and a null matrix are refused and change nothing.
    for (int kind : {0, 1, 4, 15, GFX_TS_TEXTURE0 + 8, 255, GFX_TS_WORLD + 4, -1}) {
        EXPECT_EQ(Gfx_TransformSet(d1, kind, &m), GFX_ERR_INVALIDCALL) << kind;
        EXPECT_EQ(Gfx_TransformGet(d1, kind, &got), GFX_ERR_INVALIDCALL) << kind;
    }
    EXPECT_EQ(Gfx_TransformSet(nullptr, GFX_TS_VIEW, &m), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(Gfx_TransformGet(nullptr, GFX_TS_VIEW, &got), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(Gfx_TransformSet(d1, GFX_TS_VIEW, nullptr), GFX_ERR_INVALIDCALL);
    EXPECT_EQ(Gfx_TransformGet(d1, GFX_TS_VIEW, nullptr), GFX_ERR_INVALIDCALL);

    // A reset forgets one device only.
    Gfx_TransformsReset(d1);
    Gfx_TransformGet(d1, GFX_TS_PROJECTION, &got);
    ExpectMat(got, identity, 0);
    Gfx_TransformGet(d2, GFX_TS_VIEW, &got);
    EXPECT_EQ(got.m[0][0], 2.0f);
    Gfx_TransformsReset(d2);
}

}  // namespace
