// Screen layouts: lists of 2D images placed at pixel positions, drawn together at an offset; the pool
// `LibData.Layouts` (records held by value: a pointer is valid only until the next create), the ZQL
// file (reader, version check, writer) and the draw. Leans on image_pool.h, binary_io.h, paths.h.
#pragma once
#include <cstdint>
#include <vector>

// ---- types ----
inline constexpr int kZqlVersion = 2012000;

struct LAYOUT_ITEM {
    int image;     // index into the layout's images; -1 draws nothing
    int x, y;
    int value;     // kept and saved; the draw does not use it
};

struct LAYOUT_IMAGE {
    char name[256];
    int handle;    // image pool handle, -1 until loaded
};

struct LAYOUT_DATA {
    std::vector<LAYOUT_ITEM> items;
    std::vector<LAYOUT_IMAGE> images;
    int index = -1;
    uint8_t inUse = 0;
    char path[256] = {};
    int version = kZqlVersion;
    int offsetX = 0, offsetY = 0;
};

// ---- state ----
extern LAYOUT_DATA LayoutWork;   // the library's work record

// ---- public functions ----
int Layout_Create();
void Layout_Reset(LAYOUT_DATA* layout);
void Layout_Clear(int index);
void Layout_ClearAll();
void Layout_FreeAll();           // the teardown's name for Layout_ClearAll
LAYOUT_DATA* Layout_Get(int index);
int Layout_Count();
int Layout_ItemAdd(LAYOUT_DATA* layout, int image, int x, int y, int value);
void Layout_OffsetSet(LAYOUT_DATA* layout, int x, int y);
void Layout_Draw(const LAYOUT_DATA* layout);
int Layout_Load(int index, const char* path);
int Layout_LoadNew(const char* path);
bool Layout_ReadVersion(int index, int version, const char* path);
// False (the layout unchanged) when the file does not open or does not fit its counts.
bool Layout_Read2012000(LAYOUT_DATA* layout, const char* path);
bool Layout_Save(LAYOUT_DATA* layout, const char* path);
