// Model building for the game data generator: meshes, the character rig and its motions, and every
// model the game, the maps and the studio's shape buttons read. Leans on the model record (model3.h),
// the ZQP writer (zqp_file.h) and stb_image_write for the textures.
#include "tools/gamedata_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <stb/stb_image_write.h>

#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"

namespace gamedata {

// ---- internal helpers ----
namespace {

constexpr float kPi = 3.14159265f;

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Mul(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A vector of zero length has no direction, so it comes back as +Y. A collapsed face still gets a
// usable normal instead of a division by zero.
Vec3 Unit(Vec3 a) {
    float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? Mul(a, 1 / l) : Vec3{0, 1, 0};
}

// Linear congruential generator that relies on 32-bit unsigned wraparound. The same seed gives the
// same sequence, so a texture comes out identical on each run.
struct Random {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped.
        return s >> 8;
    }
    // Sixteen bits divided by 65535, so the range is 0 to 1 with both ends possible. Code that
    // scales the result and truncates it must allow for the exact 1.
    float Unit() { return (float)(Next() & 0xFFFF) / 65535.0f; }
};

// A quaternion holds half the angle, hence 360 rather than 180 in the divisor: 90 degrees about X
// gives h = 0.785 and the result (0.707, 0, 0, 0.707). The axis must have unit length or the
// quaternion will not.
Quat AxisAngle(Vec3 axis, float degrees) {
    float h = degrees * kPi / 360.0f;
    float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

// Hamilton product a * b. The order matters: with the usual q v q^-1 rotation, b acts first and a
// second.
Quat QuatMul(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// ---- the rig ----
enum Bone {
    // These values index kRig and the model's bones, and are stored as bytes in Mesh::bones, so
    // this order and the rows of kRig must change together. The right hand sits after the tail at
    // index 16, which is why its row comes last in kRig.
    kRoot, kHips, kChest, kHead, kArmL, kForeL, kHandL, kArmR, kForeR, kThighL, kShinL, kFootL, kThighR,
    kShinR, kFootR, kTail, kHandR, kBoneCount
};

// Name, parent index and joint. Joints are absolute positions in unscaled model units, and
// RigApply turns them into offsets from the parent: the left forearm at (2.6, 10.5, 0) under the
// upper arm at (2.4, 13, 0) becomes (0.2, -2.5, 0) before scaling. Parents stand before their
// children.
const std::vector<RigBone> kRig = {
    {"全体", -1, {0, 0, 0}},       {"腰", 0, {0, 8, 0}},          {"胸", 1, {0, 11, 0}},
    {"頭", 2, {0, 13.5f, 0}},      {"左上腕", 2, {2.4f, 13, 0}},   {"左前腕", 4, {2.6f, 10.5f, 0}},
    {"左手", 5, {2.7f, 8.2f, 0}},  {"右上腕", 2, {-2.4f, 13, 0}},  {"右前腕", 7, {-2.6f, 10.5f, 0}},
    {"左腿", 1, {1, 8, 0}},        {"左脛", 9, {1, 4.5f, 0}},      {"左足", 10, {1, 1, 0}},
    {"右腿", 1, {-1, 8, 0}},       {"右脛", 12, {-1, 4.5f, 0}},    {"右足", 13, {-1, 1, 0}},
    {"尻尾", 1, {0, 7.5f, 1.2f}},  {"右手", 8, {-2.7f, 8.2f, 0}},
};

// Motions by number: the numbered motions the classes set (0 idle, 1 walk, 2 attack, 4 damage, 5 down,
// 6 and 7 the later blows and the upper-body shot) and the named ones.
struct MotionInfo {
    const char* name;
    // In frames; RigApply puts the last key on frame length - 1.
    int length;
    uint8_t loop;
};
// The position in this table is the motion number that PoseAt switches on. An entry added here
// without a case there, or a place in its aim list, keeps the rest pose throughout.
const MotionInfo kMotions[] = {
    {"待機", 60, 1},        {"歩く", 40, 1},          {"攻撃", 40, 0},          {"構える", 60, 1},
    {"ダメージ", 30, 0},    {"待機からダウン", 40, 0}, {"攻撃2", 40, 0},         {"発砲", 12, 0},
    {"構え", 60, 1},        {"構え歩き前後", 40, 1},   {"構え歩き左右", 40, 1}, {"走る", 24, 1},
    {"ガード", 30, 0},      {"タックル", 30, 1},
};
constexpr int kMotionCount = (int)(sizeof kMotions / sizeof kMotions[0]);

// Departure of one bone from its rest position. The defaults mean no change, so bones that a
// motion does not mention still get valid keys. The offset is in unscaled units; RigApply
// multiplies it by the rig scale.
struct Pose {
    Vec3 offset{0, 0, 0};
    Quat rotation{0, 0, 0, 1};
};

const Vec3 kAxisX{1, 0, 0}, kAxisZ{0, 0, 1};

// The pose of a bone in a motion at phase t (0..1 over the motion).
Pose PoseAt(int motion, int bone, float t) {
    Pose p;
    // One full sine wave over the motion, zero at both ends, so a looping motion joins up without
    // a jump. At the five quarter keys it takes the values 0, 1, 0, -1, 0.
    float s = std::sin(t * 2 * kPi);
    // rx and rz replace the rotation rather than adding to it, so the last call for a bone wins. A
    // combined turn needs QuatMul, as in the aiming left arm.
    auto rx = [&](float deg) { p.rotation = AxisAngle(kAxisX, deg); };
    auto rz = [&](float deg) { p.rotation = AxisAngle(kAxisZ, deg); };
    // Motions 3 and 8 consist of the aiming arms alone, 7 adds a kick, and 9 and 10 combine the
    // arms with leg movement from the switch.
    bool aim = motion == 3 || motion == 7 || motion == 8 || motion == 9 || motion == 10;
    switch (motion) {
    case 0:   // idle: breathing
        if (bone == kChest) p.offset.y = 0.15f * s;
        if (bone == kArmL) rz(4 + 2 * s);
        if (bone == kArmR) rz(-4 - 2 * s);
        if (bone == kTail) rx(15 * s);
        break;
    case 1: case 9: case 11: {   // walk, walk while aiming, run
        // The legs swing in opposite phase and each arm swings against the leg on its own side.
        // Motion 9 leaves the arms to the aim block below.
        float swing = motion == 11 ? 45.0f : 30.0f;
        if (bone == kThighL) rx(swing * s);
        if (bone == kThighR) rx(-swing * s);
        // Clamping at zero lets the knee bend one way only, while its thigh swings to the negative
        // side. Walking at t = 0.25 gives left thigh +30 and left shin 0, right thigh -30 and
        // right shin +30.
        if (bone == kShinL) rx(std::max(0.0f, -swing * s));
        if (bone == kShinR) rx(std::max(0.0f, swing * s));
        if (bone == kArmL && motion != 9) rx(-swing * 0.8f * s);
        if (bone == kArmR && motion != 9) rx(swing * 0.8f * s);
        // The absolute value lifts the hips twice in a cycle, once for each step.
        if (bone == kHips) p.offset.y = 0.3f * std::fabs(s);
        if (bone == kTail) rz(20 * s);
        break;
    }
    case 10:   // sideways steps
        if (bone == kThighL) rz(15 * s);
        if (bone == kThighR) rz(15 * s);
        if (bone == kHips) p.offset.y = 0.2f * std::fabs(s);
        break;
    case 2: case 6: {   // blows: the right arm swings forward and back
        // Half a sine wave: zero at the start, full in the middle and zero again at the end, so
        // the blow leaves from the rest pose and returns to it.
        float a = std::sin(t * kPi);
        if (bone == kArmR) rx(-110 * a);
        if (bone == kChest) p.rotation = AxisAngle({0, 1, 0}, 25 * a);
        if (bone == kThighL) rx(-20 * a);
        break;
    }
    case 4:   // damage: thrown back
        if (bone == kChest) rx(25 * std::sin(t * kPi));
        if (bone == kHead) rx(20 * std::sin(t * kPi));
        break;
    case 5:   // down: falls on its back
        if (bone == kHips) {
            // The fall is complete at two thirds of the motion and then holds, so the last key
            // leaves the body lying down. At t = 0.5 the angle is 85 * 0.75, about 64 degrees. The
            // hip drop below uses the same factor to stay in step with the turn.
            p.rotation = AxisAngle(kAxisX, 85 * std::min(1.0f, t * 1.5f));
            p.offset = {0, -6.5f * std::min(1.0f, t * 1.5f), 0};
        }
        if (bone == kArmL) rz(60 * t);
        if (bone == kArmR) rz(-60 * t);
        break;
    case 12:   // guard: both forearms up in front
        // The guard does not depend on t, so its five keys hold one and the same pose.
        if (bone == kArmL || bone == kArmR) rx(-70);
        if (bone == kForeL || bone == kForeR) rx(-60);
        break;
    case 13:   // tackle: leaning forward
        if (bone == kChest) rx(-35);
        if (bone == kHead) rx(20);
        if (bone == kThighL) rx(30 * s);
        if (bone == kThighR) rx(-30 * s);
        break;
    default: break;
    }
    // This runs after the switch, so the aiming arms take precedence over a rotation set there.
    // Only motion 7 moves during the aim: at its middle the right arm goes from -85 to -105
    // degrees and the chest is pushed 0.4 towards +z, away from the side the face is on.
    if (aim) {
        if (bone == kArmR) rx(-85 - (motion == 7 ? 20 * std::sin(t * kPi) : 0));
        if (bone == kArmL) p.rotation = QuatMul(AxisAngle(kAxisX, -70), AxisAngle({0, 1, 0}, -30));
        if (bone == kChest && motion == 7) p.offset.z = 0.4f * std::sin(t * kPi);
    }
    return p;
}

// Fills in the bones, the motion list and the keys of a model. The scale must be the factor the
// mesh vertices were multiplied by, because kRig and PoseAt work in unscaled units; otherwise the
// joints no longer sit inside the limbs they turn.
void RigApply(Model3* m, float scale) {
    m->boneCount = kBoneCount;
    for (int b = 0; b < kBoneCount; ++b) {
        MODEL3_BONE& bone = m->bones[b];
        Model3_BoneDefault(&bone, b);
        std::snprintf(bone.name, sizeof bone.name, "%s", kRig[(size_t)b].name);
        int parent = kRig[(size_t)b].parent;
        // The root has no parent in kRig (-1) but is stored with parent 0, its own index. Code
        // that walks up the chain must stop at bone 0 and not wait for a negative number.
        bone.parent = parent < 0 ? 0 : parent;
        Vec3 from = parent < 0 ? Vec3{0, 0, 0} : kRig[(size_t)parent].joint;
        bone.position = b == 0 ? Vec3{0, 0, 0} : Mul(Sub(kRig[(size_t)b].joint, from), scale);
        bone.rotation = {0, 0, 0, 1};
        bone.scale = {1, 1, 1};
    }
    Model3_MotionCountSet(m, kMotionCount);
    for (int i = 0; i < kMotionCount; ++i) {
        MODEL3_MOTION& mo = m->motions[(size_t)i];
        Model3_MotionDefault(&mo);
        std::snprintf(mo.name, sizeof mo.name, "%s", kMotions[i].name);
        mo.length = kMotions[i].length;
        mo.loop = kMotions[i].loop;
        mo.nextMotion = -1;
    }
    // Keys at the quarters of each motion; every bone has keys in every motion (a bone without keys
    // would be drawn at the origin).
    for (int b = 0; b < kBoneCount; ++b) {
        MODEL3_BONE& bone = m->bones[b];
        Model3_BoneMotionReserve(&bone, kMotionCount);
        for (int i = 0; i < kMotionCount; ++i) {
            // Integer division rounds the quarter frames down: length 60 gives 0, 14, 29, 44, 59
            // and length 12 gives 0, 2, 5, 8, 11. A very short motion would put several keys on
            // the same frame.
            int last = kMotions[i].length - 1;
            const int frames[5] = {0, last / 4, last / 2, last * 3 / 4, last};
            MODEL3_KEY_LIST& list = bone.keysPerMotion[(size_t)i];
            Model3_KeyCountSet(&list, 5);
            for (int k = 0; k < 5; ++k) {
                // Loops use exact quarters, not the rounded frame numbers, so the sine hits its
                // peaks and the last key matches the first. One-shot motions use the real time of
                // the frame: frame 19 of a 40-frame motion is t = 19 / 39. The max avoids dividing
                // by zero for a motion of one frame.
                float t = kMotions[i].loop ? (float)k / 4.0f : (float)frames[k] / (float)std::max(1, last);
                Pose p = PoseAt(i, b, t);
                list.keys[(size_t)k] = {frames[k], Mul(p.offset, scale), p.rotation, {1, 1, 1}};
            }
        }
    }
}

}  // namespace

// ---- the mesh ----
// One flat face: its corners share the face normal; each corner has its own vertex and UV.
void Mesh::Polygon(const Vec3* c, int count, const float* uu, const float* vv, int group, int bone) {
    // The normal comes from the first three corners alone, so they must not lie on one line, and a
    // fourth should lie in their plane. The order of the corners decides which way the normal
    // points.
    Vec3 n = Unit(Cross(Sub(c[1], c[0]), Sub(c[2], c[0])));
    Face f{count, {0, 0, 0, 0}, group};
    for (int i = 0; i < count; ++i) {
        // The index is read before the push, so it names the vertex about to be added. The
        // positions, normals, u, v and bones arrays must grow together, since one index addresses
        // them all.
        f.corner[i] = (int)positions.size();
        positions.push_back(c[i]);
        normals.push_back(n);
        u.push_back(uu[i]);
        v.push_back(vv[i]);
        bones.push_back((uint8_t)bone);
    }
    faces.push_back(f);
}

// us and vs say how often the texture repeats across the face. Corners 0 and 1 get the largest v
// and corners 2 and 3 get v = 0, so a caller passes the bottom edge first to have the picture
// upright.
void Mesh::Quad(const Vec3 c[4], int group, int bone, float us, float vs) {
    const float uu[4] = {0, us, us, 0}, vv[4] = {vs, vs, 0, 0};
    Polygon(c, 4, uu, vv, group, bone);
}

void Mesh::Triangle(const Vec3 c[3], int group, int bone) {
    // The third corner takes the middle of the texture's top edge, so it is the tip of the
    // picture.
    const float uu[3] = {0, 1, 0.5f}, vv[3] = {1, 1, 0};
    Polygon(c, 3, uu, vv, group, bone);
}

// o is the centre and h holds half sizes. The crate, with o.y = 4 and h.y = 4, therefore stands on
// the ground and reaches y = 8.
void Mesh::Box(Vec3 o, Vec3 h, int group, int bone) {
    auto P = [&](float x, float y, float z) { return Vec3{o.x + x * h.x, o.y + y * h.y, o.z + z * h.z}; };
    const Vec3 faces6[6][4] = {
        {P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1)},   // front (-z)
        {P(1, -1, 1), P(-1, -1, 1), P(-1, 1, 1), P(1, 1, 1)},       // back
        {P(1, -1, -1), P(1, -1, 1), P(1, 1, 1), P(1, 1, -1)},       // +x
        {P(-1, -1, 1), P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1)},   // -x
        {P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1)},       // top
        {P(-1, -1, 1), P(1, -1, 1), P(1, -1, -1), P(-1, -1, -1)},   // bottom
    };
    for (const auto& q : faces6) Quad(q, group, bone);
}

