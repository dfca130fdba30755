#include "document/ZipCSVDocument.h"

#include "document/DocumentLimits.h"
#include "document/RowTexts.h"
#include "framework/files/Workers.h"
#include "framework/zip/Zip.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr std::string_view MemberName = "tallysheet.csv";
constexpr std::string_view MemberComment = "Olverton data file";

// The member inflates a piece at a time, and the whole lines of each piece go to a thread.
// Waking a thread costs the inflating one dearly, so pieces are large; but in the last
// FinalBytes the archive declares they are smaller, so that little is left to parse once the
// member has inflated.
constexpr std::size_t PieceSize = std::size_t{512} << 10;
constexpr std::size_t FinalPieceSize = std::size_t{128} << 10;
constexpr std::size_t FinalBytes = std::size_t{1} << 20;

struct FreeBytes {
    void operator()(char* bytes) const { std::free(bytes); }
};

// Inflated bytes. They are malloc'ed, not a std::string: a line longer than a piece grows
// them with realloc, which moves large blocks without holding two copies at once, and they
// are never filled with zeros only to be overwritten.
struct Piece {
    std::unique_ptr<char, FreeBytes> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;

    bool reserve(std::size_t wanted)
    {
        if (wanted <= capacity)
            return true;
        void* const grown = std::realloc(bytes.get(), wanted);
        if (!grown)
            return false;
        (void)bytes.release();
        bytes.reset(static_cast<char*>(grown));
        capacity = wanted;
        return true;
    }
    std::string_view text() const { return { bytes.get(), size }; }
};

// Parses runs of whole rows while the caller inflates the next ones, and gathers their tasks
// in the order the runs were handed over. Below RowsPerThread rows in all no thread starts,
// and the rows are parsed at the end by the caller. A refusal makes the threads skip what is
// left; so does a failure on a thread (memory running out), which finish() and
// rethrowFailure() throw again on the caller's thread.
class RowParse {
public:
    // expectedBytes, the member's declared size, only decides how much room to keep for
    // the tasks.
    explicit RowParse(std::size_t expectedBytes)
        : m_threadLimit(RowThreadLimit())
        , m_expectedBytes(std::min(expectedBytes, MaxDocumentBytes))
    {
    }
    ~RowParse()
    {
        m_refused = true;
        endTheWait();
        // The threads are joined by the workers, which go first.
    }
    RowParse(RowParse const&) = delete;
    RowParse& operator=(RowParse const&) = delete;

    bool refused() const { return m_refused; }
    void rethrowFailure() { m_workers.rethrowFailure(); }

    // The run's bytes belong to the piece.
    void add(Piece piece, std::string_view rows)
    {
        if (!count(rows))
            return;
        Run run { std::move(piece), rows, CountRows(rows), m_runs++ };
        if (m_rows > SpeculativeRows)
            m_deferred.push_back(std::move(run));
        else
            handOver(std::move(run));
    }

    // Parses the last rows, waits for the threads and gives every task in order. The last
    // rows must stay until then.
    // lastRowsHeld is false when the member ends in a line end: that ends the last row and
    // starts none, as in text rows.
    std::optional<TaskList> finish(std::string_view lastRows, bool lastRowsHeld)
    {
        if (lastRowsHeld && !count(lastRows))
            return std::nullopt;
        for (Run& deferred : m_deferred)
            handOver(std::move(deferred));
        m_deferred.clear();
        for (Run& held : m_held)
            parse(held);
        m_held.clear();
        // The threads share the last rows with the caller, who would otherwise parse them
        // alone while the threads wait.
        if (m_started) {
            std::size_t const parts = std::min(m_threadLimit, lastRows.size() / MinSharedBytes + 1);
            for (std::size_t left = parts; left > 1; --left) {
                auto const [lineEnd, nextStart] = FindLineEnd(lastRows, lastRows.size() / left);
                if (lineEnd == lastRows.size())
                    break;
                std::string_view const part = lastRows.substr(0, lineEnd);
                start(Run { {}, part, CountRows(part), m_runs++ });
                lastRows.remove_prefix(nextStart);
            }
        }
        // The threads end as soon as they have parsed what they were given, while the caller
        // helps and parses the last rows.
        endTheWait();
        for (;;) {
            std::unique_lock lock(m_mutex);
            if (m_queue.empty())
                break;
            Run const run = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            parse(run);
        }
        if (lastRowsHeld) {
            Run const last { {}, lastRows, CountRows(lastRows), m_runs++ };
            parse(last);
        }
        m_workers.wait();
        if (m_refused)
            return std::nullopt;
        return std::move(m_tasks);
    }

private:
    // Less than this is parsed sooner than a thread wakes up.
    static constexpr std::size_t MinSharedBytes = std::size_t{16} << 10;

