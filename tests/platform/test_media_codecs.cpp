// The media codecs are loaded when first used: a program that opens no media file maps none of ffmpeg's
// or FluidSynth's libraries; the first use loads the module beside the program and answers through it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/media/media_source.h"

namespace {

bool Mapped(const char* name) {
    std::ifstream maps("/proc/self/maps");
    std::string text((std::istreambuf_iterator<char>(maps)), {});
    return text.find(name) != std::string::npos;
}

TEST(MediaCodecs, LoadOnFirstUse) {
    // Another test of this process may have used them already; the first use is what is checked then.
    if (!Mapped("libzq_media_codecs.so")) {
        EXPECT_FALSE(Mapped("libavcodec"));
        EXPECT_FALSE(Mapped("libavformat"));
        EXPECT_FALSE(Mapped("libfluidsynth"));
    }
    const uint8_t song[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    EXPECT_TRUE(MidiSource_Sniff(song, sizeof song));
    EXPECT_FALSE(MidiSource_Sniff(song + 1, sizeof song - 1));
    EXPECT_TRUE(Mapped("libzq_media_codecs.so"));
    EXPECT_TRUE(Mapped("libfluidsynth"));
    EXPECT_TRUE(Mapped("libavformat"));
    std::string error;
    EXPECT_EQ(FfmpegSource_Open("/nonexistent/clip.mpg", 0, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