// base is the centre of the bottom disc, not of the body, and the shape grows towards +y. Each
// side builds its own wall, cap and floor piece, so the bottom is closed as well.
void Mesh::Cylinder(Vec3 base, float bottom, float top, float height, int sides, int group, int bone) {
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * kPi * (float)i / (float)sides, a1 = 2 * kPi * (float)(i + 1) / (float)sides;
        Vec3 b0 = Add(base, {std::cos(a0) * bottom, 0, std::sin(a0) * bottom});
        Vec3 b1 = Add(base, {std::cos(a1) * bottom, 0, std::sin(a1) * bottom});
        Vec3 t0 = Add(base, {std::cos(a0) * top, height, std::sin(a0) * top});
        Vec3 t1 = Add(base, {std::cos(a1) * top, height, std::sin(a1) * top});
        // A top radius of 0 makes a cone: t0 and t1 would fall on the same point, so the wall
        // becomes a triangle and the cap is left out.
        if (top > 0) {
            const Vec3 q[4] = {b1, b0, t0, t1};
            // Each wall quad spans 4 / sides of the texture width, half of it for 8 sides, and
            // starts again at u = 0 instead of continuing from its neighbour.
            Quad(q, group, bone, 1.0f / (float)sides * 4, 1);
            const Vec3 cap[3] = {Add(base, {0, height, 0}), t1, t0};
            Triangle(cap, group, bone);
        } else {
            const Vec3 tri[3] = {b1, b0, Add(base, {0, height, 0})};
            Triangle(tri, group, bone);
        }
        const Vec3 floor[3] = {base, b0, b1};
        Triangle(floor, group, bone);
    }
}

