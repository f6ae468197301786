// content_check over a small folder of its own (a broken ZQP, an importer file, a file of every other
// format the library reads, a file it does not read) and over the shared corpus of real model files when
// it exists: one line per file with the format's counts or the loader's own reason, and exit 0 as long as
// nothing crashed or hung.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Bin() {
    const char* b = std::getenv("ZQ_BIN");
    return b ? b : ".";
}

// Runs content_check; stdout lines into `lines`; the exit code.
int ContentCheck(const std::string& args, std::vector<std::string>* lines, const std::string& env = "",
               int timeout = 60) {
    std::string out = "/tmp/zq_content_check_" + std::to_string(getpid()) + ".txt";
    std::string cmd = env + "'" + Bin() + "/content_check' --timeout " + std::to_string(timeout) + " " + args + " > '" +
                      out + "' 2>/dev/null";
    int status = std::system(cmd.c_str());
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) lines->push_back(line);
    std::remove(out.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void FileWrite(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

std::string Le32(int32_t v) { return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; }
std::string Le16(int v) { return std::string{(char)v, (char)(v >> 8)}; }

TEST(ContentCheck, ReportsEveryFileOfAFolderOnItsOwnLine) {
    char tmpl[] = "/tmp/zqcheck_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string v2020("ZQP\xa0\xd2\x1e\x00", 7);   // version 2020000, then nothing: cut short
    FileWrite(dir + "/broken.zqp", v2020);
    FileWrite(dir + "/cube.x", "xof 0302txt 0032\n");
    FileWrite(dir + "/notes.txt", "not a model");
    // A WAVE of 2 frames; a tile map under the ambiguous ".map" (picked by its first bytes); an empty
    // layout and an empty map set.
    FileWrite(dir + "/beep.wav", "RIFF" + Le32(44) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(2) + Le32(22050) +
                                     Le32(88200) + Le16(4) + Le16(16) + "data" + Le32(8) + std::string(8, '\0'));
    FileWrite(dir + "/tiles.map", "MAP2" + Le32(2008000) + Le32(0) + Le32(0) + Le32(0));
    FileWrite(dir + "/screen.zql", "ZQL " + Le32(2012000) + Le32(0) + Le32(0));
    FileWrite(dir + "/world.MapData", "MD3" + Le32(2021000) + Le32(0));
    FileWrite(dir + "/lines.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n5.0\n 20\n5.0\n 30\n5.0\n"
                                  " 11\n6.0\n 21\n6.0\n 31\n6.0\n  0\nENDSEC\n  0\nEOF\n");
    std::vector<std::string> lines;
    EXPECT_EQ(ContentCheck("'" + dir + "' '" + dir + "/missing.zqp'", &lines), 0);
    std::vector<std::string> want = {
        dir + "/beep.wav\tloaded WAVE channels 2 rate 22050 frames 2",
        "",   // broken.zqp: its reader's reason
        // A .x document without a mesh: the importer's own reason, not the generic line.
        dir + "/cube.x\trefused: X: \"" + dir + "\\cube.x\": the file holds no mesh",
        dir + "/lines.dxf\trefused: DXF: cannot read \"" + dir + "\\lines.dxf\": the file holds no 3DFACE entity",
        dir + "/notes.txt\tskipped: not a file the library reads",
        dir + "/screen.zql\tloaded ZQL objects 0",
        dir + "/tiles.map\tloaded MAP2 width 0 height 0",
        dir + "/world.MapData\tloaded MapData maps 0",
        dir + "/missing.zqp\trefused: no such file or folder",
    };
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        if (!want[i].empty()) EXPECT_EQ(lines[i], want[i]);
    EXPECT_EQ(lines[1].rfind(dir + "/broken.zqp\trefused: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].find("was not loaded"), std::string::npos) << lines[1];

    // A file named directly is loaded whatever its extension, its format picked by its first bytes: no
    // model reader takes ".zqp2", so the model stays empty.
    FileWrite(dir + "/empty.zqp2", v2020);
    lines.clear();
    EXPECT_EQ(ContentCheck("'" + dir + "/empty.zqp2'", &lines), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], dir + "/empty.zqp2\tloaded model vertices 0 polygons 0 groups 1 textures 1 bones 2 motions 1");
    std::filesystem::remove_all(dir);
}

TEST(ContentCheck, ACrashOrAHangIsReportedAndFailsTheRun) {
    char tmpl[] = "/tmp/zqcheck_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    FileWrite(dir + "/a.zqp", "ZQP");
    std::vector<std::string> lines;
    EXPECT_EQ(ContentCheck("'" + dir + "/a.zqp'", &lines, "ZQ_CONTENT_CHECK_FAULT=crash "), 1);
    ASSERT_EQ(lines.size(), 1u);
    // A signal, or under a sanitizer its report and exit code.
    EXPECT_EQ(lines[0].rfind(dir + "/a.zqp\tcrashed: ", 0), 0u) << lines[0];
    lines.clear();
    EXPECT_EQ(ContentCheck("'" + dir + "/a.zqp'", &lines, "ZQ_CONTENT_CHECK_FAULT=hang ", 1), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], dir + "/a.zqp\thung: no result after 1 s");
    std::filesystem::remove_all(dir);
}

TEST(ContentCheck, EveryCorpusFileLoadsOrIsRefusedWithoutACrash) {
    // The shared folder sits beside the project's own folder.
    const char* shared = std::getenv("ZQ_SHARED");
    std::filesystem::path beside = std::filesystem::path(__FILE__).parent_path() / "../../../shared";
    std::string corpus = (shared ? std::filesystem::path(shared) : beside).string() + "/corpus";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::string> lines;
    EXPECT_EQ(ContentCheck("'" + corpus + "'", &lines), 0);
    EXPECT_FALSE(lines.empty());
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("\tcrashed"), std::string::npos) << l;
        EXPECT_EQ(l.find("\thung"), std::string::npos) << l;
        // A refusal gives the reader's own reason.
        EXPECT_EQ(l.find("was not loaded"), std::string::npos) << l;
        if (l.find("simple_cube_LWO2.lwo") != std::string::npos) EXPECT_NE(l.find("LWO2"), std::string::npos) << l;
        if (l.find("malformed_skinweights") != std::string::npos)
            EXPECT_NE(l.find("vertex 1000000 of 24"), std::string::npos) << l;
    }
}

}  // namespace
