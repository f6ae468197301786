// The blob shadow image of the data folder, "System/shadow2d.png": a dark disc whose alpha fades to
// nothing at its rim, so a blob darkens the ground under an object and leaves the quad's corners clear.
// Its colour is a dark grey, never pure opaque black, which the blob loader keys out. Used by the data
// generator and by tests that need the blob.
#pragma once
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

inline bool BlobShadowWrite(const std::string& data) {
    const int n = 64;
    std::vector<uint8_t> px((size_t)n * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float dx = ((float)x + 0.5f) / n * 2 - 1, dy = ((float)y + 0.5f) / n * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float t = r >= 1 ? 0 : r <= 0.5f ? 1 : 1 - (r - 0.5f) / 0.5f;
            uint8_t* p = &px[((size_t)y * n + x) * 4];
            p[0] = p[1] = p[2] = 16;
            p[3] = (uint8_t)std::lround(200 * t * t * (3 - 2 * t));
        }
    }
    return stbi_write_png((data + "/System/shadow2d.png").c_str(), n, n, 4, px.data(), n * 4) != 0;
}
