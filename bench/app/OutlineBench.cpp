// Times outline commands on 100,000 tasks in the real main window: a committed cell edit
// (also on 10,000 tasks, to show that its cost does not grow with the outline), adding and
// deleting a task at the top, in the middle and at the end, and the memory a task takes.
// Each time is printed against formatting 300,000 amounts with std::to_chars in the same run.
#include "app/App.h"
#include "app/StartUp.h"
#include "document/Task.h"
#include "support/BenchApplication.h"
#include "ui/MainWindow.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int TaskCount = 100'000;
constexpr int Levels = 5;

// Depths 0,1,2,3,4,4,4,... so that every level has parents and leaves.
int DepthOf(int row)
{
    int const inGroup = row % 20;
    return inGroup < Levels ? inGroup : Levels - 1 - (inGroup % 2);
}

double AmountOf(int row, int which) { return (row % 97) * 0.25 + which * 1.5; }

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

double g_bytesPerTask = 0;
int g_editRow = 0;

// Heap bytes of a text beyond the string object itself.
std::size_t TextBytes(std::string const& text) { return text.capacity() > 15 ? text.capacity() + 1 : 0; }

// Fills the list with count tasks as a reader does and rolls the hours up. Returns the heap
// bytes of the tasks' and cells' texts, which the memory figure leaves out.
std::size_t BuildOutline(int count)
{
    fw::Listbox& list = MainWindowInstance().Listbox1;
    list.setListIndex(-1);
    list.deleteAllRows();
    for (int row = 0; row < count; ++row) {
        auto task = std::make_shared<Task>();
        task->TaskName = "Task number " + std::to_string(row);
        task->Depth = DepthOf(row);
        task->HoursEstimated = AmountOf(row, 0);
        task->HoursRemaining = AmountOf(row, 1);
        task->HoursCompleted = AmountOf(row, 2);
        list.addRow();
        list.setRowTag(list.lastIndex(), task);
    }
    AppInstance().SumTheHours();
    QApplication::processEvents();
    // A leaf in the middle of the list.
    g_editRow = count / 2;
    while (DepthOf(g_editRow) != Levels - 1 || DepthOf(g_editRow + 1) > DepthOf(g_editRow))
        ++g_editRow;
    std::size_t texts = 0;
    for (int row = 0; row < count; ++row) {
        auto const* task = static_cast<Task const*>(list.rowTag(row).get());
        texts += TextBytes(task->TaskName) + TextBytes(task->Notes);
        for (int column = 0; column < 4; ++column)
            texts += TextBytes(list.cell(row, column));
    }
    return texts;
}

void EnsureOutline(int count)
{
    if (MainWindowInstance().Listbox1.listCount() != count)
        BuildOutline(count);
}

void MeasureMemory()
{
    long const before = ResidentKiB();
    std::size_t const texts = BuildOutline(TaskCount);
    g_bytesPerTask = (double(ResidentKiB() - before) * 1024.0 - double(texts)) / TaskCount;
}

// One committed edit of a leaf's hours, as the in-place editor commits it.
void CommittedCellEdit(benchmark::State& state)
{
    EnsureOutline(int(state.range(0)));
    MainWindow& window = MainWindowInstance();
    int value = 0;
    for (auto _ : state) {
        window.Listbox1.setCell(g_editRow, 3, std::to_string(value++ % 7));
        window.Listbox1_CellAction(g_editRow, 3);
    }
}
BENCHMARK(CommittedCellEdit)->Arg(TaskCount)->Arg(TaskCount / 10)->Unit(benchmark::kMicrosecond)->Repetitions(5);

enum class Where { First, Middle, Last };

int RowAt(Where where, int count)
{
    switch (where) {
    case Where::First:
        return 1; // Adding below row 0 puts the task in the list's first rows.
    case Where::Middle:
        return count / 2;
    case Where::Last:
        break;
    }
    return count - 1;
}