    // Beyond this many rows, runs wait until the member has inflated and is known to hold
    // no more rows than a document may: a file of too many rows then costs the parse of
    // these rows at most, not of as many as a document may hold, before it is refused.
    static constexpr std::size_t SpeculativeRows = MaxDocumentTasks / 8;

    struct Run {
        Piece piece; // Empty when the rows belong to the caller.
        std::string_view rows;
        std::size_t rowCount = 0;
        std::size_t number = 0;
    };

    // Rows are counted as they arrive, so that a file of too many rows is refused as soon as
    // it has inflated that far.
    bool count(std::string_view rows)
    {
        m_rows += CountRows(rows);
        if (m_rows > MaxDocumentTasks)
            m_refused = true;
        return !m_refused;
    }

    void handOver(Run run)
    {
        if (m_started) {
            start(std::move(run));
            return;
        }
        m_held.push_back(std::move(run));
        if (m_rows < RowsPerThread || m_threadLimit < 2)
            return;
        m_started = true;
        for (Run& held : m_held)
            start(std::move(held));
        m_held.clear();
    }

    void parse(Run const& run)
    {
        if (m_refused)
            return;
        TaskList tasks;
        AppendRowTasks(run.rows, run.rowCount, tasks);
        gather(run.number, run.rows.size(), std::move(tasks));
    }

    // The threads gather the runs as they finish them, so that the caller, once the member
    // has inflated, has only the last run's tasks left to add.
    void gather(std::size_t number, std::size_t bytes, TaskList tasks)
    {
        std::lock_guard lock(m_gatherMutex);
        if (number != m_gathered) {
            m_waiting.emplace(number, Parsed { bytes, std::move(tasks) });
            return;
        }
        append(bytes, tasks);
        for (auto next = m_waiting.find(m_gathered); next != m_waiting.end(); next = m_waiting.find(m_gathered)) {
            append(next->second.bytes, next->second.tasks);
            m_waiting.erase(next);
        }
    }

    void append(std::size_t bytes, TaskList& tasks)
    {
        m_gatheredBytes += bytes + 1;
        std::size_t const needed = m_tasks.size() + tasks.size();
        if (needed > m_tasks.capacity()) {
            // Room for as many rows as the rest of the member promises at the rate so far,
            // so that the tasks are seldom moved again; never more than a document holds.
            double const share = static_cast<double>(m_expectedBytes) / static_cast<double>(m_gatheredBytes);
            auto const expected = static_cast<std::size_t>(static_cast<double>(needed) * std::max(share, 1.0) * 1.05);
            m_tasks.reserve(std::min(std::max({ expected, needed, 2 * m_tasks.capacity() }), MaxDocumentTasks));
        }
        std::move(tasks.begin(), tasks.end(), std::back_inserter(m_tasks));
        TaskList().swap(tasks);
        ++m_gathered;
    }

