// Scripted runs (ZQ_INPUT) of both programs: the exit codes of a malformed script and of a line that
// cannot act, a studio run driven through the mode selector with its trace, and a game run that gives
// the same screenshot and trace twice.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/programs/program_run.h"

using namespace progrun;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

// Runs a program on a script; its trace into `trace`, its stderr into `err`; the exit code.
int ScriptRun(const char* program, const std::string& script, std::string* trace = nullptr, std::string* err = nullptr,
              const std::string& args = "") {
    std::string scriptPath = TempPath(std::string(program) + "_script.txt");
    std::string tracePath = TempPath(std::string(program) + "_trace.txt");
    FileWrite(scriptPath, script);
    std::remove(tracePath.c_str());
    int code = ProgramRun(program, "ZQ_INPUT='" + scriptPath + "' ZQ_TRACE='" + tracePath + "'", args, err);
    if (trace) *trace = FileRead(tracePath);
    std::remove(scriptPath.c_str());
    std::remove(tracePath.c_str());
    return code;
}

TEST(ScriptedRun, AMalformedLineStopsBeforeTheFirstPassWithItsLineNumber) {
    std::string trace, err;
    EXPECT_EQ(ScriptRun("Vant", "# a comment\n1 key down A\n2 key down NOSUCHKEY\n3 end\n", &trace, &err), 2);
    EXPECT_NE(err.find("ZQ_INPUT: line 3: unknown key \"NOSUCHKEY\""), std::string::npos) << err;
    EXPECT_EQ(trace, "");   // no pass ran
    EXPECT_EQ(ProgramRun("Ostrel", "ZQ_INPUT=/nonexistent/script.txt"), 2);
}

// A line whose dialog or control is missing, or whose control is disabled for a click, ends the run when
// it acts: exit 3 with its line number, after the passes before it ran.
TEST(ScriptedRun, ALineThatCannotActEndsTheRunWithExitCode3) {
    struct Case { const char* line; const char* message; };
    const Case cases[] = {
        {"click NO_SUCH_DLG 1100", "line 2: no dialog NO_SUCH_DLG"},
        {"click EDIT_DLG 4242", "line 2: dialog EDIT_DLG has no control 4242"},
        {"click EDIT_DLG 1115", "line 2: control 1115 of EDIT_DLG is disabled"},
        {"select EDIT_DLG 1100 0", "line 2: control 1100 of EDIT_DLG has no item 0"},
    };
    for (const Case& c : cases) {
        std::string trace, err;
        EXPECT_EQ(ScriptRun("Ostrel", std::string("2 click EDIT_DLG 1110\n5 ") + c.line + "\n9 end\n", &trace, &err), 3)
            << c.line;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // The line before it acted; the run ended at the failing line, not at the script's end.
        EXPECT_NE(trace.find("mode 12 sub-mode 15"), std::string::npos) << trace;
        std::vector<std::string> lines = Lines(trace);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("pass 6: end ", 0), 0u) << lines.back();
    }
}

// The selector reached with the mouse as a user would, by a control click, and by a message to the
// handler of a box the resource disables (the layout mode); O pressed in the 3D model mode; the trace
// has every mode change and the final state.
TEST(ScriptedRun, TheStudioSwitchesModesThroughTheSelectorAndTracesThem) {
    std::string shot = TempPath("studio_script.bmp");
    std::remove(shot.c_str());
    std::string script =
        "3 mouse move 17 107     # the selector's 3D model box\n"
        "4 mouse down left 17 107\n"
        "5 mouse up left 17 107\n"
        "12 key down O\n"
        "13 key up O\n"
        "20 shot " + shot + "\n"
        "21 click EDIT_DLG 1109\n"
        "25 post EDIT_DLG 1115   # sent at once\n"
        "30 end\n";
    std::string trace, err;
    EXPECT_EQ(ScriptRun("Ostrel", script, &trace, &err), 0) << err;
    std::vector<std::string> lines = Lines(trace);
    ASSERT_EQ(lines.size(), 5u) << trace;
    EXPECT_EQ(lines[0], "pass 1: mode 0 sub-mode 0");
    EXPECT_EQ(lines[1].substr(lines[1].find(':')), ": mode 12 sub-mode 15");
    EXPECT_EQ(lines[2], "pass 22: mode 4 sub-mode 5");
    EXPECT_EQ(lines[3], "pass 25: mode 3 sub-mode 3");
    EXPECT_EQ(lines[4], "pass 31: end mode 3 sub-mode 3");
    // The shot shows the interface: the selector, whose 3D model box is checked (a blue mark).
    Bmp bmp;
    ASSERT_TRUE(BmpRead(shot, &bmp));
    EXPECT_GT(LightPixels(bmp, 0, 60, 140, 480), 20000);
    int blue = 0;
    for (int y = 97; y < 118; ++y)
        for (int x = 6; x < 28; ++x)
            if (bmp.At(x, y)[0] > 150 && bmp.At(x, y)[2] < 120) ++blue;
    EXPECT_GT(blue, 10);
    std::remove(shot.c_str());
}

TEST(ScriptedRun, TwoGameRunsOfOneScriptGiveTheSameFramesAndTrace) {
    std::string shots[2], traces[2];
    for (int i = 0; i < 2; ++i) {
        std::string shot = TempPath("game_script.bmp");
        std::remove(shot.c_str());
        std::string script =
            "2 mouse down left 640 360\n"
            "3 mouse up left 640 360\n"
            "5 key down W\n"
            "9 wheel -120\n"
            "20 look 30 -10\n"
            "25 key up W\n"
            "30 key down SPACE\n"
            "31 key up SPACE\n"
            "60 shot " + shot + "\n"
            "61 end\n";
        EXPECT_EQ(ScriptRun("Vant", script, &traces[i]), 0);
        shots[i] = FileRead(shot);
        std::remove(shot.c_str());
    }
    EXPECT_GT(shots[0].size(), (size_t)1280 * 720 * 3);
    EXPECT_TRUE(shots[0] == shots[1]);
    EXPECT_EQ(traces[0], traces[1]);
    std::vector<std::string> lines = Lines(traces[0]);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back().rfind("pass 62: end scene ", 0), 0u) << lines.back();
}

}  // namespace
