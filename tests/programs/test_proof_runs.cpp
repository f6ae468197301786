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
    // The studio's scene is black (it clears to black); the game's fades in on the bundled data set's
    // first stage, lit but still darker than the interface after 30 passes.
    EXPECT_GT(LightPixels(bmp, 0, 60, 140, 480), 20000);
    EXPECT_EQ(LightPixels(bmp, 900, 560, 1280, 720), 0);
    int lit = 0;
    for (int y = 0; y < 720; y += 8)
        for (int x = 640; x < 1280; x += 8) {
            const uint8_t* p = bmp.At(x, y);
            lit += p[0] + p[1] + p[2] > 60;
        }
    if (std::string(GetParam()) == "Vant") EXPECT_GT(lit, 80 * 90 / 2);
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
