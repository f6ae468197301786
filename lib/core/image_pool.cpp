// The 2D image pool and the shared image handle table. Images are read by the texture loader from the
// current folder; lib/draw/image_draw draws them. Leans on lib/core/texture_file and the shell's device.
#include "lib/core/image_pool.h"

#include <cstdio>
#include <cstring>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/texture_file.h"
#include "platform/gfx/fixed.h"
#include "platform/text/text.h"

// ---- internal helpers ----
namespace {

void RecordClear(IMAGE_DATA* r) { std::memset(r, 0, sizeof *r); }

// Reads the file into the record; the handle, or -1 (size 32 x 32) when no texture results.
int RecordLoad(IMAGE_DATA* r, int index, const char* path) {
    // Success is judged by the texture pointer alone, so any info already filled in is overwritten
    // with 32 x 32 on failure.
    TextureLoad(&r->texture, path, &r->info);
    if (!r->texture) {
        r->info.width = 32;
        r->info.height = 32;
        return -1;
    }
    return index;
}

// The first record not in use, cleared and marked used, or a new one at the end.
int ImagesAllocate() {
    // A released slot is reused before the pool grows: with slots 0 to 2 and slot 1 released, the
    // next image gets handle 1. Growing can move the records, so callers take their record pointer
    // only after this returns.
    auto& images = LibData.Images;
    for (size_t i = 0; i < images.size(); ++i)
        if (!images[i].used) {
            RecordClear(&images[i]);
            images[i].used = 1;
            return (int)i;
        }
    images.emplace_back();
    RecordClear(&images.back());
    images.back().used = 1;
    return (int)images.size() - 1;
}

// A slot is free when its handle int is -1, not when `used` is 0. The int and the record sit at
// the same index in two vectors that must grow together. Both are allocated singly, so their
// addresses hold when the vectors grow.
int Pool2Allocate() {
    auto& handles = LibData.ImagePool2Handles;
    auto& records = LibData.ImagePool2;
    for (size_t i = 0; i < handles.size(); ++i)
        if (*handles[i] == -1) {
            *handles[i] = (int)i;
            // Stays 0 until the load succeeds; the loaders set it afterwards.
            records[i]->used = 0;
            return (int)i;
        }
    handles.push_back(new int((int)handles.size()));
    auto* r = new IMAGE_DATA;
    RecordClear(r);
    records.push_back(r);
    return (int)handles.size() - 1;
}

void FolderFileNames(IMAGE_DATA* r, const char* folder, const char* file) {
    Text_CopyUtf8(r->name, sizeof r->name, file);
    Text_CopyUtf8(r->folder, sizeof r->folder, folder);
    Text_CopyUtf8(r->file, sizeof r->file, file);
    // Built from the stored copies, so a name cut to its field is cut here too. Two names of 255
    // bytes, the separator and the end byte fill the 512 exactly.
    std::snprintf(r->path, sizeof r->path, "%s\\%s", r->folder, r->file);
}

}  // namespace

// ---- public functions ----
IMAGE_HANDLE_TABLE::IMAGE_HANDLE_TABLE() {
    for (int& h : handle) h = -1;
}

// Unlike the other two loaders of this pool, it leaves `ImageHandles` alone: the handle goes only
// to the caller's variable and the return value.
int Image_Load(int* handle, const char* path) {
    if (!path) {
        if (handle) *handle = -1;
        return -1;
    }
    int i = ImagesAllocate();
    IMAGE_DATA* r = &LibData.Images[(size_t)i];
    Text_CopyUtf8(r->name, sizeof r->name, path);
    int result = RecordLoad(r, i, path);
    if (handle) *handle = result;
    return result;
}

int Image_LoadFolderFile(const char* folder, const char* file) {
    if (!folder || !file) return -1;
    int i = ImagesAllocate();
    IMAGE_DATA* r = &LibData.Images[(size_t)i];
    FolderFileNames(r, folder, file);
    int result = RecordLoad(r, i, r->path);
    // The shared table has 1024 entries; later images keep their handle but no entry.
    if (result >= 0 && result < kImageHandleCount) ImageHandles[result] = result;
    return result;
}

