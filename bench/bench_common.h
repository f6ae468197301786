// What the library benchmarks share: the program hooks the library expects of a program, and a console
// reporter that keeps each benchmark's time per iteration so that a benchmark can print its ratios
// against the baseline it ran alongside. Leans on Google Benchmark and the library's hook declarations.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/core/library.h"

// The hooks do nothing; each benchmark program is one file that includes this once and defines `AppTitle`.
void Library::App_Frame() {}
void Library::App_SceneDraw() {}
void Library::App_OverlayDraw() {}
int App_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }

// Times are wall-clock by default; processor time (`cpuTime`) suits single-threaded work that does no
// input or output on a busy machine, where other programs' load inflates the wall clock of both sides
// unevenly.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(bool cpuTime = false) : cpu_(cpuTime) {}
    std::map<std::string, double> times;   // by benchmark name without its arguments
    // A benchmark run several times counts by its median.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string& name = r.run_name.function_name;
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            if (!median && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            times[name] = cpu_ ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool Has(const char* a, const char* b) const { return times.count(a) && times.count(b); }
    // How many times longer `a` took than `b`.
    double Ratio(const char* a, const char* b) { return times[a] / times[b]; }

private:
    bool cpu_;
    std::set<std::string> medians_;
};

// Runs the benchmarks `repetitions` times each, interleaved in random order so that a change in the
// machine's load falls on both sides alike; flags on the command line come after these and win.
inline void BenchRun(int argc, char** argv, RatioReporter* reporter, int repetitions) {
    std::string reps = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, {reps.data(), interleave.data()});
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks(reporter);
}
