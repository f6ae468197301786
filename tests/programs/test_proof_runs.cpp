// Proof runs of both programs headless: ZQ_FRAMES passes, a screenshot of what the user sees (the
// interface included) at the window's size, exit 0.
#include <gtest/gtest.h>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

class ProofRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ProofRun, RunsThePassesThenClosesWithAScreenshotOfTheInterface) {
    std::string shot = TempPath(std::string("proof_") + GetParam() + ".bmp");
    std::remove(shot.c_str());
    EXPECT_EQ(ProgramRun(GetParam(), "ZQ_FRAMES=30 ZQ_SCREENSHOT='" + shot + "'"), 0);
    Bmp bmp;
    ASSERT_TRUE(BmpRead(shot, &bmp));
    EXPECT_EQ(bmp.width, 1280);
    EXPECT_EQ(bmp.height, 720);
    EXPECT_EQ(bmp.bits, 24);
    // The left edge holds a window of the interface: the studio's mode selector, the game's log window.
    EXPECT_GT(LightPixels(bmp, 0, 60, 140, 480), 20000);
    // Pixels of [x0, x1) x [y0, y1) that pass a test.
    auto count = [&](int x0, int y0, int x1, int y1, auto pass) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pass(bmp.At(x, y)) ? 1 : 0;
        return n;
    };
    auto lit = [](const uint8_t* p) { return p[0] > 16 || p[1] > 16 || p[2] > 16; };
    if (std::string(GetParam()) == "Vant") {
        // The bundled data set's first stage fades in under the HUD: scenery over the right of the frame
        // and the ammo count above the help line.
        EXPECT_GT(count(640, 0, 1280, 720, lit), 640 * 720 / 4);
        EXPECT_GT(count(20, 640, 200, 670, lit), 20);
    } else {
        // The studio starts in the preview, which clears to grey 128.
        auto grey = [](const uint8_t* p) { return p[0] == 128 && p[1] == 128 && p[2] == 128; };
        EXPECT_GT(count(900, 560, 1280, 720, grey), 380 * 160 / 2);
    }
    std::remove(shot.c_str());
}

INSTANTIATE_TEST_SUITE_P(Programs, ProofRun, ::testing::Values("Vant", "Ostrel"));

// The studio opened on a model goes to the 3D model mode, whose main view is not presented every pass:
// the interface still shows on every pass, and the run still ends.
TEST(ProofRunStudio, AModelOnTheCommandLineStillEndsWithTheInterfaceShown) {
    std::string model = TempPath("a.zqp"), shot = TempPath("studio_model.bmp");
    FileWrite(model, std::string("ZQP\xa0\xd2\x1e\x00", 7));
    std::remove(shot.c_str());
    EXPECT_EQ(ProgramRun("Ostrel", "ZQ_FRAMES=90 ZQ_SCREENSHOT='" + shot + "'", "'" + model + "'"), 0);
    Bmp bmp;
    ASSERT_TRUE(BmpRead(shot, &bmp));
    EXPECT_GT(LightPixels(bmp, 0, 60, 140, 480), 20000);
    std::remove(shot.c_str());
    std::remove(model.c_str());
}

}  // namespace
