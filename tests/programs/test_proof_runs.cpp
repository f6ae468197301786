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
    // Lit pixels of the rectangle [x0, x1) x [y0, y1) (rows are stored bottom-up).
    auto lit = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                size_t at = ((size_t)(719 - y) * 1280 + (size_t)x) * 3;
                n += bmp.data[at] > 16 || bmp.data[at + 1] > 16 || bmp.data[at + 2] > 16;
            }
        return n;
    };
    if (std::string(GetParam()) == "Vant") {
        // The bundled data set's first stage fades in under the HUD: scenery over most of the frame, the
        // debug lines top left and the ammo count above the help line.
        EXPECT_GT(lit(0, 0, 1280, 720), 1280 * 720 / 4);
        EXPECT_GT(lit(16, 16, 200, 170), 100);
        EXPECT_GT(lit(20, 640, 200, 670), 20);
    } else {
        // The studio starts in the preview, which clears to grey 128.
        size_t grey = 0;
        for (uint8_t v : bmp.data) grey += v == 128;
        EXPECT_GT(grey, bmp.data.size() / 2);
    }
    std::remove(shot.c_str());
}

INSTANTIATE_TEST_SUITE_P(Programs, ProofRun, ::testing::Values("Vant", "Ostrel"));

}  // namespace
