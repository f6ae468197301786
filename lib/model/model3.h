// The 3D model record `Model3` with its sub-records, and the model table addressed by model id: creation
// and slot reuse, the fill of a new model, whole-model, group and bone copies, release and the deferred
// free that the loader step runs, the render-kind rule, and the per-model render record beside the table.
// Leans on the library globals (library.h), `LibLock` and the background loader (loader.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "lib/core/library.h"
#include "platform/gfx/gfx.h"
#include "platform/gfxx/image_file.h"
#include "platform/gfxx/math.h"

// ---- limits ----
inline constexpr int kModel3MaxIds = 1024;       // the renderer's per-model tables hold this many
inline constexpr int kModel3Bones = 128;
inline constexpr int kModel3MaxGroups = 256;     // motions keep one group track per group
inline constexpr int kModel3MaxTextures = 256;
inline constexpr int kModel3SoundNames = 100;
inline constexpr int kModel3GroupTrackKeys = 16;
inline constexpr int kModel3TextLength = 256;

// ---- small value records ----
struct MODEL3_RGBA { float r, g, b, a; };         // 0..255 each
struct MODEL3_UV { float u, v; };

// Bone binding of one vertex.
struct MODEL3_VERTEX_SKIN {
    uint8_t bone1;
    uint8_t bone2;
    float weight;        // share of bone1
    uint8_t autoBind;    // 1: bound to the nearest bone after every load
};

struct MODEL3_CORNER {
    int vertex, normal, colour, uv;
    uint8_t flag;
};

struct MODEL3_POLYGON {
    uint8_t cornerCount;           // 3 or 4 (1 and 2 are points and lines)
    MODEL3_CORNER corners[4];
    int group;
    Vec3 faceNormal;
    uint8_t flag;                  // selected in the studio
};

struct MODEL3_TEXTURE {
    int used;                      // 1: a file is assigned
    char folder[256];
    char file[256];
    char path[512];
    int width, height;
};

// A group's own triangulated vertex and polygon lists, built before a save and kept in ZQP files.
struct MODEL3_GEOMETRY {
    int vertexCount;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<MODEL3_RGBA> colours;
    std::vector<MODEL3_UV> uvs;
    std::vector<MODEL3_VERTEX_SKIN> skin;
    std::vector<MODEL3_POLYGON> polygons;
    int polygonCount;
    std::vector<Vec3> skinnedPositions;   // filled by the skinning
    std::vector<Vec3> skinnedNormals;
};

// One group (material).
struct MODEL3_GROUP {
    char name[256];
    int texture;
    MODEL3_RGBA colour;
    int displayStyle;              // 0 hidden, 1 points, 2 wire, 3 flat, 4 Gouraud, 5 curved
    uint8_t uvMapping;             // 0 x/y, 1 x/z, 2 z/y, 3 cylinder with caps, 4 cylinder, 5 unit square, 10 own uvs
    float uvOffset[2];
    float uvScale[2];
    int twoSided;
    int value304;
    int mirror;
    int specular;
    int specularColour[3];
    uint8_t textured;
    int16_t drawMode;              // 0 normal, 1 add, 2 subtract, 3 multiply
    uint8_t shadowMapCaster;
    int16_t value334;
    uint8_t selfIllumination;
    float value340;
    uint8_t value344;
    float value348;
    uint8_t bumpMap;
    int16_t bumpTexture;
    uint8_t displacementMap;
    int16_t displacementTexture;
    float displacementHeight;
    uint8_t environmentMap;
    int16_t value366;
    uint8_t value368;
    float reflection;
    uint8_t alphaTest;
    int16_t alphaReference;
    uint8_t zWrite;
    MODEL3_GEOMETRY geometry;
    Vec3 centre, min, max;
    uint8_t uvAnimation;
    float uvSpeed[2];              // thousandths per update
    double uvScrollOffset[2];
    int value488;
};

