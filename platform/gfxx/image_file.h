// Image files: BMP writing, image decoding (stb_image) into B, G, R, A pixels, rows top first, and image
// files made into textures as the device's texture-from-file helper does it: power-of-two sizes filled by
// point sampling, a colour key, and the image information with the file's own pixel format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/gfx.h"

// Writes a 24-bit bottom-up BMP from B, G, R, A pixels given top row first. Written to a temporary
// file and renamed over the target, so a failed write leaves an older file as it was.
bool Gfxx_BmpSave(const char* path, const uint8_t* bgra, int width, int height);

struct GfxxImage {
    int width = 0, height = 0;
    int sourceChannels = 0;          // channels the file holds (3 without alpha, 4 with)
    bool sourceHasAlpha = false;
    std::vector<uint8_t> bgra;       // width x height x 4
};

// Decodes an image file (BMP, PNG, JPEG, TGA, GIF, PSD, ...) through the path helpers.
bool Gfxx_ImageLoad(const char* path, GfxxImage* image);
bool Gfxx_ImageLoadMemory(const uint8_t* data, int size, GfxxImage* image);

// ---- image files as textures ----
// The image information of a file: its own size and pixel format, not the texture's.
struct GfxxImageInfo {
    int width, height, depth, mipLevels;
    int format;          // the file's pixel format (GFX_FMT_* numbering): only A8R8G8B8 images carry alpha
    int resourceType;    // GFXX_RTYPE_TEXTURE
    int fileFormat;      // GFXX_IFF_*
};

enum { GFXX_IFF_BMP = 0, GFXX_IFF_JPG = 1, GFXX_IFF_TGA = 2, GFXX_IFF_PNG = 3, GFXX_IFF_DDS = 4, GFXX_IFF_PPM = 5,
       GFXX_IFF_DIB = 6, GFXX_IFF_HDR = 7, GFXX_IFF_PFM = 8 };
enum { GFXX_RTYPE_TEXTURE = 3 };
// File pixel formats beyond the device's own list.
enum { GFXX_FMT_P8 = 41, GFXX_FMT_A8L8 = 51, GFXX_FMT_A32B32G32R32F = 116 };
// Filters: every filter samples the nearest texel here (the library asks for point filtering only).
enum : unsigned { GFXX_FILTER_NONE = 1, GFXX_FILTER_POINT = 2, GFXX_FILTER_LINEAR = 3 };
// Width, height or level count chosen from the file: the next power of two, a full mip chain.
inline constexpr int GFXX_DEFAULT = -1;
// Largest image decoded (either side) and largest texture side made from it.
inline constexpr int kGfxxImageMaxSide = 16384;
inline constexpr int kGfxxTextureMaxSide = 8192;

// Decodes an image file in memory with its information (BMP, JPEG, TGA, PNG, PPM/PGM, HDR, and the top
// level of DDS files: uncompressed RGB(A) or luminance, DXT1/3/5; PSD, GIF and PIC are refused, as the
// device's helper never read them). Sizes past kGfxxImageMaxSide, or more than
// 64 M pixels, are refused before anything is decoded.
bool Gfxx_ImageDecode(const uint8_t* data, size_t size, GfxxImage* image, GfxxImageInfo* info);

// Makes a texture from an image file: `width`/`height` GFXX_DEFAULT (or 0) take the image size raised to a
// power of two (at most kGfxxTextureMaxSide), `levels` GFXX_DEFAULT or 0 a full chain; every level is
// point-sampled from the image; texels equal to `colourKey` (ARGB, 0 = none) become transparent black.
// `format` A8R8G8B8, X8R8G8B8 or GFX_FMT_UNKNOWN (A8R8G8B8). Makes no GL call. `info` may be null.
GfxResult Gfxx_TextureCreateFromFileEx(GfxDevice* device, const char* path, int width, int height, int levels,
                                       int usage, int format, int pool, unsigned filter, unsigned mipFilter,
                                       uint32_t colourKey, GfxxImageInfo* info, GfxTexture** out);
GfxResult Gfxx_TextureCreateFromMemoryEx(GfxDevice* device, const uint8_t* data, size_t size, int width, int height,
                                         int levels, int usage, int format, int pool, unsigned filter,
                                         unsigned mipFilter, uint32_t colourKey, GfxxImageInfo* info,
                                         GfxTexture** out);

// Fills one level of a 32-bit texture from B, G, R, A pixels of a w x h image, each texel (x, y) taking
// source pixel ((int)(w / W x x), (int)(h / H x y)) for the level's size W x H.
bool Gfxx_TextureFillPoint(GfxTexture* texture, int level, const uint8_t* bgra, int w, int h);

// Reads a whole file through the path helpers (at most `maxBytes`); false when it cannot be opened, read or
// is larger.
bool Gfxx_FileRead(const char* path, std::vector<uint8_t>* out, size_t maxBytes);
