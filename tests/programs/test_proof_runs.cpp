// Proof runs of both programs headless: ZQ_FRAMES frames, a screenshot of the window's size, exit 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Bin() {
    const char* b = std::getenv("ZQ_BIN");
    return b ? b : ".";
}

struct Bmp {
    int width = 0, height = 0, bits = 0;
    std::vector<uint8_t> data;   // the pixel rows as stored
};

bool BmpRead(const std::string& path, Bmp* bmp) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    auto u32 = [&](size_t o) { return (uint32_t)b[o] | (uint32_t)b[o + 1] << 8 | (uint32_t)b[o + 2] << 16 | (uint32_t)b[o + 3] << 24; };
    bmp->width = (int)u32(18);
    bmp->height = (int)u32(22);
    bmp->bits = b[28] | b[29] << 8;
    uint32_t off = u32(10);
    if (off > b.size()) return false;
    bmp->data.assign(b.begin() + off, b.end());
    return true;
}

int ProgramRun(const std::string& program, int frames, const std::string& shot) {
    std::string cmd = "ZQ_FRAMES=" + std::to_string(frames) + " ZQ_SCREENSHOT='" + shot + "' '" + Bin() + "/" + program +
                      "' > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProofRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ProofRun, RendersTheFramesThenClosesWithAScreenshot) {
    std::string shot = "/tmp/zq_proof_" + std::string(GetParam()) + "_" + std::to_string(getpid()) + ".bmp";
    std::remove(shot.c_str());
    EXPECT_EQ(ProgramRun(GetParam(), 30, shot), 0);
    Bmp bmp;
    ASSERT_TRUE(BmpRead(shot, &bmp));
    EXPECT_EQ(bmp.width, 1280);
    EXPECT_EQ(bmp.height, 720);
    EXPECT_EQ(bmp.bits, 24);
    ASSERT_EQ(bmp.data.size(), (size_t)1280 * 720 * 3);
    // The studio clears to black; the game fades in on the bundled data set's first stage.
    size_t lit = 0;
    for (uint8_t v : bmp.data) lit += v > 16;
    if (std::string(GetParam()) == "Vant") EXPECT_GT(lit, bmp.data.size() / 4);
    else EXPECT_EQ(lit, 0u);
    std::remove(shot.c_str());
}

INSTANTIATE_TEST_SUITE_P(Programs, ProofRun, ::testing::Values("Vant", "Ostrel"));

}  // namespace
