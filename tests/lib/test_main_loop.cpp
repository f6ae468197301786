// The main loop's step rules under a scripted clock, and the hook order of one pass.
#include <cmath>

#include "lib/core/shell.h"
#include "tests/lib/test_app.h"
#include "platform/win/clock.h"

namespace {

// The loop without a device: steps and hooks run, frames draw nothing.
class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::LibraryShutdown();
        Plat_FakeClockInstall(100.0);
        MainLoop_TestReset();
    }
    void TearDown() override { testapp::LibraryShutdown(); }

    // Runs one idle pass and returns how many update steps it ran.
    int Pass() {
        int before = testapp::Count("Frame");
        ZQ.MainLoop_IdlePass();
        return testapp::Count("Frame") - before;
    }
    // Makes the next pass see `ticks` ticks of elapsed time: the time is measured between the ends of passes.
    int PassAfterTicks(double ticks) {
        Plat_FakeClockAdvance(ticks / 60.0);
        Pass();                 // this pass ends `ticks` after the previous one
        return Pass();          // and this one runs them
    }
};

TEST_F(LoopTest, StepRulesFollowTheElapsedTicks) {
    struct Case {
        const char* name;
        double ticks;
        int steps;
        float carry;
    } cases[] = {
        {"a pass shorter than one tick", 0.3, 1, 0.0f},
        {"4.7 ticks", 4.7, 4, 0.7f},
        {"12 ticks are clamped to five", 12.0, 5, 0.0f},
        {"exactly one tick", 1.0, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQ.FrameTimeReset();
        EXPECT_EQ(Pass(), 1);      // a restarted pass adds a step of 0
        StepAccumulator = 0;
        EXPECT_EQ(PassAfterTicks(c.ticks), c.steps);
        EXPECT_NEAR(StepAccumulator, c.carry, 1e-3);
    }
}

TEST_F(LoopTest, AfterFrameTimeResetOnePassRunsExactlyOneStep) {
    Pass();
    Plat_FakeClockAdvance(3.0 / 60);
    Pass();
    ZQ.FrameTimeReset();
    EXPECT_EQ(Pass(), 1);
    EXPECT_FLOAT_EQ(FrameStep, 0.0f);
}

TEST_F(LoopTest, FixedStepRunsOneStepPerPassWhateverTheTime) {
    VariableStepSet(false);
    Pass();
    for (double ticks : {0.1, 3.0, 20.0}) {
        Plat_FakeClockAdvance(ticks / 60.0);
        EXPECT_EQ(Pass(), 1);
        EXPECT_FLOAT_EQ(FrameStep, 1.0f);
    }
}

TEST_F(LoopTest, CaptureAt30FramesPerSecondRunsTwoStepsPerFrame) {
    ZQ.RenderKind = 11;
    Pass();
    StepAccumulator = 0;
    EXPECT_EQ(Pass(), 2);
    EXPECT_EQ(Pass(), 2);
}

TEST_F(LoopTest, FadeOutFromFullReachesZeroAfterTwentyStepsAndStops) {
    VariableStepSet(false);
    FadeSet(1.0f);
    FadeOutStart(0.05f);
    for (int i = 0; i < 19; ++i) Pass();
    EXPECT_GT(ZQ.FadeLevel, 0.0f);
    Pass();
    EXPECT_NEAR(ZQ.FadeLevel, 0.0f, 1e-5);
    Pass();
    EXPECT_EQ(ZQ.FadeLevel, 0.0f);
    EXPECT_EQ(ZQ.FadeSpeed, 0.0f);
}

TEST_F(LoopTest, KeyPressedAndReleasedBetweenPassesReadsReleasedInTheStep) {
    VariableStepSet(false);
    const int k = 'A';
    std::vector<int> seen;
    testapp::OnFrame = [&] { seen.push_back(ZQ.KeyTrigger[k]); };
    LibData.Lib_MsgProc(nullptr, WM_KEYDOWN, k, 0);
    EXPECT_EQ(ZQ.KeyTrigger[k], 1);
    LibData.Lib_MsgProc(nullptr, WM_KEYUP, k, 0);
    Pass();
    Pass();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 3);
    EXPECT_EQ(seen[1], 0);
}

TEST_F(LoopTest, KeyHeldAgesFromPressedToHeld) {
    VariableStepSet(false);
    const int k = VK_SPACE;
    std::vector<int> seen;
    testapp::OnFrame = [&] { seen.push_back(ZQ.KeyTrigger[k]); };
    LibData.Lib_MsgProc(nullptr, WM_KEYDOWN, k, 0);
    Pass();
    LibData.Lib_MsgProc(nullptr, WM_KEYDOWN, k, 1 << 30);   // auto-repeat
    Pass();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(LoopTest, PausedLoopRunsNoSteps) {
    Pause(true);
    EXPECT_EQ(ActiveGet(), 0);
    EXPECT_EQ(Pass(), 0);
    Pause(false);
    EXPECT_EQ(ActiveGet(), 1);
    EXPECT_EQ(Pass(), 1);
}

// One pass of the real loop: messages first, then App_Frame per step with the per-step work after
// each, then the frame with the scene and overlay hooks.
TEST_F(LibTest, HookOrderOfOnePass) {
    Plat_FakeClockInstall(50.0);
    VariableStepSet(false);
    StepSet(2.0f);
    WinHandle main = Win_MainWindow();
    ASSERT_NE(main, nullptr);
    std::vector<float> fadeSeen;
    std::vector<int> keySeen;
    WinMsg pending;
    while (Win_MessagePeek(&pending, true)) Win_MessageDispatch(&pending);
    testapp::Reset();
    testapp::OnFrame = [&] {
        fadeSeen.push_back(ZQ.FadeLevel);
        keySeen.push_back(ZQ.KeyTrigger['Q']);
    };
    testapp::OnOverlay = [&] {
        Plat_FakeClockAdvance(1.0 / 60);
        Win_MessagePost(Win_MainWindow(), WM_CLOSE, 0, 0);
    };
    Win_SynthEvent(WSYN_KEYDOWN, 20 /* Q */, 0, 0);
    ZQ.FadeLevel = 0;
    ZQ.FadeSpeed = 0.03f;
    ZQ.MainLoop();
    std::vector<std::string> expect = {"WndMsg:0100", "Frame", "Frame", "SceneDraw", "OverlayDraw", "WndMsg:0010"};
    // WM_DESTROY follows the close; the lines that matter come first.
    ASSERT_GE(testapp::Calls.size(), expect.size());
    EXPECT_EQ(std::vector<std::string>(testapp::Calls.begin(), testapp::Calls.begin() + 6), expect);
    ASSERT_EQ(fadeSeen.size(), 2u);
    EXPECT_FLOAT_EQ(fadeSeen[0], 0.0f);          // the fade runs after App_Frame
    EXPECT_NEAR(fadeSeen[1], 0.03f, 1e-6);
    EXPECT_EQ(keySeen, (std::vector<int>{1, 2})); // keys age after App_Frame
    EXPECT_EQ(Win_MainWindow(), nullptr);
}

}  // namespace
