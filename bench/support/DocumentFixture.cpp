/*
 * Builds, once per process, the 100,000-task outline the document benchmarks share, along with its
 * member text and its own-format file in a fresh temporary folder. It also supplies the floors the
 * work is compared with. Outline feeds OutlineRefs, MemberText and DocumentFile, each a
 * function-local static made on first call, so calling them before the timed runs keeps that cost
 * out. RatioReporter keeps each benchmark's time by function name, so PrintRatio can divide work
 * by floor after the run.
 */
#include "support/DocumentFixture.h"
#include "document/ZipCSVDocument.h"
#include "framework/files/AtomicWrite.h"
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <zip.h>
#include <zlib.h>

namespace bench {

std::vector<Task> const& Outline()
{
    static std::vector<Task> const tasks = [] {
        std::vector<Task> result(TaskCount);
        for (int i = 0; i < TaskCount; ++i) {
            Task& task = result[static_cast<std::size_t>(i)];
            // Down to the fifth level and back up, so every level holds parents and leaves.
            int const step = i % 8;
            // Steps 0 to 4 go down to depth 4, and steps 5 to 7 come back up through 3, 2 and 1.
            // So i = 5 gets depth 3, and i = 8 starts again at 0.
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

TaskRefs const& OutlineRefs()
{
    static TaskRefs const refs = [] {
        TaskRefs result;
        for (Task const& task : Outline())
            result.push_back(&task);
        return result;
    }();
    return refs;
}

std::string const& MemberText()
{
    static std::string const text = [] {
        std::string result;
        for (Task const& task : Outline()) {
            // LF goes only between rows, with none after the last, so splitting at LF yields no
            // empty piece at the end.
            if (!result.empty())
                result += '\n';
            task.appendCSVString(result);
        }
        return result;
    }();
    return text;
}

fw::FolderItem const& DocumentFile()
{
    static fw::FolderItem const file = [] {
        char folder[] = "/tmp/larkspan-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        fw::FolderItem result = fw::FolderItem(folder).child("outline.larkspan");
        // value() throws if building the archive failed, and a failed write aborts, so later
        // benchmarks never see a missing document.
        if (!fw::writeFileAtomically(result, ZipCSVDocument::Write(OutlineRefs(), 0).value()))
            std::abort();
        return result;
    }();
    return file;
}

void RemoveDocumentFile()
{
    DocumentFile().remove();
    DocumentFile().parent().remove();
}

std::size_t ReadInflateAndSplit(fw::FolderItem const& file, std::size_t memberSize)
{
    std::optional<std::string> const bytes = fw::readFileBytes(file);
    if (!bytes)
        return 0;
    zip_error_t error;
    zip_error_init(&error);
    // The final 0 leaves the buffer owned by bytes, which outlives both the source and the
    // archive.
    zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_file_t* member = zip_fopen_index(zip, 0, 0);
    // Sized from the caller's expected member length. A read of any other length returns 0, which
    // the callers' TaskCount check reports as an error.
    std::string text(memberSize, '\0');
    zip_int64_t const got = zip_fread(member, text.data(), text.size());
    zip_fclose(member);
    zip_discard(zip);
    zip_error_fini(&error);
    if (got != static_cast<zip_int64_t>(memberSize))
        return 0;
    std::vector<std::string_view> lines;
    lines.reserve(TaskCount);
    std::string_view rest = text;
    for (;;) {
        std::size_t const lf = rest.find('\n');
        lines.push_back(rest.substr(0, lf));
        // The piece after the last LF counts too: "a\nb" gives 2 lines.
        if (lf == std::string_view::npos)
            break;
        rest.remove_prefix(lf + 1);
    }
    benchmark::DoNotOptimize(lines.data());
    return lines.size();
}

std::size_t CompressAtLevel9(std::string const& text)
{
    z_stream stream {};
    // Negative window bits give raw deflate with no zlib header. deflateBound sizes the output so
    // that one Z_FINISH call completes the stream.
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    benchmark::DoNotOptimize(out.data());
    return stream.total_out;
}

void RatioReporter::ReportRuns(std::vector<Run> const& runs)
{
    // A benchmark run several times counts with its median, which a moment of load on the
    // machine moves less than the mean.
    for (Run const& run : runs) {
        if (run.error_occurred)
            continue;
        // Only iteration runs and median aggregates are kept. When both arrive, the median comes
        // later and overwrites. Times are in each run's unit, so a work and its floor must share
        // one.
        if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
            seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::PrintRatio(char const* what, char const* work, char const* floor, double goal) const
{
    auto const w = seconds.find(work);
    auto const f = seconds.find(floor);
    if (w == seconds.end() || f == seconds.end() || f->second <= 0)
        return;
    // For a work of 30 ms against a floor of 12 ms, r is 2.50, which passes a goal of 3 with no
    // suffix.
    double const r = w->second / f->second;
    std::printf("%s: %.2f x its floor (goal at most %.1f)%s\n", what, r, goal, r <= goal ? "" : "  MISSED");
}

} // namespace bench
