// Scripted studio runs of the effect, 3D map and map-data editors, through the clicks and keys a user
// gives: an effect with an image part and a particle part keyed at 0, 15 and 29 (15 dragged to 20 with
// the middle button), played and saved; a 3D map with both models, walls, placements, an effect and an
// event, walked with collision on and saved; a map set of the nine sample maps edited and saved. Each
// file, loaded back and saved again, gives the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

int ScriptRun(const std::string& script, std::string* trace) {
    std::string scriptPath = TempPath("studio_map_script.txt"), tracePath = TempPath("studio_map_trace.txt");
    FileWrite(scriptPath, script);
    std::remove(tracePath.c_str());
    std::string err;
    int code = ProgramRun("Ostrel", "ZQ_INPUT='" + scriptPath + "' ZQ_TRACE='" + tracePath + "'", "", &err);
    *trace = FileRead(tracePath) + err;
    std::remove(scriptPath.c_str());
    std::remove(tracePath.c_str());
    return code;
}

TEST(StudioMapRun, AnEffectIsKeyedDraggedPlayedAndSavedThenAMapUsesIt) {
    std::string first = TempPath("effect1.ZQE"), second = TempPath("effect2.ZQE");
    std::string inData = Bin() + "/Data/zq_map_run_" + std::to_string(getpid()) + ".ZQE";
    // The key frame dialog's strip: part 1's row at y 509, frame f at x 151 + 10 f / 4 (zoom 4); a middle
    // drag of 15 pixels moves a key 5 frames.
    std::string script =
        "2 click EDIT_DLG 1105\n4 command 56\n5 command 57\n6 text 60 1392 30\n7 click 60 1393\n"
        "8 mouse down left 189 509\n9 mouse up left 189 509\n10 click 60 1409\n"
        "11 mouse down left 224 509\n12 mouse up left 224 509\n13 click 60 1409\n"
        "14 mouse down left 189 509\n15 mouse up left 189 509\n"
        "16 mouse down middle 189 509\n17 mouse move 204 509\n18 mouse up middle 204 509\n"
        "20 click 60 1396\n50 click 60 1396\n"
        "51 answer " + first + "\n52 command 40088\n55 answer " + first + "\n56 command 40087\n"
        "60 answer " + second + "\n61 command 40088\n62 answer " + inData + "\n63 command 40088\n64 end\n";
    std::string trace;
    ASSERT_EQ(ScriptRun(script, &trace), 0) << trace;
    EXPECT_NE(trace.find("mode 21 sub-mode 21"), std::string::npos) << trace;
    std::string a = FileRead(first);
    ASSERT_FALSE(a.empty()) << trace;
    EXPECT_TRUE(a == FileRead(second));
    // Part 1's keys: its count and frames 0, 20 (dragged from 15) and 29 follow the part's name.
    size_t name = a.find("\x83p\x81[\x83" "e\x83" "B\x83" "N\x83\x8b");   // "パーティクル" in Shift-JIS
    ASSERT_NE(name, std::string::npos);
    auto i32 = [&](size_t at) {
        return at + 4 <= a.size() ? (int)((uint8_t)a[at] | (uint8_t)a[at + 1] << 8 | (uint8_t)a[at + 2] << 16 |
                                          (uint32_t)(uint8_t)a[at + 3] << 24)
                                  : -1;
    };
    // After the name: kind, two empty strings, the key count, then keys of 474 bytes each.
    size_t keys = name + 12 + 4 + 4 + 4;
    ASSERT_EQ(i32(keys), 3);
    const size_t kKeyBytes = 474;
    EXPECT_EQ(i32(keys + 4), 0);
    EXPECT_EQ(i32(keys + 4 + kKeyBytes), 20);
    EXPECT_EQ(i32(keys + 4 + 2 * kKeyBytes), 29);

    // The 3D map: both models, three walls, a base with two placements, the effect, an event with rows,
    // a walk with collision on; saved, loaded and saved again.
    std::string player = Bin() + "/Data/System/Player/Player.ZQP";
    std::string map1 = TempPath("map1.Map3"), map2 = TempPath("map2.Map3"), shot = TempPath("map.bmp");
    script = "2 click EDIT_DLG 1101\n4 answer " + player + "\n5 click MAP3_DLG 207\n6 answer " + player +
             "\n7 click MAP3_DLG 210\n8 click MAP3_DLG 1322\n9 click MAP3_BOX_DLG 1011\n10 click MAP3_BOX_DLG 1011\n"
             "11 click MAP3_BOX_DLG 1011\n12 click MAP3_DLG 1325\n13 answer " + player +
             "\n14 click MAP3_MODEL3_BASE_DLG 179\n15 click MAP3_MODEL3_BASE_DLG 178\n16 click MAP3_DLG 1326\n"
             "17 answer " + inData + "\n18 click MAP3_EFFECT_DLG 219\n19 click MAP3_DLG 1327\n"
             "20 click MAP3_EVENT_DLG 206\n21 click MAP3_EVENT_DLG 211\n22 text MAP3_EVENT_DLG 1013 MOVE 1\n"
             "23 click MAP3_EVENT_DLG 212\n24 click MAP3_DLG 1328\n25 key down W\n45 key up W\n46 shot " + shot +
             "\n50 answer " + map1 + "\n51 command 72\n55 answer " + map1 + "\n56 command 71\n60 answer " + map2 +
             "\n61 command 72\n62 end\n";
    ASSERT_EQ(ScriptRun(script, &trace), 0) << trace;
    EXPECT_NE(trace.find("boxes 3 circles 0 bases 1"), std::string::npos) << trace;
    std::string m1 = FileRead(map1);
    ASSERT_FALSE(m1.empty());
    EXPECT_TRUE(m1 == FileRead(map2));
    Bmp bmp;
    EXPECT_TRUE(BmpRead(shot, &bmp));
    for (const std::string& f : {first, second, inData, map1, map2, shot}) std::remove(f.c_str());
}

TEST(StudioMapRun, AMapSetOfNineIsEditedAndSaved) {
    std::string map = Bin() + "/Data/Vantelmoride/Map/004_草原/草原.Map3";
    std::string set1 = TempPath("set1.MapData"), set2 = TempPath("set2.MapData");
    std::string script = "2 click EDIT_DLG 1104\n5 answer " + map + "\n6 click MAP_DATA_MAP_LIST_DLG 243\n"
                         "7 click MAP_DATA_MAP_LIST_DLG 244\n8 select MAP_DATA_MAP_LIST_DLG 241 0\n"
                         "9 mouse down left 640 360\n10 mouse move 700 360\n11 mouse up left 700 360\n"
                         "12 answer " + set1 + "\n13 command 74\n15 answer " + set1 + "\n16 command 73\n"
                         "20 answer " + set2 + "\n21 command 74\n22 end\n";
    std::string trace;
    ASSERT_EQ(ScriptRun(script, &trace), 0) << trace;
    EXPECT_NE(trace.find("mode 24 sub-mode 24"), std::string::npos) << trace;
    EXPECT_NE(trace.find("entries 9"), std::string::npos) << trace;
    std::string a = FileRead(set1);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == FileRead(set2));
    std::remove(set1.c_str());
    std::remove(set2.c_str());
}

}  // namespace
