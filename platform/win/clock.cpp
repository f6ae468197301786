// Performance counter and system time over std::chrono, with a replaceable clock for tests.
#include "platform/win/clock.h"
#include <chrono>
#include <thread>

namespace {

int64_t RealCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}
int64_t RealFrequency() { return 1000000000LL; }
// The cast keeps the low 32 bits, so the value wraps after about 49.7 days.
uint32_t RealTimeMs() { return (uint32_t)(RealCounter() / 1000000LL); }
void RealSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

const PlatClock kRealClock = {RealCounter, RealFrequency, RealTimeMs, RealSleep};
PlatClock g_clock = kRealClock;

// Fake clock state: nanoseconds since an arbitrary origin.
int64_t g_fakeNs = 0;
int g_fakeSlept = 0;
int64_t FakeCounter() { return g_fakeNs; }
uint32_t FakeTimeMs() { return (uint32_t)(g_fakeNs / 1000000LL); }
// Sleeping moves the fake time instead of waiting, so a loop that sleeps until a deadline still
// gets there.
void FakeSleep(int ms) { g_fakeSlept += ms; g_fakeNs += (int64_t)ms * 1000000LL; }

}  // namespace

int64_t Plat_CounterGet() { return g_clock.counter(); }
int64_t Plat_CounterFrequency() { return g_clock.frequency(); }
uint32_t Plat_TimeMsGet() { return g_clock.timeMs(); }
void Plat_Sleep(int ms) { g_clock.sleep(ms); }
void Plat_TimerResolutionSet(int) {}

// The struct is copied, so the caller's may be a local, as in Plat_FakeClockInstall.
void Plat_ClockReplace(const PlatClock* clock) { g_clock = clock ? *clock : kRealClock; }

void Plat_FakeClockInstall(double startSeconds) {
    g_fakeNs = (int64_t)(startSeconds * 1e9);
    g_fakeSlept = 0;
    // The real frequency fits because the fake counter is in nanoseconds too.
    PlatClock c = {FakeCounter, RealFrequency, FakeTimeMs, FakeSleep};
    Plat_ClockReplace(&c);
}
// The cast truncates towards zero, so half a nanosecond is added away from zero to round: 1/60 s
// moves the clock 16666667 ns, not 16666666.
void Plat_FakeClockAdvance(double seconds) { g_fakeNs += (int64_t)(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5)); }
double Plat_FakeClockNow() { return (double)g_fakeNs / 1e9; }
int Plat_FakeClockSleptMs() { return g_fakeSlept; }
