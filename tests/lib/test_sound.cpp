// Sound effects: WAVE files made here (good, odd and broken), the wave table's handle reuse, the
// round-robin of buffers 1..7, the looping buffer 0, pan and volume, and a machine without sound.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lib/core/sound.h"
#include "platform/audio/audio.h"
#include "tests/lib/test_app.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// ---- WAVE fixtures ----
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    // Low byte first, because WAVE fields are little-endian. The casts drop anything above 16
    // bits, so 0x1234 goes in as 34 12.
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The id must be exactly four characters, since Riff writes it as it stands without padding.
// sizeField changes only the size that is written, not the body, so a fixture can claim more bytes
// than it holds.
struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
    int64_t sizeField = -1;      // -1: the body's size
};

std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int extraBytes = 0) {
    std::vector<uint8_t> b;
    // Integer division: 16-bit stereo gives 4 and a byte rate of 176400 at 44100 Hz, while the
    // 4-bit mono ADPCM case gives 4 / 8 = 0, so its alignment and byte rate are both 0.
    uint16_t align = (uint16_t)(channels * bits / 8);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    // Zero bytes after the 16 fixed ones: one byte makes the body odd so that a pad byte is
    // needed, two give the ADPCM case a tail of its own.
    b.insert(b.end(), (size_t)extraBytes, 0);
    return b;
}

// The first `n` bytes of an 8-bit mono "fmt " body.
std::vector<uint8_t> FmtCut(size_t n) {
    std::vector<uint8_t> b = Fmt(1, 1, 8000, 8);
    // Cutting to 14 bytes removes exactly the last field, the bits per sample.
    b.resize(n);
    return b;
}

// The extensible form with a sub-format GUID whose first word is `sub`.
std::vector<uint8_t> FmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t sub) {
    std::vector<uint8_t> b = Fmt(0xFFFE, channels, rate, bits);
    // 22 counts the bytes that follow this word: 2 + 4 + 2 + 14. The whole body is then 40 bytes.
    Put16(b, 22);
    Put16(b, bits);
    Put32(b, 3);
    Put16(b, sub);
    b.insert(b.end(), 14, 0);
    return b;
}

std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks, const char* riff = "RIFF", const char* wave = "WAVE") {
    // Both names must have at least four characters; exactly four are copied, without the
    // terminator.
    std::vector<uint8_t> b(riff, riff + 4);
    // The overall size stays 0 in every fixture. The good cases still have to load, so they also
    // show that the loader does not depend on this field.
    Put32(b, 0);
    b.insert(b.end(), wave, wave + 4);
    for (const Chunk& c : chunks) {
        b.insert(b.end(), c.id.begin(), c.id.end());
        // The 64-bit field keeps -1 apart from every size that fits in 32 bits.
        Put32(b, (uint32_t)(c.sizeField >= 0 ? c.sizeField : (int64_t)c.body.size()));
        b.insert(b.end(), c.body.begin(), c.body.end());
        // The pad byte is not counted in the size written above, so the loader has to step over it
        // by itself to find the next chunk.
        if (c.body.size() & 1) b.push_back(0);
    }
    return b;
}

std::vector<uint8_t> Bytes(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> b(n);
    // The values count up from `first` and wrap after 255, so a lost or shifted byte shows up when
    // the data is compared.
    for (size_t i = 0; i < n; ++i) b[i] = (uint8_t)(first + i);
    return b;
}

// 16-bit mono at the mix rate, `frames` frames of one value.
std::vector<uint8_t> Tone(int frames, int16_t value) {
    std::vector<uint8_t> b;
    // One frame is two bytes. The cast keeps the bit pattern of a negative value.
    for (int i = 0; i < frames; ++i) Put16(b, (uint16_t)value);
    return Riff({{"fmt ", Fmt(1, 1, 44100, 16)}, {"data", b}});
}

