#pragma once
// What the benchmark programs share: default arguments that interleave the two sides of a
// comparison, a reporter that keeps each benchmark's median, and the ratio lines that the bench
// command collects into docs/performance.md ("ratio <ours> / <baseline> = <r> (target <= <t>)").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Keeps the median of each benchmark's repetitions (or the single run without repetitions),
// keyed by the benchmark's full name ("Name/arg"): real time, or CPU time when asked for.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Real, Cpu };
    explicit MedianReporter(Clock clock = Clock::Real) : clock_(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median) {
                times[run.run_name.str()] = clock_ == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            }
        }
    }
    // Median real time of a benchmark in its reported unit, or a negative value when it did not run.
    double time(const std::string& name) const {
        const auto found = times.find(name);
        return found == times.end() ? -1.0 : found->second;
    }
    std::map<std::string, double> times;

private:
    Clock clock_;
};

// Prints "ratio <ours> / <baseline> = <r> (target <= <t>)" when both ran; returns the ratio or -1.
inline double printRatio(const MedianReporter& reporter, const std::string& ours, const std::string& baseline,
                         double target) {
    const double a = reporter.time(ours);
    const double b = reporter.time(baseline);
    if (a < 0.0 || b <= 0.0) return -1.0;
    const double ratio = a / b;
    std::printf("ratio %s / %s = %.2f (target <= %.2f)%s\n", ours.c_str(), baseline.c_str(), ratio, target,
                ratio <= target ? "" : " MISSED");
    return ratio;
}

// argv with the interleaving defaults in front of the caller's own arguments (which win):
// repetitions in random order, so that both sides of a comparison see the same machine.
inline std::vector<char*> withInterleavingDefaults(int argc, char** argv, int repetitions = 9) {
    static std::string reps;
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    static std::string aggregates = "--benchmark_report_aggregates_only=true";
    reps = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::vector<char*> args;
    args.push_back(argv[0]);
    args.push_back(&reps[0]);
    args.push_back(&interleave[0]);
    args.push_back(&aggregates[0]);
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    return args;
}

}  // namespace bench
