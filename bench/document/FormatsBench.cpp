// Reading and writing the own format for an outline of 100,000 tasks, five levels deep, half of
// them with notes, against what the work cannot avoid: reading the file, inflating the member
// (with its check) and splitting it at LF for reading; compressing the member text with zlib at
// level 9 for writing.
// Reading should cost at most 1.5 times its floor and writing at most 1.3 times its floor; the
// ratios are printed at the end of the run.

#include "document/RowTexts.h"
#include "document/ZipCSVDocument.h"
#include "support/DocumentFixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

void BM_ReadOwnFormat(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<std::string> const bytes = fw::readFileBytes(DocumentFile());
        std::optional<TaskList> tasks = ZipCSVDocument::Read(*bytes);
        if (!tasks || tasks->size() != TaskCount)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(tasks);
        // Letting the tasks go is the work of whoever replaces the document, not of reading.
        state.PauseTiming();
        tasks.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadOwnFormat)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The share of reading that makes tasks of the member's rows.
void BM_ReadRowsOfTheMember(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<TaskList> tasks = ReadRowTexts(MemberText(), LineEnds::LfBetween);
        benchmark::DoNotOptimize(tasks);
        state.PauseTiming();
        tasks.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadRowsOfTheMember)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadFloor(benchmark::State& state)
{
    for (auto _ : state)
        if (ReadInflateAndSplit(DocumentFile(), MemberText().size()) != TaskCount)
            state.SkipWithError("not read");
}
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WriteOwnFormat(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<std::string> archive = ZipCSVDocument::Write(OutlineRefs(), 0);
        benchmark::DoNotOptimize(archive);
    }
}
BENCHMARK(BM_WriteOwnFormat)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CompressFloor(benchmark::State& state)
{
    for (auto _ : state)
        CompressAtLevel9(MemberText());
}
BENCHMARK(BM_CompressFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MemberText();
    DocumentFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Member text: %zu bytes for %d tasks\n", MemberText().size(), TaskCount);
    reporter.PrintRatio("Reading the own format", "BM_ReadOwnFormat", "BM_ReadFloor", 1.5);
    reporter.PrintRatio("Writing the own format", "BM_WriteOwnFormat", "BM_CompressFloor", 1.3);
    RemoveDocumentFile();
    benchmark::Shutdown();
    return 0;
}