// r gives a radius for each axis, so this also builds ellipsoids. None of them may be zero, as the
// normals divide by them. Ring 0 is the pole at +y and the last ring the pole at -y.
void Mesh::Sphere(Vec3 c, Vec3 r, int rings, int sides, int group, int bone) {
    auto P = [&](int ring, int side) {
        float th = kPi * (float)ring / (float)rings, ph = 2 * kPi * (float)side / (float)sides;
        return Vec3{c.x + r.x * std::sin(th) * std::cos(ph), c.y + r.y * std::cos(th), c.z + r.z * std::sin(th) * std::sin(ph)};
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            const Vec3 q[4] = {P(i + 1, j), P(i + 1, j + 1), P(i, j + 1), P(i, j)};
            // Polygon gives the new vertices a flat face normal. Remembering where they start lets
            // the loop below overwrite exactly this face's normals, which works because Polygon
            // appends at the end.
            size_t first = positions.size();
            // At the poles two corners of the quad meet in one point: q[2] and q[3] in the first
            // ring, q[0] and q[1] in the last. One of each pair is dropped and a triangle is built
            // instead.
            if (i == 0) {
                const Vec3 t[3] = {q[0], q[1], q[2]};
                Triangle(t, group, bone);
            } else if (i == rings - 1) {
                const Vec3 t[3] = {q[0], q[2], q[3]};
                Triangle(t, group, bone);
            } else {
                Quad(q, group, bone, 1.0f / (float)sides * 4, 1.0f / (float)rings * 2);
            }
            // smooth normals: from the centre
            for (size_t k = first; k < positions.size(); ++k)
                normals[k] = Unit({(positions[k].x - c.x) / r.x, (positions[k].y - c.y) / r.y, (positions[k].z - c.z) / r.z});
        }
}

// A flat square of n by n quads around the origin, from -half to half in x and z. repeat counts
// for each quad, not for the whole ground. The corner order gives a normal of +y.
void Mesh::Ground(float half, int n, float repeat, int group) {
    float step = 2 * half / (float)n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float x0 = -half + step * (float)i, z0 = -half + step * (float)j;
            const Vec3 q[4] = {{x0, 0, z0}, {x0, 0, z0 + step}, {x0 + step, 0, z0 + step}, {x0 + step, 0, z0}};
            Quad(q, group, 0, repeat, repeat);
        }
}

