// Map sets: several 3D maps placed side by side in one world, each with a position, rotation and scale.
// The pool `LibData.MapDataList`, the MapData file and the load that replaces every loaded 3D map by the
// set's maps and moves their objects to the entries' positions. Leans on 3D maps (map3.h), character
// objects (chara.h), the loader queue and `LibLock` (loader.h) and the binary reader (binary_io.h).
#pragma once
#include <cstdint>
#include <vector>

#include "lib/scene/map3.h"

// ---- types ----
struct MAPDATA_ENTRY {
    char folder[kMap3TextMax];   // the map's folder under the data folder
    char file[kMap3TextMax];     // the Map3 file in that folder
    Vec3 position;
    Vec3 rotation;
    Vec3 scale;
    std::vector<MAP3_ROW> rows;
    int32_t map;                 // index of the loaded MAP3_DATA, -1
};

struct MAPDATA {
    int32_t version;
    std::vector<MAPDATA_ENTRY> entries;
    int32_t index;
    uint8_t inUse;
    char name[kMap3TextMax];
    uint32_t generation;         // of the handle that names this set
};

// ---- public functions ----
void MapData_EntryInit(MAPDATA_ENTRY* entry);
void MapData_Reset(MAPDATA* set);
int MapData_Create();
MAPDATA* MapData_Get(int index);       // null out of range or freed
POOL_HANDLE MapData_Handle(int index);
MAPDATA* MapData_Resolve(POOL_HANDLE handle);   // null once the set was freed or replaced
int MapData_Count();                   // slots, free ones included
// Frees a set in use; its maps stay loaded (the game's build frees them as well).
void MapData_Free(int index);
#ifdef ZQ_GAME_BUILD
// The game's name for the free that also frees the maps the set placed (MapData_Free of this build).
void MapData_FreeWithMaps(int index);
#endif
// After the loader queue empties, under LibLock: frees every set (the game's build empties the pool).
void MapData_FreeAll();
// Loads a MapData file (relative to the current folder): frees every 3D map, loads the set's maps and
// moves their objects by the entries' x and z. The index, or -1.
int MapData_Load(const char* path);
bool MapData_Save(MAPDATA* set, const char* path);
// Reads a whole file into the set; a short or malformed file leaves the set as it was and gives false.
bool MapData_Read2021000(MAPDATA* set, const char* path);