int Image_LoadPath(const char* path) {
    if (!path) return -1;
    int i = ImagesAllocate();
    IMAGE_DATA* r = &LibData.Images[(size_t)i];
    Text_CopyUtf8(r->name, sizeof r->name, path);
    int result = RecordLoad(r, i, path);
    // Entry k holds k itself, so a component can keep the address of a table entry as its handle
    // variable.
    if (result >= 0 && result < kImageHandleCount) ImageHandles[result] = result;
    return result;
}

int ImagePool2_Load(const char* folder, const char* file) {
    if (!folder || !file) return -1;
    int i = Pool2Allocate();
    IMAGE_DATA* r = LibData.ImagePool2[(size_t)i];
    FolderFileNames(r, folder, file);
    int result = RecordLoad(r, i, r->path);
    // A failed load leaves `used` at 0, so Image_DataSizeGet reports 0 x 0 for it, whereas a
    // failed record of the first pool reports 32 x 32.
    if (result >= 0) r->used = 1;
    return result;
}

int ImagePool2_LoadPath(const char* path) {
    if (!path) return -1;
    int i = Pool2Allocate();
    IMAGE_DATA* r = LibData.ImagePool2[(size_t)i];
    Text_CopyUtf8(r->name, sizeof r->name, path);
    int result = RecordLoad(r, i, path);
    if (result >= 0) r->used = 1;
    return result;
}

int ImagePool2_Count() { return (int)LibData.ImagePool2.size(); }

// The pointer outlasts later loads, because the pool stores pointers to records; Image_FreeAll
// ends it.
IMAGE_DATA* ImagePool2_Get(int index) {
    if (index < 0 || index >= (int)LibData.ImagePool2.size()) return nullptr;
    return LibData.ImagePool2[(size_t)index];
}

IMAGE_DATA* Image_Get(int handle) {
    if (handle < 0 || handle >= (int)LibData.Images.size()) return nullptr;
    return &LibData.Images[(size_t)handle];
}

// Counts slots, released ones included, so it bounds the valid handles and is not the number of
// images in use.
int Image_Count() { return (int)LibData.Images.size(); }

void Image_SizeGet(const int* handle, float* width, float* height) {
    Image_DataSizeGet(handle ? Image_Get(*handle) : nullptr, width, height);
}

void Image_DataSizeGet(const IMAGE_DATA* image, float* width, float* height) {
    bool in = image && image->used;
    if (width) *width = in ? (float)image->info.width : 0.0f;
    if (height) *height = in ? (float)image->info.height : 0.0f;
}

void Image_SetTexture(int handle) {
    IMAGE_DATA* r = Image_Get(handle);
    if (Shell.device) Gfx_TextureSet(Shell.device, 0, r ? r->texture : nullptr);
}

void Image_HandleInit(int* handle) {
    if (handle) *handle = -1;
}

// Only the variable passed in becomes -1. Other copies of the number, a table entry included, keep
// it and will name whichever image next takes the slot.
void Image_Release(int* handle) {
    if (!handle) return;
    IMAGE_DATA* r = Image_Get(*handle);
    if (r) {
        if (r->texture) Gfx_TextureRelease(r->texture);
        r->texture = nullptr;
        r->used = 0;
    }
    *handle = -1;
}

void Image_FreeAll() {
    auto& images = LibData.Images;
    // Must run before the pool is emptied, since the test needs its size; entries outside the
    // pool's range are left as they are.
    for (int& h : ImageHandles.handle)
        if (h >= 0 && h < (int)images.size()) h = -1;
    while (!images.empty()) {
        if (images.back().texture) Gfx_TextureRelease(images.back().texture);
        images.pop_back();
    }
    for (size_t i = 0; i < LibData.ImagePool2.size(); ++i) {
        IMAGE_DATA* r = LibData.ImagePool2[i];
        if (r->texture) Gfx_TextureRelease(r->texture);
        delete r;
        // One index serves both vectors, which relies on Pool2Allocate keeping them the same
        // length.
        delete LibData.ImagePool2Handles[i];
    }
    LibData.ImagePool2.clear();
    LibData.ImagePool2Handles.clear();
}
