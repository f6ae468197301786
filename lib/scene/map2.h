// The tile map: one grid of up to 64 x 64 cells, each naming one of up to 16 chip images drawn as
// 32 x 32-pixel tiles; the MAP2 file (reader for versions 2005000 and 2008000, writer) and the draw.
// Only the studio uses it. Leans on texture_file.h (chip images), binary_io.h, primitives.h.
#pragma once
#include <cstdint>

#include "lib/core/image_pool.h"

// ---- types ----
inline constexpr int kMap2Chips = 16;
inline constexpr int kMap2Side = 64;
inline constexpr int kMap2Tile = 32;
inline constexpr int kMap2Version = 2008000;

struct MAP2_DATA {
    int version;
    uint8_t passable[kMap2Chips];
    char chipNames[kMap2Chips][256];
    int chipCount;
    int cells[kMap2Side][kMap2Side];
    int width, height;
};

// ---- state (library globals) ----
extern MAP2_DATA* Map2Current;
extern IMAGE_DATA Map2Chips[kMap2Chips];

// ---- public functions ----
void Map2_Create();
void Map2_New();
void Map2_Free();
bool Map2_ChipLoad(int n, const char* file);
bool Map2_Load(const char* path);
bool Map2_Save(const char* path);
void Map2_Draw(float x, float y);
// Both versions share one layout; false (the map unchanged) for a file that does not fit the tables.
bool Map2_Read2005000(const char* path);
bool Map2_Read2008000(const char* path);
