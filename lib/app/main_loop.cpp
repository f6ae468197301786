// The fixed-step main loop, frame timing switches, key ageing, the fade, pause and the frame rate.
#include "lib/core/library.h"
#include "lib/core/run.h"
#include "lib/core/shell.h"
#include "lib/core/capture.h"
#include "lib/draw/light.h"
#include "lib/scene/animation.h"
#include "lib/scene/model2.h"
#include "lib/scene/obj2.h"
#include "lib/model/motion.h"
#include "lib/model/obj3.h"
#include "platform/win/clock.h"

// ---- state ----
float StepAccumulator = 0;
// The step of the latest pass in ticks, stored before the accumulator is clamped, so it can be
// below 1 or above 5.
float FrameStep = 0;

namespace {
int g_objectUpdateStop = 0;
int g_active = 1;
int g_fpsFrames = 0;
float g_fpsLast = 0;
float g_fps = 0;
int g_fpsInt = 0;
bool g_skipMarkRunning = false;
uint32_t g_skipMark = 0;
int64_t g_counterStart = 0;
int64_t g_counterFreq = 1;

// Seconds since g_counterStart. Divides by g_counterFreq, which MainLoop therefore sets to 1 if
// the platform reports zero or less.
double SecondsNow() {
    return (double)(Plat_CounterGet() - g_counterStart) / (double)g_counterFreq;
}
}  // namespace

// ---- public functions ----
void MainLoop_TestReset() {
    StepAccumulator = 0;
    FrameStep = 0;
    g_objectUpdateStop = 0;
    g_active = 1;
    g_fpsFrames = 0;
    g_fpsLast = 0;
    g_fps = 0;
    g_fpsInt = 0;
    g_skipMarkRunning = false;
    g_counterStart = Plat_CounterGet();
    g_counterFreq = Plat_CounterFrequency();
}

// Runs until WM_QUIT is taken from the queue. Messages come first: an idle pass is made only once
// the queue is empty, so waiting key and mouse input is already stored when the program's frame
// reads it.
void Library::MainLoop() {
    WinMsg msg{};
    bool got = Win_MessagePeek(&msg, false);
    g_counterFreq = Plat_CounterFrequency();
    if (g_counterFreq <= 0) g_counterFreq = 1;
    g_counterStart = Plat_CounterGet();
    LibData.Delta = LibData.UpdateSeconds = LibData.RenderSeconds = 0;
    if (got && msg.message == WM_QUIT) return;
    msg.message = WM_NULL;
    while (msg.message != WM_QUIT) {
        bool taken;
        if (g_active) {
            taken = Win_MessagePeek(&msg, true);
        } else {
            // While paused the loop waits for the next message instead of polling. Passes resume
            // after a message handler brings the pause count back to 0.
            Win_MessageGet(&msg);
            taken = true;
        }
        if (taken) {
            Win_MessageTranslate(&msg);
            Win_MessageDispatch(&msg);
            continue;
        }
        MainLoop_IdlePass();
    }
}

void Library::MainLoop_IdlePass() {
    // Slows the loop to about ten passes a second while the device is lost, since there is nothing
    // to draw until it returns.
    if (Shell.DeviceLost) Plat_Sleep(100);
    if (!g_active) return;
    double now = SecondsNow();
    if (LibData.FrameRestart) {
        LibData.FrameRestart = 0;
        LibData.PrevTime = LibData.Now = now;
        LibData.Delta = 0;
    }
    double t0 = now;
    // Ticks that passed during the previous pass: at a rate of 60, 0.05 seconds gives 3.
    float factor = (float)LibData.TickRate * (float)LibData.Delta;
    if (RenderKind == 11) {
        int rate = AVI_CaptureRateGet();
        // During a video capture the step follows the capture rate, not the clock, so slow
        // encoding doesn't change the motion. At 30 frames a second each pass gives 2 ticks; an
        // invalid rate counts as 60.
        factor = 60.0f / (float)(rate > 0 ? rate : 60);
    }
    ObjectUpdateStopSet(0);
    float step = LibData.VariableStep ? LibData.Step * factor : LibData.Step;
    FrameStep = step;
    StepAccumulator += step;
    Model3_RenderPoll();
    // Each pass runs at least one tick and at most five. A sum of 0.9 is raised to 1, and a stall
    // worth 10 ticks is cut to 5, so a long delay doesn't cause a burst of catching up.
    if (StepAccumulator < 1.0f) StepAccumulator = 1.0f;
    else if (StepAccumulator >= 5.0f) StepAccumulator = 5.0f;
    // Whole ticks are run and the fraction is kept: 2.7 runs two and leaves 0.7 for the next pass.
    // Keys age after App_Frame, so a new press reads as 1 in one tick only, even when several run
    // in a pass.
    while (StepAccumulator >= 1.0f) {
        StepAccumulator -= 1.0f;
        App_Frame();
        Animation_AdvanceAll();
        Fade_Step();
        Screen_BrightnessSet(FadeLevel);
        KeyStateAge();
        Model3_LoaderPump();
    }
    // These updates run once a pass, after all its ticks, and not once a tick.
    Obj2_KeyUpdateAll();
    Model2_UpdateAll();
    Obj3_UpdateAll();
    Model3_Update();
    double afterUpdates = SecondsNow();
    LibData.UpdateSeconds = afterUpdates - t0;
    FrameDraw();
    LibData.RenderSeconds = SecondsNow() - afterUpdates;
    // Marked objects go only after drawing, so they are still present while this frame is built.
    Obj2_DeleteMarked();
    LibData.Now = SecondsNow();
    // Covers the whole pass, drawing and presenting included, and feeds the next pass's step.
    LibData.Delta = LibData.Now - LibData.PrevTime;
    LibData.PrevTime = LibData.Now;
    Run_PassEnd();
}

