// The file dialogs' folder rules with real folders and scripted answers: the first open starts in the
// data folder and remembers it, OK makes the file's folder current and gives the bare name, cancel gives
// an empty text and changes nothing, saving leaves the remembered folder alone; the multiple selection,
// the folder dialog, the caller's filter, and the report of every dialog.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "lib/core/dialogs.h"
#include "tests/lib/test_app.h"

namespace {

std::vector<std::string> g_sink;
void Sink(const char* line) { g_sink.emplace_back(line); }

std::string Cwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

class DialogTest : public LibTest {
protected:
    std::string data;
    void SetUp() override {
        LibTest::SetUp();
        data = ZQ.DataFolder;
        for (const char* d : {"/Models", "/Models/Sub", "/Other"}) std::filesystem::create_directories(data + d);
        for (const char* f : {"/model.zqp", "/Models/a.zqp", "/Models/b.zqp", "/Models/Sub/c.zqp", "/Other/Mixed.ZQP",
                              "/Other/notes.txt"})
            std::ofstream(data + f) << "x";
        g_sink.clear();
        Win_ReportSinkSet(Sink);
    }
    void TearDown() override {
        Win_ReportSinkSet(nullptr);
        Win_ScriptAnswersClear();
        LibTest::TearDown();
    }
};

TEST_F(DialogTest, OpenStartsInTheDataFolderThenWhereTheLastFileWas) {
    ASSERT_EQ(LibData.DialogFolder[0], 0);
    Win_ScriptAnswerPush("Models/a.zqp");
    EXPECT_STREQ(ZQ.FileOpenDialog(nullptr, "zqp", "開く", ""), "a.zqp");
    EXPECT_EQ(Cwd(), data + "/Models");
    EXPECT_EQ(std::string(LibData.DialogFolder), data + "/Models");
    ASSERT_EQ(g_sink.size(), 1u);
    EXPECT_EQ(g_sink[0], "FileOpenDialog [開く] -> " + data + "/Models/a.zqp (scripted)");

    // The next one starts there: names are relative to it, in either separator and letter case.
    Win_ScriptAnswerPush("sub\\C");
    EXPECT_STREQ(ZQ.FileOpenDialog(nullptr, "zqp", "開く", ""), "c.zqp");   // the default extension added
    EXPECT_EQ(std::string(LibData.DialogFolder), data + "/Models/Sub");
    Win_ScriptAnswerPush("..\\..\\other\\mixed.zqp");
    EXPECT_STREQ(ZQ.FileOpenDialog(nullptr, "zqp", "開く", ""), "Mixed.ZQP");
    EXPECT_EQ(Cwd(), data + "/Other");
    EXPECT_EQ(std::string(LibData.DialogFolder), data + "/Other");
    // "OK" takes the default name.
    Win_ScriptAnswerPush("OK");
    EXPECT_STREQ(ZQ.FileOpenDialog(nullptr, "txt", "開く", "notes.txt"), "notes.txt");
}

TEST_F(DialogTest, CancelAndNothingQueuedGiveAnEmptyTextAndChangeNothing) {
    ZQ.FileDialogFolderSet((data + "/Models").c_str());
    std::string cwd = Cwd();
    Win_ScriptAnswerPush("Cancel");
    EXPECT_STREQ(ZQ.FileOpenDialog(nullptr, "zqp", "開く", "a.zqp"), "");
    EXPECT_STREQ(ZQ.FileOpenDialog(nullptr, "zqp", "開く", "a.zqp"), "");   // nothing queued
    Win_ScriptAnswerPush("NoSuchFolder/x.zqp");
    EXPECT_STREQ(ZQ.FileOpenDialog(nullptr, "zqp", "開く", ""), "");
    EXPECT_EQ(Cwd(), cwd);
    EXPECT_EQ(std::string(LibData.DialogFolder), data + "/Models");
    ASSERT_EQ(g_sink.size(), 3u);
    EXPECT_EQ(g_sink[0], "FileOpenDialog [開く] -> Cancel (scripted)");
    EXPECT_EQ(g_sink[1], "FileOpenDialog [開く] -> Cancel (default)");
    EXPECT_EQ(g_sink[2], "FileOpenDialog [開く] -> Cancel (scripted, no such folder)");
}

TEST_F(DialogTest, FolderSetChoosesWhereTheNextOpenStarts) {
    ZQ.FileDialogFolderSet((data + "/Other").c_str());
    Win_ScriptAnswerPush("notes.txt");
    EXPECT_STREQ(ZQ.FileOpenDialog(nullptr, "txt", "開く", ""), "notes.txt");
    EXPECT_EQ(Cwd(), data + "/Other");
}

TEST_F(DialogTest, SaveStartsInTheRememberedOrCurrentFolderAndForgetsNothing) {
    // Nothing remembered: the current folder (the data folder after start-up).
    ASSERT_EQ(Cwd(), data);
    Win_ScriptAnswerPush("Other/new");
    EXPECT_STREQ(ZQ.FileSaveDialog(nullptr, "zqp", "保存", ""), "new.zqp");
    EXPECT_EQ(Cwd(), data + "/Other");          // the chosen folder is left current
    EXPECT_EQ(LibData.DialogFolder[0], 0);       // and not remembered
    // Remembered: it starts there and does not change it.
    ZQ.FileDialogFolderSet((data + "/Models").c_str());
    Win_ScriptAnswerPush("Sub/d.zqp");
    EXPECT_STREQ(ZQ.FileSaveDialog(nullptr, "zqp", "保存", ""), "d.zqp");
    EXPECT_EQ(Cwd(), data + "/Models/Sub");
    EXPECT_EQ(std::string(LibData.DialogFolder), data + "/Models");
    // Over an existing file it asks first: "No" gives nothing, "Yes" the name.
    Win_ScriptAnswerPush("a.zqp");
    Win_ScriptAnswerPush("No");
    EXPECT_STREQ(ZQ.FileSaveDialog(nullptr, "zqp", "保存", ""), "");
    Win_ScriptAnswerPush("a.zqp");
    Win_ScriptAnswerPush("Yes");
    EXPECT_STREQ(ZQ.FileSaveDialog(nullptr, "zqp", "保存", ""), "a.zqp");
    EXPECT_NE(std::find(g_sink.begin(), g_sink.end(),
                        "MessageBox [保存] a.zqp は既に存在します。\n上書きしますか? -> No (scripted)"),
              g_sink.end());
}

TEST_F(DialogTest, MultipleSelectionGivesTheFolderAndTheNames) {
    ZQ.FileDialogFolderSet((data + "/Models").c_str());
    Win_ScriptAnswerPush("a.zqp|b");
    const char* r = ZQ.FileOpenDialogMulti(nullptr, "zqp", "複数", "");
    std::string folder = r;
    EXPECT_EQ(folder, data + "/Models");
    const char* first = r + folder.size() + 1;
    EXPECT_STREQ(first, "a.zqp");
    const char* second = first + std::strlen(first) + 1;
    EXPECT_STREQ(second, "b.zqp");
    EXPECT_EQ(second[std::strlen(second) + 1], 0);   // the list's end
    EXPECT_EQ(std::string(LibData.DialogFolder), data + "/Models");
    // One file: its full path followed by two NULs.
    Win_ScriptAnswerPush("Sub/c.zqp");
    r = ZQ.FileOpenDialogMulti(nullptr, "zqp", "複数", "");
    EXPECT_EQ(std::string(r), data + "/Models/Sub/c.zqp");
    EXPECT_EQ(r[std::strlen(r) + 1], 0);
    EXPECT_EQ(std::string(LibData.DialogFolder), data + "/Models");
}

TEST_F(DialogTest, FilterListAndFolderDialog) {
    std::string filter = std::string("Text (*.txt)") + '\0' + "*.txt" + '\0' + "All (*.*)" + '\0' + "*.*" + '\0' + '\0';
    Win_ScriptAnswerPush("Other/notes");
    EXPECT_STREQ(ZQ.FileOpenDialogFilter(nullptr, filter.c_str(), "開く", ""), "notes");   // no default extension
    char path[256];
    std::memset(path, 'x', sizeof path);
    Win_ScriptAnswerPush("..\\models");
    EXPECT_TRUE(ZQ.FolderSelectDialog(path));
    EXPECT_EQ(std::string(path), data + "/Models");
    EXPECT_EQ(Cwd(), data + "/Other");   // the folder dialog changes no folder
    std::memset(path, 'x', sizeof path);
    EXPECT_FALSE(ZQ.FolderSelectDialog(path));   // nothing queued: cancel, the path cleared
    EXPECT_EQ(path[0], 0);
    EXPECT_EQ(g_sink.back(), "FolderSelectDialog [フォルダを選択して下さい] -> Cancel (default)");
}

TEST_F(DialogTest, AFolderLongerThanTheBufferIsCutAtACharacterBoundary) {
    std::string deep = data;
    while (deep.size() < 300) deep += "/フォルダ";   // 13 bytes a level
    std::filesystem::create_directories(deep);
    char path[256];
    Win_ScriptAnswerPush(deep.c_str());
    EXPECT_TRUE(ZQ.FolderSelectDialog(path));
    size_t n = std::strlen(path);
    EXPECT_LE(n, 255u);
    EXPECT_EQ(std::string(path), deep.substr(0, n));
    EXPECT_GT(n, 240u);
    EXPECT_NE((unsigned char)deep[n] & 0xC0, 0x80);   // cut before a character, not inside one
    auto lines = testapp::LogLines();
    EXPECT_EQ(lines.back().rfind("FolderSelectDialog: the name is longer than 255 bytes and was cut", 0), 0u);
}

}  // namespace
