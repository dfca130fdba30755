#include "document/RowTexts.h"

#include "document/DocumentLimits.h"
#include "framework/files/Workers.h"
#include "framework/text/Encodings.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Finds line ends: LF, CR LF and a lone CR each end a line. The next CR and the next LF are
// remembered, so that a text with few of either costs one search for them, not one per line.
class LineEndFinder {
public:
    explicit LineEndFinder(std::string_view text)
        : m_text(text)
        , m_cr(find('\r', 0))
        , m_lf(find('\n', 0))
    {
    }

    // The first line end at or after from as [begin, end); begin is the text's size when
    // there is none. A search that starts on the LF of a CR LF finds that LF alone.
    std::pair<std::size_t, std::size_t> next(std::size_t from)
    {
        if (m_cr < from)
            m_cr = find('\r', from);
        if (m_lf < from)
            m_lf = find('\n', from);
        if (m_lf < m_cr)
            return { m_lf, m_lf + 1 };
        if (m_cr == m_text.size())
            return { m_cr, m_cr };
        return { m_cr, m_cr + (m_lf == m_cr + 1 && m_lf < m_text.size() ? 2 : 1) };
    }

private:
    std::size_t find(char c, std::size_t from) const
    {
        if (from >= m_text.size())
            return m_text.size();
        void const* const at = std::memchr(m_text.data() + from, c, m_text.size() - from);
        return at ? static_cast<std::size_t>(static_cast<char const*>(at) - m_text.data()) : m_text.size();
    }

    std::string_view m_text;
    std::size_t m_cr;
    std::size_t m_lf;
};

} // namespace

namespace {

// Tasks are made in blocks of this many, one allocation each, rather than one allocation per
// task: a large document then costs a small number of allocations to read and to free. A
// block lives while any of its tasks does, so a few surviving tasks keep at most a block each.
constexpr std::size_t TasksPerBlock = 1024;

// Makes one task of each of the text's lines, which the caller has counted. The text's last
// line has no line end.
void readLines(std::string_view text, std::size_t lines, TaskList& tasks)
{
    tasks.reserve(tasks.size() + lines);
    std::shared_ptr<Task[]> block;
    std::size_t used = TasksPerBlock;
    std::size_t left = lines;
    std::size_t start = 0;
    LineEndFinder lineEnds(text);
    for (;;) {
        auto const [lineEnd, nextStart] = lineEnds.next(start);
        std::string_view const line = text.substr(start, lineEnd - start);
        if (used == TasksPerBlock) {
            block = std::make_shared<Task[]>(std::min(left, TasksPerBlock));
            used = 0;
        }
        assert(left > 0 && "the caller counted fewer lines than the text holds");
        Task* const task = &block[used++];
        --left;
        task->fromCSVString(line);
        tasks.emplace_back(block, task); // Shares the block's ownership.
        if (lineEnd == text.size())
            break;
        start = nextStart;
    }
}

} // namespace

std::size_t RowThreadLimit()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

std::size_t CountRows(std::string_view text)
{
    // The thread that inflates a document counts its rows as they arrive, so this must cost
    // little next to inflating. The bytes are compared in blocks that the compiler turns into
    // vector instructions, each lane counting up to 255 before the lanes are added up; a
    // search per line costs several times more when lines are short. A byte ends a line when
    // it is an LF, or a CR that no LF follows; the last byte is left to the loop at the end,
    // so that the one after a block's byte can always be read.
    constexpr std::size_t Lanes = 32;
    constexpr std::size_t LargestBlock = Lanes * 255;
    std::size_t rows = 1;
    char const* at = text.data();
    std::size_t left = text.size();
    while (left > Lanes) {
        std::size_t const block = std::min(left - 1, LargestBlock) / Lanes * Lanes;
        unsigned char lanes[Lanes] = {};
        for (std::size_t i = 0; i < block; i += Lanes)
            for (std::size_t lane = 0; lane < Lanes; ++lane) {
                char const c = at[i + lane];
                bool const ends = (c == '\n') | ((c == '\r') & (at[i + lane + 1] != '\n'));
                lanes[lane] = static_cast<unsigned char>(lanes[lane] + ends);
            }
        for (unsigned char count : lanes)
            rows += count;
        at += block;
        left -= block;
    }
    for (; left > 0; --left, ++at)
        rows += *at == '\n' || (*at == '\r' && (left == 1 || at[1] != '\n'));
    return rows;
}

