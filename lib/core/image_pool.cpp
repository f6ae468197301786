// The 2D image pool and the shared image handle table. Images are read by the texture loader from the
// current folder and drawn through the 2D quad of the primitives (base-screen pixels, current blend
// type). Leans on lib/core/texture_file, lib/draw/primitives and the shell's device.
#include "lib/core/image_pool.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/texture_file.h"
#include "lib/draw/primitives.h"
#include "platform/gfx/fixed.h"
#include "platform/text/text.h"

// ---- internal helpers ----
namespace {

void RecordClear(IMAGE_DATA* r) { std::memset(r, 0, sizeof *r); }

// Reads the file into the record; the handle, or -1 (size 32 x 32) when no texture results.
int RecordLoad(IMAGE_DATA* r, int index, const char* path) {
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

int Pool2Allocate() {
    auto& handles = LibData.ImagePool2Handles;
    auto& records = LibData.ImagePool2;
    for (size_t i = 0; i < handles.size(); ++i)
        if (*handles[i] == -1) {
            *handles[i] = (int)i;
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
    std::snprintf(r->path, sizeof r->path, "%s\\%s", r->folder, r->file);
}

// The record a handle variable names when it may be drawn.
IMAGE_DATA* Drawable(const int* handle) {
    if (!handle) return nullptr;
    IMAGE_DATA* r = Image_Get(*handle);
    return r && r->used ? r : nullptr;
}

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

void TextureStage0(GfxTexture* t) {
    if (Shell.device) Gfx_TextureSet(Shell.device, 0, t);
}

// The quad with one colour (clamped) at every corner.
void Quad(const float* x, const float* y, const float* u, const float* v, int r, int g, int b, int a) {
    r = Clamp255(r);
    g = Clamp255(g);
    b = Clamp255(b);
    a = Clamp255(a);
    Quad2D_Draw(x[0], y[0], r, g, b, a, u[0], v[0], x[1], y[1], r, g, b, a, u[1], v[1], x[2], y[2], r, g, b, a, u[2], v[2],
                x[3], y[3], r, g, b, a, u[3], v[3]);
}

const float kInsetU[4] = {0.01f, 0.99f, 0.99f, 0.01f};
const float kInsetV[4] = {0.01f, 0.01f, 0.99f, 0.99f};

}  // namespace

// ---- public functions ----
IMAGE_HANDLE_TABLE::IMAGE_HANDLE_TABLE() {
    for (int& h : handle) h = -1;
}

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
    if (result >= 0 && result < kImageHandleCount) ImageHandles[result] = result;
    return result;
}

int ImagePool2_Load(const char* folder, const char* file) {
    if (!folder || !file) return -1;
    int i = Pool2Allocate();
    IMAGE_DATA* r = LibData.ImagePool2[(size_t)i];
    FolderFileNames(r, folder, file);
    int result = RecordLoad(r, i, r->path);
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

#ifdef ZQ_GAME_BUILD
bool ImagePool2_DrawFlip(int index, float x, float y, bool flipHorizontal, bool flipVertical) {
    IMAGE_DATA* r = ImagePool2_Get(index);
    if (!r || !r->used) return false;
    float w = 0, h = 0;
    Image_DataSizeGet(r, &w, &h);
    if (Shell.device) {
        Gfx_SamplerStateSet(Shell.device, 0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
        Gfx_SamplerStateSet(Shell.device, 0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    }
    TextureStage0(r->texture);
    // The 0.01 inset keeps the bilinear filter off the far edge's texels.
    float left = flipHorizontal ? 0.99f : 0.01f, right = flipHorizontal ? 0.01f : 0.99f;
    float top = flipVertical ? 0.99f : 0.01f, bottom = flipVertical ? 0.01f : 0.99f;
    const float qx[4] = {x, x + w, x + w, x};
    const float qy[4] = {y, y, y + h, y + h};
    const float qu[4] = {left, right, right, left};
    const float qv[4] = {top, top, bottom, bottom};
    Quad(qx, qy, qu, qv, 255, 255, 255, 255);
    return true;
}

bool ImagePool2_Draw(int index, float x, float y) {
    ImagePool2_DrawFlip(index, x, y, false, false);
    return true;
}
#endif

IMAGE_DATA* ImagePool2_Get(int index) {
    if (index < 0 || index >= (int)LibData.ImagePool2.size()) return nullptr;
    return LibData.ImagePool2[(size_t)index];
}

IMAGE_DATA* Image_Get(int handle) {
    if (handle < 0 || handle >= (int)LibData.Images.size()) return nullptr;
    return &LibData.Images[(size_t)handle];
}

int Image_Count() { return (int)LibData.Images.size(); }

bool Image_Draw(const int* handle, float x, float y) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    int w = r->info.width, h = r->info.height;
    TextureStage0(r->texture);
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    Quad(xs, ys, us, vs, 255, 255, 255, 255);
    return true;
}

bool Image_DrawColor(const int* handle, float x, float y, int red, int green, int blue, int alpha) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    int w = r->info.width, h = r->info.height;
    TextureStage0(r->texture);
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    Quad(xs, ys, kInsetU, kInsetV, red, green, blue, alpha);
    return true;
}

bool Image_DrawRotate(const int* handle, float centreX, float centreY, float degrees, float scaleX, float scaleY,
                      int red, int green, int blue, int alpha) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    float hw = r->info.width * 0.5f * scaleX, hh = r->info.height * 0.5f * scaleY;
    const float dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
    double t = degrees * 3.141592653589793 / 180.0;
    double c = std::cos(t), s = std::sin(t);
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = (float)(int)(dx[i] * c - dy[i] * s + centreX);
        ys[i] = (float)(int)(dx[i] * s + dy[i] * c + centreY);
    }
    TextureStage0(r->texture);
    Quad(xs, ys, kInsetU, kInsetV, red, green, blue, alpha);
    return true;
}

bool Image_DrawCorners(const int* handle, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       float u1, float v1, float u2, float v2, float u3, float v3, float u4, float v4, int red, int green,
                       int blue, int alpha) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    float w = r->info.width > 0 ? (float)r->info.width : 1.0f, h = r->info.height > 0 ? (float)r->info.height : 1.0f;
    const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    const float us[4] = {u1 / w, u2 / w, u3 / w, u4 / w}, vs[4] = {v1 / h, v2 / h, v3 / h, v4 / h};
    TextureStage0(r->texture);
    Quad(xs, ys, us, vs, red, green, blue, alpha);
    return true;
}

bool Image_DrawRect(const int* handle, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    int red, int green, int blue, int alpha) {
    IMAGE_DATA* r = Drawable(handle);
    if (!r) return false;
    const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    TextureStage0(r->texture);
    Quad(xs, ys, kInsetU, kInsetV, red, green, blue, alpha);
    return true;
}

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
    TextureStage0(r ? r->texture : nullptr);
}

void Image_HandleInit(int* handle) {
    if (handle) *handle = -1;
}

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
        delete LibData.ImagePool2Handles[i];
    }
    LibData.ImagePool2.clear();
    LibData.ImagePool2Handles.clear();
}
