#include "document/RowTexts.h"

#include "document/DocumentLimits.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::size_t countLf(std::string_view text)
{
    std::size_t count = 0;
    char const* at = text.data();
    char const* const end = at + text.size();
    while (auto const* lf = static_cast<char const*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) {
        ++count;
        at = lf + 1;
    }
    return count;
}

} // namespace

namespace {

// Tasks are made in blocks of this many, one allocation each, rather than one allocation per
// task: a large document then costs a small number of allocations to read and to free. A
// block lives while any of its tasks does, so a few surviving tasks keep at most a block each.
constexpr std::size_t TasksPerBlock = 1024;

// Makes one task of each of the text's lines, which the caller has counted: LF ends a line,
// and with crLf a CR before it belongs to the line end. The text's last line has no line end.
void readLines(std::string_view text, bool crLf, std::size_t lines, TaskList& tasks)
{
    tasks.reserve(tasks.size() + lines);
    std::shared_ptr<Task[]> block;
    std::size_t used = TasksPerBlock;
    std::size_t left = lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t const lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (crLf && lf != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (used == TasksPerBlock) {
            block = std::make_shared<Task[]>(std::min(left, TasksPerBlock));
            used = 0;
        }
        assert(left > 0 && "the caller counted fewer lines than the text holds");
        Task* const task = &block[used++];
        --left;
        task->fromCSVString(line);
        tasks.emplace_back(block, task); // Shares the block's ownership.
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
}

} // namespace

std::size_t RowThreadLimit()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

std::size_t CountRowsJoinedByLf(std::string_view text)
{
    // The thread that inflates a document counts its rows as they arrive, so this must cost
    // little next to inflating. The bytes are compared in blocks that the compiler turns into
    // vector instructions, each lane counting up to 255 before the lanes are added up; a
    // search per line costs several times more when lines are short.
    constexpr std::size_t Lanes = 32;
    constexpr std::size_t LargestBlock = Lanes * 255;
    std::size_t rows = 1;
    char const* at = text.data();
    std::size_t left = text.size();
    while (left >= Lanes) {
        std::size_t const block = std::min(left, LargestBlock) / Lanes * Lanes;
        unsigned char lanes[Lanes] = {};
        for (std::size_t i = 0; i < block; i += Lanes)
            for (std::size_t lane = 0; lane < Lanes; ++lane)
                lanes[lane] = static_cast<unsigned char>(lanes[lane] + (at[i + lane] == '\n'));
        for (unsigned char count : lanes)
            rows += count;
        at += block;
        left -= block;
    }
    for (; left > 0; --left)
        rows += *at++ == '\n';
    return rows;
}

void AppendRowTasks(std::string_view text, std::size_t rows, TaskList& tasks)
{
    readLines(text, false, rows, tasks);
}

std::optional<TaskList> ReadRowTexts(std::string_view text, LineEnds lineEnds)
{
    if (text.empty())
        return TaskList {};
    bool const crLf = lineEnds == LineEnds::LfAfter;
    if (crLf && text.back() == '\n') {
        text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
    }
    std::size_t const rows = countLf(text) + 1;
    if (rows > MaxDocumentTasks)
        return std::nullopt;

    // A large document is read in parts, one thread each; the parts split the text at line
    // ends, so each holds whole lines and the tasks come out in order.
    std::size_t const partCount = std::clamp<std::size_t>(rows / RowsPerThread, 1, RowThreadLimit());
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t part = 1; part < partCount && start < text.size(); ++part) {
        std::size_t const lf = text.find('\n', std::max(start, text.size() / partCount * part));
        if (lf == std::string_view::npos)
            break;
        std::string_view piece = text.substr(start, lf - start);
        if (crLf && !piece.empty() && piece.back() == '\r')
            piece.remove_suffix(1); // The part's last line ended with CR LF.
        parts.push_back(piece);
        start = lf + 1;
    }
    parts.push_back(text.substr(start));

    std::vector<TaskList> read(parts.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 1; part < parts.size(); ++part)
            threads.emplace_back([&, part] { readLines(parts[part], crLf, countLf(parts[part]) + 1, read[part]); });
        readLines(parts[0], crLf, parts.size() == 1 ? rows : countLf(parts[0]) + 1, read[0]);
    }
    if (read.size() == 1)
        return std::move(read[0]);
    TaskList tasks;
    tasks.reserve(rows);
    for (TaskList& part : read)
        std::move(part.begin(), part.end(), std::back_inserter(tasks));
    return tasks;
}

namespace {

// The rows from first to end as they stand in the whole text, each with the line end that
// comes before or after it there: the texts of consecutive runs join by plain concatenation.
std::string WriteRows(TaskRefs const& tasks, std::size_t first, std::size_t end, LineEnds lineEnds)
{
    std::string text;
    std::size_t size = 0;
    for (std::size_t i = first; i < end; ++i)
        if (tasks[i])
            size += tasks[i]->TaskName.size() + tasks[i]->Notes.size() + 40;
    text.reserve(size);
    Task const blank;
    for (std::size_t i = first; i < end; ++i) {
        if (i > 0 && lineEnds == LineEnds::LfBetween)
            text += '\n';
        (tasks[i] ? *tasks[i] : blank).appendCSVString(text);
        if (lineEnds == LineEnds::LfAfter)
            text += '\n';
    }
    return text;
}

} // namespace

std::string WriteRowTexts(TaskRefs const& tasks, LineEnds lineEnds)
{
    // A large document is written in runs, one thread each.
    std::size_t const parts = std::clamp<std::size_t>(tasks.size() / RowsPerThread, 1, RowThreadLimit());
    std::vector<std::string> texts(parts);
    auto write = [&](std::size_t part) {
        texts[part] = WriteRows(tasks, tasks.size() * part / parts, tasks.size() * (part + 1) / parts, lineEnds);
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 1; part < parts; ++part) {
            try {
                threads.emplace_back(write, part);
            } catch (std::system_error const&) {
                write(part); // No thread to be had: the caller writes the run itself.
            }
        }
        write(0);
    }
    if (parts == 1)
        return std::move(texts[0]);
    std::size_t size = 0;
    for (std::string const& text : texts)
        size += text.size();
    std::string text;
    text.reserve(size);
    for (std::string& part : texts) {
        text += part;
        std::string().swap(part);
    }
    return text;
}
