// The path and file helpers: name parts with either separator, long names cut at a character boundary
// with a log line, file tests, sizes and line counts, the short-extension purge, heap copies, buffers of
// each thread's own, and ShellOpen passing its target as one argument.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "lib/core/paths.h"
#include "tests/lib/test_app.h"

namespace {

// Checks the path and file helpers against real files. Tests that only handle strings stand alone,
// while those that touch the disk use this fixture, which gives each test a fresh directory, fills
// it through Write and removes it with everything inside. The desktop and ShellOpen tests also
// change process-wide state, the environment and the opener program, so their set and reset calls
// must stay in order.
class PathFiles : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/zqpaths_XXXXXX";
        // mkdtemp fills in the X characters in place, so the template must be a writable array and
        // not a literal; the string then keeps a copy beyond this scope.
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        // A test may have made the directory the working directory, so step out before it is
        // removed. The empty branch only consumes the result.
        if (chdir("/tmp") != 0) {}
        std::filesystem::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // helper looks at them.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name, std::ios::binary) << text; }
};

TEST(Paths, NameParts) {
    struct Case {
        const char* in;
        const char* extension;
        const char* removed;
        const char* folder;
    } cases[] = {
        {"model.zqp", "zqp", "model", ""},
        {".hidden", "", ".hidden", ""},                  // a leading dot starts no extension
        {"a.b.c", "c", "a.b", ""},
        {"name", "", "name", ""},
        {"C:\\Data\\x.zqp", "zqp", "C:\\Data\\x", "C:\\Data"},
        {"Data/Sub/x.zqp", "zqp", "Data/Sub/x", "Data/Sub"},
        {"my.folder\\file", "", "my.folder\\file", "my.folder"},   // a dot of a folder is no extension
        {"dir/.rc", "", "dir/.rc", "dir"},
        {"trailing.", "", "trailing", ""},
        {"表示.ZQP", "ZQP", "表示", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_STREQ(FileExtensionGet(c.in), c.extension);
        EXPECT_STREQ(FileExtensionRemove(c.in), c.removed);
        EXPECT_STREQ(PathFolderGet(c.in), c.folder);
    }
    // Each function has its own buffer: one result survives a call of another.
    const char* ext = FileExtensionGet("a.one");
    PathFolderGet("x/y");
    EXPECT_STREQ(ext, "one");
}

TEST(Paths, EachThreadHasItsOwnBuffers) {
    const char* mine = FileExtensionGet("a.main");
    std::string theirs;
    // The result is copied into a string inside the thread, because a buffer of the thread's own
    // ends with it.
    std::thread t([&] { theirs = FileExtensionGet("b.loader"); });
    t.join();
    EXPECT_STREQ(mine, "main");
    EXPECT_EQ(theirs, "loader");
}

TEST_F(LibTest, LongNamesAreCutAtACharacterBoundaryAndLogged) {
    std::string name;
    while (name.size() < 300) name += "表";   // 3 bytes each
    // The loop stops at exactly 300 bytes, 100 characters, so the name is now 304. Without the
    // extension 300 remain, and the cut to 255 keeps 85 whole characters.
    name += ".zqp";
    const char* r = FileExtensionRemove(name.c_str());
    EXPECT_EQ(std::strlen(r), 255u);
    EXPECT_EQ(std::string(r), name.substr(0, 255));
    // rfind with position 0 matches only at the start, so the rest of the log line is free to
    // vary.
    EXPECT_EQ(testapp::LogLines().back().rfind("FileExtensionRemove: the name is longer than 255 bytes and was cut", 0), 0u);
    std::string folder = name + "/x";
    EXPECT_EQ(std::strlen(PathFolderGet(folder.c_str())), 255u);
}

TEST_F(PathFiles, FileTestsSizesAndLines) {
    Write("Three.txt", "a\nb\nc");
    Write("two.txt", "a\r\nb\r\n");
    Write("empty.txt", "");
    std::filesystem::create_directory(dir + "/folder");
    EXPECT_TRUE(FileExists((dir + "/Three.txt").c_str()));
    EXPECT_TRUE(FileExists((dir + "\\three.TXT").c_str()));   // as content files write it
    EXPECT_FALSE(FileExists((dir + "/folder").c_str()));
    EXPECT_FALSE(FileExists((dir + "/none.txt").c_str()));
    // Carriage returns count: 1 + 2 + 1 + 2 bytes.
    EXPECT_EQ(FileSizeGet((dir + "/two.txt").c_str()), 6);
    EXPECT_EQ(FileSizeGet((dir + "/none.txt").c_str()), -1);
    EXPECT_EQ(FileLineCount((dir + "/Three.txt").c_str()), 3);   // the last line has no line feed
    EXPECT_EQ(FileLineCount((dir + "/two.txt").c_str()), 2);
    EXPECT_EQ(FileLineCount((dir + "/empty.txt").c_str()), 0);
    EXPECT_EQ(FileLineCount((dir + "/none.txt").c_str()), -1);
    EXPECT_TRUE(FileDelete((dir + "/TWO.txt").c_str()));
    // The same file under its real spelling: the call above, in other case, has already removed
    // it.
    EXPECT_FALSE(FileDelete((dir + "/two.txt").c_str()));
    EXPECT_FALSE(FileDelete((dir + "/folder").c_str()));
    EXPECT_TRUE(FolderChange(dir.c_str()));
    EXPECT_TRUE(FileExists("three.txt"));
    EXPECT_GT(FreeMemoryGet(), 0);
}

TEST_F(PathFiles, ShortExtensionPurgeKeepsEverythingElse) {
    // Extensions of one to three characters go (a.t, b.zq, c.txt); four characters, an empty
    // extension or none at all stay.
    for (const char* n : {"a.t", "b.zq", "c.txt", "d.zqpx", "noext", ".hidden", "e."}) Write(n, "x");
    std::filesystem::create_directory(dir + "/sub.abc");
    FolderDeleteShortExt(dir.c_str());
    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so sort before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".hidden", "d.zqpx", "e.", "noext", "sub.abc"}));
}

