// What the library benchmarks share: the program hooks the library expects of a program, and a console
// reporter that keeps each benchmark's time per iteration so that a benchmark can print its ratios
// against the baseline it ran alongside. Leans on Google Benchmark and the library's hook declarations.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "lib/core/library.h"

// The hooks do nothing; each benchmark program is one file that includes this once and defines `AppTitle`.
void Library::App_Frame() {}
void Library::App_SceneDraw() {}
void Library::App_OverlayDraw() {}
int App_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;   // by benchmark name without its arguments
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            std::string name = r.benchmark_name();
            times[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool Has(const char* a, const char* b) const { return times.count(a) && times.count(b); }
    // How many times longer `a` took than `b`.
    double Ratio(const char* a, const char* b) { return times[a] / times[b]; }
};