void Mesh::Dome(float radius, int rings, int sides, int group) {
    auto P = [&](int ring, int side) {
        // Ring 0 is the rim and the last ring the zenith. The whole dome is lowered by a tenth of
        // its radius, so the rim lies below y = 0 and no gap shows at the horizon.
        float th = 0.5f * kPi * (float)ring / (float)rings, ph = 2 * kPi * (float)side / (float)sides;
        return Vec3{radius * std::cos(th) * std::cos(ph), radius * std::sin(th) - radius * 0.1f, radius * std::cos(th) * std::sin(ph)};
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            const Vec3 c[4] = {P(i, j), P(i, j + 1), P(i + 1, j + 1), P(i + 1, j)};
            const float vv[4] = {1 - (float)i / (float)rings, 1 - (float)i / (float)rings, 1 - (float)(i + 1) / (float)rings,
                                 1 - (float)(i + 1) / (float)rings};
            // The face is assembled by hand because Polygon would give the four corners one flat
            // normal, while here each corner has its own.
            Face f{4, {0, 0, 0, 0}, group};
            for (int k = 0; k < 4; ++k) {
                f.corner[k] = (int)positions.size();
                positions.push_back(c[k]);
                normals.push_back(Unit(Mul(c[k], -1)));   // facing inwards
                // u runs from 0 to 1 on each panel, so the sky texture repeats once for each side
                // of the dome.
                u.push_back((k == 1 || k == 2) ? 1.0f : 0.0f);
                // v falls from the rim to the zenith and is kept between 0.03 and 0.97. At exactly
                // 0 or 1 a filtered, repeating texture would blend in its opposite edge and draw a
                // line.
                v.push_back(std::min(0.97f, std::max(0.03f, vv[k])));
                bones.push_back(0);
            }
            faces.push_back(f);
        }
}

// Scales about the origin. Normals are left alone because a uniform positive scale does not turn
// them. Parts added afterwards would keep their old size, so this belongs after the last one.
void Mesh::Scale(float s) {
    for (Vec3& p : positions) p = Mul(p, s);
}

// ---- models ----
Model3* ModelBuild(const Mesh& mesh, bool rig, float rigScale) {
    // The finished model belongs to the caller; ModelWrite releases it with Model3_Destroy after
    // saving.
    Model3* m = Model3_Alloc();
    int n = (int)mesh.positions.size();
    Model3_VertexArraysReserve(m, n);
    // Mesh keeps one normal and one UV for each position, so the three counts are equal and a
    // corner can use one index for all of them.
    m->vertexCount = m->normalCount = m->uvCount = n;
    m->colourCount = 1;
    for (int i = 0; i < n; ++i) {
        m->positions[(size_t)i] = mesh.positions[(size_t)i];
        m->normals[(size_t)i] = mesh.normals[(size_t)i];
        m->uvs[(size_t)i] = {mesh.u[(size_t)i], mesh.v[(size_t)i]};
        // Without the rig the bone numbers in the mesh are ignored and each vertex hangs on bone
        // 0. With it, a vertex follows a single bone, so limbs move as rigid pieces.
        uint8_t b = rig ? mesh.bones[(size_t)i] : 0;
        m->skin[(size_t)i] = {b, b, 1.0f, 0};
    }
    m->colours[0] = {255, 255, 255, 255};
    Model3_PolygonReserve(m, (int)mesh.faces.size());
    m->polygonCount = (int)mesh.faces.size();
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        MODEL3_POLYGON& p = m->polygons[f];
        p = MODEL3_POLYGON{};
        p.cornerCount = (uint8_t)mesh.faces[f].count;
        for (int c = 0; c < mesh.faces[f].count; ++c) {
            int k = mesh.faces[f].corner[c];
            // k serves for position, normal and UV alike. The colour index is 0, the single white
            // entry set above.
            p.corners[c] = {k, k, 0, k, 0};
        }
        p.group = mesh.faces[f].group;
    }
    // Slot 0 stays unused so that texture 0 in a group can mean none. The names move up by one:
    // "skin.png" is entry 0 in the mesh and slot 1 in the model, which is the number the groups
    // use.
    int slots = (int)mesh.textures.size() + 1;
    m->textures.assign((size_t)slots, MODEL3_TEXTURE{});
    m->textureCount = (int16_t)slots;
    for (int t = 1; t < slots; ++t) {
        m->textures[(size_t)t].used = 1;
        std::snprintf(m->textures[(size_t)t].file, sizeof m->textures[(size_t)t].file, "%s",
                      mesh.textures[(size_t)t - 1].c_str());
    }
    // A model gets at least one group. If the mesh defines none, that group keeps its defaults
    // through the continue below, and faces with group 0 still have a valid target.
    int groups = std::max(1, (int)mesh.groups.size());
    m->groups.resize((size_t)groups);
    m->groupCount = groups;
    for (int g = 0; g < groups; ++g) {
        MODEL3_GROUP& gr = m->groups[(size_t)g];
        Model3_GroupDefault(&gr);
        if (g >= (int)mesh.groups.size()) continue;
        const MeshGroup& mg = mesh.groups[(size_t)g];
        std::snprintf(gr.name, sizeof gr.name, "%s", mg.name.c_str());
        gr.texture = mg.texture;
        gr.colour = {mg.r, mg.g, mg.b, mg.a};
        gr.uvMapping = 10;
        gr.textured = mg.texture > 0 ? 1 : 0;
        // Pieces made of a single polygon, such as the ears or the glow in the gate, can be seen
        // from behind as well.
        gr.twoSided = 1;
        gr.drawMode = mg.drawMode;
        gr.selfIllumination = mg.selfIllumination;
        // Groups with a draw mode, such as flames and the gate's glow, write no depth and cast no
        // shadow. Otherwise they would hide things drawn after them that should show through.
        if (mg.drawMode != 0) gr.zWrite = 0, gr.shadowMapCaster = 0;
    }
    m->lighting = 1;
    if (rig) {
        RigApply(m, rigScale);
    } else {
        m->boneCount = 2;
        Model3_MotionCountSet(m, 1);
        Model3_MotionDefault(&m->motions[0]);
        std::snprintf(m->motions[0].name, sizeof m->motions[0].name, "%s", "待機");
    }
    return m;
}

