// Times one committed cell edit in an outline of 100,000 tasks in the real main window:
// the edit runs the whole roll-up, redisplays every row and rewrites the status line.
// The time is compared with formatting the same 300,000 amounts with std::to_chars.
#include "app/App.h"
#include "app/StartUp.h"
#include "document/Task.h"
#include "ui/MainWindow.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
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

void BuildOutline(MainWindow& window)
{
    fw::Listbox& list = window.Listbox1;
    long const before = ResidentKiB();
    for (int row = 0; row < TaskCount; ++row) {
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
    g_bytesPerTask = double(ResidentKiB() - before) * 1024.0 / TaskCount;
    // A leaf in the middle of the list.
    g_editRow = TaskCount / 2;
    while (DepthOf(g_editRow) != Levels - 1 || DepthOf(g_editRow + 1) > DepthOf(g_editRow))
        ++g_editRow;
}

void CommittedCellEdit(benchmark::State& state)
{
    MainWindow& window = MainWindowInstance();
    int value = 0;
    for (auto _ : state) {
        window.Listbox1.setCell(g_editRow, 3, std::to_string(value++ % 7));
        window.Listbox1_CellAction(g_editRow, 3);
    }
}
BENCHMARK(CommittedCellEdit)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Adding and deleting a task at the top or the bottom of the long list, with the repaint
// that follows: neither end may cost more than the roll-up that deleting runs.
void AddAndDeleteAtAnEnd(benchmark::State& state)
{
    App& app = AppInstance();
    fw::Listbox& list = MainWindowInstance().Listbox1;
    bool const atTheEnd = state.range(0) != 0;
    for (auto _ : state) {
        list.setListIndex(atTheEnd ? list.listCount() - 1 : 0);
        app.AddItem();
        QApplication::processEvents();
        app.DeleteItem();
        QApplication::processEvents();
    }
    list.setListIndex(-1);
}
BENCHMARK(AddAndDeleteAtAnEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(FormatAmountsWithToChars)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Keeps each benchmark's best time per iteration over its repetitions, which other load on
// the machine disturbs least, so the ratio can be printed at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (Run const& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            double const perIteration = run.real_accumulated_time / double(run.iterations);
            auto [best, added] = seconds.try_emplace(run.run_name.function_name, perIteration);
            if (!added && perIteration < best->second)
                best->second = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application writes its data folder and preferences; keep them out of the user's home.
    char folder[] = "/tmp/larkspan-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_DATA_HOME", folder, 1);

    benchmark::Initialize(&argc, argv);
    {
        InitApplication();
        AppInstance().Event_Open();
        OpenDefaultWindow();
        BuildOutline(MainWindowInstance());

        RecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        double const edit = reporter.seconds["CommittedCellEdit"];
        double const baseline = reporter.seconds["FormatAmountsWithToChars"];
        if (edit > 0 && baseline > 0)
            std::printf("best cell edit %.1f ms / best to_chars of 300,000 amounts %.1f ms = %.2f (goal: at most 3)\n",
                edit * 1e3, baseline * 1e3, edit / baseline);
        std::printf("resident memory per task: %.0f bytes\n", g_bytesPerTask);
    }
    ShutDown();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
