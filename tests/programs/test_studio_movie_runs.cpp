// Scripted studio runs of the movie mode: a movie built through the menu, the key window and the object
// dialogs (camera keys at 0 and 60, a 3D model with a motion, an image, no 2D effect from the inactive
// item, a sound at frame 10, a message, a stage map), played to its end, rendered to a BMP and to an AVI at interval 2, saved
// and reloaded; and a run of bad input (refused renders, out-of-range frame counts, a seventeenth key,
// a paste of nothing, a drag of key 0, 2D model tracks past the slots, the mode left during a render).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

// ffprobe's count of the frames it decoded, with the frame size: "W,H,N", or "" without ffprobe.
std::string Probe(const std::string& avi) {
    std::string out = TempPath("probe.txt");
    std::string cmd = "ffprobe -v error -count_frames -show_entries stream=width,height,nb_read_frames -of csv=p=0 '" +
                      avi + "' > '" + out + "' 2>/dev/null";
    int rc = std::system(cmd.c_str());
    std::string s = rc == 0 ? FileRead(out) : "";
    std::remove(out.c_str());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

int32_t I32(const std::string& b, size_t at) {
    return (int32_t)((uint8_t)b[at] | (uint8_t)b[at + 1] << 8 | (uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24);
}

// The timeline of the key window (at the main window's bottom left, 1280 x 720): frame f of row r.
std::string TimelineClick(int pass, int frame, int row) {
    int x = 230 + frame * 10 / 8 + 1, y = 400 + 89 + 25 * row + 12;
    char text[160];
    std::snprintf(text, sizeof text, "%d mouse move %d %d\n%d mouse down left %d %d\n%d mouse up left %d %d\n", pass, x,
                  y, pass + 1, x, y, pass + 2, x, y);
    return text;
}

TEST(StudioMovieRun, AMovieIsBuiltPlayedRenderedSavedAndReloaded) {
    std::string data = Bin() + "/Data", folder = TempPath("movie");
    std::filesystem::create_directories(folder);
    std::string name = "zq_movie_" + std::to_string(getpid());
    std::string bmpPath = Bin() + "/" + name + ".BMP", aviPath = Bin() + "/" + name + ".avi";
    // Three runs, each short enough for a loaded machine: the movie built and saved; loaded, played from
    // frame 10 and rendered to a BMP; loaded, rendered to an AVI, saved again.
    std::string enter = "2 click EDIT_DLG 1095\n4 answer " + folder + "/first.ZQV\n5 command 40033\n";
    std::string script = "2 click EDIT_DLG 1095\n4 text MOVIE_KEY_DLG 1260 60\n4 click MOVIE_KEY_DLG 1207\n" +
                         TimelineClick(5, 60, 1) +
                         "10 click MOVIE_KEY_DLG 1060\n"
                         "12 text MOVIE_CAM_DLG 1346 20\n12 text MOVIE_CAM_DLG 1347 30\n12 click MOVIE_CAM_DLG 1059\n"
                         "15 command 40098\n"
                         "16 answer " + data + "/Vantelmoride/Character/ヒロイン/Heroine.ZQP\n"
                         "17 click MOVIE_ZQP_DLG 1228\n"
                         "21 select MOVIE_ZQP_DLG 1345 1\n21 click MOVIE_ZQP_DLG 1357\n"
                         "25 command 40105\n26 answer " + data + "/Vantelmoride/照準.png\n27 click MOVIE_IMG_DLG 170\n"
                         "30 command 61\n"   // an inactive item: no effect object
                         "35 command 40074\n" + TimelineClick(36, 10, 5) +
                         "40 click MOVIE_KEY_DLG 1060\n"
                         "41 answer " + data + "/Vantelmoride/SE/Gunshot.wav\n42 click MOVIE_WAVE_DLG 1369\n"
                         "43 click MOVIE_WAVE_DLG 1359\n"
                         "45 command 40073\n46 select MOVIE_MES_DLG 1340 1\n"
                         "52 text MOVIE_MES_DLG 1204 こんにちは\n52 click MOVIE_MES_DLG 1205\n"
                         "53 answer " + data + "/Vantelmoride/Map/000_開発用/広場.Map3\n53 click MOVIE_SCENE_DLG 1101\n"
                         "55 answer " + folder + "/first.ZQV\n56 command 40034\n58 end\n";
    std::string trace;
    ASSERT_EQ(StudioScriptRun(script, &trace, "", true), 0) << trace;
    EXPECT_NE(trace.find("mode 25 sub-mode 25"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Heroine.ZQP\" vertices 412"), std::string::npos) << trace;
    EXPECT_NE(trace.find("load 3D map \"広場.Map3\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("save movie \"first.ZQV\" tracks 6 frames 60"), std::string::npos) << trace;

    script = enter + "8 click MOVIE_KEY_DLG 1266\n" + TimelineClick(9, 10, 5) + "14 click MOVIE_KEY_DLG 1264\n"
             "45 shot " + folder + "/playing.bmp\n"
             "80 command 40056\n82 text MOVIE_RENDER_DLG 1089 " + name + "\n83 click MOVIE_RENDER_DLG 1090\n86 end\n";
    ASSERT_EQ(StudioScriptRun(script, &trace, "", true), 0) << trace;
    // The reloaded movie finds its stage map where it was chosen, under the data folder.
    EXPECT_NE(trace.find("load 3D map", trace.find("load movie")), std::string::npos) << trace;
    // Played from 0 to the end (60), stopped there, back at frame 10 where the play began.
    EXPECT_NE(trace.find("movie play frames 0 to 60\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("movie stop at frame 60 (the end)"), std::string::npos) << trace;
    EXPECT_NE(trace.find("movie frame 10 again"), std::string::npos) << trace;

    script = enter + "7 command 40056\n9 text MOVIE_RENDER_DLG 1089 " + name +
             "\n9 text MOVIE_RENDER_DLG 1084 2\n9 click MOVIE_RENDER_DLG 1091\n"
             "45 answer " + folder + "/second.ZQV\n46 command 40034\n48 end\n";
    ASSERT_EQ(StudioScriptRun(script, &trace, "", true), 0) << trace;
    size_t avi = trace.find("movie play frames 0 to 60 into an AVI");
    EXPECT_NE(avi, std::string::npos) << trace;
    EXPECT_NE(trace.find("movie stop at frame 60 (the end)", avi), std::string::npos) << trace;

    // The BMP: 1280 x 720, 24-bit. The AVI at interval 2: 30 frames a second of the 60-frame movie, one
    // frame for every second movie frame before the last.
    Bmp bmp;
    ASSERT_TRUE(BmpRead(bmpPath, &bmp));
    EXPECT_EQ(bmp.width, 1280);
    EXPECT_EQ(bmp.height, 720);
    EXPECT_EQ(bmp.bits, 24);
    ASSERT_TRUE(std::filesystem::exists(aviPath));
    std::string probe = Probe(aviPath);
    if (!probe.empty()) {
        EXPECT_EQ(probe, "1280,720,29");
    }

    // The saved movie: six objects; the camera's keys at 0 and 60, the sound's at 10, the message's text.
    std::string first = FileRead(folder + "/first.ZQV");
    ASSERT_GT(first.size(), 15u);
    EXPECT_EQ(first.substr(0, 3), "ZQV");
    EXPECT_EQ(I32(first, 7), 60);
    EXPECT_EQ(I32(first, 11), 6);
    EXPECT_NE(first.find("\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd"), std::string::npos);   // こんにちは
    EXPECT_NE(first.find("Gunshot.wav"), std::string::npos);
    // The camera (the second object, no name): frame 0, then frame 60 with eye x 20.
    size_t cam = 15 + 4 + 20 + 9 + 16;   // past the scene: name length, five words, one colour key
    EXPECT_EQ(I32(first, cam), 0);                           // empty name
    EXPECT_EQ(I32(first, cam + 4), 2);                       // two keys
    EXPECT_EQ(I32(first, cam + 4 + 20 + 33), 60);            // the second key's frame
    // Reloaded and saved again: the same bytes.
    EXPECT_TRUE(first == FileRead(folder + "/second.ZQV"));

    // While it plays the stage fills the main view: hardly any of the editor's grey background shows.
    Bmp playing;
    ASSERT_TRUE(BmpRead(folder + "/playing.bmp", &playing));
    int grey = 0;
    for (int y = 30; y < 370; y += 4)
        for (int x = 460; x < 900; x += 4) {
            const uint8_t* p = playing.At(x, y);
            grey += p[0] == 128 && p[1] == 128 && p[2] == 128 ? 1 : 0;
        }
    EXPECT_LT(grey, 85 * 110 / 10);
    std::remove(bmpPath.c_str());
    std::remove(aviPath.c_str());
    std::filesystem::remove_all(folder);
}

TEST(StudioMovieRun, BadInputIsRefusedAndARenderLeftBehindIsFinished) {
    std::string folder = TempPath("movie_bad");
    std::filesystem::create_directories(folder);
    std::string name = "zq_movie_bad_" + std::to_string(getpid());
    std::string aviPath = Bin() + "/" + name + ".avi";
    std::string script = "2 click EDIT_DLG 1095\n"
                         // A paste of nothing, then a drag of the camera's key 0.
                         + TimelineClick(5, 0, 1) + "9 click MOVIE_KEY_DLG 1226\n"
                         "12 mouse down middle 231 526\n13 mouse move 290 526\n14 mouse move 330 526\n"
                         "15 mouse up middle 330 526\n";
    // Seventeen keys asked for on the camera: ">" then "キー作成", frames 1 to 17.
    int pass = 20;
    for (int k = 0; k < 17; ++k, ++pass)
        script += std::to_string(pass) + " click MOVIE_KEY_DLG 1216\n" + std::to_string(pass) + " click MOVIE_KEY_DLG 1060\n";
    // Frame counts 0 and 20000.
    script += "38 text MOVIE_KEY_DLG 1260 0\n38 click MOVIE_KEY_DLG 1207\n"
              "40 text MOVIE_KEY_DLG 1260 20000\n40 click MOVIE_KEY_DLG 1207\n";
    // 2D model tracks up to the 32 slots and past them.
    for (int k = 0; k < 32; ++k) script += std::to_string(42 + k / 4) + " command 40096\n";
    // Refused renders: intervals 0 and -3, a start "abc".
    script += "52 command 40056\n54 text MOVIE_RENDER_DLG 1089 " + name + "\n"
              "55 text MOVIE_RENDER_DLG 1084 0\n55 click MOVIE_RENDER_DLG 1091\n"
              "57 text MOVIE_RENDER_DLG 1084 -3\n57 click MOVIE_RENDER_DLG 1091\n"
              "59 text MOVIE_KEY_DLG 1261 abc\n59 text MOVIE_RENDER_DLG 1084 2\n59 click MOVIE_RENDER_DLG 1091\n"
              "61 answer " + folder + "/bad.ZQV\n62 command 40034\n"
              // A render that the mode's change interrupts.
              "64 text MOVIE_KEY_DLG 1261 0\n64 click MOVIE_RENDER_DLG 1091\n"
              "72 click EDIT_DLG 1100\n75 end\n";
    std::string trace;
    ASSERT_EQ(StudioScriptRun(script, &trace, "", true), 0) << trace;
    EXPECT_EQ(trace.find("into an AVI", trace.find("movie play frames")), trace.rfind("into an AVI")) << trace;

    // The saved movie: the frame count held at 18000, the camera at 16 keys, key 0 still at frame 0,
    // 32 objects (the ZQB tracks stopped at the last slot).
    std::string zqv = FileRead(folder + "/bad.ZQV");
    ASSERT_GT(zqv.size(), 15u);
    EXPECT_EQ(I32(zqv, 7), 18000);
    EXPECT_EQ(I32(zqv, 11), 32);
    size_t cam = 15 + 4 + 20 + 9 + 16;
    EXPECT_EQ(I32(zqv, cam + 4), 16);
    EXPECT_EQ(I32(zqv, cam + 4 + 20), 0);
    for (int k = 1; k < 16; ++k) EXPECT_EQ(I32(zqv, cam + 4 + 20 + 33 * k), k) << k;

    // The interrupted render is a whole AVI file of the frames it took.
    ASSERT_TRUE(std::filesystem::exists(aviPath)) << trace;
    std::string probe = Probe(aviPath);
    if (!probe.empty()) {
        EXPECT_EQ(probe.substr(0, 9), "1280,720,");
        EXPECT_GT(std::stoi(probe.substr(9)), 3);
    }
    std::remove(aviPath.c_str());
    std::filesystem::remove_all(folder);
}

}  // namespace
