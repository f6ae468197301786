// AVI capture and BMP screenshots: frames of known pictures written with each codec and read back by
// our media player and by ffprobe, the present path and the main loop during a capture, the frame of a
// back buffer smaller than 1280 x 720 in the game and the studio, failures, and a BMP of the back buffer.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/core/capture.h"
#include "lib/core/shell.h"
#include "platform/gfxx/image_file.h"
#include "platform/media/player.h"
#include "platform/text/text.h"
#include "platform/win/clock.h"
#include "tests/lib/test_app.h"

namespace {

// A picture of its own for each seed: a background, a block near the top left and a white corner.
void PaintPattern(int seed) {
    // Seeds 0, 1 and 2 give red values of 40, 100 and 160 over a fixed green and blue. From seed 4
    // on (280) the value no longer fits in red's eight bits, so keep seeds at 3 or below.
    int w = 0, h = 0;
    Gfx_BackBufferDescGet(Shell.device, &w, &h, nullptr);
    Gfx_Clear(Shell.device, GFX_CLEAR_TARGET, 0xFF000000u | (uint32_t)(40 + seed * 60) << 16 | 0x3070u, 1.0f, 0);
    // The block moves 20 pixels right with each seed, so a repeated or swapped frame shows in its
    // shape as well as in its background.
    Gfx_FillRect2D(Shell.device, 10.0f + seed * 20, 20, 300.0f + seed * 20, 200, 0xFF10E040u);
    // The pattern differs from corner to corner, so a picture that is flipped or shifted cannot
    // pass for the right one.
    Gfx_FillRect2D(Shell.device, (float)w - 64, (float)h - 32, (float)w, (float)h, 0xFFFFFFFFu);
}

// Gives four bytes a pixel in B, G, R order with a fourth byte after them, in rows of exactly w *
// 4 bytes; callers index it as (y * w + x) * 4.
std::vector<uint8_t> BackBuffer(int* w, int* h) {
    Gfx_BackBufferDescGet(Shell.device, w, h, nullptr);
    std::vector<uint8_t> px((size_t)*w * *h * 4);
    Gfx_BackBufferRead(Shell.device, 0, 0, *w, *h, px.data());
    return px;
}

// B, G, R of the 1280 x 720 frame at (x, y) (y from the top) from a bottom-up 24-bit frame.
const uint8_t* DibPixel(const std::vector<uint8_t>& dib, int x, int y) {
    // A row is 1280 * 3 = 3840 bytes, already a multiple of 4, so it needs no padding. The bottom
    // row comes first: (0, 719) is at byte 0 and (0, 0) at 719 * 3840 = 2760960.
    return dib.data() + (size_t)(719 - y) * 3840 + (size_t)x * 3;
}

// Returns what the command prints to its standard output, or an empty string if it prints nothing
// or popen fails. Error text is included only if the command itself redirects it.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

class CaptureTest : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        // From here Pass() moves the time by hand, so the steps counted do not depend on the speed
        // of the machine.
        Plat_FakeClockInstall(500.0);
    }
    void TearDown() override {
        // A failed ASSERT leaves a test with its capture still running, so it is ended here while
        // the library is still up. The codec is reset too, since the next test would otherwise
        // inherit it.
        AVI_RecordEnd();
        AVI_CodecSet(AVI_CODEC_RAW);
        LibTest::TearDown();
    }
    // Compares whole lines, so a longer line that merely contains the text does not count.
    bool Logged(const std::string& line) {
        for (const std::string& l : testapp::LogLines())
            if (l == line) return true;
        return false;
    }
    // Runs one pass of the main loop 1/60 s later and returns how many "Frame" calls that pass
    // made, as the difference of the counter before and after.
    int Pass() {
        int before = testapp::Count("Frame");
        Plat_FakeClockAdvance(1.0 / 60);
        ZQ.MainLoop_IdlePass();
        return testapp::Count("Frame") - before;
    }
};

