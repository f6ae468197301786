// Scripted studio runs of the 3D bone, weight and motion sub-modes on the sample soldier: a bone picked
// in the tree, dragged in the Front view with its children, a bone added, the model scaled numerically
// (a field that is not a number leaves its axis alone), vertices banded and bound, a key made by a double
// click on the key strip at frame 30, rotate and inverse-kinematics drags in the Side view, play and stop,
// a motion copied; ZQM and ZQP saved, reloaded and saved again to the same bytes, and the strip showing
// the new bone's keys at 0 and 30 after the reload.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

int ScriptRun(const std::string& script, std::string* trace, const std::string& args) {
    std::string scriptPath = TempPath("motion_script.txt"), tracePath = TempPath("motion_trace.txt");
    FileWrite(scriptPath, script);
    std::remove(tracePath.c_str());
    int code = ProgramRun("Ostrel", "ZQ_INPUT='" + scriptPath + "' ZQ_TRACE='" + tracePath + "'", args);
    *trace = FileRead(tracePath);
    std::remove(scriptPath.c_str());
    std::remove(tracePath.c_str());
    return code;
}

bool Is(const Bmp& bmp, int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= bmp.width || y >= bmp.height) return false;
    const uint8_t* p = bmp.At(x, y);
    return p[2] == r && p[1] == g && p[0] == b;
}

// The key strip's canvas origin in the shot: its header ends in a white line 28 pixels down, and the key
// area starts with a white line 188 pixels right.
bool StripOrigin(const Bmp& bmp, int* ox, int* oy) {
    for (int y = 100; y < 300; ++y) {
        bool line = true;
        for (int x = 10; x < 180 && line; ++x) line = Is(bmp, x, y, 255, 255, 255);
        if (!line) continue;
        for (int x = 150; x < 250; ++x)
            if (Is(bmp, x, y + 40, 255, 255, 255) && Is(bmp, x, y + 60, 255, 255, 255)) {
                *ox = x - 188, *oy = y - 28;
                return true;
            }
    }
    return false;
}

// Whether a key box edge of the strip's colour stands in column x between rows y0 and y1.
bool KeyEdge(const Bmp& bmp, int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += Is(bmp, x, y, 0, 160, 255) ? 1 : 0;
    return n >= 10;
}

int ColumnCount(const Bmp& bmp, int x0, int x1, int y0, int y1, int r, int g, int b) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) n += Is(bmp, x, y, r, g, b) ? 1 : 0;
    return n;
}

