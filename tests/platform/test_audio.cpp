// The sound device's mixer pulled by hand (no output): voices, pan and volume, loops, rate conversion,
// streams, refused formats; and the output over SDL's dummy driver or no driver at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace {

// Checks the audio layer by the exact samples it mixes. A mixer test packs samples with Pcm16,
// puts them in a numbered voice slot, starts it and compares what Pull gets from Audio_Mix:
// interleaved stereo, with frame i at out[2 * i] on the left and out[2 * i + 1] on the right. The
// device is shared state behind the Audio_ calls, so the fixture creates it, then its primary,
// before a test and releases it afterwards. The AudioDevice tests do this themselves and choose
// the SDL driver through the process environment.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Audio_DeviceCreate(false));
        ASSERT_TRUE(Audio_PrimaryCreate());
    }
    void TearDown() override { Audio_DeviceRelease(); }

    std::vector<int16_t> Pull(int frames) {
        // The odd fill value shows up samples the mixer leaves unwritten; silence has to be
        // written as zeros.
        std::vector<int16_t> out((size_t)frames * 2, 12345);
        Audio_Mix(out.data(), frames);
        return out;
    }
};

// Packs samples low byte first. The cast to unsigned before the shift keeps the sign out of the
// high byte: -2000 is 0xF830 and becomes 30 F8.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    for (int16_t s : samples) {
        b.push_back((uint8_t)(s & 0xFF));
        b.push_back((uint8_t)((uint16_t)s >> 8));
    }
    return b;
}

// Channels, rate, bits per sample and bytes per frame; the last must equal channels * bits / 8,
// here 2.
const AudioFormat kMono16{1, 44100, 16, 2};

TEST_F(MixerTest, A16BitMonoVoiceAtTheMixRateComesOutUnchangedOnBothSides) {
    std::vector<int16_t> s = {1000, -2000, 32767, -32768, 5};
    auto bytes = Pcm16(s);
    ASSERT_TRUE(Audio_VoiceCreate(3, kMono16, bytes.data(), (int)bytes.size()));
    Audio_VoicePlay(3, false);
    // Two frames more than the voice holds, so its end falls inside the pull.
    auto out = Pull(7);
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(out[i * 2], s[i]) << i;
        EXPECT_EQ(out[i * 2 + 1], s[i]) << i;
    }
    EXPECT_EQ(out[10], 0);   // a one-shot voice stops at its end
    AudioVoiceInfo info;
    ASSERT_TRUE(Audio_VoiceInfoGet(3, &info));
    EXPECT_FALSE(info.playing);
    EXPECT_EQ(info.frames, 5);
}

TEST_F(MixerTest, PanAndVolumeInHundredthsOfADecibel) {
    // The gain is 10 to the power of hundredths / 2000, and pan lowers only the side it turns away
    // from. Pan -600 with volume -600 leaves the left at 10^-0.3 = 0.501 and takes the right down
    // by 1200, to 10^-0.6 = 0.251.
    struct Case {
        int pan, volume;
        double left, right;
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-10000, 0, 1.0, 0.0},
        {10000, 0, 0.0, 1.0},
        {600, 0, 0.501, 1.0},       // 6 dB off the left
        {-600, -600, 0.501, 0.251},
        {0, -10000, 0.0, 0.0},
        {0, -20000, 0.0, 0.0},      // clamped to silence
        {0, 500, 1.0, 1.0},         // clamped to full
    };
    std::vector<int16_t> s(16, 20000);
    auto bytes = Pcm16(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pan) + " " + std::to_string(c.volume));
        ASSERT_TRUE(Audio_VoiceCreate(0, kMono16, bytes.data(), (int)bytes.size()));
        Audio_VoicePanSet(0, c.pan);
        Audio_VoiceVolumeSet(0, c.volume);
        Audio_VoicePlay(0, true);
        auto out = Pull(4);
        EXPECT_NEAR(out[2] / 20000.0, c.left, 0.002);
        EXPECT_NEAR(out[3] / 20000.0, c.right, 0.002);
    }
}

TEST_F(MixerTest, EightBitSamplesAreUnsignedAndStereoKeepsItsSides) {
    // A byte b becomes (b - 128) * 256, so 0x80 is silence, 0xFF gives 32512 and 0x00 gives
    // -32768.
    const uint8_t pcm[] = {0x80, 0xFF, 0x00, 0x80};   // two stereo frames
    ASSERT_TRUE(Audio_VoiceCreate(1, AudioFormat{2, 44100, 8, 2}, pcm, sizeof pcm));
    Audio_VoicePlay(1, false);
    auto out = Pull(2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 127 * 256);
    EXPECT_EQ(out[2], -32768);
    EXPECT_EQ(out[3], 0);
}

