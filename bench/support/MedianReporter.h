#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// The console table, keeping the median run of each benchmark's repetitions
// for the ratio the benchmark prints after it.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians.insert_or_assign({ run.run_name.function_name, run.run_name.args }, run);
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of `function` with these arguments ("100" for `->Arg(100)`),
    // absent when it did not run.
    const Run *median(const std::string &function, const std::string &arguments = {}) const
    {
        const auto found = m_medians.find({ function, arguments });
        return found == m_medians.end() ? nullptr : &found->second;
    }

private:
    std::map<std::pair<std::string, std::string>, Run> m_medians;
};

// Runs the benchmarks the command line asks for into `reporter`; false when
// the command line holds an argument no benchmark knows.
inline bool runBenchmarks(int &argc, char **argv, MedianReporter &reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}
