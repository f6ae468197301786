// 3D maps: a stage made of a background model, an optional collision model, a movement range, box and
// circle walls, base models with their placements, effects and named event areas. The pool
// `LibData.Map3List`, the Map3 file (five readers, one writer) and the load that creates the map's
// models, character objects and effect instances. Leans on the model loads (model_load.h), character
// objects (chara.h), effect data and instances (effect*.h) and the binary reader (binary_io.h).
#pragma once
#include <cstdint>
#include <vector>

#include "lib/core/pool_handle.h"
#include "platform/gfxx/math.h"

// ---- types ----
struct CHARA_OBJECT;
struct Model3;
struct EFFECT_DATA;

inline constexpr int kMap3WallMax = 100;
inline constexpr int kMap3ExtraMax = 10;
inline constexpr int kMap3TextMax = 256;

// One parameter row of a base, a placement or an event area.
struct MAP3_ROW {
    char text[kMap3TextMax];
};

struct MAP3_WALL_BOX {
    int32_t used;            // 1: in force
    float x, y, z;
    float angle;             // degrees about the vertical axis
    float size;              // half the side
};

struct MAP3_WALL_CIRCLE {
    int32_t used;
    float x, y, z;
    float size;              // radius
};

struct MAP3_BASE {
    char folder[kMap3TextMax];
    char file[kMap3TextMax];
    int32_t collisionKind;   // 0 none, 1 box, 2 circle
    Vec3 angle;
    Vec3 size;
    std::vector<MAP3_ROW> rows;
    int32_t model;           // Model3 id
};

struct MAP3_PLACE {
    int32_t base;            // index into bases
    uint8_t visible;
    Vec3 position;
    Vec3 rotation;           // degrees
    Vec3 scale;
    std::vector<MAP3_ROW> rows;
    int32_t chara;           // the character object that shows it
};

struct MAP3_EFFECT {
    uint8_t enabled;
    Vec3 position;
    Vec3 rotation;
    Vec3 scale;
    char folder[kMap3TextMax];
    char file[kMap3TextMax];
    int32_t effect;          // effect data index, -1
    int32_t instance;        // effect instance index, -1
    uint32_t effectGeneration;     // handle generations of the two (0: none); see pool_handle.h
    uint32_t instanceGeneration;
};

struct MAP3_EVENT {
    uint8_t enabled;
    Vec3 position;
    Vec3 size;
    char name[kMap3TextMax];
    std::vector<MAP3_ROW> rows;
};

struct MAP3_DATA {
    int32_t version;
    float bounds[6];         // minX, minY (ground), minZ, maxX, maxY, maxZ
    MAP3_WALL_BOX boxWalls[kMap3WallMax];
    int32_t boxCount;
    MAP3_WALL_CIRCLE circleWalls[kMap3WallMax];
    int32_t circleCount;
    char mapModelFile[kMap3TextMax];
    int32_t extraFlags[kMap3ExtraMax];
    char extraFiles[kMap3ExtraMax][kMap3TextMax];   // slot 0 (flag 1): the collision model
    std::vector<MAP3_BASE> bases;
    int32_t baseCount;
    std::vector<MAP3_PLACE> places;
    int32_t placeCount;
    std::vector<MAP3_EFFECT> effects;
    std::vector<MAP3_EVENT> events;
    int32_t eventCount;
    int32_t index;
    uint8_t inUse;
    uint8_t collisionOn;
#ifdef ZQ_GAME_BUILD
    uint8_t boundsOn;        // the horizontal clamp of the collision step
#endif
    char name[kMap3TextMax];
    CHARA_OBJECT* collisionCharaPtr;
    int32_t collisionChara;  // -1 none
    Model3* collisionModelPtr;
    int32_t collisionModel;  // Model3 id, -1 none
    int32_t mapModel;        // Model3 id, -1 none
    int32_t hitPolygon;      // background polygon last hit by a character, -1 none
    uint32_t generation;     // of the handle that names this map
#ifdef ZQ_GAME_BUILD
    Vec3 offset;             // world offset a map set gives the map
#endif
};

// ---- entry defaults ----
void Map3_WallBoxInit(MAP3_WALL_BOX* wall);
void Map3_WallCircleInit(MAP3_WALL_CIRCLE* wall);
void Map3_BaseInit(MAP3_BASE* base);
void Map3_PlaceInit(MAP3_PLACE* place);
void Map3_EffectInit(MAP3_EFFECT* effect);
void Map3_EventInit(MAP3_EVENT* event);
void Map3_BaseRowClear(MAP3_ROW* row);
void Map3_PlaceRowClear(MAP3_ROW* row);
void Map3_EventRowClear(MAP3_ROW* row);
// The defaults of a new map; the effects list is left as it is.
void Map3_Reset(MAP3_DATA* map);

// ---- the pool ----
int Map3_Create();
MAP3_DATA* Map3_Get(int index);        // null out of range or freed
// Handles of maps for holders that outlive a free (editors): null once the map was freed or replaced.
POOL_HANDLE Map3_Handle(int index);
MAP3_DATA* Map3_Resolve(POOL_HANDLE handle);
// The effect data and the playing instance of an effect entry, null once either was freed or removed.
EFFECT_DATA* Map3_EffectData(const MAP3_EFFECT* effect);
int Map3_EffectInstance(const MAP3_EFFECT* effect);
// An effect entry's data and instance: loaded from the data folder and started (looping, in the world
// at the entry's position), or stopped and released. Start is false when the effect could not load.
bool Map3_EffectStart(MAP3_EFFECT* effect);
void Map3_EffectStop(MAP3_EFFECT* effect);
int Map3_Count();                      // slots, free ones included
void Map3_Free(int index);             // only a map in use
void Map3_FreeAll();                   // after the loader queue empties, under LibLock; empties the pool

// ---- files ----
// Loads a Map3 file (relative to the current folder) into a new map: its index, or -1.
int Map3_Load(const char* path);
// Writes the map in the current version; false when the file could not be written.
bool Map3_Save(MAP3_DATA* map, const char* path);
// Each reads a whole file of its version into the map; a file that is short, or whose counts or
// strings do not fit the record, leaves the map as it was and gives false.
bool Map3_Read2002000(MAP3_DATA* map, const char* path);
bool Map3_Read2002010(MAP3_DATA* map, const char* path);
bool Map3_Read2020000(MAP3_DATA* map, const char* path);
bool Map3_Read2020100(MAP3_DATA* map, const char* path);
bool Map3_Read2021000(MAP3_DATA* map, const char* path);
