// The 2D image pool: images loaded by file name into `LibData.Images` and addressed by their index (the
// handle, -1 none), drawn as screen quads by lib/draw/image_draw; the shared table `ImageHandles` of 1024
// handle variables for components that keep only numbers; and a second pool with the same record for
// images the game loads on its own.
// Records of `Images` move when it grows: a record pointer is valid only until the next load.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/gfxx/image_file.h"

// ---- types ----
struct IMAGE_DATA {
    uint8_t used;            // 1 while the record holds an image (also after a failed load)
    char name[256];          // the name given at load
    char folder[256];        // folder-and-file loads
    char file[256];
    char path[512];          // "%s\%s" of folder and file
    GfxTexture* texture;     // null after a failed load
    GfxxImageInfo info;      // width and height 32 after a failed load
};

inline constexpr int kImageHandleCount = 1024;

// The shared handle variables, all -1 from static initialisation (lib_globals.cpp).
struct IMAGE_HANDLE_TABLE {
    int handle[kImageHandleCount];
    IMAGE_HANDLE_TABLE();
    int& operator[](int k) { return handle[k]; }
};
extern IMAGE_HANDLE_TABLE ImageHandles;

// ---- public functions ----
// Loads (from the current folder) into the first pool; the handle, or -1 when no texture could be made.
int Image_Load(int* handle, const char* path);            // the variable receives the handle (or -1)
int Image_LoadFolderFile(const char* folder, const char* file);
int Image_LoadPath(const char* path);
// The second pool: a handle of it indexes that pool only.
int ImagePool2_Load(const char* folder, const char* file);
int ImagePool2_LoadPath(const char* path);
int ImagePool2_Count();
IMAGE_DATA* ImagePool2_Get(int index);                     // null outside the pool
// A record of the first pool, null for a handle outside it.
IMAGE_DATA* Image_Get(int handle);
int Image_Count();

// Width and height as floats; 0, 0 for a record not in use or no handle.
void Image_SizeGet(const int* handle, float* width, float* height);
void Image_DataSizeGet(const IMAGE_DATA* image, float* width, float* height);
// -1 (or a handle outside the pool): no texture on stage 0; else that image's texture.
void Image_SetTexture(int handle);
void Image_HandleInit(int* handle);
// Frees one image: its texture, its used byte, and the variable becomes -1.
void Image_Release(int* handle);
// Frees both pools (the next image loaded gets handle 0); table entries that held a handle become -1.
void Image_FreeAll();
