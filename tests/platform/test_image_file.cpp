// Image decoding refuses binary PGM/PPM and uncompressed BMP files shorter than their header says (found
// by fuzzing: the decoder reads the pixels without looking at the end of the buffer, or decodes a huge
// image of zeros from a few bytes) and still reads whole ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/gfxx/image_file.h"

namespace {
bool Decode(const std::string& bytes, GfxxImage* image) {
    return Gfxx_ImageDecode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, nullptr);
}

TEST(ImageFile, ShortPortableMapsAreRefusedAndWholeOnesRead) {
    GfxxImage image;
    const std::string refused[] = {
        std::string("P6\n6\n666\n666\xf6", 13),   // the fuzzer's input: 6 x 666 pixels announced, one given
        "P5\n4 4\n255\n0123",                      // 16 grey pixels announced, 4 given
        "P6\n2 2\n65535\n012345678901",            // two bytes a channel at this maximum
        "P6\n2 2\n",                               // no maximum
        "P6\n-2 2\n255\n",                         // no size
    };
    for (const std::string& bytes : refused) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(Decode(bytes, &image));
    }
    std::string whole = "P6\n# a comment\n2 1\n255\n";
    whole += std::string("\xff\x00\x00\x00\x00\xff", 6);
    ASSERT_TRUE(Decode(whole, &image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.bgra[2], 255);   // red, stored B, G, R, A
    EXPECT_EQ(image.bgra[4], 255);   // blue
}

std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back((char)(v >> (8 * i)));
    return s;
}

// A 24-bit BMP of w x h with `pixels` bytes of pixel data after the 54-byte header.
std::string Bmp(int32_t w, int32_t h, size_t pixels) {
    return "BM" + Le(54 + (uint32_t)pixels, 4) + Le(0, 4) + Le(54, 4) + Le(40, 4) + Le((uint32_t)w, 4) +
           Le((uint32_t)h, 4) + Le(1, 2) + Le(24, 2) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) +
           std::string(pixels, '\x40');
}

TEST(ImageFile, ACommentEndedByACarriageReturnReadsAsTheDecoderReadsIt) {
    GfxxImage image;
    // The fuzzer's input: the decoder ends the comment at CR, so the sides are 1 x 663 with 16-bit samples,
    // far more than the 68 bytes hold (it read past the buffer); a comment running to LF would say 1 x 1.
    const std::string found("P5\t\n\n\t\t\r1\r\r\r\r\r\r\r\r\r#\r\r\r\r663\r\r\r\r663\n\n1\t\n\n\n5\n\n1\t\n\n\n"
                            "5\n\n1\t\n\n-51S\tb\t\n  8 \n");
    EXPECT_FALSE(Decode(found, &image));
    // The same header with the pixels there reads.
    ASSERT_TRUE(Decode("P5 1\r#c\r3 663\n" + std::string(6, '\x01'), &image));
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 3);
}

TEST(ImageFile, ShortBitmapsAreRefusedAndWholeOnesRead) {
    GfxxImage image;
    // The fuzzer's input: 54 bytes announcing 13832 x 3336 pixels.
    const std::string found("BM\xf6\0\0\0\0\0\0\x006\0\0\0(\0\0\0\x08\x36\0\0\x08\x0d\0\0\x01\0\x18\0\0\0\0\0"
                            "\xff\xff\xff\xff\xff\xff\xff\x63\0\0\x08\x0d\0\0\x01\x42\x4d\xff\xff\xf6", 54);
    EXPECT_FALSE(Decode(found, &image));
    // The next one: sides and a bit depth whose row size times the height would pass 64 bits.
    const std::string wide("BM\xf6\0\0\0\0\0\0\0\x33\0\0\0\x28\0\0\0\x08\0\0\x33\0\0\0\x28\0\0\0\x08\0\0"
                           "\0\0\0\0\0\0\0\0", 40);
    EXPECT_FALSE(Decode(wide, &image));
    // And one whose compression field holds no BMP compression at all (the decoder took it as plain rows).
    std::string unknown = found;
    unknown[30] = unknown[31] = unknown[32] = unknown[33] = '\xbf';
    EXPECT_FALSE(Decode(unknown, &image));
    EXPECT_FALSE(Decode(Bmp(4, 4, 4 * 12 - 1), &image));   // a byte short of four padded rows of 12
    EXPECT_FALSE(Decode(Bmp(3, 2, 23), &image));           // rows of 9 bytes padded to 12
    ASSERT_TRUE(Decode(Bmp(3, 2, 24), &image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    ASSERT_TRUE(Decode(Bmp(4, 4, 48), &image));
}
}  // namespace