// Builds, saves and releases the model. It is destroyed whether or not the save worked, and a
// failure is reported on stderr as well as in the result.
bool ModelWrite(const Mesh& mesh, const std::string& path, bool rig, float rigScale) {
    Model3* m = ModelBuild(mesh, rig, rigScale);
    bool ok = ZQP_Save(m, path.c_str());
    Model3_Destroy(m);
    if (!ok) std::fprintf(stderr, "zq_gamedata: cannot write \"%s\"\n", path.c_str());
    return ok;
}

const std::vector<RigBone>& RigBones() { return kRig; }
int RigMotionCount() { return kMotionCount; }
// A number out of range gives an empty string and not a null pointer, so the result can be printed
// directly.
const char* RigMotionName(int motion) { return motion >= 0 && motion < kMotionCount ? kMotions[motion].name : ""; }

// ---- textures ----
bool TextureWrite(const std::string& path, uint8_t r, uint8_t g, uint8_t b, int pattern, uint32_t seed) {
    // The patterns are laid out for this size: seams every 16 pixels give two tiles a side, and
    // the eye and mouth positions are fixed pixel coordinates.
    const int n = 32;
    std::vector<uint8_t> px((size_t)n * n * 4);
    // The multiplication spreads neighbouring seeds far apart, since characters use consecutive
    // ones for their textures.
    Random rnd{seed * 2654435761u + 17};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Brightness factor of the pixel. Light noise between 0.88 and 1 lies under the
            // patterns, which darken it further or, for eyes and mouth, replace it.
            float k = 0.88f + 0.12f * rnd.Unit();
            switch (pattern) {
            case 1: if (x % 16 == 0 || y % 16 == 0) k *= 0.55f; break;
            case 2: if ((y / 4) % 2) k *= 0.75f; break;
            case 3: case 4: {
                // a face: two eyes, open (dark ovals with a light dot) or closed (dark lines)
                for (int e = 0; e < 2; ++e) {
                    int cx = e ? 22 : 10, cy = 14;
                    int dx = x - cx, dy = y - cy;
                    // The test is an ellipse reaching 3 pixels sideways and 4 up and down from the
                    // centre. The light dot at (1, -2) lies inside it, as 4 + 8 is below 40. Its
                    // factor of 1.6 goes past full brightness and relies on the clamp below.
                    if (pattern == 3 && dx * dx * 4 + dy * dy * 2 < 40) k = (dx == 1 && dy == -2) ? 1.6f : 0.15f;
                    if (pattern == 4 && std::abs(dx) < 4 && dy == 1) k = 0.15f;
                }
                if (y == 23 && x > 12 && x < 20) k = 0.5f;   // mouth
                break;
            }
            // Stripes 2 pixels wide in every 6, with a random shift drawn for each pixel that
            // frays their edges.
            case 5: if ((x + (int)(rnd.Unit() * 2)) % 6 < 2) k *= 0.7f; break;
            case 6: k *= 0.7f + 0.5f * rnd.Unit(); break;
            // Seams around tiles of 16 pixels, and a dot near each tile corner at offsets 3 and
            // 12.
            case 7: if (x % 16 == 0 || y % 16 == 0 || ((x % 16 == 3 || x % 16 == 12) && (y % 16 == 3 || y % 16 == 12))) k *= 0.6f; break;
            // Rows of bricks 8 pixels high. The shift of 11 for each row staggers the upright
            // joints: they fall at x = 0 and 29 in the first row, 18 in the second, 7 in the third
            // and 25 in the fourth.
            case 8: if (y % 8 == 0) k *= 0.5f; else if ((x + y / 8 * 11) % 29 == 0) k *= 0.7f; break;
            default: break;
            }
            size_t i = ((size_t)y * n + (size_t)x) * 4;
            // The factor can exceed 1, and converting a float above 255 to a byte is undefined, so
            // the value is limited first. It cannot be negative, so no lower limit is needed.
            px[i + 0] = (uint8_t)std::min(255.0f, (float)r * k);
            px[i + 1] = (uint8_t)std::min(255.0f, (float)g * k);
            px[i + 2] = (uint8_t)std::min(255.0f, (float)b * k);
            px[i + 3] = 255;
        }
    return stbi_write_png(path.c_str(), n, n, 4, px.data(), n * 4) != 0;
}

// ---- characters ----
namespace {

// Proportions and colours that turn the one body plan in CharacterWrite into a particular
// character. Sizes are in unscaled units; scale is applied to the finished mesh and the rig
// together.
struct CharaLook {
    float scale;
    uint8_t skin[3], cloth[3], detail[3];
    int clothPattern;
    float headSize, bodyWidth, limb;   // head half size, chest half width, limb thickness
    int extra;                         // 0 none, 1 ears, 2 antenna, 3 helmet, 4 blades, 5 snout, 6 horns, 7 spikes, 8 hair
    float tail;                        // tail length (0 none)
};

// Indexed by the character type. The range check in CharacterWrite repeats the last index, so a
// new row needs that limit raised too.
const CharaLook kLooks[11] = {
    {0.6f, {230, 150, 60}, {240, 200, 150}, {120, 70, 30}, 0, 2.2f, 1.8f, 0.7f, 1, 6},       // tomu: the pet
    {0.9f, {250, 215, 190}, {200, 40, 60}, {120, 70, 40}, 2, 1.5f, 1.5f, 0.55f, 8, 0},       // heroine
    {1.0f, {170, 175, 185}, {110, 115, 130}, {230, 200, 60}, 7, 1.8f, 2.0f, 0.6f, 2, 0},     // butler robot
    {1.0f, {240, 200, 170}, {90, 110, 60}, {60, 70, 40}, 1, 1.4f, 1.7f, 0.65f, 3, 0},        // soldier
    {1.1f, {120, 200, 80}, {80, 150, 50}, {220, 230, 200}, 2, 1.3f, 1.2f, 0.4f, 4, 0},       // mantis
    {1.05f, {110, 140, 70}, {150, 120, 60}, {220, 200, 120}, 0, 1.4f, 1.6f, 0.6f, 5, 7},     // lizard man
    {1.4f, {130, 80, 50}, {90, 60, 40}, {230, 220, 190}, 0, 1.7f, 2.3f, 0.85f, 6, 0},        // minotaur
    {1.6f, {120, 70, 140}, {60, 30, 80}, {230, 190, 60}, 7, 1.6f, 2.4f, 0.9f, 7, 0},         // Goldan, the boss
    {1.0f, {245, 210, 180}, {60, 90, 170}, {60, 40, 30}, 2, 1.5f, 1.6f, 0.6f, 8, 0},         // the owner, now
    {0.95f, {245, 210, 180}, {170, 150, 90}, {30, 30, 30}, 2, 1.5f, 1.6f, 0.6f, 8, 0},       // the owner, past
    {1.0f, {210, 190, 170}, {40, 40, 45}, {200, 30, 30}, 1, 1.5f, 1.7f, 0.6f, 3, 0},         // the pursuer
};

// Group numbers, in the order CharacterWrite fills m.groups. They are not texture slots: kGCloth
// is group 1 but uses slot 3.
enum { kGSkin, kGCloth, kGFace, kGDetail };

}  // namespace

