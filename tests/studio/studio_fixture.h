// A fixture for the studio shell's tests: the shell's state back to a fresh start, and every mode's
// hooks replaced by recorders that note "<mode>:<hook>[:<value>]" in call order.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/shell/modes.h"
#include "studio/shell/studio.h"

namespace studiotest {
extern std::vector<std::string> Calls;
void HooksRecord();
}  // namespace studiotest

class StudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The library started on a folder of its own (a main window, a device, the fake clock), for tests that
// render, draw the interface or click through it.
class StudioLibTest : public StudioTest {
protected:
    std::string folder;
    void SetUp() override;
    void TearDown() override;
};

// The 3D model editor in `subMode` on one fresh slot (every model released, the undo history and the
// selection buffers ready), before the sub-mode is entered.
void Model3EditorFresh(int subMode);
// The first undo step of slot 0, as start-up records it.
void Model3EditorFirstStep();
// Frees what a 3D model editor test leaves (texture pixels, undo histories, slots) and returns to mode 0;
// the test leaves its sub-mode and closes its windows first.
void Model3EditorEnd();
