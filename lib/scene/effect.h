// Effect data: the effect records of the library's effect pool (textures, models and keyed parts), the
// per-part frame tables the drawers read, and the ZQE effect file (zqe_file.cpp). Playing an effect is
// the business of effect_instance.h and particle.h. Leans on nothing but the standard library.
#pragma once
#include <cstdint>
#include <vector>

#include "lib/core/pool_handle.h"

inline constexpr int kEffectKeyMax = 16;
inline constexpr int kEffectVersion = 2009110;

enum {
    EFFECT_KIND_IMAGE = 0,
    EFFECT_KIND_PARTICLE = 1,
    EFFECT_KIND_OBJ2 = 2,
    EFFECT_KIND_BILLBOARD = 3,
    EFFECT_KIND_MODEL = 4,
    EFFECT_KIND_PARTICLE3D = 5,
};

// ---- types ----
// One texture or model of an effect. handle: image handle or Model3 id, -1 until loaded.
struct EFFECT_RESOURCE {
    char folder[256];
    char file[256];
    char path[512];
    int32_t handle;
};

// The particle parameters of one value group.
struct EFFECT_CHANNEL {
    float velocity[4];
    float velocityRandom[4];
    float acceleration[4];
    float accelerationRandom[4];
    float offset[4];
    float offsetRandom[4];
};

enum { EFFECT_CH_POSITION = 0, EFFECT_CH_ANGLE = 1, EFFECT_CH_SCALE = 2, EFFECT_CH_COLOUR = 3 };

struct EFFECT_KEY {
    int32_t frame;
    int32_t reserved;
    uint8_t enabled;
    int32_t blend;
    float position[3];
    float angle[3];
    float scale[3];
    float colour[4];
    int32_t texture;
    int32_t model;
    uint8_t billboard;
    float spare[3];
    int16_t emitInterval;
    int16_t emitCount;
    EFFECT_CHANNEL channels[4];
};

// The values interpolated for the frame being drawn or emitted (shared by every instance of the effect).
struct EFFECT_PART_CURRENT {
    float position[3];
    float spare[3];
    float angle[3];
    float scale[3];
    float colour[4];
};

struct EFFECT_PARTS {
    char name[256];
    int32_t kind;
    char objectFolder[256];
    char objectFile[256];
    int32_t keyCount;
    EFFECT_KEY keys[kEffectKeyMax];
    std::vector<int32_t> frameTable;
    EFFECT_PART_CURRENT current;
    float offset[3];
    int32_t handle;
};

struct EFFECT_DATA {
    std::vector<EFFECT_RESOURCE> textures;
    std::vector<EFFECT_RESOURCE> models;
    std::vector<EFFECT_PARTS> parts;
    int32_t version;
    char folder[256];
    char file[256];
    char path[512];
    int32_t frames;
    uint8_t loop;
    uint8_t inUse;
    uint32_t generation;   // of the handle that names this record; 0 while not in use
};

// ---- public functions ----
int Effect_DataCreate();
void Effect_DataReset(EFFECT_DATA* effect);
void Effect_DataRelease(int index);
void Effect_DataFree(EFFECT_DATA* effect);
void Effect_DataFreeAll();
EFFECT_DATA* Effect_DataGet(int index);
// The handle of a record in use (none otherwise), and the record a handle names (null once it was
// released, freed or reused).
POOL_HANDLE Effect_DataHandle(int index);
EFFECT_DATA* Effect_DataResolve(POOL_HANDLE handle);
int Effect_DataCount();

// A part with every key zero (key 0 at frame 0, not enabled), current colour 255, handle -1.
void Effect_PartReset(EFFECT_PARTS* part);
int Effect_DataPartsCreate(EFFECT_DATA* effect);
// Removes the part and every particle of every effect.
void Effect_PartDelete(EFFECT_DATA* effect, int n);
EFFECT_PARTS* Effect_PartGet(EFFECT_DATA* effect, int n);
int Effect_PartsCount(const EFFECT_DATA* effect);
// Rebuilds every part's frame table: entry f is f - (frame of key 0) from key 0's frame on, else -1.
void Effect_KeyTableBuild(EFFECT_DATA* effect);

// The key of a part, null when the part or the index is out of range.
const EFFECT_KEY* Effect_KeyGet(const EFFECT_DATA* effect, int part, int key);

// Teardown name of the pool's free.
void EffectData_FreeAll();

// ---- ZQE files (zqe_file.cpp) ----
int ZQE_Load(const char* folder, const char* file);
// Whole-file readers of each version into record `index`: false (the record left as it was) when the
// file cannot be opened or is not a well-formed effect of that version.
bool ZQE_Read2009000(int index, const char* path);
bool ZQE_Read2009100(int index, const char* path);
bool ZQE_Read2009110(int index, const char* path);
bool ZQE_Save(EFFECT_DATA* effect, const char* folder, const char* file);
