// The console table, then a line for each pair of benchmarks: ours and its yardstick, measured
// in the same run. A benchmark's time is the fastest of its repetitions (the least disturbed
// by the rest of the machine) when the run has them, also with
// --benchmark_report_aggregates_only, which reports nothing else; the ratio of the medians
// follows. Without repetitions the mean of the runs stands for both.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Unless the command line says otherwise, each benchmark runs in several repetitions taken in
// random order among those of the others, so that a change in the machine's load during the
// run weighs on ours and the yardstick alike. Call before benchmark::Initialize.
inline void WithDefaultRepetitions(int& argc, char**& argv) {
    static std::vector<char*> args;
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + argc);
    // The program's own arguments come later and so win.
    args.insert(args.begin() + 1, {repetitions, interleaving});
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
}

// The fastest of the repetitions, as one more statistic of each benchmark that has it
// (->ComputeStatistics("min", FastestOf)).
inline double FastestOf(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string ours;
        std::string reference;
        std::string what;
    };
    explicit RatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Time& t = times_[name];
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    t.median = seconds;
                else if (run.aggregate_name == "min")
                    t.fastest = seconds;
            } else {
                t.sum += seconds;
                ++t.runs;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const Pair& p : pairs_) {
            const double ours = TimeOf(p.ours, &Time::fastest);
            const double reference = TimeOf(p.reference, &Time::fastest);
            if (ours <= 0 || reference <= 0)
                continue;
            std::printf("%-34s %6.3f  (time of %s / %s; %.2fx as fast; medians %.3f)\n",
                        (p.what + ":").c_str(), ours / reference, p.ours.c_str(),
                        p.reference.c_str(), reference / ours,
                        TimeOf(p.ours, &Time::median) / TimeOf(p.reference, &Time::median));
        }
        std::fflush(stdout);
    }

private:
    struct Time {
        double fastest = 0;
        double median = 0;
        double sum = 0;
        int runs = 0;
    };
    // The statistic asked for, else the mean of the runs.
    double TimeOf(const std::string& name, double Time::*statistic) const {
        const auto it = times_.find(name);
        if (it == times_.end())
            return 0;
        if (it->second.*statistic > 0)
            return it->second.*statistic;
        return it->second.runs > 0 ? it->second.sum / it->second.runs : 0;
    }

    std::vector<Pair> pairs_;
    std::map<std::string, Time> times_;
};