TEST_F(CaptureTest, ThreeFramesAt30FpsReadBackByOurPlayerAndByFfprobe) {
    struct Case {
        const char* name;
        int codec;
        bool lossless;   // else the mean difference per channel must stay small
    } cases[] = {{"raw", AVI_CODEC_RAW, true}, {"FFV1", AVI_CODEC_FFV1, true}, {"MJPEG", AVI_CODEC_MJPEG, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char before[1024], after[1024];
        // The current folder is compared again after the capture, because a start or end that left
        // it changed would break later relative paths.
        Text_FolderCurrentGet(before, sizeof before);
        AVI_CodecSet(c.codec);
        // Any value but 11 would do: it must differ from the one used during a capture to show
        // both the switch and the return to the old value.
        ZQ.RenderKind = 5;
        ASSERT_TRUE(AVI_RecordStart("cap.AVI", 30));
        EXPECT_TRUE(Logged("ZQ.AVI_RecordStart() cap.AVI"));
        EXPECT_EQ(ZQ.RenderKind, 11);
        EXPECT_EQ(AVI_CaptureRateGet(), 30);
        std::vector<std::vector<uint8_t>> frames;
        int w = 0, h = 0;
        for (int i = 0; i < 3; ++i) {
            PaintPattern(i);
            // The reference is read before the capture from the same back buffer; nothing is
            // presented in between, so both see the same picture.
            frames.push_back(BackBuffer(&w, &h));
            AVI_FrameCapture();
        }
        AVI_RecordEnd();
        EXPECT_EQ(ZQ.RenderKind, 5);
        EXPECT_TRUE(Logged("ZQ.AVI_RecordEnd()"));
        Text_FolderCurrentGet(after, sizeof after);
        EXPECT_STREQ(after, before);
        // The capture was started as cap.AVI but the file has a lower-case extension, which
        // matters where file names are case-sensitive.
        std::string path = folder + "/cap.avi";
        ASSERT_TRUE(std::filesystem::exists(path));
        // No temporary file may remain once the capture has ended.
        for (auto& e : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos);

        MediaPlayer player = MediaPlayer_Open(path.c_str(), MEDIA_OPEN_AUTO, MEDIA_SOUND_NONE, nullptr, 0);
        ASSERT_NE(player, nullptr);
        MediaPlayerInfo info;
        MediaPlayer_InfoGet(player, &info);
        EXPECT_TRUE(info.hasVideo);
        EXPECT_FALSE(info.hasAudio);
        EXPECT_EQ(info.width, 1280);
        EXPECT_EQ(info.height, 720);
        MediaPlayer_Play(player, 0.0);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Asks 1 ms after the start of each frame, so that rounding cannot pick the one
            // before: frame 1 starts at 0.0333 s and is asked for at 0.0343 s.
            bool ended = MediaPlayer_Advance(player, i / 30.0 + 0.001);
            EXPECT_FALSE(ended);
            int pw = 0, ph = 0;
            const uint8_t* pic = MediaPlayer_Picture(player, &pw, &ph, nullptr);
            ASSERT_NE(pic, nullptr);
            ASSERT_EQ(pw, 1280);
            int worst = 0;
            double sum = 0, count = 0;
            // Every third row and column is enough: 240 rows of 427 pixels, three channels each.
            for (int y = 0; y < 720; y += 3)
                for (int x = 0; x < 1280; x += 3) {
                    const uint8_t* got = pic + ((size_t)y * 1280 + x) * 4;
                    const uint8_t black[3] = {0, 0, 0};
                    // The frame is 1280 x 720 whatever the back buffer's size; the part a smaller
                    // one does not cover must be black.
                    const uint8_t* want = x < w && y < h ? frames[(size_t)i].data() + ((size_t)y * w + x) * 4 : black;
                    for (int k = 0; k < 3; ++k) {
                        int d = std::abs(got[k] - want[k]);
                        worst = std::max(worst, d);
                        sum += d;
                        ++count;
                    }
                }
            // A lossy codec can be far off at the edges of the blocks, so only its mean is
            // limited, not its worst pixel.
            if (c.lossless) EXPECT_EQ(worst, 0);
            else EXPECT_LT(sum / count, 3.0);
        }
        // Three frames at 30 a second last 0.1 s, so 1.0 s is well past the end.
        EXPECT_TRUE(MediaPlayer_Advance(player, 1.0));
        EXPECT_EQ(MediaPlayer_VideoFrameCount(player), 3);
        MediaPlayer_Close(player);

        // With -count_frames ffprobe reads the stream through and counts, rather than relying on
        // the number in the header.
        std::string probe = Output("ffprobe -v error -count_frames -show_entries stream=nb_read_frames,width,height "
                                   "-of default=nw=1 " + path + " 2>&1");
        if (!probe.empty()) {
            EXPECT_NE(probe.find("width=1280"), std::string::npos) << probe;
            EXPECT_NE(probe.find("height=720"), std::string::npos) << probe;
            EXPECT_NE(probe.find("nb_read_frames=3"), std::string::npos) << probe;
        }
    }
}

TEST_F(CaptureTest, EachPresentedFrameIsAppendedAndEachCountsAsSixtyOverTheRateSteps) {
    ASSERT_TRUE(AVI_RecordStart("loop.AVI", 20));
    // The first pass only gets the loop going; its frame count is taken as the base and not fixed.
    Pass();
    int frames = AVI_WriterGet()->frameCount;
    EXPECT_GE(frames, 1);
    // Clears any part of a step left by the first pass, which could change the count below.
    StepAccumulator = 0;
    // At 20 frames a second each captured frame stands for 60 / 20 = 3 steps, although the clock
    // moved by only 1/60 s.
    EXPECT_EQ(Pass(), 3);
    EXPECT_EQ(AVI_WriterGet()->frameCount, frames + 1);
    AVI_RecordEnd();
    EXPECT_EQ(AVI_CaptureRateGet(), 30);   // without a capture
    EXPECT_EQ(ZQ.RenderKind, 5);
}