struct MODEL3_KEY {
    int frame;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// The keys of one bone in one motion.
struct MODEL3_KEY_LIST {
    std::vector<MODEL3_KEY> keys;  // may be longer than keyCount
    int keyCount;
};

struct MODEL3_BONE {
    char name[256];
    int value256;                  // not stored in ZQP
    Vec3 position;                 // offset from the parent
    Quat rotation;
    Vec3 scale;
    int parent;
    int firstChild;
    int nextSibling;
    int value;
    std::vector<MODEL3_KEY_LIST> keysPerMotion;
    // ---- run time (bones, motions and blending) ----
    Vec3 keyPosition;
    Vec3 animPosition;
    Quat animRotation;
    Vec3 animScale;
    int keyIndex;
    float keyFactor;
    uint8_t expanded;              // the studio timeline's children-shown flag
    uint8_t listed;
    // ---- own motion (used by the game's build) ----
    uint8_t ownMotionFlag;
    int ownMotion;
    int ownFrame;
    float ownFrameFraction;
};

struct MODEL3_GROUP_KEY {
    int frame;
    int16_t value;
    int16_t texture;
    uint32_t values[4];            // kept as their stored bit patterns
};

struct MODEL3_GROUP_TRACK {
    MODEL3_GROUP_KEY keys[kModel3GroupTrackKeys];
    int keyCount;
    int keyIndex;                  // run time
    float keyFactor;
};

struct MODEL3_MOTION {
    char name[256];
    int length;                    // frames
    uint8_t loop;
    int16_t nextMotion;            // -1 none
    MODEL3_GROUP_TRACK tracks[kModel3MaxGroups];
};

struct MODEL3_SHADOW_VERTEX {
    Vec3 position;
    int nearest;                   // nearest vertex of the main model
};

struct MODEL3_SHADOW {
    int used;
    int vertexCount;
    std::vector<MODEL3_SHADOW_VERTEX> vertices;
    int polygonCount;
    std::vector<MODEL3_POLYGON> polygons;
    std::vector<Vec3> skinnedPositions;
    std::vector<Vec3> normals;
};

// One 3D model. The vertex arrays are at least count + 1 entries long (their size is their capacity);
// full-size records (Model3FullArrays) hold VertexMax entries.
struct Model3 {
    int version;
    char folder[256];
    char file[256];
    char path[512];
    int vertexCount, normalCount, colourCount, uvCount;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<MODEL3_RGBA> colours;
    std::vector<MODEL3_UV> uvs;
    std::vector<MODEL3_VERTEX_SKIN> skin;
    std::vector<MODEL3_POLYGON> polygons;     // may be longer than polygonCount
    int polygonCount;
    std::vector<MODEL3_GROUP> groups;         // may be longer than groupCount (256 in the studio)
    int groupCount;
    std::vector<MODEL3_TEXTURE> textures;
    int16_t textureCount;
    int16_t legacyDisplacement;
    float legacyScale;
    MODEL3_BONE bones[kModel3Bones];
    int boneCount;
    int16_t divisionCount;
    MODEL3_RGBA colour;
    int soundNameCount;
    char soundNames[kModel3SoundNames][256];
    int soundNumbers[16];
    int lighting;
    int vertexColourMode;
    int edge;
    float edgeValue;
    std::vector<MODEL3_MOTION> motions;       // may be longer than motionCount
    int motionCount;
    int motionListValues[3];
    int shadowType;
    float shadowParams[5];
    MODEL3_SHADOW shadowModel;
    int id;
    uint8_t inUse;
    uint8_t loaded;
    uint8_t visible;
    uint8_t releaseRequested;
    int autoNormal;
    int normalMode;
    int renderKind;
    int rebuild;
    int animate;
    Vec3 boneCentres[kModel3Bones];
    int boneCentreCounts[kModel3Bones];
    std::vector<Vec3> skinnedPositions;
    std::vector<Vec3> skinnedNormals;
    int displayMode;
    // motion state
    int frame;
    float frameFraction;
    int motion;
    uint8_t motionFlag;
    float viewFit[6];
    Vec3 boundsMin, boundsMax;
    float collisionRadius;
    uint8_t placedByEffect;
};

// ---- the render record beside each table slot ----
struct MODEL3_BONE_POSE {
    Mat4 animated;
    Mat4 rest;
    Mat4 rotation;
    Quat rotationQuat;
};

struct MODEL3_GROUP_BUFFER {
    void* vertexBuffer;
    void* indexBuffer;
    int count;
};

struct MODEL3_RENDER {
    uint8_t ready;
    uint8_t loadSeen;
    int model;
    std::vector<MODEL3_BONE_POSE> poses;
    std::vector<MODEL3_GROUP_BUFFER> groupBuffers;
    std::vector<GfxTexture*> textures;
    std::vector<GfxxImageInfo> textureInfos;   // per texture slot
    uint8_t blendOn;
    float blendFactor;
    float blendStep;
    uint8_t snapshotNeeded;
    std::vector<Mat4> snapshot;    // 128 once used
};

// ---- the table ----
Model3* Model3_Get(int id);                // null unless 0 <= id < Model3_Count and the slot holds a record
int Model3_Count();                        // slots, free ones included
MODEL3_RENDER* Model3Render_Get(int id);
int Model3_Create();                       // -1 when all 1024 ids are taken
Model3* Model3_Alloc();
void Model3_New(Model3* model);
void Model3_Release(int id);
void Model3_Destroy(Model3* model);
void Model3_AllRelease();
void Model3_ReleaseAll();                  // the teardown's name for Model3_AllRelease
void Model3_LoaderPump();
void Model3_RenderPoll();                  // main loop: mark finished background loads as seen
bool Model3_Loaded(int id);
// Frees every in-use slot whose release was asked, with its draw data; the loader step runs it under
// LibLock while no load is queued.
void Model3_FreeReleased();
// Creates a slot and queues the file with the background loader: the id, or -1 (the slot is released
// again) when the loader refuses the request.
int Model3_LoadAsync(const char* folder, const char* file);

// ---- defaults ----
void Model3_GroupDefault(MODEL3_GROUP* group);
void Model3_MotionDefault(MODEL3_MOTION* motion);
void Model3_KeyDefault(MODEL3_KEY* key);
void Model3_BoneDefault(MODEL3_BONE* bone, int index);

// ---- copies and list sizes ----
bool Model3_Copy(int source, int destination, bool reallocate);
void Model3_CopyTo(const Model3* source, Model3* destination, bool reallocate);
bool Model3_GroupCopy(int sourceId, int sourceGroup, int destinationId, int destinationGroup);
void Model3_GroupSettingsCopy(const MODEL3_GROUP* source, MODEL3_GROUP* destination);
void Model3_MotionCountSet(Model3* model, int n);
void Model3_BoneMotionReserve(MODEL3_BONE* bone, int n);
void Model3_KeyCountSet(MODEL3_KEY_LIST* entry, int n);
void Model3_PolygonReserve(Model3* model, int n);
// Makes the five vertex arrays and the two skinned arrays hold at least n + 1 entries (never shrinks).
void Model3_VertexArraysReserve(Model3* model, int n);
bool Model3_BoneCopy(Model3* model, int a, int b);
bool Model3_BoneDelete(Model3* model, int n);

// ---- flags and render kind ----
bool Model3_LightSet(Model3* model, int flag);
bool Model3_NormalAutoSet(Model3* model, int flag);
int Model3_DisplayModeSet(int id, int mode);
bool Model3_RenderKindSet(Model3* model, int kind);
bool Model3_DrawReady(Model3* model);
void Model3_GroupUvScroll(Model3* model);
extern int ToonTextureLoaded;

// ---- bone links and own motions (the game's build uses them) ----
void Model3_BoneLinksBuild(Model3* model);
void Model3_BoneOwnMotionSet(Model3* model, int bone, int motion);

// ---- render record ----
void Model3Render_Reset(MODEL3_RENDER* render);
void Model3Render_Resize(MODEL3_RENDER* render);
void Model3Render_Release(MODEL3_RENDER* render);
void Model3Render_Destruct(MODEL3_RENDER* render);

// ---- checks ----
// Checks every index of the record (corners, groups, textures, bones, parents, geometry copies) against
// its array. False with a reason in `reason` when one is out of range.
bool Model3_Validate(const Model3* model, char* reason, int reasonSize);
