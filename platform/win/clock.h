// Time for the library: a performance counter, a millisecond system clock and sleeping.
// Tests replace the whole clock with one of their own so the loop's timing is scripted.
#pragma once
#include <cstdint>

struct PlatClock {
    int64_t (*counter)();        // ticks of the performance counter
    int64_t (*frequency)();      // ticks per second
    uint32_t (*timeMs)();        // system time in milliseconds (wraps)
    void (*sleep)(int ms);       // give up the processor for a while
};

int64_t  Plat_CounterGet();
int64_t  Plat_CounterFrequency();
uint32_t Plat_TimeMsGet();
void     Plat_Sleep(int ms);
void     Plat_TimerResolutionSet(int ms);   // nothing to do here; kept for the start-up order

// Replace the clock (null restores the real one).
void Plat_ClockReplace(const PlatClock* clock);

// A scripted clock for tests: time moves only when told (or when something sleeps).
void   Plat_FakeClockInstall(double startSeconds = 0.0);
void   Plat_FakeClockAdvance(double seconds);
double Plat_FakeClockNow();
int    Plat_FakeClockSleptMs();     // total milliseconds asked of sleep since install
