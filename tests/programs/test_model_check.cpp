// model_check over a small folder of its own (a broken ZQP, an importer file, an empty unknown-extension
// model, a non-model file) and over the shared corpus of real model files when it exists: one line per
// file, and exit 0 as long as nothing crashed or hung.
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

// Runs model_check; stdout lines into `lines`; the exit code.
int ModelCheck(const std::string& args, std::vector<std::string>* lines, const std::string& env = "",
               int timeout = 60) {
    std::string out = "/tmp/zq_model_check_" + std::to_string(getpid()) + ".txt";
    std::string cmd = env + "'" + Bin() + "/model_check' --timeout " + std::to_string(timeout) + " " + args + " > '" +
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

TEST(ModelCheck, ReportsEveryFileOfAFolderOnItsOwnLine) {
    char tmpl[] = "/tmp/zqcheck_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string v2020("ZQP\xa0\xd2\x1e\x00", 7);   // version 2020000, then nothing: cut short
    FileWrite(dir + "/broken.zqp", v2020);
    FileWrite(dir + "/cube.x", "xof 0302txt 0032\n");
    FileWrite(dir + "/notes.txt", "not a model");
    std::vector<std::string> lines;
    EXPECT_EQ(ModelCheck("'" + dir + "' '" + dir + "/missing.zqp'", &lines), 0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind(dir + "/broken.zqp\trefused: ", 0), 0u) << lines[0];
    // A .x document without a mesh is refused by its importer.
    EXPECT_EQ(lines[1], dir + "/cube.x\trefused: Model3_FileLoad: \"" + dir + "\\cube.x\" was not loaded");
    EXPECT_EQ(lines[2], dir + "/notes.txt\tskipped: not a model file");
    EXPECT_EQ(lines[3], dir + "/missing.zqp\trefused: no such file or folder");

    // A file named directly is loaded whatever its extension: no reader gives an empty model.
    FileWrite(dir + "/empty.zqp2", v2020);
    lines.clear();
    EXPECT_EQ(ModelCheck("'" + dir + "/empty.zqp2'", &lines), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], dir + "/empty.zqp2\tloaded vertices 0 polygons 0 groups 1 textures 1 bones 2 motions 1");
    std::filesystem::remove_all(dir);
}

TEST(ModelCheck, ACrashOrAHangIsReportedAndFailsTheRun) {
    char tmpl[] = "/tmp/zqcheck_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    FileWrite(dir + "/a.zqp", "ZQP");
    std::vector<std::string> lines;
    EXPECT_EQ(ModelCheck("'" + dir + "/a.zqp'", &lines, "ZQ_MODEL_CHECK_FAULT=crash "), 1);
    ASSERT_EQ(lines.size(), 1u);
    // A signal, or under a sanitizer its report and exit code.
    EXPECT_EQ(lines[0].rfind(dir + "/a.zqp\tcrashed: ", 0), 0u) << lines[0];
    lines.clear();
    EXPECT_EQ(ModelCheck("'" + dir + "/a.zqp'", &lines, "ZQ_MODEL_CHECK_FAULT=hang ", 1), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], dir + "/a.zqp\thung: no result after 1 s");
    std::filesystem::remove_all(dir);
}

TEST(ModelCheck, EveryCorpusFileLoadsOrIsRefusedWithoutACrash) {
    // The shared folder sits beside the project's own folder.
    const char* shared = std::getenv("ZQ_SHARED");
    std::filesystem::path beside = std::filesystem::path(__FILE__).parent_path() / "../../../shared";
    std::string corpus = (shared ? std::filesystem::path(shared) : beside).string() + "/corpus";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::string> lines;
    EXPECT_EQ(ModelCheck("'" + corpus + "'", &lines), 0);
    EXPECT_FALSE(lines.empty());
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("\tcrashed"), std::string::npos) << l;
        EXPECT_EQ(l.find("\thung"), std::string::npos) << l;
    }
}

}  // namespace