bool CharacterWrite(int type, const std::string& folder, const std::string& file) {
    if (type < 0 || type > 10) return false;
    const CharaLook& L = kLooks[type];
    Mesh m;
    // Texture slots: 1 skin, 2 eyes open, 3 cloth, 4 detail, 5 eyes closed (the heroine blinks with 2 and 5).
    m.textures = {"skin.png", "eye_open.png", "cloth.png", "detail.png", "eye_closed.png"};
    m.groups = {{"肌", 1, 255, 255, 255, 255}, {"服", 3, 255, 255, 255, 255}, {"顔", 2, 255, 255, 255, 255},
                {"飾り", 4, 255, 255, 255, 255}};
    const float t = L.limb, w = L.bodyWidth, hs = L.headSize;
    // body
    m.Box({0, 10.2f, 0}, {w, 2.4f, w * 0.6f}, kGCloth, kChest);
    m.Box({0, 7.6f, 0}, {w * 0.85f, 0.9f, w * 0.55f}, kGCloth, kHips);
    // head with its face on the front (-z)
    Vec3 hc{0, 12.6f + hs, 0};
    // The head centre is raised by its half size, so the underside rests at 12.6, exactly the top
    // of the chest box (10.2 + 2.4), whatever the head size.
    m.Box(hc, {hs, hs, hs}, kGSkin, kHead);
    const Vec3 face[4] = {{hc.x - hs * 0.9f, hc.y - hs * 0.9f, -hs - 0.05f}, {hc.x + hs * 0.9f, hc.y - hs * 0.9f, -hs - 0.05f},
                          {hc.x + hs * 0.9f, hc.y + hs * 0.9f, -hs - 0.05f}, {hc.x - hs * 0.9f, hc.y + hs * 0.9f, -hs - 0.05f}};
    // The face is a separate quad 0.05 in front of the head box, since two surfaces at the same
    // depth would flicker. At 0.9 of the head size it leaves a rim of skin around it.
    m.Quad(face, kGFace, kHead);
    // arms and legs
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the left, at +x, matching the joints in kRig.
        float sx = side ? -1.0f : 1.0f;
        int arm = side ? kArmR : kArmL, fore = side ? kForeR : kForeL, hand = side ? kHandR : kHandL;
        int thigh = side ? kThighR : kThighL, shin = side ? kShinR : kShinL, foot = side ? kFootR : kFootL;
        // Places the inner side of the arm flush with the chest: the centre at w + t less the half
        // thickness t is w. The joints in kRig do not follow the body width, so a much wider chest
        // moves the arm away from its shoulder joint.
        float ax = sx * (w + t);
        m.Box({ax, 11.8f, 0}, {t, 1.3f, t}, kGCloth, arm);
        m.Box({ax * 1.04f, 9.4f, 0}, {t * 0.9f, 1.2f, t * 0.9f}, kGSkin, fore);
        m.Box({ax * 1.06f, 7.8f, 0}, {t * 0.8f, 0.5f, t * 0.8f}, kGSkin, hand);
        m.Box({sx * 1.0f, 6.3f, 0}, {t * 1.1f, 1.7f, t * 1.1f}, kGCloth, thigh);
        m.Box({sx * 1.0f, 2.8f, 0}, {t, 1.8f, t}, kGCloth, shin);
        m.Box({sx * 1.0f, 0.5f, -0.4f}, {t * 1.1f, 0.5f, t * 1.6f}, kGDetail, foot);
    }
    // what makes each one recognisable
    switch (L.extra) {
    case 1:   // ears
        for (int s = 0; s < 2; ++s) {
            float sx = s ? -1.0f : 1.0f;
            const Vec3 ear[3] = {{sx * hs * 0.2f, hc.y + hs, 0}, {sx * hs, hc.y + hs, 0}, {sx * hs * 0.8f, hc.y + hs * 2, 0}};
            m.Triangle(ear, kGDetail, kHead);
        }
        break;
    case 2:   // antenna
        m.Cylinder({0, hc.y + hs, 0}, 0.15f, 0.15f, 2.0f, 6, kGDetail, kHead);
        m.Sphere({0, hc.y + hs + 2.3f, 0}, {0.45f, 0.45f, 0.45f}, 4, 6, kGDetail, kHead);
        break;
    case 3:   // helmet
        m.Box({0, hc.y + hs * 0.8f, 0}, {hs * 1.15f, hs * 0.35f, hs * 1.15f}, kGDetail, kHead);
        break;
    case 4:   // blades on the forearms
        for (int s = 0; s < 2; ++s) {
            float sx = s ? -1.0f : 1.0f;
            m.Box({sx * (w + t) * 1.05f, 9.0f, -2.2f}, {0.15f, 0.5f, 2.6f}, kGDetail, s ? kForeR : kForeL);
        }
        break;
    case 5:   // snout
        m.Box({0, hc.y - hs * 0.4f, -hs - 1.0f}, {hs * 0.6f, hs * 0.4f, 1.0f}, kGSkin, kHead);
        break;
    case 6:   // horns
        for (int s = 0; s < 2; ++s) {
            float sx = s ? -1.0f : 1.0f;
            m.Box({sx * (hs + 0.8f), hc.y + hs * 0.6f, 0}, {0.8f, 0.25f, 0.25f}, kGDetail, kHead);
            m.Box({sx * (hs + 1.4f), hc.y + hs * 0.6f + 0.8f, 0}, {0.25f, 0.8f, 0.25f}, kGDetail, kHead);
        }
        break;
    case 7:   // shoulder spikes
        for (int s = 0; s < 2; ++s) {
            float sx = s ? -1.0f : 1.0f;
            m.Cylinder({sx * (w + t), 12.8f, 0}, t * 1.2f, 0, 1.8f, 6, kGDetail, s ? kArmR : kArmL);
        }
        break;
    case 8:   // hair
        m.Box({0, hc.y + hs * 0.85f, hs * 0.15f}, {hs * 1.1f, hs * 0.3f, hs * 1.0f}, kGDetail, kHead);
        m.Box({0, hc.y, hs * 0.95f}, {hs * 1.1f, hs, hs * 0.2f}, kGDetail, kHead);
        break;
    default: break;
    }
    // The tail starts at the tail joint, z = 1.2, and extends backwards by its full length. For a
    // length of 7 it runs from 1.2 to 8.2.
    if (L.tail > 0) m.Box({0, 7.5f, 1.2f + L.tail * 0.5f}, {0.45f, 0.45f, L.tail * 0.5f}, kGSkin, kTail);
    m.Scale(L.scale);

    // The seeds type * 5 + 1 to 5 do not overlap between characters. The chain stops at the first
    // failure, so later textures and the model are then not written, though files already saved
    // remain.
    bool ok = TextureWrite(folder + "/skin.png", L.skin[0], L.skin[1], L.skin[2], type == 2 ? 7 : 0, (uint32_t)type * 5 + 1);
    ok = ok && TextureWrite(folder + "/cloth.png", L.cloth[0], L.cloth[1], L.cloth[2], L.clothPattern, (uint32_t)type * 5 + 2);
    ok = ok && TextureWrite(folder + "/detail.png", L.detail[0], L.detail[1], L.detail[2], 0, (uint32_t)type * 5 + 3);
    ok = ok && TextureWrite(folder + "/eye_open.png", L.skin[0], L.skin[1], L.skin[2], 3, (uint32_t)type * 5 + 4);
    ok = ok && TextureWrite(folder + "/eye_closed.png", L.skin[0], L.skin[1], L.skin[2], 4, (uint32_t)type * 5 + 5);
    // The model names its textures without a folder, while the images are written to this folder.
    // The rig gets the same scale as the mesh above.
    return ok && ModelWrite(m, folder + "/" + file, true, L.scale);
}