TEST(Paths, TextCopies) {
    char* t = TextDuplicate("表示");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "表示");
    EXPECT_TRUE(TextReplace(&t, "next"));
    EXPECT_STREQ(t, "next");
    EXPECT_TRUE(TextReplace(&t, nullptr));
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(TextDuplicate(nullptr), nullptr);
    EXPECT_FALSE(TextReplace(nullptr, "x"));
}

TEST_F(PathFiles, DesktopFolderFollowsTheUsersDirectories) {
    std::string home = dir;
    std::filesystem::create_directories(home + "/cfg");
    std::ofstream(home + "/cfg/user-dirs.dirs") << "# dirs\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n";
    const char* oldHome = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
    // Cleared so that an inherited value cannot stand in for the one in the file.
    unsetenv("XDG_DESKTOP_DIR");
    char path[256];
    EXPECT_TRUE(DesktopFolderGet(path));
    EXPECT_EQ(std::string(path), home + "/デスクトップ");
    std::filesystem::remove(home + "/cfg/user-dirs.dirs");
    // With the file gone the answer falls back to Desktop under HOME. Neither folder exists here,
    // so success does not depend on that.
    EXPECT_TRUE(DesktopFolderGet(path));
    EXPECT_EQ(std::string(path), home + "/Desktop");
    unsetenv("XDG_CONFIG_HOME");
    if (oldHome) setenv("HOME", saved.c_str(), 1);
}

TEST_F(PathFiles, ShellOpenPassesTheTargetAsOneArgument) {
    // An opener of our own that writes each argument on a line of its own.
    std::string opener = dir + "/opener", out = dir + "/args.txt", done = dir + "/done";
    // The done file is touched last, so once it exists the argument list is complete.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << out << "'; done\ntouch '" << done
                          << "'\n";
    chmod(opener.c_str(), 0755);
    ShellOpen_ProgramSet(opener.c_str());
    // If a shell parsed this text, the spaces would split it into several arguments and the
    // substitution would create the pwned file.
    std::string target = "http://example.com/a b?x=1&y=2; rm -rf '" + dir + "' $(touch " + dir + "/pwned) `id`";
    ShellOpen(target.c_str());
    // Comes before the wait, since a failed ASSERT returns from the test and would skip it.
    ShellOpen_ProgramSet(nullptr);
    // The opener may still be running when ShellOpen returns, so poll for its marker, for 20
    // seconds at most.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(done) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(done));
    std::ifstream f(out);
    std::stringstream ss;
    ss << f.rdbuf();
    // One line means one argument; a split target would give several.
    EXPECT_EQ(ss.str(), target + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
}

}  // namespace
