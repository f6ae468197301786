// BMP writer of ours and image decoding through stb_image (libstb holds the implementation).
#include "platform/gfxx/image_file.h"

#include <stb/stb_image.h>

#include <cstdio>
#include <string>

#include "platform/text/text.h"

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back((uint8_t)v); b.push_back((uint8_t)(v >> 8)); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }

bool FromStb(unsigned char* rgba, int w, int h, int channels, GfxxImage* image) {
    if (!rgba) return false;
    image->width = w;
    image->height = h;
    image->sourceChannels = channels;
    image->sourceHasAlpha = channels == 2 || channels == 4;
    image->bgra.resize((size_t)w * h * 4);
    for (size_t i = 0; i < (size_t)w * h; ++i) {
        image->bgra[i * 4 + 0] = rgba[i * 4 + 2];
        image->bgra[i * 4 + 1] = rgba[i * 4 + 1];
        image->bgra[i * 4 + 2] = rgba[i * 4 + 0];
        image->bgra[i * 4 + 3] = rgba[i * 4 + 3];
    }
    stbi_image_free(rgba);
    return true;
}
}  // namespace

bool Gfxx_BmpSave(const char* path, const uint8_t* bgra, int width, int height) {
    if (!path || !bgra || width <= 0 || height <= 0) return false;
    int rowBytes = ((width * 24 + 31) / 32) * 4;
    uint32_t imageSize = (uint32_t)rowBytes * (uint32_t)height;
    std::vector<uint8_t> b;
    b.reserve(54 + imageSize);
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + imageSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, (uint32_t)width);
    Put32(b, (uint32_t)height);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, imageSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = bgra + (size_t)y * width * 4;
        for (int x = 0; x < width; ++x) {
            b.push_back(row[x * 4 + 0]);
            b.push_back(row[x * 4 + 1]);
            b.push_back(row[x * 4 + 2]);
        }
        for (int p = width * 3; p < rowBytes; ++p) b.push_back(0);
    }
    char resolved[4096];
    Text_PathResolve(path, resolved, sizeof resolved);
    std::string tmp = std::string(resolved) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), resolved) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool Gfxx_ImageLoadMemory(const uint8_t* data, int size, GfxxImage* image) {
    if (!data || size <= 0 || !image) return false;
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    return FromStb(rgba, w, h, channels, image);
}

bool Gfxx_ImageLoad(const char* path, GfxxImage* image) {
    FILE* f = Text_FileOpen(path, "rb");
    if (!f || !image) {
        if (f) std::fclose(f);
        return false;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba = stbi_load_from_file(f, &w, &h, &channels, 4);
    std::fclose(f);
    return FromStb(rgba, w, h, channels, image);
}
