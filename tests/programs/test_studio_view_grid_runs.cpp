// A scripted studio session in the 2D model editor's modelling sub-mode: what the user sees of the view's
// grid, a cross through the model's position (320, 240 for a new model) over the 640 x 480 screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

TEST(StudioViewGridRun, The2DModelViewShowsACrossThroughTheModel) {
    std::string folder = TempPath("view_grid");
    std::filesystem::create_directories(folder);
    std::string script = "2 click EDIT_DLG 1109\n6 click MODEL_2D_DLG 1480\n8 click 2D_POLY_DLG 1168\n12 shot " + folder +
                         "/grid.bmp\n13 end\n";
    std::string trace;
    ASSERT_EQ(StudioScriptRun(script, &trace), 0) << trace;
    Bmp shot;
    ASSERT_TRUE(BmpRead(folder + "/grid.bmp", &shot));
    ASSERT_GE(shot.width, 640);
    ASSERT_GE(shot.height, 480);
    // Black at alpha 64 darkens the background on the two lines only, out to 640 and 480.
    int background = shot.At(500, 300)[1];
    for (auto [x, y] : {std::pair{500, 240}, {630, 240}, {320, 400}, {320, 470}})
        EXPECT_LT((int)shot.At(x, y)[1], background - 16) << x << "," << y;
    for (auto [x, y] : {std::pair{500, 239}, {500, 241}, {321, 400}, {319, 400}, {700, 240}})
        EXPECT_EQ((int)shot.At(x, y)[1], background) << x << "," << y;
    std::filesystem::remove_all(folder);
}

}  // namespace
