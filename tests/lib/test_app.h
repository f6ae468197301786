// A small program of the tests' own: the four hooks and the title text, recording every call, and a
// fixture that starts the library in a temporary program folder and shuts it down afterwards.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/core/library.h"

namespace testapp {

// Every hook call in order: "Frame", "SceneDraw", "OverlayDraw", "WndMsg:<message hex>".
extern std::vector<std::string> Calls;
// Optional actions run inside the hooks (cleared by Reset).
extern std::function<void()> OnFrame;
extern std::function<void()> OnOverlay;
extern std::function<void(unsigned, WinParam, WinLong)> OnWndMsg;

void Reset();
int Count(const std::string& name);

// A temporary program folder with Data/System/tex_null.bmp (unless `withData` is false).
std::string ProgramFolderMake(bool withData = true);
void FolderRemove(const std::string& path);

// Brings every global back to its static-initialisation state; closes a window left open.
void LibraryShutdown();
// Starts the library as a program would (log window first when `logWindow`), in a new program folder.
bool LibraryStart(std::string* folder, bool logWindow = true);

// The log window's lines.
std::vector<std::string> LogLines();

}  // namespace testapp

// Starts the library before each test and shuts it down after.
class LibTest : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override;
    void TearDown() override;
};
