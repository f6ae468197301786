// A scripted run (ZQ_INPUT) of the game, a copy of the built program on a small data folder written here
// with the library's writers: the first stage with its HUD (crosshair, ammo) and a talk, a run into a
// "MOVE" box to a stage that is cleared at once, the next chapter's story page, and the first stage
// again; the trace shows the scene sequence and the shots each screen.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "lib/model/zqp_file.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "platform/gfxx/image_file.h"
#include "shot_fixture.h"

namespace fs = std::filesystem;

namespace {

// The pass in the middle of the story page (the run is the same pass for pass every time).
constexpr int kStoryShot = 330;

std::string FileRead(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void FileWrite(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

void ImageWrite(const fs::path& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    fs::create_directories(path.parent_path());
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = 255;
    ASSERT_TRUE(Gfxx_BmpSave(path.string().c_str(), px.data(), w, h));
}

MAP3_ROW Row(const char* text) {
    MAP3_ROW row{};
    std::snprintf(row.text, sizeof row.text, "%s", text);
    return row;
}

// A 24-bit bottom-up BMP as B, G, R per pixel, y from the top.
struct Shot {
    int width = 0, height = 0;
    std::string bytes;
    size_t offset = 0;
    bool Read(const fs::path& path) {
        bytes = FileRead(path);
        if (bytes.size() < 54 || bytes[0] != 'B') return false;
        auto u32 = [&](size_t o) {
            return (uint32_t)(uint8_t)bytes[o] | (uint32_t)(uint8_t)bytes[o + 1] << 8 |
                   (uint32_t)(uint8_t)bytes[o + 2] << 16 | (uint32_t)(uint8_t)bytes[o + 3] << 24;
        };
        offset = u32(10);
        width = (int)u32(18);
        height = (int)u32(22);
        return bytes.size() >= offset + (size_t)width * height * 3;
    }
    uint32_t At(int x, int y) const {
        size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
        const uint8_t* p = (const uint8_t*)bytes.data() + offset + (size_t)(height - 1 - y) * stride + (size_t)x * 3;
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(At(x, y));
        return n;
    }
};

bool White(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200; }
bool Lit(uint32_t p) { return p != 0; }
// The interface's light windows (the log window), not the darker scene.
bool Light(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200; }

class ScriptedGame : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        shotfix::PoolsClear();
        root = fs::temp_directory_path() / ("vant_scripted_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        const char* bin = std::getenv("ZQ_BIN");
        ASSERT_NE(bin, nullptr);
        fs::copy(fs::path(bin) / "Data", root / "Data", fs::copy_options::recursive);
        fs::copy_file(fs::path(bin) / "Vant", root / "Vant");
        DataWrite(root / "Data" / "Vantelmoride");
    }
    void TearDown() override {
        shotfix::PoolsClear();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void DataWrite(const fs::path& game) {
        ImageWrite(game / "照準.png", 16, 16, 0, 255, 0);
        ImageWrite(game / "title.jpg", 200, 100, 0, 0, 255);
        // The heroine: one small quad far below the stage, so nothing of it covers the HUD.
        fs::create_directories(game / "Character" / "ヒロイン");
        int model = shotfix::WallModel(0, 1, 0, -1000);
        ASSERT_TRUE(ZQP_Save(Model3_Get(model), (game / "Character" / "ヒロイン" / "Heroine.ZQP").string().c_str()));
        for (const char* file : {"opening.txt", "story1.txt", "story2_mirel.txt", "ending.txt"})
            FileWrite(game / "Story" / file, std::string("== ") + file + " ==\r\n*\r\n");

        // The first stage's map: "MOVE" boxes to the meadow on both sides of the start area, and signs that
        // talk all over it.
        fs::path dev = game / "Map" / "000_開発用";
        fs::create_directories(dev);
        int id = Map3_Create();
        MAP3_DATA* map = Map3_Get(id);
        Map3_Reset(map);
        map->inUse = 1;
        const float bounds[6] = {-1000, -100, -1000, 1000, 100, 1000};
        std::memcpy(map->bounds, bounds, sizeof bounds);
        MAP3_BASE sign;
        Map3_BaseInit(&sign);
        std::snprintf(sign.file, sizeof sign.file, "sign.ZQP");
        map->bases.push_back(sign);
        for (float z : {-30.0f, -15.0f, 0.0f, 15.0f})
            for (float x = -45; x <= 45; x += 15) {
                MAP3_PLACE p;
                Map3_PlaceInit(&p);
                p.position = {x, 0, z};
                p.rows = {Row("MSG"), Row("こんにちは")};
                map->places.push_back(p);
            }
        for (float z : {-250.0f, 250.0f}) {
            MAP3_EVENT e;
            Map3_EventInit(&e);
            e.enabled = 1;
            std::snprintf(e.name, sizeof e.name, "gate");
            e.position = {0, 0, z};
            e.size = {500, 50, 200};
            e.rows = {Row("MOVE"), Row("草原")};
            map->events.push_back(e);
        }
        map->baseCount = (int)map->bases.size();
        map->placeCount = (int)map->places.size();
        map->eventCount = (int)map->events.size();
        ASSERT_TRUE(Map3_Save(map, (dev / "dev.Map3").string().c_str()));
        int setId = MapData_Create();
        MAPDATA* set = MapData_Get(setId);
        MAPDATA_ENTRY entry{};
        std::snprintf(entry.folder, sizeof entry.folder, "Vantelmoride/Map/000_開発用");
        std::snprintf(entry.file, sizeof entry.file, "dev.Map3");
        entry.scale = {1, 1, 1};
        entry.map = -1;
        set->entries.push_back(entry);
        ASSERT_TRUE(MapData_Save(set, (dev / "2021_1014.MapData").string().c_str()));
    }

    // Runs the game on `script`; the trace's lines back.
    std::vector<std::string> Run(const std::string& script) {
        fs::path scriptPath = root / "script.txt", trace = root / "trace.txt";
        FileWrite(scriptPath, script);
        fs::remove(trace);
        // Under ASan the game's exit crashes LeakSanitizer's own thread-stopping step on this machine (it
        // scans a stale dynamic-TLS range the GL driver's threads leave: "Tracer caught signal 11"), so this
        // run checks memory errors without the leak scan; the game's in-process tests keep it.
        std::string cmd = "cd '" + root.string() + "' && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ZQ_INPUT='" +
                          scriptPath.string() + "' ZQ_TRACE='" + trace.string() + "' timeout 300 ./Vant > /dev/null 2> '" +
                          (root / "err.txt").string() + "'";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << FileRead(root / "err.txt");
        std::vector<std::string> lines;
        std::istringstream in(FileRead(trace));
        for (std::string l; std::getline(in, l);)
            if (l.find(": scene ") != std::string::npos || l.find(": end scene ") != std::string::npos) lines.push_back(l);
        return lines;
    }
};

int PassOf(const std::string& line) { return std::atoi(line.c_str() + 5); }
int SceneOf(const std::string& line) { return std::atoi(line.c_str() + line.find("scene ") + 6); }

// A script from (pass, command) lines, in pass order.
std::string ScriptText(std::vector<std::pair<int, std::string>> lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [pass, command] : lines) text += std::to_string(pass) + " " + command + "\n";
    return text;
}

TEST_F(ScriptedGame, FromTheFirstStageThroughAStoryPageToTheNextStage) {
    const int kEnd = 420;
    auto shot = [&](const char* name) { return "shot " + (root / (std::string(name) + ".bmp")).string(); };
    // The log window closed; the HUD; a talk opened with the right button and closed with the left; a run (W with the right
    // button held) into a "MOVE" box; then a left click each 30 passes (in a stage it fires, on a story
    // page it ends the page).
    std::vector<std::pair<int, std::string>> input = {
        {3, "mouse down left 279 11"}, {4, "mouse up left 279 11"},   // the log window's close box
        {60, shot("HUD")},
        {62, "mouse down right 640 360"}, {63, "mouse up right 640 360"},
        {70, shot("TALK")},
        {75, "mouse down left 640 360"}, {76, "mouse up left 640 360"},
        {80, "key down W"}, {85, "mouse down right 640 360"},
        {300, "key up W"}, {300, "mouse up right 640 360"},
        {kStoryShot, shot("STORY")},
        {kEnd - 1, shot("NEXT")},
        {kEnd, "end"}};
    for (int p = 120; p < kEnd - 2; p += 30) {
        input.emplace_back(p, "mouse down left 640 360");
        input.emplace_back(p + 1, "mouse up left 640 360");
    }
    std::vector<std::string> trace = Run(ScriptText(input));
    std::string sequence;
    int storyFrom = -1, storyTo = -1;
    for (size_t i = 0; i < trace.size(); ++i) {
        sequence += std::to_string(SceneOf(trace[i])) + " ";
        if (SceneOf(trace[i]) == 5 && i + 1 < trace.size()) storyFrom = PassOf(trace[i]), storyTo = PassOf(trace[i + 1]);
    }
    // Stage 0, the meadow (cleared at once: its one character is on the player's side), chapter 8's
    // story, and stage 0 again for chapter 9.
    EXPECT_EQ(sequence, "7 9 7 9 10 4 5 6 7 9 9 ") << sequence;
    EXPECT_LT(storyFrom, kStoryShot);
    EXPECT_GT(storyTo, kStoryShot);

    Shot hud;
    ASSERT_TRUE(hud.Read(root / "HUD.bmp"));
    // The crosshair; multisampling blends one row and one column of its edges.
    EXPECT_GE(hud.Count(608, 360, 624, 376, [](uint32_t p) { return p == 0x00FF00u; }), 15 * 15);
    EXPECT_GT(hud.Count(20, 640, 200, 670, White), 20);                                        // "弾数 999"
    EXPECT_GT(hud.Count(20, 680, 900, 710, White), 100);                                       // help line
    EXPECT_EQ(hud.Count(0, 200, 300, 600, Light), 0);                                          // no log window
    Shot talk;
    ASSERT_TRUE(talk.Read(root / "TALK.bmp"));
    EXPECT_EQ(talk.Count(608, 360, 624, 376, [](uint32_t p) { return p == 0x00FF00u; }), 0);   // hidden while it talks
    EXPECT_GT(talk.Count(600, 640, 680, 670, White), 20);                                      // the line, centred
    EXPECT_EQ(talk.Count(20, 640, 200, 670, White), 0);
    Shot story;
    ASSERT_TRUE(story.Read(root / "STORY.bmp"));
    EXPECT_GT(story.Count(320, 240, 700, 275, Lit), 20);   // one line lifted by its page's two lines
    EXPECT_EQ(story.Count(900, 200, 1280, 560, Lit), 0);
    Shot next;
    ASSERT_TRUE(next.Read(root / "NEXT.bmp"));
    EXPECT_GE(next.Count(608, 360, 624, 376, [](uint32_t p) { return p == 0x00FF00u; }), 15 * 15);
    EXPECT_GT(next.Count(20, 640, 200, 670, White), 20);
}

}  // namespace