TEST(StudioMotionRun, BonesWeightsAndKeysAreEditedSavedAndReloaded) {
    std::string soldier = Bin() + "/Data/Vantelmoride/Character/兵士/Soldier.ZQP";
    ASSERT_TRUE(std::filesystem::exists(soldier));
    std::string dir = TempPath("motion");
    std::filesystem::create_directories(dir);
    std::string model = dir + "/soldier.ZQP", zqm = dir + "/out.ZQM", zqp = dir + "/out.ZQP";
    std::filesystem::copy_file(soldier, model);
    std::string play1 = dir + "/play1.bmp", play2 = dir + "/play2.bmp", stop = dir + "/stop.bmp", trace;
    std::string script =
        // Bone sub-mode: bone 2 from the tree, its children follow, dragged in the Front view; a bone added
        // under it and dragged; the model doubled in x (y holds no number).
        "3 click MODEL_3D_DLG 1097\n6 select BONE_LIST_DLG 1438 2\n7 click BONE_LIST_DLG 76\n"
        "10 mouse move 220 400\n11 mouse down left 220 400\n13 mouse move 240 380\n15 mouse move 260 360\n"
        "17 mouse up left 260 360\n20 click BONE_LIST_DLG 40030\n22 mouse down left 260 360\n24 mouse move 280 360\n"
        "26 mouse up left 280 360\n28 text POLY_NUM_DLG 1375 2\n29 text POLY_NUM_DLG 1376 abc\n30 click POLY_NUM_DLG 1378\n"
        // Weight sub-mode: the band over the whole model in the Front view; bones 2 and 0, weight 1.0.
        "35 click MODEL_3D_DLG 1102\n38 mouse move 110 305\n39 mouse down left 110 305\n41 mouse move 200 400\n"
        "43 mouse move 340 505\n46 mouse up left 340 505\n48 text 3D_WEIGHT_DLG 1126 2\n49 text 3D_WEIGHT_DLG 1127 0\n"
        "50 text 3D_WEIGHT_DLG 1128 1.0\n51 click 3D_WEIGHT_DLG 1125\n"
        // Motion sub-mode: frame 30 and a key there from a double click on the strip; a rotate drag in the
        // Side view; bone 13 chosen on its row and pulled by the IK drag.
        "55 click MODEL_3D_DLG 1094\n60 mouse move 264 640\n61 mouse down left 264 640\n62 mouse up left 264 640\n"
        "63 mouse double left 264 640\n64 mouse up left 264 640\n"
        "66 mouse move 700 420\n67 mouse down left 700 420\n69 mouse move 750 420\n71 mouse move 800 420\n"
        "73 mouse up left 800 420\n75 mouse move 100 495\n76 mouse down left 100 495\n77 mouse up left 100 495\n"
        "78 click 3D_MOTION_DLG 1124\n80 mouse move 760 470\n81 mouse down left 760 470\n90 mouse move 770 480\n"
        "95 mouse up left 770 480\n"
        // Play, two shots a few frames apart, stop; copy the motion; save ZQM and ZQP.
        "100 click 3D_MOTION_DLG 1255\n110 shot " + play1 + "\n118 shot " + play2 + "\n120 click 3D_MOTION_DLG 1255\n"
        "124 shot " + stop + "\n126 click 3D_MOTION_LIST_DLG 1059\n"
        "130 answer " + zqm + "\n131 command 40091\n135 answer " + zqp + "\n136 command 40024\n140 end\n";
    ASSERT_EQ(ScriptRun(script, &trace, "'" + model + "'"), 0) << trace;
    EXPECT_NE(trace.find("soldier.ZQP\" vertices 388 polygons 97 groups 4 bones 17 motions 14"), std::string::npos) << trace;
    // One bone added, one motion copied.
    EXPECT_NE(trace.find("save model \"out.ZQP\" vertices 388 polygons 97 groups 4 bones 18 motions 15"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("\"out.ZQM\" bones 18 motions 15"), std::string::npos) << trace;

    // Playing: the cyan frame line moves between the two shots and the pose on screen changes; stopped:
    // no cyan line, and the current frame's yellow box is back at frame 30.
    Bmp a, b, s;
    ASSERT_TRUE(BmpRead(play1, &a) && BmpRead(play2, &b) && BmpRead(stop, &s));
    int ox = 0, oy = 0;
    ASSERT_TRUE(StripOrigin(s, &ox, &oy));
    int rowsTop = oy + 28, bottom = oy + 500;
    auto cyanAt = [&](const Bmp& bmp) {
        for (int x = ox + 189; x < ox + 400; ++x)
            if (ColumnCount(bmp, x, x + 1, rowsTop, bottom, 0, 255, 255) > 100) return x;
        return -1;
    };
    int c1 = cyanAt(a), c2 = cyanAt(b);
    EXPECT_GT(c1, 0);
    EXPECT_GT(c2, c1);
    EXPECT_EQ(cyanAt(s), -1);
    int changed = 0;
    for (int y = 150; y < 500; y += 2)
        for (int x = 450; x < 600; x += 2) changed += memcmp(a.At(x, y), b.At(x, y), 3) != 0 ? 1 : 0;
    EXPECT_GT(changed, 50);
    int x30 = ox + 189 + 75;
    EXPECT_GT(ColumnCount(s, x30, x30 + 9, rowsTop, bottom, 255, 255, 0), 10);

    // Reloaded: saved again at once it gives the same bytes; its motion list read back and saved again
    // too; in the motion sub-mode, its key window brought to the front by its title, the new bone's row (the eleventh) shows keys at 0 and 30 and none at 15.
    std::string zqp2 = dir + "/again.ZQP", zqm2 = dir + "/again.ZQM", shot = dir + "/reload.bmp";
    script = "3 answer " + zqp2 + "\n4 command 40024\n6 click MODEL_3D_DLG 1094\n8 answer " + zqm +
             "\n9 command 40090\n12 answer " + zqm2 + "\n13 command 40091\n15 mouse down left 60 131\n16 mouse up left 60 131\n20 shot " + shot + "\n22 end\n";
    ASSERT_EQ(ScriptRun(script, &trace, "'" + zqp + "'"), 0) << trace;
    std::string first = FileRead(zqp);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(FileRead(zqp2) == first);
    EXPECT_TRUE(FileRead(zqm2) == FileRead(zqm));
    Bmp r;
    ASSERT_TRUE(BmpRead(shot, &r));
    ASSERT_TRUE(StripOrigin(r, &ox, &oy));
    int row = oy + 28 + 10 * 21;
    EXPECT_TRUE(KeyEdge(r, ox + 190, row + 2, row + 20));
    EXPECT_TRUE(KeyEdge(r, ox + 265, row + 2, row + 20));
    // Between them the new bone has none; the row above (bone 16, a bone of the file) has its own there.
    auto between = [&](int y0, int y1) {
        for (int x = ox + 200; x < ox + 260; ++x)
            if (KeyEdge(r, x, y0, y1)) return true;
        return false;
    };
    EXPECT_FALSE(between(row + 2, row + 20));
    EXPECT_TRUE(between(row - 19, row - 1));
    std::filesystem::remove_all(dir);
}

}  // namespace
