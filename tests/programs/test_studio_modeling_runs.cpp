// A scripted studio session in the 3D modelling and texture sub-modes, as a user clicks it: a new model,
// a cube, the top face picked, extruded and split, dragged, turned and scaled, vertices merged, a face
// flipped, copied, pasted and deleted, the group window's copy with faces, mirror copy and blend mode,
// then a texture added, projected and unwrapped, a brush stroke painted and the texture saved; undo and
// redo, and the model saved. The saved file opened from the command line comes back with its counts.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <vector>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

// "vertices V polygons P groups G" of the first trace line that holds `what`.
bool Counts(const std::string& trace, const std::string& what, int out[3]) {
    std::smatch m;
    std::regex line(what + ".*vertices (\\d+) polygons (\\d+) groups (\\d+)");
    if (!std::regex_search(trace, m, line)) return false;
    for (int k = 0; k < 3; k++) out[k] = std::stoi(m[k + 1]);
    return true;
}

TEST(StudioModelingRun, ACubeIsModelledTexturedPaintedAndSaved) {
    std::string folder = TempPath("modeling");
    std::filesystem::create_directories(folder);
    std::string tex = folder + "/tex.png", model = folder + "/out.ZQP";
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    ASSERT_TRUE(stbi_write_png(tex.c_str(), 16, 16, 4, white.data(), 16 * 4));
    // The main view is clicked first so it holds the focus; its camera is panned so the cube lies clear
    // of the view windows; the picks and drags act on the cube's top there.
    std::string script =
        "2 click EDIT_DLG 1110\n5 command 40055\n"
        "6 mouse move 900 200\n7 mouse down left 900 200\n8 mouse up left 900 200\n"
        "10 click 133 1169\n"
        "11 mouse down middle 900 200\n12 mouse move 850 210\n13 mouse move 780 240\n14 mouse up middle 780 240\n"
        "16 click 133 1142\n"
        "18 mouse move 548 376\n19 mouse down right 548 376\n20 mouse up right 548 376\n"
        "22 click 133 81\n24 click 133 1143\n"
        "26 mouse move 548 376\n27 mouse down left 548 376\n28 mouse move 553 376\n29 mouse move 558 376\n"
        "30 mouse up left 558 376\n"
        "32 click 133 1145\n34 mouse down left 548 376\n35 mouse move 558 376\n36 mouse move 568 376\n"
        "37 mouse up left 568 376\n"
        "39 click 133 1148\n41 mouse down left 548 376\n42 mouse move 558 376\n43 mouse up left 558 376\n"
        "45 click 133 1177\n47 click 133 1141\n"
        "48 mouse move 548 376\n49 mouse down right 548 376\n50 mouse up right 548 376\n52 click 133 1146\n"
        "54 click 133 1142\n55 mouse move 548 376\n56 mouse down right 548 376\n57 mouse up right 548 376\n"
        "59 click 133 1174\n61 click 133 1147\n63 click 133 1150\n65 click 133 1149\n"
        "67 mouse move 548 376\n68 mouse down right 548 376\n69 mouse up right 548 376\n"
        "71 click 3D_GROUP_DLG 1395\n73 click 3D_GROUP_DLG 1068\n75 select 3D_GROUP_DLG 1416 1\n"
        "77 click MODEL_3D_DLG 1098\n79 select 3D_GROUP_DLG 1373 0\n"
        "80 answer " + tex + "\n81 click 3D_TEX_DLG 1133\n83 select 3D_GROUP_DLG 1394 1\n"
        "85 click 3D_TEX_DLG 1045\n87 click 3D_TEX_DLG 1047\n89 click 3D_TEX_DLG 1056\n"
        "91 click 3D_TEX_DLG 1064\n93 click 3D_TEX_DLG 1062\n95 click 3D_TEX_DLG 1063\n97 click 3D_TEX_DLG 1045\n"
        "98 mouse move 590 300\n99 mouse down middle 590 300\n100 mouse move 525 200\n101 mouse move 460 100\n"
        "102 mouse up middle 460 100\n"
        "103 click 144 174\n104 text 144 1012 255\n104 text 144 1013 0\n104 text 144 1014 0\n"
        "104 select 144 1365 2\n"
        "106 mouse move 540 206\n107 mouse down left 540 206\n108 mouse move 542 208\n109 mouse up left 542 208\n"
        "111 click 144 56\n"
        "113 key down U\n114 key up U\n116 key down I\n117 key up I\n"
        "119 answer " + model + "\n120 command 40024\n"
        // The image view's UV move after the save: the face's UVs follow a drag there.
        "122 click 3D_TEX_DLG 1063\n123 click 3D_TEX_DLG 1052\n124 mouse move 900 400\n125 mouse down left 900 400\n"
        "126 mouse move 920 400\n127 mouse up left 920 400\n129 shot " + folder + "/uv.bmp\n130 end\n";
    std::string trace;
    ASSERT_EQ(StudioScriptRun(script, &trace), 0) << trace;
    EXPECT_NE(trace.find("mode 12 sub-mode 16"), std::string::npos) << trace;
    int saved[3];
    ASSERT_TRUE(Counts(trace, "save model", saved)) << trace;
    // The cube's 6 faces, the extrusion's 4 sides, the split and the copies: more than the cube had.
    EXPECT_GT(saved[1], 10);
    EXPECT_EQ(saved[2], 2);   // the copy with faces made the second group

    // The stroke went into the texture, and the texture's file holds it.
    int w, h, n;
    unsigned char* px = stbi_load(tex.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    int red = 0;
    for (int i = 0; i < w * h; i++) red += px[i * 4] == 255 && px[i * 4 + 1] == 0 && px[i * 4 + 2] == 0;
    stbi_image_free(px);
    EXPECT_GT(red, 0);

    // Opened from the command line: the 3D model mode shows it with the counts it was saved with.
    std::string shot = folder + "/reload.bmp";
    ASSERT_EQ(StudioScriptRun("20 shot " + shot + "\n21 end\n", &trace, "'" + model + "'"), 0) << trace;
    int loaded[3];
    ASSERT_TRUE(Counts(trace, "load model", loaded)) << trace;
    for (int k = 0; k < 3; k++) EXPECT_EQ(loaded[k], saved[k]) << k;
    Bmp bmp;
    ASSERT_TRUE(BmpRead(shot, &bmp));
    std::filesystem::remove_all(folder);
}

}  // namespace