std::pair<std::size_t, std::size_t> FindLineEnd(std::string_view text, std::size_t from)
{
    if (from >= text.size())
        return { text.size(), text.size() };
    if (from > 0 && text[from] == '\n' && text[from - 1] == '\r')
        return { from - 1, from + 1 };
    auto const* const begin = text.data();
    auto const* const lf = static_cast<char const*>(std::memchr(begin + from, '\n', text.size() - from));
    std::size_t const lfAt = lf ? static_cast<std::size_t>(lf - begin) : text.size();
    auto const* const cr = static_cast<char const*>(std::memchr(begin + from, '\r', lfAt - from));
    if (!cr)
        return { lfAt, lf ? lfAt + 1 : lfAt };
    auto const crAt = static_cast<std::size_t>(cr - begin);
    return { crAt, lf && crAt + 1 == lfAt ? crAt + 2 : crAt + 1 };
}

void AppendRowTasks(std::string_view text, std::size_t rows, TaskList& tasks)
{
    readLines(text, rows, tasks);
}

RowEncoding RowEncodingOf(std::string_view bytes)
{
    using Kind = RowEncoding::Kind;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return { Kind::Utf8, 3 };
    if (bytes.starts_with("\xFF\xFE"))
        return { Kind::Utf16LE, 2 };
    if (bytes.starts_with("\xFE\xFF"))
        return { Kind::Utf16BE, 2 };
    // In UTF-16 every character below U+0100 has a NUL, after its other byte in little-endian
    // order and before it in big-endian: every other byte of a row, whose digits, separators
    // and line end are such characters. So the first character (a depth's digit, or a line
    // end) says the order, and the NULs of the rest of the first row must agree, up to its
    // line end and the byte after (the NUL of a line end in little-endian order). A stray NUL
    // in other text agrees with neither.
    std::string_view row = bytes.substr(0, RowEncodingBytes);
    if (std::size_t const lineEnd = row.find_first_of("\r\n"); lineEnd != std::string_view::npos)
        row = row.substr(0, lineEnd + 2);
    std::size_t nuls[2] = {}; // At even and at odd offsets.
    for (std::size_t i = 0; i < row.size(); ++i)
        nuls[i % 2] += row[i] == '\0';
    if (nuls[0] == 0 && nuls[1] == 0)
        return { Kind::Utf8 };
    if (row.size() < 2)
        return { Kind::NotText };
    if (row[0] != '\0' && row[1] == '\0' && nuls[1] > nuls[0])
        return { Kind::Utf16LE };
    if (row[0] == '\0' && row[1] != '\0' && nuls[0] > nuls[1])
        return { Kind::Utf16BE };
    return { Kind::NotText };
}

std::optional<std::string_view> RowTextOf(std::string_view bytes, std::string& decoded, ReadRefusal* refusal)
{
    RowEncoding const encoding = RowEncodingOf(bytes);
    std::string_view text = bytes.substr(encoding.mark);
    if (encoding.kind == RowEncoding::Kind::Utf16LE || encoding.kind == RowEncoding::Kind::Utf16BE) {
        char const* const name = encoding.kind == RowEncoding::Kind::Utf16LE ? "UTF-16LE" : "UTF-16BE";
        std::optional<std::string> utf8 = fw::convertToUtf8(text, name, MaxDocumentBytes);
        if (!utf8) {
            Refuse(refusal, ReadRefusal::Reason::Damaged);
            return std::nullopt;
        }
        decoded = std::move(*utf8);
        text = decoded;
    }
    if (encoding.kind == RowEncoding::Kind::NotText || text.find('\0') != std::string_view::npos) {
        Refuse(refusal, ReadRefusal::Reason::NotADocument);
        return std::nullopt;
    }
    return text;
}

std::optional<TaskList> ReadRowTexts(std::string_view text, LineEnds lineEnds)
{
    if (text.empty())
        return TaskList {};
    if (lineEnds == LineEnds::LfAfter) {
        // The line end after the last row, of whichever kind, adds no row.
        if (text.back() == '\n')
            text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
    }
    std::size_t const rows = CountRows(text);
    if (rows > MaxDocumentTasks)
        return std::nullopt;

    // A large document is read in parts, one thread each; the parts split the text at line
    // ends, so each holds whole lines and the tasks come out in order.
    std::size_t const partCount = std::clamp<std::size_t>(rows / RowsPerThread, 1, RowThreadLimit());
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t part = 1; part < partCount && start < text.size(); ++part) {
        auto const [lineEnd, nextStart] = FindLineEnd(text, std::max(start, text.size() / partCount * part));
        if (lineEnd == text.size())
            break;
        parts.push_back(text.substr(start, lineEnd - start));
        start = nextStart;
    }
    parts.push_back(text.substr(start));

    std::vector<TaskList> read(parts.size());
    {
        fw::Workers workers;
        for (std::size_t part = 1; part < parts.size(); ++part)
            workers.run([&, part] { readLines(parts[part], CountRows(parts[part]), read[part]); });
        readLines(parts[0], parts.size() == 1 ? rows : CountRows(parts[0]), read[0]);
        workers.wait();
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
        fw::Workers workers;
        for (std::size_t part = 1; part < parts; ++part)
            workers.run([&write, part] { write(part); });
        write(0);
        workers.wait();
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