TEST_F(CaptureTest, AnOlderFileIsReplacedAndAFailedStartKeepsTheRenderKind) {
    AVI_RecordEnd();   // nothing running: nothing happens
    EXPECT_FALSE(Logged("ZQ.AVI_RecordEnd()"));
    std::ofstream(folder + "/old.avi") << "not an AVI";
    // The extension given is replaced: the capture goes to old.avi, and no old.bmp may appear.
    ASSERT_TRUE(AVI_RecordStart("old.bmp", 30));
    PaintPattern(0);
    AVI_FrameCapture();
    // Until the capture ends the older file is still there.
    EXPECT_EQ(std::filesystem::file_size(folder + "/old.avi"), 10u);
    AVI_RecordEnd();
    // A second end must do no harm to the finished file.
    AVI_RecordEnd();
    // One raw frame is 1280 * 720 * 3 = 2764800 bytes, and the headers come on top.
    EXPECT_GT(std::filesystem::file_size(folder + "/old.avi"), 2764800u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/old.bmp"));

    ZQ.RenderKind = 8;
    EXPECT_FALSE(AVI_RecordStart("no_such_folder/x.AVI", 15));
    EXPECT_TRUE(Logged("Error:AVI->hMemDC == NULL"));
    EXPECT_EQ(ZQ.RenderKind, 8);
    EXPECT_EQ(AVI_CaptureRateGet(), 15);   // never a rate of 0 for the main loop to divide by
    EXPECT_NE(AVI_WriterGet(), nullptr);   // kept until the next end releases it
    // After a failed start the writer still exists, so opening and capturing must cope with one
    // that has no file.
    EXPECT_FALSE(AVI_CaptureOpen());
    AVI_FrameCapture();
    AVI_RecordEnd();
    EXPECT_EQ(AVI_WriterGet(), nullptr);
    // The failed start did not switch the render kind, so this end has nothing to put back and
    // must not write an older value.
    EXPECT_EQ(ZQ.RenderKind, 8);
}

TEST_F(CaptureTest, ABmpScreenshotEqualsTheBackBuffer) {
    PaintPattern(1);
    int w = 0, h = 0;
    std::vector<uint8_t> bb = BackBuffer(&w, &h);
    ASSERT_TRUE(ScreenShot("shot.bmp"));
    GfxxImage image;
    ASSERT_TRUE(Gfxx_ImageLoad((folder + "/shot.bmp").c_str(), &image));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    // Differences are counted rather than checked one by one, so a failure gives one number
    // instead of a message for each pixel. The fourth byte is not compared.
    size_t differing = 0;
    for (size_t i = 0; i < (size_t)w * h; ++i)
        for (int k = 0; k < 3; ++k) differing += image.bgra[i * 4 + k] != bb[i * 4 + k];
    EXPECT_EQ(differing, 0u);
}

// A screen of 800 x 600 gives a back buffer smaller than the frame.
class SmallScreenCaptureTest : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override {
        // The screen size must be overridden between shutdown and start, since the back buffer is
        // created at the start.
        testapp::LibraryShutdown();
        Win_ScreenSizeOverride(800, 600);
        ASSERT_TRUE(testapp::LibraryStart(&folder));
    }
    void TearDown() override {
        AVI_RecordEnd();
        // The library is shut down before its folder is removed.
        testapp::LibraryShutdown();
        testapp::FolderRemove(folder);
    }
};

TEST_F(SmallScreenCaptureTest, TheFrameIsPaddedWithBlackInTheGameAndCentredInTheStudio) {
    int w = 0, h = 0;
    Gfx_BackBufferDescGet(Shell.device, &w, &h, nullptr);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    PaintPattern(0);
    // Painted and read once for both cases: starting and capturing must leave the back buffer as
    // it is.
    std::vector<uint8_t> bb = BackBuffer(&w, &h);
    auto backBufferAt = [&](int x, int y) { return bb.data() + ((size_t)y * w + x) * 4; };
    struct Case {
        const char* name;
        int studio;
        // Centred means (1280 - 800) / 2 = 240 and (720 - 600) / 2 = 60.
        int x0, y0;   // where the back buffer's top left lands in the frame
    } cases[] = {{"game", 0, 0, 0}, {"studio", 1, 240, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQ.StudioFlag = c.studio;
        ASSERT_TRUE(AVI_RecordStart("small.AVI", 30));
        AVI_FrameCapture();
        // A reference into the writer, which AVI_RecordEnd() releases; do not use it after that
        // call.
        const std::vector<uint8_t>& dib = AVI_WriterGet()->pixels;
        ASSERT_EQ(dib.size(), 2764800u);
        for (int y = 0; y < 720; y += 7)
            for (int x = 0; x < 1280; x += 7) {
                const uint8_t* got = DibPixel(dib, x, y);
                // Turns frame coordinates into back buffer ones. In the studio (245, 63) becomes
                // (5, 3), while x = 238 gives -2 and so must be black.
                int bx = x - c.x0, by = y - c.y0;
                if (bx >= 0 && bx < w && by >= 0 && by < h) {
                    const uint8_t* want = backBufferAt(bx, by);
                    ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) << x << "," << y;
                } else {
                    ASSERT_TRUE(got[0] == 0 && got[1] == 0 && got[2] == 0) << x << "," << y;
                }
            }
        EXPECT_EQ(AVI_WriterGet()->frameCount, 1);
        AVI_RecordEnd();
    }
}

}  // namespace
