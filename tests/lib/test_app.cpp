// The recording test program and the library fixture.
#include "tests/lib/test_app.h"

#include "tests/support/library_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "lib/core/shell.h"
#include "lib/core/sound.h"
#include "lib/model/model3.h"
#include "lib/draw/light.h"
#include "platform/gfxx/image_file.h"
#include "platform/win/clock.h"

// Plays the program's side of the library for the tests: each hook appends its name to the shared
// Calls list, and all but the scene hook then run an optional action the test has set. The fixture
// wraps each test in a shutdown, a start in a new temporary folder, and a second shutdown before
// that folder is deleted. Calls and actions are globals, so they last until Reset.
const char* AppTitle = "ZQ Test 1.0";

namespace testapp {
std::vector<std::string> Calls;
std::function<void()> OnFrame;
std::function<void()> OnOverlay;
std::function<void(unsigned, WinParam, WinLong)> OnWndMsg;

void Reset() {
    Calls.clear();
    OnFrame = nullptr;
    OnOverlay = nullptr;
    OnWndMsg = nullptr;
}

int Count(const std::string& name) {
    int n = 0;
    for (auto& c : Calls) n += c == name;
    return n;
}

std::string ProgramFolderMake(bool withData) {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char tmpl[] = "/tmp/zqtest_XXXXXX";
    std::string folder = mkdtemp(tmpl);
    if (withData) {
        std::filesystem::create_directories(folder + "/Data/System");
        std::vector<uint8_t> white(8 * 8 * 4, 255);
        Gfxx_BmpSave((folder + "/Data/System/tex_null.bmp").c_str(), white.data(), 8, 8);
    }
    return folder;
}

void FolderRemove(const std::string& path) {
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void LibraryShutdown() {
    LibrarySessionEnd();
    // Last, so calls recorded while the session ends are dropped too.
    Reset();
}

bool LibraryStart(std::string* folder, bool logWindow) {
    *folder = ProgramFolderMake(true);
    // Set before LibInit so that start-up already sees the new folder.
    Win_ProgramPathOverride((*folder + "/ZQTest").c_str());
    if (logWindow) ZQ.LogWin_Create();
    return ZQ.LibInit(nullptr);
}

std::vector<std::string> LogLines() {
    std::vector<std::string> out;
    for (int i = 0; i < LogWin_LineCount(); ++i) out.emplace_back(LogWin_LineGet(i));
    return out;
}
}  // namespace testapp

void Library::App_Frame() {
    testapp::Calls.emplace_back("Frame");
    if (testapp::OnFrame) testapp::OnFrame();
}
void Library::App_SceneDraw() { testapp::Calls.emplace_back("SceneDraw"); }
void Library::App_OverlayDraw() {
    testapp::Calls.emplace_back("OverlayDraw");
    if (testapp::OnOverlay) testapp::OnOverlay();
}
int App_WndMsg(WinHandle, unsigned message, WinParam wParam, WinLong lParam) {
    char name[32];
    // Padded to at least four digits: message 0x10 is recorded as "WndMsg:0010".
    std::snprintf(name, sizeof name, "WndMsg:%04X", message);
    testapp::Calls.emplace_back(name);
    if (testapp::OnWndMsg) testapp::OnWndMsg(message, wParam, lParam);
    return 0;
}

void LibTest::SetUp() {
    // Clears what a test without this fixture may have left running.
    testapp::LibraryShutdown();
    ASSERT_TRUE(testapp::LibraryStart(&folder));
}

void LibTest::TearDown() {
    testapp::LibraryShutdown();
    testapp::FolderRemove(folder);
}
