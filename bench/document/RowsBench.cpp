// Writing and reading the row text of 100,000 typical tasks. Reading all rows into tasks should
// cost at most three times a plain split of the same text into std::string parts; the ratio is
// printed at the end of the run.

#include "document/Task.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every benchmark here builds or parses this many rows, and BM_PlainSplit reserves six parts per
// row from it.
constexpr int RowCount = 100000;

std::vector<Task> const& typicalTasks()
{
    // Built once, on first call, so no benchmark times making the sample. Depths cycle 0, 1, 2, 3;
    // for i = 20 the hours are 1.5 estimated, 1.5 remaining and 0 completed.
    static std::vector<Task> const tasks = [] {
        std::vector<Task> result(RowCount);
        for (int i = 0; i < RowCount; ++i) {
            Task& task = result[static_cast<std::size_t>(i)];
            task.Depth = i % 4;
            task.TaskName = "Review the quarterly plan " + std::to_string(i);
            task.Notes = "Ask the team about the schedule and the budget for item " + std::to_string(i)
                + ".\nCheck the numbers.\nSend the summary by Friday.";
            task.HoursEstimated = (i % 17) * 0.5;
            task.HoursRemaining = (i % 7) * 0.25;
            task.HoursCompleted = (i % 5) * 1.5;
        }
        return result;
    }();
    return tasks;
}

std::string const& typicalText()
{
    // This is the same text BM_WriteRows produces, made once. Each row ends with LF, the last one
    // too.
    static std::string const text = [] {
        std::string result;
        for (Task const& task : typicalTasks()) {
            result += task.toCSVString();
            result += '\n';
        }
        return result;
    }();
    return text;
}

void BM_WriteRows(benchmark::State& state)
{
    auto const& tasks = typicalTasks();
    for (auto _ : state) {
        std::string text;
        for (Task const& task : tasks) {
            text += task.toCSVString();
            text += '\n';
        }
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteRows)->Unit(benchmark::kMillisecond);

void BM_ReadRows(benchmark::State& state)
{
    std::string_view const text = typicalText();
    for (auto _ : state) {
        std::vector<std::shared_ptr<Task>> tasks;
        // Reserving keeps vector growth out of the timing, leaving the per-row parse and the task
        // allocation.
        tasks.reserve(RowCount);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // A last row without LF still counts. With the trailing LF of typicalText, the loop
            // ends when start reaches the size, so no empty task is added.
            if (end == std::string_view::npos)
                end = text.size();
            auto task = std::make_shared<Task>();
            task->fromCSVString(text.substr(start, end - start));
            tasks.push_back(std::move(task));
            start = end + 1;
        }
        benchmark::DoNotOptimize(tasks.data());
    }
}
BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond);

void BM_PlainSplit(benchmark::State& state)
{
    std::string_view const text = typicalText();
    for (auto _ : state) {
        std::vector<std::string> parts;
        parts.reserve(RowCount * 6);
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Each field and each row end becomes one owned string. Text after the final separator
            // would be dropped, but the trailing LF leaves none.
            if (text[i] == '|' || text[i] == '\n') {
                parts.emplace_back(text.substr(start, i - start));
                start = i + 1;
            }
        }
        benchmark::DoNotOptimize(parts.data());
    }
}
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of each benchmark so the ratio comes from this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Records every run under its full name, so a repeated benchmark's aggregates land under names
    // such as BM_ReadRows_median. Times stay in the run's unit, which is milliseconds for all
    // three here.
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (Run const& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The median when the run was repeated, else the one measurement.
    double time(std::string const& name) const
    {
        // Prefers the median when repetitions were asked for on the command line. Returns 0 when
        // the benchmark did not run, for example when a filter left it out.
        auto found = m_times.find(name + "_median");
        if (found == m_times.end())
            found = m_times.find(name);
        return found == m_times.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Any argument the library did not consume ends the program with status 1 before anything is
    // timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double const read = reporter.time("BM_ReadRows");
    double const split = reporter.time("BM_PlainSplit");
    // Both times are in milliseconds, so the quotient has no unit; 45 ms read against 15 ms split
    // prints 3.00.
    if (read > 0 && split > 0)
        std::printf("Reading rows into tasks / plain split: %.2f (goal: at most 3)\n", read / split);
    return 0;
}