class SoundTest : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        Audio_OutputHold(true);   // the test is the only one that pulls the mix
    }
    void TearDown() override {
        // The waves are freed while the library is still up, before the base class takes it down.
        Wave_FreeAll();
        LibTest::TearDown();
    }
    // Writes the bytes as Data/<name> (the current folder) and loads them by the bare name.
    int Load(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before Wave_Load opens it.
        std::ofstream(folder + "/Data/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        return Wave_Load(name.c_str());
    }
    bool Logged(const std::string& line) {
        // Matches part of a line anywhere in the log, including lines from earlier in the same
        // test. Callers therefore search for text that holds a file name of its own.
        for (const std::string& l : testapp::LogLines())
            if (l.find(line) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SoundTest, WaveFilesLoadOrAreRefusedWithTheLogLine) {
    // dataSize is the chunk's stated size without padding: the odd case expects 3 although four
    // bytes lie in the file.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int channels, rate, bits, dataSize;   // 0 channels: refused
    } cases[] = {
        {"8-bit mono", Riff({{"fmt ", Fmt(1, 1, 11025, 8)}, {"data", Bytes(10)}}), 1, 11025, 8, 10},
        {"16-bit stereo", Riff({{"fmt ", Fmt(1, 2, 44100, 16)}, {"data", Bytes(16)}}), 2, 44100, 16, 16},
        {"odd fmt and odd data with pad bytes", Riff({{"fmt ", Fmt(1, 1, 8000, 8, 1)}, {"data", Bytes(3)}}), 1, 8000, 8, 3},
        {"other chunks skipped", Riff({{"LIST", Bytes(5)}, {"fmt ", Fmt(1, 1, 22050, 16)}, {"fact", Bytes(4)}, {"data", Bytes(4)}}),
         1, 22050, 16, 4},
        {"extensible PCM", Riff({{"fmt ", FmtExtensible(2, 48000, 16, 1)}, {"data", Bytes(8)}}), 2, 48000, 16, 8},
        {"not RIFF", Riff({{"fmt ", Fmt(1, 1, 8000, 8)}, {"data", Bytes(4)}}, "RIFX"), 0, 0, 0, 0},
        {"not WAVE", Riff({{"fmt ", Fmt(1, 1, 8000, 8)}, {"data", Bytes(4)}}, "RIFF", "AVI "), 0, 0, 0, 0},
        {"data larger than the file", Riff({{"fmt ", Fmt(1, 1, 8000, 8)}, {"data", Bytes(4), 4000}}), 0, 0, 0, 0},
        {"fmt chunk of 14 bytes", Riff({{"fmt ", FmtCut(14)}, {"data", Bytes(4)}}), 0, 0, 0, 0},
        {"file ends inside fmt", Riff({{"fmt ", Bytes(6), 16}}), 0, 0, 0, 0},
        {"ADPCM", Riff({{"fmt ", Fmt(2, 1, 8000, 4, 2)}, {"data", Bytes(8)}}), 0, 0, 0, 0},
        {"extensible float", Riff({{"fmt ", FmtExtensible(1, 48000, 32, 3)}, {"data", Bytes(8)}}), 0, 0, 0, 0},
        {"24-bit PCM", Riff({{"fmt ", Fmt(1, 1, 8000, 24)}, {"data", Bytes(6)}}), 0, 0, 0, 0},
        {"no data chunk", Riff({{"fmt ", Fmt(1, 1, 8000, 8)}, {"LIST", Bytes(4)}}), 0, 0, 0, 0},
        {"data before fmt", Riff({{"data", Bytes(4)}, {"fmt ", Fmt(1, 1, 8000, 8)}}), 0, 0, 0, 0},
        {"empty file", {}, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case, so that the log search below cannot be satisfied by the
        // refusal of an earlier case.
        std::string name = "case" + std::to_string(n++) + ".wav";
        int h = Load(name, c.file);
        if (!c.channels) {
            EXPECT_EQ(h, -1);
            // A refusal must leave two lines: the general load error and one starting with WAVE
            // that carries the detail.
            EXPECT_TRUE(Logged("*** ERROR *** " + name + " Loadできませんでした。"));
            EXPECT_TRUE(Logged("WAVE: \"" + name + "\": "));
            continue;
        }
        ASSERT_GE(h, 0);
        const WAVE_SAMPLE* s = Wave_Get(h);
        ASSERT_NE(s, nullptr);
        // The tag must be 1 for the extensible file too, although that one stores 0xFFFE. The
        // loader has to turn it into plain PCM, which is also why extraSize is expected to be 0
        // below.
        EXPECT_EQ(s->format.formatTag, 1);
        EXPECT_EQ(s->format.channels, c.channels);
        EXPECT_EQ((int)s->format.samplesPerSecond, c.rate);
        EXPECT_EQ(s->format.bitsPerSample, c.bits);
        EXPECT_EQ(s->format.blockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(s->format.extraSize, 0);
        ASSERT_EQ(s->dataSize, c.dataSize);
        EXPECT_EQ(s->data, Bytes((size_t)c.dataSize));
    }
    EXPECT_EQ(Wave_Load("missing.wav"), -1);
    EXPECT_TRUE(Logged("*** ERROR *** missing.wav Loadできませんでした。"));

    // The project's own writer (the data folder's sounds) makes files the loader takes as they were.
    ASSERT_TRUE(Audio_WaveFileWrite((folder + "/Data/written.wav").c_str(), 2, 22050, 8, Bytes(9).data(), 9));
    FuzzSeedKeep(folder + "/Data/written.wav", "wav");
    const WAVE_SAMPLE* s = Wave_Get(Wave_Load("written.wav"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format.channels, 2);
    EXPECT_EQ(s->format.samplesPerSecond, 22050u);
    EXPECT_EQ(s->format.avgBytesPerSecond, 44100u);
    EXPECT_EQ(s->data, Bytes(9));
}

TEST_F(SoundTest, AFreedHandleIsReusedLowestFirst) {
    // The declarators run from left to right, so the three loads happen in this order and the
    // handles can be checked as 0, 1 and 2.
    int a = Load("a.wav", Tone(4, 1)), b = Load("b.wav", Tone(4, 1)), c = Load("c.wav", Tone(4, 1));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    Wave_Free(2);
    EXPECT_FALSE(Wave_Play(2, false));
    // Handle 0 still holds a.wav here, yet loading the same name takes a new handle instead of
    // sharing the old one.
    EXPECT_EQ(Wave_Load("a.wav"), 2);
    // Freed as 1, then 0. A table that handed handles out in the order they were freed would give
    // 1 first; the lowest free one, 0, is expected.
    Wave_Free(1);
    Wave_Free(0);
    EXPECT_EQ(Wave_Load("a.wav"), 0);
    EXPECT_EQ(Wave_Load("a.wav"), 1);
    // Handles 0 to 2 are taken again, so the table has to grow.
    EXPECT_EQ(Wave_Load("a.wav"), 3);
    // Handles outside the table on either side must be ignored by free and refused by play.
    Wave_Free(-1);
    Wave_Free(99);
    EXPECT_FALSE(Wave_Play(-1, false));
    EXPECT_FALSE(Wave_Play(99, false));
}

TEST_F(SoundTest, OneShotsTakeBuffersTwoToSevenThenOneAndTheEighthCutsOffTheFirst) {
    // Sample i: 10 + i frames of the value (i + 1) x 100, so both the buffer and the mix tell it apart.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(Load("s" + std::to_string(i) + ".wav", Tone(10 + i, (int16_t)((i + 1) * 100))), i);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Wave_Play(i, false));
    // Indexed by buffer, holding the sample expected there. Samples 0 to 5 go to buffers 2 to 7,
    // sample 6 to buffer 1, and sample 7 comes round to buffer 2, where it replaces sample 0.
    const int sampleInSlot[8] = {-1, 6, 7, 1, 2, 3, 4, 5};
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        AudioVoiceInfo info;
        if (sampleInSlot[slot] < 0) {
            EXPECT_FALSE(Audio_VoiceInfoGet(slot, &info));
            continue;
        }
        ASSERT_TRUE(Audio_VoiceInfoGet(slot, &info));
        EXPECT_EQ(info.frames, 10 + sampleInSlot[slot]);
        EXPECT_TRUE(info.playing);
        EXPECT_FALSE(info.looping);
    }
    int16_t frame[2];
    Audio_Mix(frame, 1);
    // The sum is 3500, well inside 16 bits, so no clipping hides a missing voice. With sample 0
    // still playing it would be 3600.
    EXPECT_EQ(frame[0], 200 + 300 + 400 + 500 + 600 + 700 + 800);   // sample 0 was cut off
    EXPECT_EQ(frame[1], frame[0]);
}

TEST_F(SoundTest, TheLoopingSoundKeepsBufferZeroAndASecondOneReplacesIt) {
    // The lengths 5, 7 and 3 tell the sounds apart in the voice info, and the values do the same
    // in the mix.
    int a = Load("a.wav", Tone(5, 1000)), b = Load("b.wav", Tone(7, 2000)), c = Load("c.wav", Tone(3, 50));
    ASSERT_TRUE(Wave_Play(a, true));
    ASSERT_TRUE(Wave_Play(c, false));
    AudioVoiceInfo info;
    ASSERT_TRUE(Audio_VoiceInfoGet(0, &info));
    EXPECT_TRUE(info.looping);
    EXPECT_EQ(info.frames, 5);
    // Twelve stereo frames outlast the 3-frame one-shot and take the 5-frame loop round twice.
    // Frame 0 holds 1000 + 50, and the last frame only the loop's 1000.
    std::vector<int16_t> out(2 * 12);
    Audio_Mix(out.data(), 12);
    EXPECT_EQ(out[0], 1050);
    EXPECT_EQ(out[2 * 11], 1000);   // still looping after the one-shot ended
    ASSERT_TRUE(Wave_Play(b, true));
    ASSERT_TRUE(Audio_VoiceInfoGet(0, &info));
    EXPECT_EQ(info.frames, 7);
    Audio_Mix(out.data(), 1);
    // 2000 and not 3000: the first loop must be gone, not mixed with the second.
    EXPECT_EQ(out[0], 2000);
}

TEST_F(SoundTest, PanAndVolumeSettingsReachTheBuffers) {
    int a = Load("a.wav", Tone(4, 1000));
    struct Case {
        int pan, volume, devicePan, deviceVolume;
    } cases[] = {{0, 100, 0, 0}, {-150, 0, -10000, -10000}, {30, 50, 3000, -2000}, {100, 1, 10000, -3960}};
    int slot = 2;   // the one-shots of a fresh device take buffers 2, 3, ...
    for (const Case& c : cases) {
        Wave_PanSet(c.pan);
        Wave_VolumeSet(c.volume);
        ASSERT_TRUE(Wave_Play(a, false));
        AudioVoiceInfo info{};
        ASSERT_TRUE(Audio_VoiceInfoGet(slot++, &info));
        EXPECT_EQ(info.pan, c.devicePan);
        EXPECT_EQ(info.volume, c.deviceVolume);
    }
}

TEST_F(SoundTest, WithoutASoundDeviceLoadsAndPlaysFailQuietly) {
    int a = Load("a.wav", Tone(4, 1000));
    ASSERT_EQ(a, 0);
    Sound_End();
    // Copied into a string before setenv, since changing the variable may invalidate the pointer
    // that getenv returned.
    std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    Sound_Init();
    // Put back straight after the failing start, so that the second Sound_Init below finds the
    // usual driver.
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    EXPECT_FALSE(Sound_Ready());
    EXPECT_EQ(Load("b.wav", Tone(4, 1000)), -1);
    EXPECT_FALSE(Wave_Play(a, false));
    Sound_Init();
    EXPECT_TRUE(Sound_Ready());
    // The handle from before Sound_End plays again without a new load, so loaded waves have to
    // outlive the device.
    EXPECT_TRUE(Wave_Play(a, false));
}

}  // namespace