bool WeaponWrite(int type, const std::string& path) {
    // Held in the right hand: the grip at the origin, the barrel along -z.
    Mesh m;
    m.groups = {{"本体", 0, 60, 62, 70, 255}, {"握り", 0, 90, 60, 40, 255}, {"銃口", 0, 30, 30, 30, 255}};
    if (type == 0) {
        m.Box({0, 0.6f, -1.0f}, {0.3f, 0.4f, 1.4f}, 0, 0);
        m.Box({0, -0.3f, -0.1f}, {0.25f, 0.8f, 0.35f}, 1, 0);
        m.Cylinder({0, 0.6f, -2.4f}, 0.15f, 0.15f, 0.01f, 6, 2, 0);
    } else {
        float tint = type == 2 ? 1.4f : type == 3 ? 0.7f : 1.0f;
        // Only red and green are changed, so the tint shifts the hue as well as the brightness:
        // 1.4 takes red from 60 to 84 and leaves blue at 70.
        m.groups[0].r *= tint, m.groups[0].g *= tint;
        m.Box({0, 0.7f, -1.8f}, {0.4f, 0.5f, 2.6f}, 0, 0);
        m.Box({0, -0.3f, 0.0f}, {0.3f, 0.8f, 0.35f}, 1, 0);
        m.Box({0, -0.4f, -2.2f}, {0.25f, 1.0f, 0.4f}, 1, 0);
        m.Box({0, 0.7f, -5.4f}, {0.15f, 0.15f, 1.2f}, 2, 0);
        m.Box({0, 0.6f, 1.5f}, {0.3f, 0.45f, 1.0f}, 0, 0);
    }
    return ModelWrite(m, path);
}

bool EffectModelWrite(int kind, const std::string& path) {
    Mesh m;
    if (kind == 3) {
        // The closing 1, 1 sets both draw mode and self-illumination, so ModelBuild also turns off
        // depth writing and shadows for these groups.
        m.groups = {{"炎", 0, 255, 140, 30, 200, 1, 1}, {"芯", 0, 255, 230, 120, 230, 1, 1}};
        for (int i = 0; i < 5; ++i) {
            float a = 2 * kPi * (float)i / 5;
            // Five cones in a ring with heights 4, 6, 4, 6, 4 around the core of 6.5, which stands
            // above them.
            m.Cylinder({std::cos(a) * 1.2f, 0, std::sin(a) * 1.2f}, 1.0f, 0, 4.0f + (float)(i % 2) * 2, 6, 0, 0);
        }
        m.Cylinder({0, 0, 0}, 1.3f, 0, 6.5f, 8, 1, 0);
    } else {
        m.groups = {{"刃", 0, 170, 230, 255, 160, 1, 1}};
        for (int i = 0; i < 7; ++i) {
            // The blade is a flat arc from 36 to 144 degrees in seven pieces, between radii 4.5
            // and 6, bulging towards -z.
            float a0 = kPi * (0.2f + 0.6f * (float)i / 7), a1 = kPi * (0.2f + 0.6f * (float)(i + 1) / 7);
            const Vec3 q[4] = {{std::cos(a0) * 6, 0, -std::sin(a0) * 6}, {std::cos(a1) * 6, 0, -std::sin(a1) * 6},
                               {std::cos(a1) * 4.5f, 0, -std::sin(a1) * 4.5f}, {std::cos(a0) * 4.5f, 0, -std::sin(a0) * 4.5f}};
            m.Quad(q, 0, 0);
        }
    }
    return ModelWrite(m, path);
}

