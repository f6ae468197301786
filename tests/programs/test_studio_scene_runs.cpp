// Scripted studio runs of the scene modes the selector's disabled boxes name (reached by the selector's
// message): a layout with an image placed twice and dragged, saved as ZQL and reloaded to the same bytes;
// a tile map painted with an added chip, saved as MAP2 and reloaded to the same bytes; the particle
// prototype whose trackbars bring the first burst forward.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

int32_t I32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | (uint8_t)b[at + (size_t)i];
    return (int32_t)v;
}

TEST(StudioSceneRun, ALayoutIsPlacedDraggedSavedAndReloadedEqual) {
    std::string first = TempPath("layout1.ZQL"), second = TempPath("layout2.ZQL"), trace;
    std::string image = Bin() + "/Data/Vantelmoride/tomu.BMP";
    std::string script = "2 post EDIT_DLG 1115\n"
                         "5 answer " + image + "\n6 click LAYOUT_IMAGE_DLG 1398\n8 click LAYOUT_IMAGE_DLG 67\n"
                         // object 0 dragged by (268, 168), then copied and the copy dragged by (300, 200)
                         "10 mouse move 32 32\n11 mouse down left 32 32\n12 mouse move 100 80\n13 mouse move 300 200\n"
                         "14 mouse up left 300 200\n15 click LAYOUT_OBJECT_DLG 1395\n16 mouse move 300 200\n"
                         "17 mouse down left 300 200\n18 mouse move 600 400\n19 mouse up left 600 400\n"
                         "20 answer " + first + "\n21 command 66\n"
                         "25 answer " + first + "\n26 command 65\n30 answer " + second + "\n31 command 66\n40 end\n";
    ASSERT_EQ(StudioScriptRun(script, &trace), 0) << trace;
    EXPECT_NE(trace.find("mode 3 sub-mode 3"), std::string::npos) << trace;
    EXPECT_NE(trace.find("layout1.ZQL\" index 0 items 2 images 1"), std::string::npos) << trace;
    std::string a = FileRead(first);
    ASSERT_EQ(a.size(), 4u + 4 + 4 + 2 * 16 + 4 + 4 + 8);
    EXPECT_EQ(a.substr(0, 4), "ZQL ");
    const int32_t items[2][4] = {{0, 268, 168, 0}, {0, 568, 368, 0}};
    for (int i = 0; i < 2; ++i)
        for (int f = 0; f < 4; ++f) EXPECT_EQ(I32(a, 12 + (size_t)(i * 16 + f * 4)), items[i][f]) << i << " " << f;
    EXPECT_EQ(a.substr(a.size() - 8), "tomu.BMP");
    EXPECT_TRUE(FileRead(second) == a);
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(StudioSceneRun, ATileMapIsPaintedWithAnAddedChipSavedAndReloadedEqual) {
    std::string first = TempPath("map1.MAP2"), second = TempPath("map2.MAP2"), trace;
    std::string chip = Bin() + "/Data/Vantelmoride/tomu.BMP";
    // The chip added becomes chip 2 and the one painted with; the mouse moves along row 8 while held.
    std::string script = "2 post EDIT_DLG 1108\n"
                         "4 answer " + chip + "\n5 click 55 59\n"
                         "6 mouse move 200 200\n7 mouse down left 200 200\n8 mouse move 232 200\n9 mouse move 264 200\n"
                         "10 mouse up left 264 200\n"
                         "12 answer " + first + "\n13 command 54\n14 shot " + TempPath("map.bmp") + "\n"
                         "15 answer " + first + "\n16 command 53\n18 answer " + second + "\n19 command 54\n"
                         "22 end\n";
    ASSERT_EQ(StudioScriptRun(script, &trace), 0) << trace;
    EXPECT_NE(trace.find("mode 22 sub-mode 22"), std::string::npos) << trace;
    EXPECT_NE(trace.find("load 2D map"), std::string::npos) << trace;
    std::string a = FileRead(first);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(FileRead(second) == a);
    EXPECT_EQ(a.substr(0, 4), "MAP2");
    EXPECT_EQ(I32(a, 8), 3);   // grass, river and the added chip
    size_t at = 12;
    for (int c = 0; c < 3; ++c) at += 1 + 4 + (size_t)I32(a, at + 1);
    ASSERT_EQ(I32(a, at), 64);
    ASSERT_EQ(I32(a, at + 4), 64);
    auto cell = [&](int row, int col) { return I32(a, at + 8 + (size_t)(row * 64 + col) * 4); };
    // Screen 1280 x 720: a column is x / 32, a row (y + 60) / 32.
    for (int col = 6; col <= 8; ++col) EXPECT_EQ(cell(8, col), 2) << col;
    EXPECT_EQ(cell(8, 5), 0);
    EXPECT_EQ(cell(8, 9), 0);
    EXPECT_EQ(cell(0, 5), 1);
    // The painted cells show the added chip's picture (the pet's orange face), not the grass.
    Bmp bmp;
    ASSERT_TRUE(BmpRead(TempPath("map.bmp"), &bmp));
    const uint8_t* p = bmp.At(6 * 32 + 16, 8 * 32 + 16);
    EXPECT_GT(p[2], 180);
    EXPECT_LT(p[0], 120);
    for (const std::string& f : {first, second, TempPath("map.bmp")}) std::remove(f.c_str());
}

TEST(StudioSceneRun, TheParticleTrackbarsBringTheBurstForward) {
    // By default the first burst comes 81 frames after entering; a period of 30 brings it to frame 31.
    int light[2];
    for (int run = 0; run < 2; ++run) {
        std::string shot = TempPath("particle.bmp"), trace;
        std::string script = "2 post EDIT_DLG 1114\n" + std::string(run ? "4 select 107 116 30\n" : "") + "50 shot " + shot +
                             "\n51 end\n";
        ASSERT_EQ(StudioScriptRun(script, &trace), 0) << trace;
        EXPECT_NE(trace.find("mode 20 sub-mode 20"), std::string::npos) << trace;
        Bmp bmp;
        ASSERT_TRUE(BmpRead(shot, &bmp));
        light[run] = LightPixels(bmp, 200, 120, 440, 360);
        std::remove(shot.c_str());
    }
    EXPECT_LT(light[0], 50);
    EXPECT_GT(light[1], 5000);
}

// The 3D object sub-mode reached by its selector's message: two shape models added as items, item 2
// hung from item 1, its key dragged along the gizmo's z axis in the main view, saved as ZQO and reloaded
// to the same bytes.
TEST(StudioSceneRun, AnObjectIsBuiltFromZqpItemsSavedAndReloadedEqual) {
    std::string first = TempPath("object1.ZQO"), second = TempPath("object2.ZQO"), trace;
    std::string shapes = Bin() + "/Data/System/プリミティブ/";
    std::string script = "2 click EDIT_DLG 1110\n4 post MODEL_3D_DLG 1096\n"
                         "6 answer " + shapes + "立方体.ZQP\n7 click OBJ_LIST_DLG 1486\n"
                         "9 answer " + shapes + "球.ZQP\n10 click OBJ_LIST_DLG 1486\n"
                         "16 select OBJ_LIST_DLG 1475 1\n17 click OBJ_LIST_DLG 1289\n18 click 3D_OBJ_DLG 1451\n"
                         "20 mouse move 640 360\n21 mouse down left 640 360\n22 mouse move 660 350\n"
                         "23 mouse move 700 330\n24 mouse up left 700 330\n"
                         "25 answer " + first + "\n26 command 40026\n27 answer " + first + "\n28 command 40025\n"
                         "30 answer " + second + "\n31 command 40026\n35 end\n";
    ASSERT_EQ(StudioScriptRun(script, &trace), 0) << trace;
    EXPECT_NE(trace.find("object1.ZQO\" parts 3 motions 1"), std::string::npos) << trace;
    std::string a = FileRead(first);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(FileRead(second) == a);
    // Motion 0 with its one key at frame 0, then the parts: item 2 names item 1 as parent, and its key
    // moved along z by -(10 + 20) x 0.05 pixels' worth (the gizmo's z end is nearest the screen centre).
    size_t at = 3 + 4 + 4;
    ASSERT_EQ(I32(a, at), 1);
    at += 4 + 4 + (size_t)I32(a, at + 4) + 4 + 4 + 4;
    ASSERT_EQ(I32(a, at), 3);
    at += 4;
    for (int part = 1; part <= 2; ++part) {
        ASSERT_EQ(I32(a, at), 1);
        at += 4 + 12;
        at += 4 + (size_t)I32(a, at);
        int parent = I32(a, at);
        at += 8;
        float z;
        int32_t raw = I32(a, at + 8);
        std::memcpy(&z, &raw, 4);
        EXPECT_EQ(parent, part == 2 ? 1 : 0) << part;
        EXPECT_NEAR(z, part == 2 ? -1.5f : 0.0f, 1e-5) << part;
        at += 36;
    }
    std::remove(first.c_str());
    std::remove(second.c_str());
}

}  // namespace
