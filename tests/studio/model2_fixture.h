// A fixture for the 2D model editor's tests: the library started, the editor's real hooks in place, the
// 2D model mode entered in a chosen sub-mode, and the message boxes the editor shows collected.
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/core/library.h"
#include "platform/win/dialog.h"
#include "studio/model_edit/model2_edit.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/views.h"
#include "tests/studio/studio_fixture.h"

namespace model2test {
inline std::vector<std::string> Boxes;
inline void Sink(const char* line) { Boxes.emplace_back(line ? line : ""); }
// True when a message box with exactly this text was reported.
inline bool BoxShown(const std::string& text) {
    for (const std::string& b : Boxes)
        if (b.find("] " + text + " ->") != std::string::npos) return true;
    return false;
}
inline std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
// A 2 x 2 24-bit BMP.
inline void TinyBmpWrite(const std::string& path) {
    const unsigned char bmp[70] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0,
                                   0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    std::ofstream(path, std::ios::binary).write((const char*)bmp, sizeof bmp);
}
}  // namespace model2test

class Model2EditTest : public StudioLibTest {
protected:
    void SetUp() override {
        StudioLibTest::SetUp();
        Mode_HooksReset();
        model2test::Boxes.clear();
        Win_ReportSinkSet(model2test::Sink);
        Model2_FreeAll();
        Obj2_FreeAll();
        Edit2D_Obj2Id = -1;
        ModelEdit_CurrentGroup = 0;
        ModelEdit_SelectedBone = 0;
        ModelTool = 1;
        ModelFaceMode = 1;
        for (int s = 0; s < kEditModeCount; ++s) {
            EditViewCount[s] = 1;
            ZQ.EditViews[s][0].used = 1;
            ZQ.EditViews[s][0].window = Win_MainWindow();
        }
    }
    void TearDown() override {
        if (ZQ.EditMode == 4) Edit2D_Leave();
        Win_ReportSinkSet(nullptr);
        Model2_FreeAll();
        Obj2_FreeAll();
        StudioLibTest::TearDown();
    }
    void Enter(int subMode) {
        ZQ.EditMode = 4;
        ZQ.EditSubMode = subMode;
        Edit2D_Enter();
    }
    static void Pump() {
        WinMsg m;
        while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
    }
    // What a click on the control posts to its dialog, handled.
    static bool Click(const char* dialog, int control) {
        WinHandle d = Dlg_FindByResource(dialog);
        bool ok = d && Dlg_ItemClick(d, control);
        Pump();
        return ok;
    }
    static bool Select(const char* dialog, int control, int index) {
        bool ok = Dlg_ItemSelect(Dlg_FindByResource(dialog), control, index);
        Pump();
        return ok;
    }
    static void Text(const char* dialog, int control, const char* text) {
        Dlg_ItemTextSet(Dlg_FindByResource(dialog), control, text);
    }
    static bool Open(const char* dialog) { return Dlg_FindByResource(dialog) != nullptr; }
    std::string Path(const char* name) const { return folder + "/" + name; }
};