void Library::FrameDraw() {
    float t = (float)Plat_TimeMsGet() / 1000.0f;
    ++g_fpsFrames;
    // The rate is averaged over a little more than a second: 61 frames in 1.02 seconds give 59.8,
    // which FpsGet returns as 59.
    if (t - g_fpsLast > 1.0f) {
        g_fps = (float)g_fpsFrames / (t - g_fpsLast);
        g_fpsInt = (int)g_fps;
        g_fpsFrames = 0;
        g_fpsLast = t;
    }
    LibData.Shell_RenderPresent();
    if (g_skipMarkRunning) {
        (void)(Plat_TimeMsGet() - g_skipMark);   // measured but read by nobody
        g_skipMarkRunning = false;
    }
}

void Library::FrameTimeReset() { LibData.FrameRestart = 1; }

// KeyTrigger goes from 1 (just pressed) to 2 (held), and from 3 (just released) to 0. The message
// handler writes 1 only over a 0, so key repeat doesn't make a held key look newly pressed.
void Library::KeyStateAge() {
    for (int& k : KeyTrigger) {
        if (k == 1) k = 2;
        else if (k == 3) k = 0;
    }
}

void TickRateSet(int ticksPerSecond) { LibData.TickRate = ticksPerSecond; }
int TickRateGet() { return LibData.TickRate; }
void VariableStepSet(bool on) { LibData.VariableStep = on ? 1 : 0; }
bool VariableStepGet() { return LibData.VariableStep != 0; }
void StepSet(float step) { LibData.Step = step; }
float StepGet() { return LibData.Step; }
void TimingFlagSet(bool on) { LibData.TimingFlag = on ? 1 : 0; }
bool TimingFlagGet() { return LibData.TimingFlag != 0; }

void FadeSpeedSet(float speed) { ZQ.FadeSpeed = speed; }
// Takes the speed as a positive number and negates it: 0.03 lowers the level by 0.03 a tick.
void FadeOutStart(float speed) { ZQ.FadeSpeed = -speed; }
void FadeSet(float level) {
    ZQ.FadeLevel = level;
    ZQ.FadeSpeed = 0;
}

// Stops at either end by clamping the level and clearing the speed, so the level stays within 0
// and 1.
void Fade_Step() {
    ZQ.FadeLevel += ZQ.FadeSpeed;
    if (ZQ.FadeLevel < 0) {
        ZQ.FadeLevel = 0;
        ZQ.FadeSpeed = 0;
    } else if (ZQ.FadeLevel > 1) {
        ZQ.FadeLevel = 1;
        ZQ.FadeSpeed = 0;
    }
}

// Pauses nest, so every Pause(true) needs its Pause(false). The timer stops on the first and
// starts again when the last is undone, and only if frames are moving.
void Pause(bool pause) {
    LibData.PauseCount += pause ? 1 : -1;
    g_active = LibData.PauseCount == 0 ? 1 : 0;
    if (pause && LibData.PauseCount == 1 && Shell.FrameMoving) Shell_Timer(TIMER_STOP);
    if (!pause && LibData.PauseCount == 0 && Shell.FrameMoving) Shell_Timer(TIMER_START);
}

int ActiveGet() { return g_active; }
void ObjectUpdateStopSet(int stop) { g_objectUpdateStop = stop; }
int ObjectUpdateStopGet() { return g_objectUpdateStop; }
bool ObjectUpdateEnabled() { return g_objectUpdateStop == 0; }
int FpsGet() { return g_fpsInt; }
double UpdateSecondsGet() { return LibData.UpdateSeconds; }
double RenderSecondsGet() { return LibData.RenderSeconds; }

// Takes whole frames of 16.666 ms off the caller's value and returns how many. It counts at least
// one: 40 gives 2 and leaves 6.668, while 10 gives 1 and leaves -6.666. A null pointer only sets
// the time mark.
int FrameSkipCount(double* milliseconds) {
    if (!g_skipMarkRunning) {
        g_skipMark = Plat_TimeMsGet();
        g_skipMarkRunning = true;
    }
    if (!milliseconds) return 0;
    int n = 0;
    do {
        *milliseconds -= 16.666;
        ++n;
    } while (*milliseconds >= 16.666);
    return n;
}
