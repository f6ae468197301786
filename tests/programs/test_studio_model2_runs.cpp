// A scripted studio run through the 2D model editor: a 2D object gets two images, a part with a parent
// and keys at frames 0 and 30 (the second dragged along x), plays, and saves as ZQA, which reads back and
// saves to the same bytes; then a square, a disc in a colour and a freely created quad, a texture with the front mapping, a
// bone added and dragged, vertices bound to two bones by weight, a key posed and played in the motion
// sub-mode, and a ZQB that reads back and saves to the same bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

TEST(StudioModel2Run, AnObjectAndABoneModelAreBuiltPlayedSavedAndReadBack) {
    std::string dir = TempPath("model2");
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(Bin() + "/Data/System/shadow2d.png", dir + "/a.png",
                               std::filesystem::copy_options::overwrite_existing);
    // A 16 x 16 red BMP.
    std::string bmp = "BM";
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp += (char)((v >> (8 * i)) & 255); };
    auto u16 = [&](uint16_t v) { bmp += (char)(v & 255), bmp += (char)(v >> 8); };
    u32(54 + 768), u32(0), u32(54), u32(40), u32(16), u32(16), u16(1), u16(24), u32(0), u32(768);
    u32(0), u32(0), u32(0), u32(0);
    for (int i = 0; i < 256; ++i) bmp += std::string("\0\0\xff", 3);
    FileWrite(dir + "/b.bmp", bmp);

    std::string script =
        "2 click EDIT_DLG 1109\n"
        "4 answer " + dir + "/a.png\n5 click 2D_OBJ_IMG_DLG 1390\n"
        "6 answer " + dir + "/b.bmp\n7 click 2D_OBJ_IMG_DLG 1390\n"
        "8 click 2D_OBJ_LIST_DLG 1486\n9 select 2D_OBJ_LIST_DLG 1488 1\n10 click 2D_OBJ_LIST_DLG 1289\n"
        "11 select 2D_OBJ_LIST_DLG 1 1\n"
        // Frame 30 on the timeline, then a click in the view keys it and a drag moves it 40 along x.
        "14 mouse move 264 600\n15 mouse down left 264 600\n16 mouse up left 264 600\n"
        "18 mouse move 400 300\n19 mouse down left 400 300\n20 mouse move 420 300\n21 mouse move 440 300\n"
        "22 mouse up left 440 300\n"
        "24 shot " + dir + "/obj.bmp\n"
        "25 click 2D_OBJ_DLG 1444\n40 click 2D_OBJ_DLG 1445\n"
        "42 answer " + dir + "/one.ZQA\n43 command 40106\n44 answer " + dir + "/one.ZQA\n45 command 40104\n"
        "46 answer " + dir + "/two.ZQA\n47 command 40106\n"
        "50 click MODEL_2D_DLG 1480\n52 click 2D_POLY_DLG 1168\n53 click 2D_POLY_DLG 1170\n"
        "54 text 2D_POLY_DLG 1161 255\n55 text 2D_POLY_DLG 1162 64\n56 text 2D_POLY_DLG 1163 0\n"
        "57 click 2D_POLY_DLG 1159\n58 click 2D_POLY_DLG 1187\n"
        "60 shot " + dir + "/poly.bmp\n"
        // Free creation: three corners placed with the left button, the fourth with the middle one.
        "61 post 2D_POLY_DLG 1153\n"
        "62 mouse move 400 200\n63 mouse down left 400 200\n64 mouse up left 400 200\n"
        "65 mouse move 440 200\n66 mouse down left 440 200\n67 mouse up left 440 200\n"
        "68 mouse move 440 260\n69 mouse down left 440 260\n70 mouse up left 440 260\n"
        "71 mouse move 400 260\n72 mouse down middle 400 260\n73 mouse up middle 400 260\n"
        "74 post 2D_POLY_DLG 1140\n"
        "75 click MODEL_2D_DLG 1481\n76 answer " + dir + "/b.bmp\n77 click 2D_TEX_DLG 1133\n78 click 2D_TEX_DLG 1045\n"
        "79 click MODEL_2D_DLG 1482\n80 click BONE_LIST_DLG 40030\n81 select BONE_LIST_DLG 1 2\n"
        "82 mouse move 320 240\n83 mouse down left 320 240\n84 mouse move 340 250\n85 mouse move 360 260\n"
        "86 mouse up left 360 260\n"
        "87 click MODEL_2D_DLG 1483\n"
        "88 mouse move 250 170\n89 mouse down left 250 170\n90 mouse move 300 200\n91 mouse move 400 320\n"
        "94 mouse up left 400 320\n"
        "95 text 2D_WEIGHT_DLG 1126 1\n96 text 2D_WEIGHT_DLG 1127 2\n97 text 2D_WEIGHT_DLG 1128 0.5\n"
        "98 click 2D_WEIGHT_DLG 1125\n"
        "102 click MODEL_2D_DLG 1484\n"
        "105 mouse move 264 610\n106 mouse down left 264 610\n107 mouse up left 264 610\n"
        "108 click 2D_MOTION_DLG 1238\n"
        "110 mouse move 400 300\n111 mouse down left 400 300\n112 mouse move 420 300\n113 mouse up left 420 300\n"
        "115 click 2D_MOTION_DLG 1255\n130 click 2D_MOTION_DLG 1256\n"
        "132 answer " + dir + "/one.ZQB\n133 command 40097\n134 answer " + dir + "/one.ZQB\n135 command 40095\n"
        "136 answer " + dir + "/two.ZQB\n137 command 40097\n"
        "140 end\n";
    std::string scriptPath = dir + "/script.txt", tracePath = dir + "/trace.txt", err;
    FileWrite(scriptPath, script);
    ASSERT_EQ(ProgramRun("Ostrel", "ZQ_INPUT='" + scriptPath + "' ZQ_TRACE='" + tracePath + "'", "", &err), 0) << err;
    std::string trace = FileRead(tracePath);
    EXPECT_NE(trace.find("save 2D object \"one.ZQA\" parts 3 textures 2"), std::string::npos) << trace;
    EXPECT_NE(trace.find("load 2D bone model \"one.ZQB\" slot 0 vertices 56"), std::string::npos) << trace;
    EXPECT_NE(trace.find("end mode 4 sub-mode 11"), std::string::npos) << trace;

    std::string zqa = FileRead(dir + "/one.ZQA");
    ASSERT_GT(zqa.size(), 100u);
    EXPECT_TRUE(zqa == FileRead(dir + "/two.ZQA"));
    // The key at frame 30 (0x1E) with x 40.0 (0x42200000).
    EXPECT_NE(zqa.find(std::string("\x1e\0\0\0\x01\0\0\0\0\0\x20\x42", 12)), std::string::npos);
    std::string zqb = FileRead(dir + "/one.ZQB");
    ASSERT_GT(zqb.size(), 100u);
    EXPECT_TRUE(zqb == FileRead(dir + "/two.ZQB"));

    // The object's image (dark) is drawn 40 pixels right of the model position.
    Bmp shot;
    ASSERT_TRUE(BmpRead(dir + "/obj.bmp", &shot));
    EXPECT_LT(shot.At(360, 240)[1], 60);
    EXPECT_GT(shot.At(300, 240)[1], 100);
    // With vertex colours on, the square and the disc show the chosen orange: red well above blue.
    ASSERT_TRUE(BmpRead(dir + "/poly.bmp", &shot));
    const uint8_t* p = shot.At(300, 225);
    EXPECT_GT(p[2], p[0] + 60);
    std::filesystem::remove_all(dir);
}

}  // namespace