    void start(Run run)
    {
        bool moreThreads = false;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(run));
            moreThreads = m_queue.size() > m_idle && m_threadCount + 1 < m_threadLimit;
        }
        m_wake.notify_one();
        // Fewer threads, or none: what they do not parse, finish() does.
        if (moreThreads && m_workers.start([this] { work(); }))
            ++m_threadCount;
    }

    void endTheWait()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finishing = true;
        }
        m_wake.notify_all();
    }

    // The end of the wait for more ends a thread only once what was handed over is parsed.
    void work()
    {
        try {
            std::unique_lock lock(m_mutex);
            for (;;) {
                ++m_idle;
                m_wake.wait(lock, [this] { return !m_queue.empty() || m_finishing; });
                --m_idle;
                if (m_queue.empty())
                    return;
                Run run = std::move(m_queue.front());
                m_queue.pop_front();
                lock.unlock();
                parse(run);
                run = {}; // The bytes are freed outside the lock.
                lock.lock();
            }
        } catch (...) {
            m_refused = true;
            throw;
        }
    }

    struct Parsed {
        std::size_t bytes = 0;
        TaskList tasks;
    };

    std::size_t const m_threadLimit;
    std::size_t const m_expectedBytes;
    std::atomic<bool> m_refused = false;
    std::size_t m_rows = 0;
    std::size_t m_runs = 0;
    bool m_started = false;
    std::vector<Run> m_held;
    std::vector<Run> m_deferred;

    std::mutex m_gatherMutex;
    TaskList m_tasks;
    std::size_t m_gathered = 0; // The runs whose tasks are in m_tasks.
    std::size_t m_gatheredBytes = 0;
    std::map<std::size_t, Parsed> m_waiting; // Parsed before a run handed over earlier.

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Run> m_queue;
    std::size_t m_idle = 0;
    bool m_finishing = false;
    std::size_t m_threadCount = 0;
    // Last, so that the threads are joined before anything they use goes.
    fw::Workers m_workers;
};

// The last line end that starts at or after from, as FindLineEnd gives it; a CR LF counts
// whole even when its CR comes before from.
std::optional<std::pair<std::size_t, std::size_t>> lastLineEnd(std::string_view text, std::size_t from)
{
    if (from >= text.size())
        return std::nullopt;
    std::size_t const count = text.size() - from;
    auto const* const lf = static_cast<char const*>(memrchr(text.data() + from, '\n', count));
    auto const* const cr = static_cast<char const*>(memrchr(text.data() + from, '\r', count));
    if (!lf && !cr)
        return std::nullopt;
    char const* const last = !lf ? cr : !cr ? lf : std::max(lf, cr);
    return FindLineEnd(text, static_cast<std::size_t>(last - text.data()));
}

// The member's bytes: those read so far, then the rest.
bool readRest(fw::ZipMemberReader& member, std::string_view first, std::string& bytes)
{
    bytes = first;
    for (;;) {
        std::size_t const size = bytes.size();
        bytes.resize(size + PieceSize);
        std::size_t got = 0;
        if (member.read(bytes.data() + size, PieceSize, got) != fw::ZipError::None)
            return false;
        bytes.resize(size + got);
        if (got < PieceSize)
            return true;
    }
}

} // namespace

std::optional<std::string> ZipCSVDocument::Write(TaskRefs const& tasks, std::time_t saveStarted)
{
    std::string const rows = WriteRowTexts(tasks, LineEnds::LfBetween);
    fw::ZipMemberToWrite member;
    member.name = MemberName;
    member.content = rows;
    member.comment = MemberComment;
    member.modified = saveStarted;
    member.level = 9;
    return fw::writeZipArchive(member);
}

