// 2D bone models: flat textured meshes in pixel coordinates whose vertices follow up to two of 128 bones
// each, in 32 numbered slots (`Model2Slots`, with an active flag per slot). Posed and skinned once per
// frame (Model2_Update), drawn by the 2D overlay pass, read from and written to ZQB files
// (zqb_file.cpp). Leans on the texture loader, the 2D primitives and the maths of camera.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfxx/math.h"

inline constexpr int kModel2Slots = 32;
inline constexpr int kModel2Bones = 128;
inline constexpr int kModel2Motions = 100;
inline constexpr int kModel2Textures = 256;
inline constexpr int kModel2Groups = 256;
inline constexpr int kModel2KeyRoom = 16;
inline constexpr int kZqbVersion = 2004000;
inline constexpr int kZqbVersionMax = 2004020;

struct MODEL2_XY { float x, y; };
struct MODEL2_COLOUR { float r, g, b, a; };
struct MODEL2_WEIGHT {
    uint16_t bone1, bone2;
    float weight;          // share of the first bone
    int32_t autoBind;
};
struct MODEL2_CORNER { uint16_t vertex, colour, uv; };
struct MODEL2_POLYGON {
    int32_t type;          // 1: drawn and mapped
    uint8_t cornerCount;   // 3 or 4 (at most 4)
    MODEL2_CORNER corners[4];
    int32_t group;
    int32_t reserved;
    uint8_t selected;
};
struct MODEL2_TEXTURE {
    int32_t used;
    char name[256];
    int32_t width, height;
};
struct MODEL2_GROUP {
    char name[256];
    int32_t texture;
    float red, green, blue, alpha;
    int32_t display;       // 0: not drawn
    uint8_t uvKind;        // 0 planar fit, 5 unit square
    float uvOffsetU, uvOffsetV;
    float uvScaleU, uvScaleV;
    int32_t reserved;
};
struct MODEL2_MOTION {
    int32_t used;
    int32_t reserved;
    char name[256];
    int32_t length;
};
struct MODEL2_KEY { int32_t frame; float x, y, angle, scaleX, scaleY; };
// `count` keys in use of `capacity` (keys.size() == capacity).
struct MODEL2_KEYLIST {
    int count;
    int capacity;
    std::vector<MODEL2_KEY> keys;
};
struct MODEL2_BONE {
    char name[256];
    float restX, restY, restAngle, restScaleX, restScaleY;
    int32_t parent;
    int32_t firstChild, nextSibling;
    MODEL2_KEYLIST keyTable[kModel2Motions];
    float x, y, angle, scaleX, scaleY;   // interpolated at the current frame
    int32_t keyIndex;
    float fraction;
};

struct MODEL2_DATA {
    int32_t version;
    char fileName[256];
    uint16_t vertexCount, colourCount, uvCount;
    std::vector<MODEL2_XY> vertices;
    std::vector<MODEL2_COLOUR> colours;
    std::vector<MODEL2_XY> uvs;
    std::vector<MODEL2_WEIGHT> weights;
    int32_t polygonCount;
    std::vector<MODEL2_POLYGON> polygons;
    int32_t textureCount;
    MODEL2_TEXTURE textures[kModel2Textures];
    int32_t groupCount;
    MODEL2_GROUP groups[kModel2Groups];
    float colour[4];
    int32_t motionCount;
    MODEL2_MOTION motions[kModel2Motions];
    int32_t lightFlag, vertexColourFlag;
    int32_t setting1;
    float setting2;
    int32_t boneCount;
    MODEL2_BONE bones[kModel2Bones];
    std::vector<MODEL2_XY> skinned;
    int32_t viewMode;      // 3: weight view
    int32_t frame;
    float fraction;
    int32_t motion;
    float x, y;
    float angle;
    float scaleX, scaleY;
    int32_t slot;
    char noneText[16];
};

// ---- slots ----
extern MODEL2_DATA* Model2Slots[kModel2Slots];
extern int32_t Model2Active[kModel2Slots];
extern int Model2_CurrentSlot;

MODEL2_DATA* Model2_Alloc();
void Model2_Destroy(MODEL2_DATA* model);
// Grows the per-vertex arrays (vertices, weights, skinned) and the colour, uv and polygon arrays so that
// the given counts fit (editors call it before adding).
void Model2_ArraysReserve(MODEL2_DATA* model, int vertices, int colours, int uvs, int polygons);
void Model2_KeyListReserve(MODEL2_KEYLIST* list, int count);
void Model2_New(int slot);
void Model2_Free(int slot);
void Model2_FreeAll();
MODEL2_DATA* Model2_Get(int slot);
int Model2_Load(int slot, const char* path);
int Model2_Save(int slot, const char* path);
void Model2_TextureLoad(int slot, int n, const char* path);
GfxTexture* Model2_TextureGet(int slot, int n);

bool Model2_PositionSet(MODEL2_DATA* model, float x, float y);
bool Model2_ScaleSet(MODEL2_DATA* model, float x, float y);
bool Model2_AngleSet(MODEL2_DATA* model, float angle);
bool Model2_AngleAdd(MODEL2_DATA* model, float angle);

void Model2_KeyFind(int slot);
void Model2_KeyInterpolate(int slot, int bone, int keyIndex, float fraction);
void Model2_KeyInterpolateAt(int slot, int bone, int keyIndex, float fraction);
Vec3 Model2_BonePosRest(int slot, int bone, Vec3 point);
Vec3 Model2_BonePos(int slot, int bone, Vec3 point);
const Mat4* Model2_BoneMatrixRest(int slot, int bone);
const Mat4* Model2_BoneMatrix(int slot, int bone);
void Model2_Update();
void Model2_UpdateAll();    // the main loop's name for Model2_Update
void Model2_DrawAll();
void Model2_GroupUVSet(int slot, int group);
// The animation step of every slot holding a model.
void Model2_AnimationStep();

// ---- ZQB reading and writing (zqb_file.cpp) ----
bool ZQB_Read(MODEL2_DATA* model, const uint8_t* data, size_t size, const char** reason);
bool ZQB_Write(const MODEL2_DATA* model, std::vector<uint8_t>* out);
