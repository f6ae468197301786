// Image decoding refuses binary PGM/PPM files shorter than their header says (found by fuzzing: the
// decoder reads the pixels without looking at the end of the buffer) and still reads whole ones.
#include <gtest/gtest.h>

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
}  // namespace
