// Scripted studio runs with 3D models: a .x file opened through the preview's menu shows lit over the
// ground grid, fits with F, and saves as ZQP twice to the same bytes; that file opened from the command
// line goes to the 3D model mode, where a new model and undo / redo come back to the loaded one.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

// The corpus's teapot (the test main points ZQ_SHARED at the shared folder beside the project).
std::string Teapot() {
    const char* shared = std::getenv("ZQ_SHARED");
    return std::string(shared ? shared : "../shared") + "/corpus/x/teapot.x";
}

TEST(StudioModelRun, AnXFileOpensLitSavesAsZqpAndReopensInTheModelMode) {
    std::string teapot = Teapot();
    if (!std::filesystem::exists(teapot)) GTEST_SKIP() << "no corpus at " << teapot;
    std::string shot = TempPath("teapot.bmp"), first = TempPath("teapot1.ZQP"), second = TempPath("teapot2.ZQP");
    std::string trace;
    std::string script = "2 answer " + teapot + "\n3 command 40053\n"
                         "10 mouse move 640 360\n11 key down F\n12 key up F\n"
                         "20 shot " + shot + "\n"
                         "21 answer " + first + "\n22 command 40024\n"
                         "30 answer " + second + "\n31 command 40024\n"
                         "40 end\n";
    ASSERT_EQ(StudioScriptRun(script, &trace), 0) << trace;
    EXPECT_NE(trace.find("teapot.x\" vertices 1177 polygons 2256"), std::string::npos) << trace;
    std::string a = FileRead(first);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == FileRead(second));

    // Lit: the middle of the fitted teapot is brighter than the ambient light alone (64) would make it.
    Bmp bmp;
    ASSERT_TRUE(BmpRead(shot, &bmp));
    int bright = 0;
    for (int y = 300; y < 420; y++)
        for (int x = 560; x < 720; x++) bright += bmp.At(x, y)[1] > 150 ? 1 : 0;
    EXPECT_GT(bright, 160 * 120 / 2);

    // The saved file on the command line: the 3D model mode; saved at once, then after a layer switch and
    // back, a new model, an undo and a redo, it gives the same bytes both times.
    std::string third = TempPath("teapot3.ZQP"), fourth = TempPath("teapot4.ZQP");
    // Layer 4 (slots 1 to 3 made on the way, each with its first step) and back to layer 1 on the way.
    script = "3 answer " + third + "\n4 command 40024\n"
             "5 click LAYER_DLG 1345\n6 click LAYER_DLG 1342\n"
             "7 command 40055\n8 key down U\n9 key up U\n12 key down I\n13 key up I\n"
             "20 answer " + fourth + "\n21 command 40024\n30 end\n";
    ASSERT_EQ(StudioScriptRun(script, &trace, "'" + first + "'"), 0) << trace;
    EXPECT_NE(trace.find("mode 12 sub-mode 15"), std::string::npos) << trace;
    EXPECT_NE(trace.find("teapot1.ZQP\" vertices 1177 polygons 2256"), std::string::npos) << trace;
    std::string b = FileRead(third);
    ASSERT_FALSE(b.empty());
    EXPECT_TRUE(FileRead(fourth) == b);
    for (const std::string& f : {shot, first, second, third, fourth}) std::remove(f.c_str());
}

}  // namespace

namespace {

// Program mode reached by the selector's message (its box stays disabled): a Shift-JIS source with CR LF
// line ends chosen through the menu, run with F5 (it writes "Program.ZQS" beside the source and draws its
// text) and stopped with F6.
TEST(StudioProgramRun, ASourceIsChosenRunAndStopped) {
    std::string folder = TempPath("program");
    std::filesystem::create_directories(folder);
    FileWrite(folder + "/main.txt", "Var n\r\n*L\r\nn = n + 1\r\nFont 400 300 \x83\x65\x83\x58\x83\x67\r\nScreenDraw\r\nGo *L\r\n");
    std::string shot = folder + "/run.bmp", trace;
    std::string script = "2 post EDIT_DLG 1106\n5 answer " + folder + "/main.txt\n6 command 52\n"
                         "10 key down F5\n11 key up F5\n30 shot " + shot + "\n32 key down F6\n33 key up F6\n40 end\n";
    // Under ASan this run's exit sometimes crashes LeakSanitizer's own thread-stopping step (it scans a stale
    // dynamic-TLS range the GL driver's threads leave: "Tracer caught signal 11"), so this run checks memory
    // errors without the leak scan; the studio's other scripted runs keep it.
    ASSERT_EQ(StudioScriptRun(script, &trace, "", false, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"), 0) << trace;
    EXPECT_NE(trace.find("mode 26 sub-mode 26"), std::string::npos) << trace;
    std::string zqs = FileRead(folder + "/Program.ZQS");
    ASSERT_GE(zqs.size(), 16u);
    EXPECT_EQ(zqs.substr(0, 4), "ZQS ");
    // One variable "n", one function with six commands; the Font text keeps the source's own bytes.
    EXPECT_NE(zqs.find("\x83\x65\x83\x58\x83\x67"), std::string::npos);
    Bmp bmp;
    ASSERT_TRUE(BmpRead(shot, &bmp));
    EXPECT_GT(LightPixels(bmp, 380, 280, 500, 330), 20);   // the text the program draws
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// A model file dropped on the preview loads as the menu would; レンダリング writes the view as a BMP file
// named from the dialog's field into the program folder.
TEST(StudioModelRun, ADroppedModelLoadsAndTheRenderDialogWritesTheView) {
    std::string teapot = Teapot();
    if (!std::filesystem::exists(teapot)) GTEST_SKIP() << "no corpus at " << teapot;
    std::string name = "zq_render_" + std::to_string(getpid());
    std::string bmpPath = Bin() + "/" + name + ".BMP", trace;
    std::remove(bmpPath.c_str());
    std::string script = "2 drop " + teapot + "\n5 command 40061\n8 text PREVIEW_RENDER_DLG 1320 " + name +
                         "\n9 click PREVIEW_RENDER_DLG 1318\n15 end\n";
    ASSERT_EQ(StudioScriptRun(script, &trace), 0) << trace;
    EXPECT_NE(trace.find("teapot.x\" vertices 1177 polygons 2256"), std::string::npos) << trace;
    Bmp bmp;
    ASSERT_TRUE(BmpRead(bmpPath, &bmp));
    EXPECT_EQ(bmp.width, 1280);
    EXPECT_EQ(bmp.height, 720);
    EXPECT_EQ(bmp.bits, 24);
    std::remove(bmpPath.c_str());
}

}  // namespace
