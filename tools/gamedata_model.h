// Model building for the game data generator: a small mesh builder (boxes, cylinders, cones, spheres,
// planes, each face with its own normals and UVs, each vertex bound to one bone) turned into a Model3
// record and written with the library's ZQP writer; the character rig with its named motions, the
// weapon, effect, scenery and shape models. Leans on the model record (model3.h) and the ZQP writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfxx/math.h"

struct Model3;

namespace gamedata {

// ---- types ----
struct MeshGroup {
    std::string name;
    int texture;                   // texture slot, 0 = none
    float r, g, b, a;              // 0..255
    int16_t drawMode = 0;          // 1 add
    uint8_t selfIllumination = 0;
};

struct Mesh {
    std::vector<Vec3> positions, normals;
    std::vector<float> u, v;
    std::vector<uint8_t> bones;
    struct Face { int count; int corner[4]; int group; };
    std::vector<Face> faces;
    std::vector<MeshGroup> groups;
    std::vector<std::string> textures;   // slot i+1 holds textures[i] (slot 0 stays unused)

    void Polygon(const Vec3* corners, int count, const float* u, const float* v, int group, int bone);
    // Appends a quad (corners counter-clockwise seen from outside) with one normal and UVs 0..us, 0..vs.
    void Quad(const Vec3 c[4], int group, int bone, float us = 1, float vs = 1);
    void Triangle(const Vec3 c[3], int group, int bone);
    // An axis-aligned box from its centre and half sizes.
    void Box(Vec3 centre, Vec3 half, int group, int bone);
    // A cylinder (or a cone when top == 0) along y from base y0 up by height, `sides` sides, capped.
    void Cylinder(Vec3 base, float bottom, float top, float height, int sides, int group, int bone);
    // A sphere of `rings` x `sides` quads (triangles at the poles).
    void Sphere(Vec3 centre, Vec3 radius, int rings, int sides, int group, int bone);
    // A flat square on y = 0, cut into n x n tiles, with the texture repeated `repeat` times per tile.
    void Ground(float half, int n, float repeat, int group);
    // The sky: the inside of a hemisphere whose texture runs from the horizon (v = 1) to the top (v = 0).
    void Dome(float radius, int rings, int sides, int group);
    void Scale(float s);
};

// One bone of a rig: name, parent and the joint position in model space.
struct RigBone {
    const char* name;
    int parent;
    Vec3 joint;
};

// ---- public functions ----
// Builds a model record from the mesh (and, with `rig`, the rig's bones and motions, scaled by `rigScale`).
// The record is the caller's (delete with Model3_Destroy).
Model3* ModelBuild(const Mesh& mesh, bool rig, float rigScale);
bool ModelWrite(const Mesh& mesh, const std::string& path, bool rig = false, float rigScale = 1);

// The 17 bones of the character rig (bone 2 the upper body, bone 16 the right hand) and its motions.
const std::vector<RigBone>& RigBones();
int RigMotionCount();
const char* RigMotionName(int motion);

// The characters by type 0..10: their model file bytes written to path, textures beside it.
bool CharacterWrite(int type, const std::string& folder, const std::string& file);
bool WeaponWrite(int type, const std::string& path);
bool EffectModelWrite(int kind, const std::string& path);   // 3 fire, 6 vacuum blade
// Scenery by name: "ground", "tree", "crate", "pillar", "rock", "wall", "gate", "sign", "machine".
bool SceneryWrite(const std::string& name, const std::string& path, float groundHalf = 150);
// What a map shows and the camera and shots collide with: the ground, a fence around it and the sky
// (textures "ground.png", "fence.png" and "sky.png" beside it).
bool StageModelWrite(const std::string& path, float half, float fenceHeight);
// The studio's shapes by their button texts ("３角形", "４角形", "立方体", "球", "円柱", "円錐").
bool ShapeWrite(const std::string& name, const std::string& path);

// A 32 x 32 RGBA texture (PNG) of a base colour with a pattern: 0 plain noise, 1 tiles, 2 stripes,
// 3 open eyes, 4 closed eyes, 5 bark, 6 leaves, 7 metal plates, 8 wood boards.
bool TextureWrite(const std::string& path, uint8_t r, uint8_t g, uint8_t b, int pattern, uint32_t seed);

}  // namespace gamedata
