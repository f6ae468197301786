// The game data generator run twice gives the same bytes; the game on a damaged copy of the set logs
// each damaged file it meets, keeps running and exits 0, and content_check refuses the damaged models
// without crashing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Bin() {
    const char* b = std::getenv("ZQ_BIN");
    return fs::absolute(b ? b : ".").string();
}

int Shell(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = Read(e.path());
    return files;
}

struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name) : path(fs::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(GameDataGenerator, TwoRunsWriteTheSameBytes) {
    TempDir a("zq_gamedata_a"), b("zq_gamedata_b");
    ASSERT_EQ(Shell("'" + Bin() + "/zq_gamedata' '" + a.path.string() + "'"), 0);
    ASSERT_EQ(Shell("'" + Bin() + "/zq_gamedata' '" + b.path.string() + "'"), 0);
    auto ta = Tree(a.path), tb = Tree(b.path);
    EXPECT_GT(ta.size(), 100u);
    ASSERT_EQ(ta.size(), tb.size());
    for (const auto& [name, bytes] : ta) {
        ASSERT_TRUE(tb.count(name)) << name;
        EXPECT_TRUE(bytes == tb[name]) << name;
    }
    // and the build's data folder is what the generator writes
    auto built = Tree(fs::path(Bin()) / "Data" / "Vantelmoride");
    auto fresh = Tree(a.path / "Vantelmoride");
    EXPECT_EQ(built.size(), fresh.size());
    for (const auto& [name, bytes] : fresh) EXPECT_TRUE(built.count(name) && built[name] == bytes) << name;
    EXPECT_EQ(Shell("'" + Bin() + "/zq_gamedata' > /dev/null 2>&1"), 2);
}

// The stage-0 road meets the damaged rock model, the heroine with a polygon of a missing group, the map
// of an unknown version, the missing map, the empty sound and the truncated crosshair image.
TEST(GameDataGenerator, TheGameOnTheDamagedSetLogsEachFileAndRunsOn) {
    TempDir dir("zq_broken");
    fs::copy(fs::path(Bin()) / "Vant", dir.path / "Vant");
    fs::copy(fs::path(Bin()) / "Data", dir.path / "Data", fs::copy_options::recursive);
    ASSERT_EQ(Shell("'" + Bin() + "/zq_gamedata' --broken '" + (dir.path / "Data").string() + "'"), 0);
    std::string err = (dir.path / "stderr.txt").string();
    EXPECT_EQ(Shell("cd '" + dir.path.string() + "' && ZQ_FRAMES=300 ./Vant > /dev/null 2> '" + err + "'"), 0);
    std::string log = Read(dir.path / "_Log.txt") + Read(err);
    const char* damaged[] = {"岩.ZQP", "Heroine.ZQP", "未来.Map3", "消えた.Map3", "Damage.wav", "照準.png"};
    for (const char* name : damaged) EXPECT_NE(log.find(name), std::string::npos) << name << " was not logged";

    std::string out = (dir.path / "check.txt").string();
    EXPECT_EQ(Shell("'" + Bin() + "/content_check' '" + (dir.path / "Data" / "Vantelmoride").string() + "' > '" + out + "' 2>&1"), 0);
    std::string check = Read(out);
    const char* refused[] = {"Object/岩.ZQP\trefused", "ヒロイン/Heroine.ZQP\trefused", "兵士/Soldier.ZQP\trefused"};
    for (const char* r : refused) EXPECT_NE(check.find(r), std::string::npos) << r << "\n" << check;
    EXPECT_NE(check.find(" 0 crashed, 0 hung"), std::string::npos) << check;
}

// The proof run: a script runs the heroine from stage 0 through the wide gate's "MOVE" box into the
// breeding room and fires there; two runs (side by side, to halve the wait) give the same screenshot and
// the same trace, whose scene changes show the stage change.
TEST(GameDataGenerator, AScriptedRunWalksIntoTheNextStageFiresAndRepeatsByteForByte) {
    TempDir dir("zq_walk");
    std::string shots[2], traces[2], codes[2], cmd;
    for (int i = 0; i < 2; ++i) {
        std::string run = (dir.path / ("run" + std::to_string(i))).string();
        shots[i] = run + "_shot.bmp";
        traces[i] = run + "_trace.txt";
        codes[i] = run + "_code.txt";
        std::ofstream(run + "_script.txt")
            << "# the pointer rests over the scene from the first pass, so the clicks below turn no camera\n"
               "1 mouse move 700 400\n"
               "# stage 0 has faded in: run ahead (W with the right button held) into the gate's MOVE box\n"
               "55 mouse down right 700 400\n"
               "55 key down W\n"
               "130 key up W\n"
               "130 mouse up right 700 400\n"
               "# the breeding room has faded in: fire once\n"
               "215 mouse down left 700 400\n"
               "219 mouse up left 700 400\n"
               "224 shot " << shots[i] << "\n"
               "225 end\n";
        cmd += "(ZQ_INPUT='" + run + "_script.txt' ZQ_TRACE='" + traces[i] + "' timeout 800 '" + Bin() +
               "/Vant' > /dev/null 2>&1; echo $? > '" + codes[i] + "') & ";
    }
    Shell(cmd + "wait");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Read(codes[i]), "0\n") << "run " << i;
    std::string shot = Read(shots[0]);
    ASSERT_GT(shot.size(), (size_t)1280 * 720 * 3);
    EXPECT_TRUE(shot == Read(shots[1]));
    std::string trace = Read(traces[0]);
    EXPECT_EQ(trace, Read(traces[1]));
    // the scene changes (the trace may hold other lines too, such as file loads)
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string l; std::getline(in, l);)
        if (l.find(": scene ") != std::string::npos || l.find(": end scene ") != std::string::npos) lines.push_back(l);
    ASSERT_EQ(lines.size(), 5u) << trace;
    EXPECT_EQ(lines[0], "pass 1: scene 7 characters 0");
    EXPECT_EQ(lines[1], "pass 2: scene 9 characters 1");
    // the "MOVE" box's fade-out ends and the next stage loads: state 7, then 9 again
    EXPECT_NE(lines[2].find(": scene 7 characters 1"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find(": scene 9 characters 1"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4], "pass 226: end scene 9 characters 1");
}