// Adding (range 1 = 0) or deleting (1) a task at the top, in the middle or at the end of the
// long list; the other command runs untimed to put the list back.
void AddOrDelete(benchmark::State& state)
{
    EnsureOutline(TaskCount);
    App& app = AppInstance();
    fw::Listbox& list = MainWindowInstance().Listbox1;
    auto const where = static_cast<Where>(state.range(0));
    bool const deleting = state.range(1) != 0;
    for (auto _ : state) {
        int const row = RowAt(where, list.listCount());
        list.setListIndex(row);
        auto const started = std::chrono::steady_clock::now();
        if (deleting) {
            app.DeleteItem();
        } else {
            app.AddItem();
        }
        auto const finished = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(finished - started).count());
        if (deleting) {
            list.setListIndex(row - 1);
            app.AddItem();
        } else {
            app.DeleteItem();
        }
    }
    list.setListIndex(-1);
}
BENCHMARK(AddOrDelete)
    ->ArgsProduct({ { int(Where::First), int(Where::Middle), int(Where::Last) }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3);

void FormatAmountsWithToChars(benchmark::State& state)
{
    std::vector<double> amounts;
    for (int row = 0; row < TaskCount; ++row)
        for (int which = 0; which < 3; ++which)
            amounts.push_back(AmountOf(row, which));
    char buffer[32];
    for (auto _ : state) {
        std::size_t total = 0;
        for (double amount : amounts) {
            auto const result = std::to_chars(buffer, buffer + sizeof buffer, amount);
            total += static_cast<std::size_t>(result.ptr - buffer);
            benchmark::DoNotOptimize(buffer);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(FormatAmountsWithToChars)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Keeps each benchmark's best time per iteration over its repetitions, which other load on
// the machine disturbs least, so the ratio can be printed at the end.
double UnitSeconds(benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return 1e-9;
    case benchmark::kMicrosecond:
        return 1e-6;
    case benchmark::kMillisecond:
        return 1e-3;
    default:
        return 1;
    }
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (Run const& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            double const perIteration = run.GetAdjustedRealTime() * UnitSeconds(run.time_unit);
            auto [best, added] = seconds.try_emplace(run.run_name.str(), perIteration);
            if (!added && perIteration < best->second)
                best->second = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    bench::TemporaryDataFolder const dataFolder;
    if (!dataFolder.made())
        return 1;

    benchmark::Initialize(&argc, argv);
    {
        InitApplication();
        AppInstance().Event_Open();
        OpenDefaultWindow();
        MeasureMemory();

        RecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        auto best = [&](std::string const& prefix) {
            double found = 0;
            for (auto const& [name, seconds] : reporter.seconds)
                if (name.rfind(prefix, 0) == 0 && (found == 0 || seconds < found))
                    found = seconds;
            return found;
        };
        double const floor = best("FormatAmountsWithToChars");
        auto report = [&](char const* what, double seconds, double against, char const* goal) {
            std::printf("%-44s %9.1f us = %.4f x %s\n", what, seconds * 1e6, against > 0 ? seconds / against : 0.0, goal);
        };
        std::printf("\nfloor: std::to_chars of 300,000 amounts %.1f us\n", floor * 1e6);
        double const edit = best("CommittedCellEdit/100000");
        report("cell edit, 100,000 tasks", edit, floor, "floor (goal: at most 0.2)");
        report("cell edit, 100,000 tasks", edit, best("CommittedCellEdit/10000"), "the same on 10,000 (goal: at most 2)");
        char const* const places[] = { "first", "middle", "last" };
        for (int where = 0; where < 3; ++where) {
            for (int deleting = 0; deleting < 2; ++deleting) {
                std::string const name = "AddOrDelete/" + std::to_string(where) + "/" + std::to_string(deleting);
                std::string const what = std::string(deleting ? "DeleteItem" : "AddItem") + ", " + places[where] + " rows";
                report(what.c_str(), best(name), floor, "floor (goal: at most 0.2)");
            }
        }
        std::printf("resident memory per task beyond the texts: %.0f bytes (goal: at most 400)\n", g_bytesPerTask);
    }
    ShutDown();
    benchmark::Shutdown();
    return 0;
}
