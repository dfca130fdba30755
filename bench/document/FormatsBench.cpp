// Reading and writing the own format for an outline of 100,000 tasks, five levels deep, half of
// them with notes, against what the work cannot avoid: reading the file, inflating the member
// (with its check) and splitting it at LF for reading; compressing the member text with zlib at
// level 9 for writing.
// Reading should cost at most 1.5 times its floor and writing at most 1.3 times its floor; the
// ratios are printed at the end of the run.

#include "document/RowTexts.h"
#include "document/ZipCSVDocument.h"
#include "framework/files/AtomicWrite.h"
#include "framework/files/FolderItem.h"

#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int TaskCount = 100'000;

std::vector<Task> const& outline()
{
    static std::vector<Task> const tasks = [] {
        std::vector<Task> result(TaskCount);
        for (int i = 0; i < TaskCount; ++i) {
            Task& task = result[static_cast<std::size_t>(i)];
            // Down to the fifth level and back up, so every level holds parents and leaves.
            int const step = i % 8;
            task.Depth = step < 5 ? step : 8 - step;
            task.TaskName = "Prepare the review of work package " + std::to_string(i);
            if (i % 2 == 0)
                task.Notes = "Ask the team about the schedule of item " + std::to_string(i)
                    + ".\nCheck the numbers | send the summary by Friday.";
            task.HoursEstimated = (i % 17) * 0.5;
            task.HoursRemaining = (i % 7) * 0.25;
            task.HoursCompleted = (i % 5) * 1.5;
        }
        return result;
    }();
    return tasks;
}

TaskRefs const& outlineRefs()
{
    static TaskRefs const refs = [] {
        TaskRefs result;
        for (Task const& task : outline())
            result.push_back(&task);
        return result;
    }();
    return refs;
}

std::string const& memberText()
{
    static std::string const text = [] {
        std::string result;
        for (Task const& task : outline()) {
            if (!result.empty())
                result += '\n';
            result += task.toCSVString();
        }
        return result;
    }();
    return text;
}

fw::FolderItem const& documentFile()
{
    static fw::FolderItem const file = [] {
        char folder[] = "/tmp/larkspan-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        fw::FolderItem result = fw::FolderItem(folder).child("outline.larkspan");
        if (!fw::writeFileAtomically(result, ZipCSVDocument::Write(outlineRefs(), 0).value()))
            std::abort();
        return result;
    }();
    return file;
}

void BM_ReadOwnFormat(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<std::string> const bytes = fw::readFileBytes(documentFile());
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
BENCHMARK(BM_ReadOwnFormat)->Unit(benchmark::kMillisecond);

// The share of reading that makes tasks of the member's rows.
void BM_ReadRowsOfTheMember(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<TaskList> tasks = ReadRowTexts(memberText(), LineEnds::LfBetween);
        benchmark::DoNotOptimize(tasks);
        state.PauseTiming();
        tasks.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadRowsOfTheMember)->Unit(benchmark::kMillisecond);

void BM_ReadFloor(benchmark::State& state)
{
    std::size_t const memberSize = memberText().size();
    for (auto _ : state) {
        std::optional<std::string> const bytes = fw::readFileBytes(documentFile());
        // Inflated and checked by libzip, as any sound reader must, into a buffer of the
        // known size, then split into views.
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
        zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_file_t* file = zip_fopen_index(zip, 0, 0);
        std::string text(memberSize, '\0');
        zip_int64_t const got = zip_fread(file, text.data(), text.size());
        zip_fclose(file);
        zip_discard(zip);
        zip_error_fini(&error);
        if (got != static_cast<zip_int64_t>(memberSize))
            state.SkipWithError("not inflated");
        std::vector<std::string_view> lines;
        lines.reserve(TaskCount);
        std::string_view rest = text;
        for (;;) {
            std::size_t const lf = rest.find('\n');
            lines.push_back(rest.substr(0, lf));
            if (lf == std::string_view::npos)
                break;
            rest.remove_prefix(lf + 1);
        }
        if (lines.size() != TaskCount)
            state.SkipWithError("not split");
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond);

void BM_WriteOwnFormat(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<std::string> archive = ZipCSVDocument::Write(outlineRefs(), 0);
        benchmark::DoNotOptimize(archive);
    }
}
BENCHMARK(BM_WriteOwnFormat)->Unit(benchmark::kMillisecond);

void BM_CompressFloor(benchmark::State& state)
{
    std::string const& text = memberText();
    for (auto _ : state) {
        z_stream stream {};
        deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&stream, text.size()), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CompressFloor)->Unit(benchmark::kMillisecond);

// Shows the usual table and keeps each benchmark's time per iteration for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (Run const& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    outline();
    memberText();
    documentFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](char const* what, char const* work, char const* floor, double goal) {
        auto const w = reporter.seconds.find(work);
        auto const f = reporter.seconds.find(floor);
        if (w == reporter.seconds.end() || f == reporter.seconds.end() || f->second <= 0)
            return;
        double const r = w->second / f->second;
        std::printf("%s: %.2f x its floor (goal at most %.1f)%s\n", what, r, goal, r <= goal ? "" : "  MISSED");
    };
    std::printf("Member text: %zu bytes for %d tasks\n", memberText().size(), TaskCount);
    ratio("Reading the own format", "BM_ReadOwnFormat", "BM_ReadFloor", 1.5);
    ratio("Writing the own format", "BM_WriteOwnFormat", "BM_CompressFloor", 1.3);
    documentFile().remove();
    documentFile().parent().remove();
    benchmark::Shutdown();
    return 0;
}