TEST_F(MixerTest, ALoopingVoiceWrapsAndAHalfRateVoiceIsInterpolated) {
    auto loop = Pcm16({100, 200, 300});
    ASSERT_TRUE(Audio_VoiceCreate(0, kMono16, loop.data(), (int)loop.size()));
    Audio_VoicePlay(0, true);
    auto out = Pull(7);
    const int16_t want[] = {100, 200, 300, 100, 200, 300, 100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[(size_t)i * 2], want[i]) << i;
    // A looping voice does not end by itself and would be added into the next pull.
    Audio_VoiceRelease(0);

    auto half = Pcm16({0, 1000, 2000});
    ASSERT_TRUE(Audio_VoiceCreate(2, AudioFormat{1, 22050, 16, 2}, half.data(), (int)half.size()));
    Audio_VoicePlay(2, false);
    out = Pull(8);
    // The voice moves half a frame per output frame. Position 2.5 has no following sample to blend
    // with, so the last one is held, and at position 3 the voice is over.
    const int16_t interpolated[] = {0, 500, 1000, 1500, 2000, 2000, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[(size_t)i * 2], interpolated[i]) << i;
}

TEST_F(MixerTest, StreamsAddToTheVoicesClipAndDropWhatDoesNotFit) {
    auto s = Pcm16({30000, 30000});
    ASSERT_TRUE(Audio_VoiceCreate(5, kMono16, s.data(), (int)s.size()));
    Audio_VoicePlay(5, false);
    const int16_t frames[] = {10, -10, 5000, -5000, 7, 8};
    EXPECT_EQ(Audio_StreamWrite(AUDIO_STREAM_MEDIA, frames, 3), 3);
    EXPECT_EQ(Audio_StreamWrite(AUDIO_STREAM_MUSIC, frames + 4, 1), 1);
    // Frame 1 on the left is 30000 + 5000, beyond the 16-bit range. In frame 2 the voice and the
    // music have run out, which leaves the media stream's 7 alone.
    auto out = Pull(4);
    EXPECT_EQ(out[0], 30000 + 10 + 7);
    EXPECT_EQ(out[1], 30000 - 10 + 8);
    EXPECT_EQ(out[2], 32767);                    // clipped
    EXPECT_EQ(out[3], 30000 - 5000);
    EXPECT_EQ(out[4], 7);
    EXPECT_EQ(out[6], 0);
    EXPECT_EQ(Audio_StreamQueued(AUDIO_STREAM_MEDIA), 0);

    std::vector<int16_t> second((size_t)AUDIO_STREAM_FRAMES * 2 + 200, 1);
    EXPECT_EQ(Audio_StreamWrite(AUDIO_STREAM_MEDIA, second.data(), AUDIO_STREAM_FRAMES + 100), AUDIO_STREAM_FRAMES);
    Audio_StreamClear(AUDIO_STREAM_MEDIA);
    EXPECT_EQ(Audio_StreamQueued(AUDIO_STREAM_MEDIA), 0);
}

TEST_F(MixerTest, FormatsTheDeviceCannotPlayAreRefused) {
    std::vector<uint8_t> bytes(64, 0);
    // The byte counts of the first four cases are whole numbers of the stated frames, so only the
    // format can cause the refusal; the last has 3 bytes for a 4-byte frame.
    struct Case {
        const char* name;
        AudioFormat format;
        int bytes;
    } cases[] = {
        {"24-bit", {1, 44100, 24, 3}, 63},
        {"three channels", {3, 44100, 16, 6}, 60},
        {"block align disagrees", {2, 44100, 16, 2}, 64},
        {"rate below 100", {1, 50, 16, 2}, 64},
        {"less than one frame", {2, 44100, 16, 4}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Audio_VoiceCreate(4, c.format, bytes.data(), c.bytes));
        EXPECT_FALSE(Audio_VoiceExists(4));
    }
    EXPECT_FALSE(Audio_VoiceCreate(8, kMono16, bytes.data(), 64));   // no slot 8
}

TEST(AudioDevice, WithoutADeviceNothingPlaysAndTheMixIsSilent) {
    Audio_DeviceRelease();
    const uint8_t pcm[] = {1, 2, 3, 4};
    EXPECT_FALSE(Audio_PrimaryCreate());
    EXPECT_FALSE(Audio_VoiceCreate(0, kMono16, pcm, 4));
    std::vector<int16_t> out(8, 99);
    Audio_Mix(out.data(), 4);
    for (int16_t v : out) EXPECT_EQ(v, 0);
}

// The output closes behind the release: opening again at once waits for that close, and the voices
// the mixer holds are the new device's only.
TEST(AudioDevice, AnOutputReopenedRightAfterItsReleaseWorks) {
    // The value is copied because setenv may invalidate the pointer getenv gave.
    std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const uint8_t pcm[] = {1, 2, 3, 4};
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Audio_DeviceCreate(true));
        ASSERT_TRUE(Audio_OutputOpen());
        EXPECT_FALSE(Audio_VoiceExists(0));
        ASSERT_TRUE(Audio_VoiceCreate(0, kMono16, pcm, 4));
        Audio_DeviceRelease();
        EXPECT_FALSE(Audio_OutputOpen());
        EXPECT_FALSE(Audio_VoiceExists(0));
    }
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
}

TEST(AudioDevice, TheDummyDriverOpensAnOutputAndAMissingDriverLeavesNone) {
    std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio_DeviceCreate(true));
    EXPECT_TRUE(Audio_OutputOpen());
    // The release comes while the output is held and must still leave none open.
    Audio_OutputHold(true);
    Audio_DeviceRelease();
    EXPECT_FALSE(Audio_OutputOpen());

    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_FALSE(Audio_DeviceCreate(true));
    EXPECT_FALSE(Audio_DeviceExists());
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
}

}  // namespace
