// Filling and rewriting a 100,000-row list, against the same work on a plain vector of rows.
// The program prints how much slower the list is, and what a row costs in memory.
#include "framework/ui/Listbox.h"
#include <QApplication>
#include <QWidget>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// This row count is shared by both fills, the per-row memory division and the items processed.
constexpr int kRows = 100000;

struct RowTexts {
    std::array<std::string, 4> texts;
};

// The texts a roll-up writes: an indented name and three hour amounts.
std::vector<std::array<std::string, 4>> const& sampleTexts()
{
    // Made once, so no benchmark times building it. Row 6 gives 14 spaces then "Task number 6",
    // "6", "3.5" and "0".
    static std::vector<std::array<std::string, 4>> const texts = [] {
        std::vector<std::array<std::string, 4>> result(kRows);
        for (int row = 0; row < kRows; ++row) {
            result[row] = {std::string(7 * (row % 4), ' ') + "Task number " + std::to_string(row),
                           std::to_string(row % 40), std::to_string((row * 7) % 13) + ".5", std::to_string(row % 3)};
        }
        return result;
    }();
    return texts;
}

void fillList(fw::Listbox& list)
{
    auto const& texts = sampleTexts();
    // All rows are added before any cell is written. Each fill therefore times a full clear,
    // 100,000 additions and 400,000 cells, each given its text, boldness and type.
    list.deleteAllRows();
    for (int row = 0; row < kRows; ++row)
        list.addRow();
    for (int row = 0; row < kRows; ++row) {
        // Every fifth row stands for a parent: bold throughout, with only its name editable. Row 5
        // keeps its hour columns at the default type, while row 6 is editable in all four.
        bool const parent = row % 5 == 0;
        for (int column = 0; column < 4; ++column) {
            list.setCell(row, column, texts[row][column]);
            list.setCellBold(row, column, parent);
            list.setCellType(row, column,
                             parent && column > 0 ? fw::Listbox::CellType::Default : fw::Listbox::CellType::Editable);
        }
    }
}

void fillVector(std::vector<RowTexts>& rows)
{
    auto const& texts = sampleTexts();
    // clear keeps the vector's capacity, so after the first fill the rows are added without
    // reallocating the vector, though each text is still assigned anew.
    rows.clear();
    for (int row = 0; row < kRows; ++row)
        rows.emplace_back();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row].texts[column] = texts[row][column];
}

fw::Listbox& sharedList()
{
    // A heap object held by pointer, so main can delete it explicitly while its QApplication still
    // exists. It is shown, so processing events runs its view update.
    static fw::Listbox* list = [] {
        auto* l = new fw::Listbox;
        l->setColumnCount(4);
        l->setColumnWidths("*,50,50,50");
        l->setGeometry(0, 0, 500, 460);
        l->widget()->show();
        return l;
    }();
    return *list;
}

void BM_ListFillAndRewrite(benchmark::State& state)
{
    fw::Listbox& list = sharedList();
    for (auto _ : state) {
        fillList(list);
        QApplication::processEvents(); // The one view update that the writes cause.
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListFillAndRewrite)->Unit(benchmark::kMillisecond);

void BM_VectorFillAndRewrite(benchmark::State& state)
{
    std::vector<RowTexts> rows;
    for (auto _ : state) {
        fillVector(rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_VectorFillAndRewrite)->Unit(benchmark::kMillisecond);

// A row added and taken away again in the middle of a full list (add and delete commands).
void BM_InsertAndRemoveInTheMiddle(benchmark::State& state)
{
    fw::Listbox& list = sharedList();
    if (list.listCount() != kRows) {
        fillList(list);
        QApplication::processEvents();
    }
    // The selection sits below the insertion point, so every insert and remove happens above the
    // selected row. Each pair leaves the count at kRows.
    list.setListIndex(kRows / 2 + 10);
    for (auto _ : state) {
        list.insertRow(kRows / 2);
        list.removeRow(kRows / 2);
    }
    // View updates queued by the loop run once here, outside the timing.
    QApplication::processEvents();
}
BENCHMARK(BM_InsertAndRemoveInTheMiddle)->Unit(benchmark::kMicrosecond);

// One zoom step on a full list: text size, row height and column widths.
void BM_ZoomFullList(benchmark::State& state)
{
    fw::Listbox& list = sharedList();
    if (list.listCount() != kRows) {
        fillList(list);
        QApplication::processEvents();
    }
    bool in = true;
    for (auto _ : state) {
        // Alternating each iteration means no setting repeats the one before. Events are processed
        // inside the timing, so the relayout counts.
        float const size = in ? 16.5f : 15.0f;
        list.setTextSize(size);
        list.setDefaultRowHeight(in ? 23 : 22);
        list.setColumnWidths(in ? "*,54.45,54.45,54.45" : "*,50,50,50");
        QApplication::processEvents();
        in = !in;
    }
}
BENCHMARK(BM_ZoomFullList)->Unit(benchmark::kMillisecond);

template <class Work> double bestOf(int runs, Work work)
{
    // The first run always beats 1e300. The minimum over the runs is kept, as the time least
    // disturbed by other load.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto const start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> const elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

void report()
{
    fw::Listbox& list = sharedList();
    std::vector<RowTexts> rows;
    // Builds the sample before timing, so neither fill pays for it.
    sampleTexts();
    double const listSeconds = bestOf(5, [&] {
        fillList(list);
        QApplication::processEvents();
    });
    double const vectorSeconds = bestOf(5, [&] { fillVector(rows); });
    // For example, 40 ms against 10 ms prints ratio 4.00, just within the goal.
    std::printf("fill and rewrite of %d rows: list %.2f ms, vector %.2f ms, ratio %.2f (goal: at most 4)\n", kRows,
                listSeconds * 1e3, vectorSeconds * 1e3, listSeconds / vectorSeconds);

    // Memory: a fresh list, measured from empty to filled and shown.
    {
        // A fresh list, not the shared one, so earlier contents do not count. It is shown and its
        // events processed before the baseline, so the empty view's own allocations are already in
        // it.
        fw::Listbox fresh;
        fresh.setColumnCount(4);
        fresh.setGeometry(0, 0, 500, 460);
        fresh.widget()->show();
        QApplication::processEvents();
        malloc_trim(0);
        // uordblks is glibc's count of heap bytes in use, so the difference is what filling kept
        // allocated.
        std::size_t const before = mallinfo2().uordblks;
        fillList(fresh);
        QApplication::processEvents();
        std::size_t const after = mallinfo2().uordblks;
        std::printf("list memory per row: %.1f bytes (texts averaging %.1f bytes per row)\n",
                    double(after - before) / kRows, [] {
                        double total = 0;
                        for (auto const& row : sampleTexts())
                            for (auto const& text : row)
                                total += double(text.size());
                        return total / kRows;
                    }());
        std::vector<RowTexts> plain;
        malloc_trim(0);
        std::size_t const plainBefore = mallinfo2().uordblks;
        fillVector(plain);
        std::size_t const plainAfter = mallinfo2().uordblks;
        std::printf("plain vector memory per row: %.1f bytes\n", double(plainAfter - plainBefore) / kRows);
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QApplication takes its own options from argv first. Anything neither it nor the library
    // consumed ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    report();
    benchmark::Shutdown();
    // The list goes while app still exists, since Qt widgets need a live QApplication.
    delete &sharedList();
    return 0;
}
