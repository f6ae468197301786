// 2D objects: cut-out sprite puppets of up to 33 textured parts in a parent chain, each part animated by
// per-motion key lists (position, angle, scale, texture, visibility, colour). Objects live in the
// pointer table LibData.Obj2List with a render record each in LibData.Obj2Render (same index); a deleted
// object is removed at the end of the frame and every later object moves down one id. Read from and
// written to ZQA files (zqa_file.cpp). Leans on the texture loader, the 2D primitives and the maths of
// camera.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfxx/math.h"

inline constexpr int kObj2Textures = 32;
inline constexpr int kObj2Parts = 33;
inline constexpr int kObj2Motions = 100;
inline constexpr int kObj2KeyRoom = 8;
inline constexpr int kZqaVersion = 2004050;

// One key (48 bytes on disk, field by field).
struct OBJ2_KEY {
    int32_t frame;
    int32_t shown;
    float x, y, angle, scaleX, scaleY;
    int32_t texture;
    int32_t red, green, blue, alpha;
};

// The keys of one part in one motion: `count` keys in use of `capacity` (keys.size() == capacity).
struct OBJ2_KEYLIST {
    int count;
    int capacity;
    std::vector<OBJ2_KEY> keys;
};

// Interpolated values of one part at the current frame, its key table and key search state.
struct OBJ2_PART_STATE {
    int32_t shown;
    float x, y, angle, scaleX, scaleY;
    int32_t texture;
    int32_t red, green, blue, alpha;
    OBJ2_KEYLIST* keyTable;     // kObj2Motions lists, one per motion index
    int32_t keyIndex;
    float fraction;
};

struct OBJ2_MOTION {
    char name[256];
    int32_t frameCount;
    uint8_t loop;
    int16_t nextMotion;
};

struct Obj2 {
    int32_t version;
    char folder[256];
    char fileName[256];
    char path[512];
    int32_t textureCount;
    char textureNames[kObj2Textures][256];
    int32_t pivotX[kObj2Textures], pivotY[kObj2Textures];
    int32_t partCount;
    int32_t parent[kObj2Parts];
    int32_t firstChild[kObj2Parts], nextSibling[kObj2Parts];
    char partNames[kObj2Parts][256];
    float accumulatedAngle[kObj2Parts];
    OBJ2_PART_STATE parts[kObj2Parts];
    std::vector<OBJ2_MOTION> motions;   // at most kObj2Motions
    int32_t id;
    uint8_t inUse;
    uint8_t visible;
    int32_t frame;
    float fraction;
    int32_t motion;
    float x, y;
    int32_t unusedSetting;

    Obj2();
    ~Obj2();
    Obj2(const Obj2&) = delete;
    Obj2& operator=(const Obj2&) = delete;
};

struct OBJ2_TEXTURE {
    char name[256];
    int32_t width, height;
};

struct OBJ2_RENDER {
    uint8_t deleteMark;
    Mat4 final[kObj2Parts];
    Mat4 local[kObj2Parts];
    int32_t corners[kObj2Parts][4][2];   // screen corners of each drawn part (studio picking)
    int32_t pivots[kObj2Parts][2];       // screen pivot of each part
    OBJ2_TEXTURE* entries[kObj2Textures];
    GfxTexture* textures[kObj2Textures];
};

// ---- the table ----
int Obj2_Create();
int Obj2_Load(const char* folder, const char* fileName);
int Obj2_Save(Obj2* obj, const char* path);
Obj2* Obj2_Get(int id);
OBJ2_RENDER* Obj2_RenderGet(int id);
int Obj2_Count();
void Obj2_Release(int id);
void Obj2_ReleaseFirst8();
void Obj2_DeleteMarked();
void Obj2_FreeAll();

// ---- setters (false on a null object) ----
bool Obj2_PositionSet(Obj2* obj, float x, float y);
bool Obj2_PositionSetInt(Obj2* obj, int x, int y);
bool Obj2_VisibleSet(Obj2* obj, int visible);
bool Obj2_FrameSet(Obj2* obj, int frame);
bool Obj2_SettingSet(Obj2* obj, int value);

// ---- textures ----
void Obj2_TextureLoad(int id, int n, const char* path);
void Obj2_TexturePivotReset(int id, int n);
int Obj2_TextureWidthGet(int id, int n);
int Obj2_TextureHeightGet(int id, int n);
void Obj2_TextureMaxSizeGet(int id, int* width, int* height);
void Obj2_TexturePixelsRead(int id, int n);
int32_t Obj2_TexturePixelGet(int index);

// ---- keys, matrices, drawing ----
// Grows a key list to hold at least `count` keys (the editors call it before inserting).
void Obj2_KeyListReserve(OBJ2_KEYLIST* list, int count);
void Obj2_KeySearch(int id);
void Obj2_KeyInterpolate(int id, int part, int keyIndex, float fraction);
void Obj2_KeyUpdate(Obj2* obj);
void Obj2_AllKeyUpdate();
void Obj2_KeyUpdateAll();      // the main loop's name for Obj2_AllKeyUpdate
void Obj2_PartMatrices(int id);
void Obj2_Draw(Obj2* obj);
void Obj2_DrawAll();
// The animation step of every object in use: clock, key search per frame gained, wrap.
void Obj2_AnimationStep();

// ---- ZQA reading (zqa_file.cpp) ----
// Reads a whole ZQA image into `obj` (version already checked by the caller); false with a reason.
bool ZQA_Read(Obj2* obj, int version, const uint8_t* data, size_t size, const char** reason);
// The ZQA image of `obj` at the current version.
bool ZQA_Write(const Obj2* obj, std::vector<uint8_t>* out);
