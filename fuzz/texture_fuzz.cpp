// libFuzzer target for the texture readers: any bytes as a "zqi" raw image, as a PSD and as an image file
// must be refused or give an image whose size fits what was read; the textures made from them are filled
// and released. Seeds: small raw, PSD and PNG files (any will do; the readers need no more).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "lib/core/library.h"
#include "lib/core/texture_file.h"

namespace {
// Textures are made only for small images: the fill is not what is under test, the header checks are.
constexpr int64_t kTexturePixels = 1 << 20;

void TextureCheck(const uint8_t* bgra, int w, int h) {
    if ((int64_t)w * h > kTexturePixels) return;
    GfxTexture* t = Texture_FromPixels(bgra, w, h);
    if (!t) std::abort();
    Gfx_TextureRelease(t);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = 0, h = 0;
    const uint8_t* pixels = nullptr;
    const char* reason = nullptr;
    if (ZQI_Parse(data, size, &w, &h, &pixels, &reason)) {
        if (w < 1 || h < 1 || w > kTextureRawMaxSide || h > kTextureRawMaxSide) std::abort();
        if ((size_t)(pixels - data) + (size_t)w * h * 4 > size) std::abort();
        TextureCheck(pixels, w, h);
    }
    if (PSD_IMAGE* image = PSD_LoadMemory(data, size, &reason)) {
        size_t samples = (size_t)image->width * image->height;
        for (int c = 0; c < 4; ++c)
            if (!image->planes[c].empty() && image->planes[c].size() != samples) std::abort();
        std::vector<uint8_t> bgra = PSD_Pixels(image);
        TextureCheck(bgra.data(), image->width, image->height);
        PSD_Free(image);
    }
    GfxxImage image;
    GfxxImageInfo info{};
    if (Gfxx_ImageDecode(data, size, &image, &info)) {
        if (image.bgra.size() != (size_t)image.width * image.height * 4 || info.width != image.width) std::abort();
        // As the loader makes it: the power-of-two size (at most the largest texture), every level filled.
        GfxTexture* t = nullptr;
        if ((int64_t)image.width * image.height <= kTexturePixels) {
            if (Gfxx_TextureCreateFromMemoryEx(nullptr, data, size, GFXX_DEFAULT, GFXX_DEFAULT, 0, 0, GFX_FMT_A8R8G8B8,
                                               GFX_POOL_MANAGED, GFXX_FILTER_POINT, GFXX_FILTER_POINT,
                                               kTextureColourKey, &info, &t) != GFX_OK)
                std::abort();
            Gfx_TextureRelease(t);
        }
    }
    return 0;
}
