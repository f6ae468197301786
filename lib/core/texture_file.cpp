// Texture files: image files decoded into textures of the device.
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/stubs.h"
#include "platform/gfxx/image_file.h"

#include <cstring>

GfxTexture* Texture_Load(const char* path) {
    GfxxImage image;
    if (!Gfxx_ImageLoad(path, &image)) return nullptr;
    GfxTexture* t = nullptr;
    if (Gfx_TextureCreate(Shell.device, image.width, image.height, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t) != GFX_OK)
        return nullptr;
    GfxLockedRect lr;
    if (Gfx_TextureLock(t, 0, &lr, nullptr, 0) == GFX_OK) {
        for (int y = 0; y < image.height; ++y)
            std::memcpy((uint8_t*)lr.bits + (size_t)y * lr.pitch, image.bgra.data() + (size_t)y * image.width * 4,
                        (size_t)image.width * 4);
        Gfx_TextureUnlock(t, 0);
    }
    return t;
}
