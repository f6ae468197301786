// BMP screenshots of the back buffer. (The AVI writer joins this module.)
#include "lib/core/capture.h"

#include <cstdio>
#include <vector>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "platform/gfxx/image_file.h"

namespace {
bool SaveRect(const char* path, int left, int top, int right, int bottom) {
    if (!Shell.device) return false;
    int w = right - left, h = bottom - top;
    int bw = 0, bh = 0;
    Gfx_BackBufferDescGet(Shell.device, &bw, &bh, nullptr);
    // Only the part inside the back buffer is read; the rest of the image stays black.
    std::vector<uint8_t> bgra((size_t)(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4, 0);
    int x0 = left < 0 ? 0 : left, y0 = top < 0 ? 0 : top;
    int x1 = right > bw ? bw : right, y1 = bottom > bh ? bh : bottom;
    if (w <= 0 || h <= 0) return false;
    if (x1 > x0 && y1 > y0) {
        std::vector<uint8_t> part((size_t)(x1 - x0) * (y1 - y0) * 4);
        Gfx_BackBufferRead(Shell.device, x0, y0, x1 - x0, y1 - y0, part.data());
        for (int y = y0; y < y1; ++y)
            std::copy(part.begin() + (size_t)(y - y0) * (x1 - x0) * 4, part.begin() + (size_t)(y - y0 + 1) * (x1 - x0) * 4,
                      bgra.begin() + ((size_t)(y - top) * w + (x0 - left)) * 4);
    }
    return Gfxx_BmpSave(path, bgra.data(), w, h);
}
}  // namespace

bool ScreenShotRect(const char* name, int left, int top, int right, int bottom) {
    char path[512];
    std::snprintf(path, sizeof path, "%s/%s", ZQ.ProgramFolder, name);
    return SaveRect(path, left, top, right, bottom);
}

bool ScreenShot(const char* name) {
    int w = 0, h = 0;
    Gfx_BackBufferDescGet(Shell.device, &w, &h, nullptr);
    Shell.backBufferWidth = w;
    Shell.backBufferHeight = h;
    return ScreenShotRect(name, 0, 0, w, h);
}

bool ScreenShotToPath(const char* path) {
    int w = 0, h = 0;
    Gfx_BackBufferDescGet(Shell.device, &w, &h, nullptr);
    return SaveRect(path, 0, 0, w, h);
}
