// Image files: BMP writing and image decoding (stb_image) into B, G, R, A pixels, rows top first.
#pragma once
#include <cstdint>
#include <vector>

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
