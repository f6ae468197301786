// Composite objects: 16 objects, each up to 31 part models (ZQP) hung in a parent hierarchy and
// animated by motions of its own (each motion up to 16 keys giving every part a position, three
// angles and a scale). Holds the object records, their run-time matrix and texture stores, the ZQO
// file (reader and writer), the per-frame matrix update and the motion clock. Part slot 0 is the
// object itself: no model, its file name is the ZQO file's, its used flag is the object's in-use flag.
// Leans on the model table and loader (model3.h, model_load.h), camera.h maths, binary_io.h.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/gfxx/math.h"

// ---- types ----
inline constexpr int kObj3Objects = 16;
inline constexpr int kObj3Parts = 32;
inline constexpr int kObj3Motions = 100;
inline constexpr int kObj3Keys = 16;
inline constexpr int kObj3Sounds = 100;
inline constexpr int kObj3PartTextures = 256;
inline constexpr int kZqoVersion = 2010000;

struct OBJ3_KEY {
    Vec3 position;
    Vec3 angles;      // degrees, passed in this order as the three angles of Matrix_World
    Vec3 scale;
};

struct OBJ3_KEY_LIST {
    OBJ3_KEY* keys;   // kObj3Keys keys
    int capacity;
};

struct OBJ3_PART {
    OBJ3_KEY_LIST* keyLists;   // one list per motion (kObj3Motions)
    char fileName[256];
    int extra;                 // kept with the file; nothing else reads it
    int parent;
    Vec3 position, angles, scale;   // the interpolated key pose
    // The studio's part tree.
    int firstChild, nextSibling;
    uint8_t expanded, listed;
};

struct OBJ3_MOTION {
    int used;
    char name[256];
    int length;
    int keyCount;
    int keyFrames[kObj3Keys];
};

struct OBJ3_DATA {
    int version;
    int partCount;
    Vec3 partOffsets[kObj3Parts];
    OBJ3_PART parts[kObj3Parts];
    OBJ3_MOTION motions[kObj3Motions];
    int motionCount;
    char soundNames[kObj3Sounds][32];
    int soundCount;
    int frame;
    float frameFraction;
    int motion;
    int keyIndex;
    float keyBlend;
    Vec3 position;
    Vec3 angles;
    Vec3 scale;
};

struct OBJ3_STORE {
    Mat4 animated[kObj3Parts];
    Mat4 offsets[kObj3Parts];
    GfxTexture* textures[kObj3Parts][kObj3PartTextures];
};

// ---- state (library globals) ----
extern OBJ3_DATA* Obj3Table[kObj3Objects];
extern OBJ3_STORE* Obj3StoreTable[kObj3Objects];
extern int32_t Obj3PartUsed[kObj3Objects][kObj3Parts];
extern int32_t Obj3PartModel[kObj3Objects][kObj3Parts];

// ---- public functions ----
// The record of object n, null when n is out of range or the object was never made.
OBJ3_DATA* Obj3_Get(int n);
OBJ3_STORE* Obj3_StoreGet(int n);
bool Obj3_InUse(int n);

void Obj3_New(int n, int p);
// A new empty object: every slot reset, part count 1, in use.
void Obj3_NewObject(int n);
bool ZQO_Load(int n, const char* path);
void ZQO_Read2010(int n, const char* path);
bool ZQO_Save(int n, const char* path);

// Loads a model into part p (raising the part count to p + 1); false, with the count as it was, when
// the model did not load.
bool Obj3_PartLoad(int n, int p, const char* path);
void Obj3_PartTextureLoad(int n, int p, int t, const char* file);
bool Obj3_PartCopy(int n, int a, int b);
// Removes part p: later parts move down one slot with their models, keys and textures, parents are
// renumbered (children of p hang from p's parent) and the vacated last slot leaves the object.
bool Obj3_PartDelete(int n, int p);
void Obj3_PartClear(int n, int p);

bool Obj3_MotionSet(OBJ3_DATA* o, int m);
void Obj3_MotionUpdate(int n);
void Obj3_PartKey(int n, int p, int k, float t);
void Obj3_Update();
void Obj3_UpdateAll();          // the main loop's name for Obj3_Update
void Obj3_AnimationStep();      // every object's motion clock, once per update

Vec3 Obj3_PartPositionGet(int n, int p);
Vec3 Obj3_PartPositionGet2(int n, int p);
bool Obj3_PositionSet(OBJ3_DATA* o, float x, float y, float z);
bool Obj3_PositionSetVec(OBJ3_DATA* o, Vec3 v);
bool Obj3_AngleSet(OBJ3_DATA* o, float x, float y, float z);
bool Obj3_AngleSetVec(OBJ3_DATA* o, Vec3 v);
bool Obj3_AngleAdd(OBJ3_DATA* o, float x, float y, float z);
bool Obj3_AngleAdd2(OBJ3_DATA* o, float x, float y, float z);
bool Obj3_ScaleSet(OBJ3_DATA* o, float x, float y, float z);
bool Obj3_ScaleSetVec(OBJ3_DATA* o, Vec3 v);
bool Obj3_Nop();
void Obj3_TexturesRelease(OBJ3_STORE* store);

// Frees every record and store (exit and tests): the tables return to their start state.
void Obj3_FreeAll();
