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
    // The scene is black (the programs clear to black and the fade only darkens); the left edge holds a
    // window of the interface: the studio's mode selector, the game's log window.
    EXPECT_GT(LightPixels(bmp, 0, 60, 140, 480), 20000);
    EXPECT_EQ(LightPixels(bmp, 900, 200, 1280, 560), 0);
    if (std::string(GetParam()) == "Vant") {
        // The first stage's HUD below the scene, still fading in: the ammo count above the help line.
        int lit = 0;
        for (int y = 640; y < 670; ++y)
            for (int x = 20; x < 200; ++x) lit += bmp.At(x, y)[0] > 40;
        EXPECT_GT(lit, 20);
    } else {
        EXPECT_EQ(LightPixels(bmp, 900, 560, 1280, 720), 0);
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
