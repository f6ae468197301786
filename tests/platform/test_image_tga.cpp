// TGA files are refused before decoding when their bytes cannot give the pixels their sides announce (a
// fuzzing find: a few run-length bytes claiming 8000 x 8000 pixels were decoded in full, as zeros past
// the end), while whole raw, run-length and colour-mapped files read, up to the last byte they need.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gfxx/image_file.h"

namespace {

bool Decode(const std::string& bytes, GfxxImage* image) {
    return Gfxx_ImageDecode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, nullptr);
}

std::string Le16(int v) { return {(char)(v & 0xFF), (char)(v >> 8 & 0xFF)}; }

// The 18-byte header: image type, sides, bits per pixel; a colour map of `mapLength` entries of
// `mapBits` when given.
std::string TgaHeader(int type, int w, int h, int bits, int mapLength = 0, int mapBits = 0) {
    std::string s;
    s += '\0';                                  // no image id
    s += (char)(mapLength ? 1 : 0);
    s += (char)type;
    s += Le16(0) + Le16(mapLength) + (char)mapBits;
    s += Le16(0) + Le16(0) + Le16(w) + Le16(h);
    s += (char)bits;
    s += '\x20';                                // top-left origin
    return s;
}

std::string Bgr(uint8_t b, uint8_t g, uint8_t r) { return {(char)b, (char)g, (char)r}; }

TEST(ImageTga, TheFuzzersRunLengthInputIsRefusedBeforeDecoding) {
    const char* fixtures = std::getenv("ZQ_FIXTURES");
    ASSERT_NE(fixtures, nullptr);
    std::ifstream in(std::string(fixtures) + "/texture/tga_rle_8000x8000_in_26_bytes.tga", std::ios::binary);
    ASSERT_TRUE(in);
    std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(found.size(), 26u);
    GfxxImage image;
    EXPECT_FALSE(Decode(found, &image));
    EXPECT_EQ(found, TgaHeader(10, 8000, 8000, 24) + "\xff" + Bgr(1, 2, 3) + "\xff" + Bgr(1, 2, 3));
}

TEST(ImageTga, AFileReadsWhenItHoldsItsPixelsAndIsRefusedOneByteShort) {
    struct Case {
        const char* what;
        std::string bytes;
        int width, height;
        uint32_t lastPixel;   // 0xAARRGGBB of the last pixel
    };
    const Case cases[] = {
        // 200 pixels in two run packets of 128 and 72: two packets is the least that can give them.
        {"run-length", TgaHeader(10, 200, 1, 24) + "\xff" + Bgr(0, 0, 255) + "\xc7" + Bgr(255, 0, 0), 200, 1,
         0xFF0000FFu},
        {"raw", TgaHeader(2, 2, 2, 32) + std::string(12, '\x40') + "\x10\x20\x30\x80", 2, 2, 0x80302010u},
        // The palette's two entries come before the indices.
        {"colour-mapped", TgaHeader(1, 2, 1, 8, 2, 24) + Bgr(0, 255, 0) + Bgr(9, 8, 7) + std::string("\0\1", 2), 2,
         1, 0xFF070809u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GfxxImage image;
        ASSERT_TRUE(Decode(c.bytes, &image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        const uint8_t* p = &image.bgra[image.bgra.size() - 4];
        EXPECT_EQ((uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0], c.lastPixel);
        EXPECT_FALSE(Decode(c.bytes.substr(0, c.bytes.size() - 1), &image));
    }
}

}  // namespace
