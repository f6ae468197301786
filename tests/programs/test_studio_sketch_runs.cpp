// A scripted studio run of the 3D modelling sub-mode's underlay picture: chosen for the Side view through
// its window's "下絵" menu, it shows white-lit (its own colours) centred on the model origin of that view
// only, and goes when "表示" is cleared.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

int MagentaPixels(const Bmp& bmp, int x0, int y0, int x1, int y1, int* cx, int* cy) {
    int n = 0;
    long sx = 0, sy = 0;
    for (int y = y0; y < y1 && y < bmp.height; ++y)
        for (int x = x0; x < x1 && x < bmp.width; ++x) {
            const uint8_t* p = bmp.At(x, y);
            if (p[2] > 240 && p[1] < 16 && p[0] > 240) ++n, sx += x, sy += y;
        }
    if (cx && n) *cx = (int)(sx / n), *cy = (int)(sy / n);
    return n;
}

TEST(StudioSketchRun, TheSideViewsUnderlayShowsAroundTheOriginAndHides) {
    std::string folder = TempPath("sketch");
    std::filesystem::create_directories(folder);
    std::string png = folder + "/sk.png", shown = folder + "/shown.bmp", hidden = folder + "/hidden.bmp";
    std::vector<uint8_t> px(32 * 32 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 255, px[i + 1] = 0, px[i + 2] = 255, px[i + 3] = 255;
    ASSERT_TRUE(stbi_write_png(png.c_str(), 32, 32, 4, px.data(), 32 * 4));
    // The Side view's menu bar item "下絵" opens the underlay window; its "Side" button asks for the file.
    std::string script = "2 click EDIT_DLG 1110\n5 command 40055\n"
                         "8 mouse move 677 289\n9 mouse down left 677 289\n10 mouse up left 677 289\n"
                         "12 answer " + png + "\n13 click SKETCH_DLG 1394\n20 shot " + shown + "\n"
                         "22 click SKETCH_DLG 1391\n30 shot " + hidden + "\n31 end\n";
    std::string trace;
    ASSERT_EQ(StudioScriptRun(script, &trace), 0) << trace;
    Bmp bmp;
    ASSERT_TRUE(BmpRead(shown, &bmp));
    int cx = 0, cy = 0;
    // The Side view's client area; the picture is 32 pixels at this zoom, centred where its axes cross.
    int side = MagentaPixels(bmp, 601, 300, 855, 510, &cx, &cy);
    EXPECT_GT(side, 28 * 28);
    EXPECT_LT(side, 36 * 36);
    EXPECT_NEAR(cx, 727, 4);
    EXPECT_NEAR(cy, 405, 4);
    EXPECT_EQ(MagentaPixels(bmp, 97, 300, 351, 510, nullptr, nullptr), 0);   // the Front view has none
    ASSERT_TRUE(BmpRead(hidden, &bmp));
    EXPECT_EQ(MagentaPixels(bmp, 601, 300, 855, 510, nullptr, nullptr), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
