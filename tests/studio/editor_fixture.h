// A fixture for tests that drive a real editor: the library started (StudioLibTest) with the editors'
// own hooks, the message boxes and dialogs the run shows captured, and the user's clicks and picks on a
// dialog's controls followed by the dialog's answer to them.
#pragma once
#include <string>
#include <vector>

#include "platform/win/dialog.h"
#include "studio/shell/modes.h"
#include "tests/studio/studio_fixture.h"

class EditorTest : public StudioLibTest {
protected:
    static std::vector<std::string>& Reports() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Report(const char* line) { Reports().emplace_back(line); }
    static bool Reported(const std::string& text) {
        for (const std::string& l : Reports())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    void SetUp() override {
        StudioLibTest::SetUp();
        Mode_HooksReset();
        Reports().clear();
        Win_ReportSinkSet(Report);
    }
    void TearDown() override {
        Mode_Leave();
        ZQ.EditMode = ZQ.EditSubMode = 0;
        Win_ReportSinkSet(nullptr);
        StudioLibTest::TearDown();
    }
    static WinLong At(int x, int y) { return Win_MakeLong(x, y); }
    static void Pump() {
        WinMsg m;
        while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
    }
    static bool Click(WinHandle dialog, int id) {
        bool ok = Dlg_ItemClick(dialog, id);
        Pump();
        return ok;
    }
    static bool Select(WinHandle dialog, int id, int index) {
        bool ok = Dlg_ItemSelect(dialog, id, index);
        Pump();
        return ok;
    }
};
