// Texture files: every texture of the library (2D images, model and effect textures, tile-map chips) is
// read by one loader that picks the reader by the file extension: the library's raw "zqi" images,
// Photoshop PSD files (8-bit RGB, raw or PackBits) through a small reader of its own, and every other
// image file through the image-to-texture helper with the library's colour key. Textures are made in
// system memory only, so a load may run on the loader thread; GL sees them later on the main thread.
// Leans on platform/gfx (textures), platform/gfxx (image files) and lib/core/binary_io (bounds).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/core/binary_io.h"
#include "platform/gfx/gfx.h"
#include "platform/gfxx/image_file.h"

// ---- types ----
// A PSD's composite image: up to four planes (red, green, blue, alpha) of width x height samples; planes
// of channels the file lacks stay 0.
struct PSD_IMAGE {
    int width, height, channels;
    std::vector<uint8_t> planes[4];
};

// Colour key of the image-file reader, opaque black: such texels become transparent.
inline constexpr uint32_t kTextureColourKey = 0xFF000000u;
// Largest side of a raw or PSD image (the device's largest texture).
inline constexpr int kTextureRawMaxSide = 8192;

// ---- public functions ----
// Loads `path` (relative to the current folder) into `*slot`, releasing what the slot held first. `info`
// (may be null) gets the image's own size, and for image files its format too. 1 when a texture resulted.
int TextureLoad(GfxTexture** slot, const char* path, GfxxImageInfo* info);
// The reader behind TextureLoad; `folder` is not used.
void TextureFileLoad(GfxTexture** slot, const char* folder, const char* path, GfxxImageInfo* info);
// The texture of a file, or null (start-up's null texture and callers that keep no information).
GfxTexture* Texture_Load(const char* path);

// Each side raised to the next power of two when 1 < side <= 512; 1 and sides above 512 stay.
int TextureRawSize(int side);

// The PSD reader: null when the file is not an 8-bit RGB PSD with raw or PackBits image data, or when its
// header does not fit the file. The caller frees the record with PSD_Free.
PSD_IMAGE* PSD_Load(const char* path);
PSD_IMAGE* PSD_LoadMemory(const uint8_t* data, size_t size, const char** reason = nullptr);
void PSD_Free(PSD_IMAGE* image);
// Big-endian 16- and 32-bit values, byte by byte (0 once the reader has failed).
uint16_t PSD_ReadU16BE(BinReader* r);
uint32_t PSD_ReadU32BE(BinReader* r);

// A "zqi" raw image in memory: the size from its header and its B, G, R, A pixels. False (with a reason)
// when the size is not 1..kTextureRawMaxSide or the pixels do not fit the file.
bool ZQI_Parse(const uint8_t* data, size_t size, int* width, int* height, const uint8_t** pixels,
               const char** reason);

// Makes the texture of a raw or PSD image: one level of the raised size, A8R8G8B8, managed, filled with
// the image stretched by point sampling. Null when the texture cannot be made.
GfxTexture* Texture_FromPixels(const uint8_t* bgra, int width, int height);
// B, G, R, A pixels of a PSD image: a 3-channel image is transparent exactly where it is pure black.
std::vector<uint8_t> PSD_Pixels(const PSD_IMAGE* image);