// The rows are parsed while the member inflates: each run of whole lines inflated so far goes
// to a thread, and the part of a line not yet ended waits for the next piece.
std::optional<TaskList> ZipCSVDocument::Read(std::string_view archive, ReadRefusal* refusal)
{
    if (archive.size() > MaxDocumentBytes) {
        Refuse(refusal, ReadRefusal::Reason::TooLarge);
        return std::nullopt;
    }
    fw::ZipArchiveReader reader(archive);
    if (reader.openError() != fw::ZipError::None) {
        Refuse(refusal, ReadRefusal::Reason::NotADocument);
        return std::nullopt;
    }
    std::optional<std::uint64_t> const index = reader.locate(MemberName);
    if (!index) {
        Refuse(refusal, ReadRefusal::Reason::NotADocument);
        return std::nullopt;
    }
    fw::ZipMemberReader member(reader, *index, MaxDocumentBytes);
    // Any refusal below is the member's, or the document limits'.
    auto refused = [&] {
        if (member.error() != fw::ZipError::None)
            Refuse(refusal, member.error(), member.compressionMethod());
        else
            Refuse(refusal, ReadRefusal::Reason::TooLarge);
        return std::nullopt;
    };
    if (member.error() != fw::ZipError::None)
        return refused();

    Piece piece;
    std::size_t got = 0;
    if (!piece.reserve(PieceSize))
        throw std::bad_alloc();
    if (member.read(piece.bytes.get(), PieceSize, got) != fw::ZipError::None)
        return refused();
    piece.size = got;
    std::size_t inflated = got;
    // The first piece holds as much of the member as tells its encoding.
    RowEncoding const encoding = RowEncodingOf(piece.text());
    if (encoding.kind == RowEncoding::Kind::NotText) {
        Refuse(refusal, ReadRefusal::Reason::NotADocument);
        return std::nullopt;
    }
    if (got < PieceSize || encoding.kind != RowEncoding::Kind::Utf8) {
        // UTF-16 is decoded whole: its line ends are not bytes to look for in the pieces.
        std::string bytes;
        if (got == PieceSize && !readRest(member, piece.text(), bytes))
            return refused();
        std::string decoded;
        std::optional<std::string_view> const text = RowTextOf(bytes.empty() ? piece.text() : bytes, decoded, refusal);
        if (!text)
            return std::nullopt;
        // Our own members have no line end after the last row, but a member edited elsewhere
        // often has one; like text rows, it then ends that row and starts no further one.
        std::optional<TaskList> tasks = ReadRowTexts(*text, LineEnds::LfAfter);
        if (!tasks)
            return refused();
        return tasks;
    }
    if (encoding.mark > 0) { // A byte order mark is not a row's text.
        std::memmove(piece.bytes.get(), piece.bytes.get() + encoding.mark, piece.size - encoding.mark);
        piece.size -= encoding.mark;
    }
    // Text rows hold no NULs; past the first row they are no UTF-16 either.
    auto holdsNul = [](char const* bytes, std::size_t size) { return std::memchr(bytes, 0, size) != nullptr; };
    if (holdsNul(piece.bytes.get(), piece.size)) {
        Refuse(refusal, ReadRefusal::Reason::NotADocument);
        return std::nullopt;
    }

    RowParse parse(member.declaredSize());
    std::size_t searchFrom = 0; // What comes before is part of a line not yet ended.
    for (;;) {
        // A CR as the last byte may be the first half of a CR LF: it stays with the next piece.
        std::size_t const searchTo = piece.size - (piece.text().ends_with('\r') ? 1 : 0);
        if (auto const lineEnd = lastLineEnd(piece.text().substr(0, searchTo), searchFrom)) {
            std::string_view const rest = piece.text().substr(lineEnd->second);
            Piece next;
            if (!next.reserve(rest.size() + PieceSize))
                throw std::bad_alloc();
            std::memcpy(next.bytes.get(), rest.data(), rest.size());
            next.size = rest.size();
            std::string_view const rows = piece.text().substr(0, lineEnd->first);
            parse.add(std::move(piece), rows);
            piece = std::move(next);
        }
        searchFrom = piece.size - (piece.text().ends_with('\r') ? 1 : 0);
        if (parse.refused()) {
            parse.rethrowFailure();
            return refused();
        }
        if (piece.capacity - piece.size < PieceSize
            && !piece.reserve(std::max(piece.size + PieceSize, piece.capacity * 2)))
            throw std::bad_alloc();
        std::size_t const declaredLeft = member.declaredSize() - std::min(member.declaredSize(), inflated);
        std::size_t const wanted = declaredLeft < FinalBytes ? FinalPieceSize : PieceSize;
        if (member.read(piece.bytes.get() + piece.size, wanted, got) != fw::ZipError::None)
            return refused();
        if (holdsNul(piece.bytes.get() + piece.size, got)) {
            Refuse(refusal, ReadRefusal::Reason::NotADocument);
            return std::nullopt;
        }
        piece.size += got;
        inflated += got;
        if (got < wanted)
            break;
    }
    // The line end after the last row, of whichever kind, starts no further row.
    std::string_view lastRows = piece.text();
    bool const lastRowsHeld = !lastRows.empty();
    if (lastRows.ends_with('\n'))
        lastRows.remove_suffix(1);
    if (lastRows.ends_with('\r'))
        lastRows.remove_suffix(1);
    std::optional<TaskList> tasks = parse.finish(lastRows, lastRowsHeld);
    if (!tasks)
        return refused();
    return tasks;
}