// ---- scenery ----
bool SceneryWrite(const std::string& name, const std::string& path, float groundHalf) {
    Mesh m;
    if (name == "ground") {
        m.textures = {"ground.png"};
        m.groups = {{"地面", 1, 255, 255, 255, 255}};
        // The ground has ten tiles a side, each half / 5 wide with half / 40 repeats, so one
        // repeat covers 8 units at any size. The floor below divides by 30 and gets 6 units.
        m.Ground(groundHalf, 10, groundHalf / 40, 0);
    } else if (name == "floor") {
        m.textures = {"floor.png"};
        m.groups = {{"床", 1, 255, 255, 255, 255}};
        m.Ground(groundHalf, 10, groundHalf / 30, 0);
    } else if (name == "tree") {
        m.textures = {"bark.png", "leaves.png"};
        m.groups = {{"幹", 1, 255, 255, 255, 255}, {"葉", 2, 255, 255, 255, 255}};
        m.Cylinder({0, 0, 0}, 1.4f, 1.0f, 10, 8, 0, 0);
        // The two cones overlap the trunk and each other: the trunk ends at 10, the lower cone
        // spans 8 to 18 and the upper one 14 to 22, so no gap shows.
        m.Cylinder({0, 8, 0}, 7, 0, 10, 10, 1, 0);
        m.Cylinder({0, 14, 0}, 5, 0, 8, 10, 1, 0);
    } else if (name == "crate") {
        m.textures = {"wood.png"};
        m.groups = {{"箱", 1, 255, 255, 255, 255}};
        m.Box({0, 4, 0}, {4, 4, 4}, 0, 0);
    } else if (name == "pillar") {
        m.textures = {"stone.png"};
        m.groups = {{"柱", 1, 255, 255, 255, 255}};
        m.Cylinder({0, 0, 0}, 3, 3, 30, 12, 0, 0);
        m.Box({0, 30.5f, 0}, {3.8f, 0.5f, 3.8f}, 0, 0);
    } else if (name == "rock") {
        m.textures = {"stone.png"};
        m.groups = {{"岩", 1, 255, 255, 255, 255}};
        // The centre is at 2 with a vertical radius of 4.5, so the rock reaches down to -2.5 and
        // looks embedded in the ground.
        m.Sphere({0, 2, 0}, {6, 4.5f, 5}, 6, 9, 0, 0);
    } else if (name == "wall") {
        m.textures = {"brick.png"};
        m.groups = {{"壁", 1, 255, 255, 255, 255}};
        m.Box({0, 8, 0}, {20, 8, 2}, 0, 0);
    } else if (name == "gate") {
        m.textures = {"metal.png", "stone.png"};
        m.groups = {{"枠", 1, 255, 255, 255, 255}, {"柱", 2, 255, 255, 255, 255}, {"光", 0, 60, 110, 150, 90, 1, 1}};
        m.Box({-14, 12, 0}, {3, 12, 3}, 1, 0);
        m.Box({14, 12, 0}, {3, 12, 3}, 1, 0);
        m.Box({0, 26, 0}, {18, 2.5f, 3.2f}, 0, 0);
        // The glow fills the opening exactly: the posts' inner sides are at x = -11 and 11, and
        // the beam's underside is at 26 - 2.5 = 23.5. Moving a post or the beam means changing
        // these corners too. The wide gate follows the same rule with 61.
        const Vec3 glow[4] = {{-11, 0, 0}, {11, 0, 0}, {11, 23.5f, 0}, {-11, 23.5f, 0}};
        m.Quad(glow, 2, 0);
    } else if (name == "widegate") {
        m.textures = {"metal.png", "stone.png"};
        m.groups = {{"枠", 1, 255, 255, 255, 255}, {"柱", 2, 255, 255, 255, 255}, {"光", 0, 60, 110, 150, 90, 1, 1}};
        m.Box({-64, 12, 0}, {3, 12, 3}, 1, 0);
        m.Box({64, 12, 0}, {3, 12, 3}, 1, 0);
        m.Box({0, 26, 0}, {68, 2.5f, 3.2f}, 0, 0);
        const Vec3 glow[4] = {{-61, 0, 0}, {61, 0, 0}, {61, 23.5f, 0}, {-61, 23.5f, 0}};
        m.Quad(glow, 2, 0, 5, 1);
    } else if (name == "sign") {
        m.textures = {"wood.png"};
        m.groups = {{"看板", 1, 255, 255, 255, 255}};
        m.Box({0, 4, 0}, {0.4f, 4, 0.4f}, 0, 0);
        m.Box({0, 8.5f, 0}, {4.5f, 2.2f, 0.4f}, 0, 0);
    } else if (name == "machine") {
        m.textures = {"metal.png"};
        m.groups = {{"機械", 1, 255, 255, 255, 255}, {"灯", 0, 80, 255, 120, 255, 0, 1}};
        m.Box({0, 6, 0}, {6, 6, 4}, 0, 0);
        m.Cylinder({3, 12, 0}, 1.2f, 1.2f, 5, 8, 0, 0);
        // The lamp panel spans z = -4.2 to -4.0, so it sits on the front of the housing, whose
        // surface is at -4.
        m.Box({-2, 8, -4.1f}, {2.5f, 1.5f, 0.1f}, 1, 0);
    } else {
        // An unknown name is refused before anything is written.
        return false;
    }
    return ModelWrite(m, path);
}

// Joins ground, fence and sky in one unrigged model. fenceHeight must not be zero, as the texture
// repeat divides by it.
bool StageModelWrite(const std::string& path, float half, float fenceHeight) {
    Mesh m;
    m.textures = {"ground.png", "fence.png", "sky.png"};
    m.groups = {{"地面", 1, 255, 255, 255, 255}, {"塀", 2, 255, 255, 255, 255}, {"空", 3, 255, 255, 255, 255}};
    m.Ground(half, 10, half / 40, 0);
    const Vec3 c[4] = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    for (int i = 0; i < 4; ++i) {
        // The remainder leads the fourth wall back to the first corner and closes the ring.
        Vec3 a = c[i], b = c[(i + 1) % 4];
        const Vec3 q[4] = {a, b, Add(b, {0, fenceHeight, 0}), Add(a, {0, fenceHeight, 0})};
        // The repeat count keeps the fence picture square: with half = 200 and a height of 10, the
        // wall of 400 units shows it 40 times.
        m.Quad(q, 1, 0, 2 * half / fenceHeight, 1);
    }
    // The corners of the ground lie about 1.41 * half from the centre, well inside a dome of three
    // times half.
    m.Dome(half * 3, 6, 16, 2);
    return ModelWrite(m, path);
}

// Shapes fit the range -1 to 1 around the origin. The names must match exactly, including the
// full-width digits; an unknown one returns false and writes nothing.
bool ShapeWrite(const std::string& name, const std::string& path) {
    Mesh m;
    m.groups = {{"グループ", 0, 255, 255, 255, 255}};
    if (name == "３角形") {
        const Vec3 t[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
        m.Triangle(t, 0, 0);
    } else if (name == "４角形") {
        const Vec3 q[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        m.Quad(q, 0, 0);
    } else if (name == "立方体") {
        m.Box({0, 0, 0}, {1, 1, 1}, 0, 0);
    } else if (name == "球") {
        m.Sphere({0, 0, 0}, {1, 1, 1}, 8, 12, 0, 0);
    } else if (name == "円柱") {
        // The cylinder is built upwards from its base, so starting at -1 with a height of 2
        // centres it on the origin. The cone below does the same.
        m.Cylinder({0, -1, 0}, 1, 1, 2, 12, 0, 0);
    } else if (name == "円錐") {
        m.Cylinder({0, -1, 0}, 1, 0, 2, 12, 0, 0);
    } else {
        return false;
    }
    return ModelWrite(m, path);
}

}  // namespace gamedata
