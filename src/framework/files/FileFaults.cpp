/*
 * Holds one armed fault that the atomic write, the worker threads and a list's cells consult at
 * their hooks: inject() tells a system-call site to fail with the armed errno, writeCount() hands
 * one write() half its bytes, and workerBegins() and cellsGrow() throw std::bad_alloc.
 * beginWrite() records the current target, so a fault limited by pathEnd strikes only writes of
 * files whose path ends that way. arm() and armShortWrite() replace the whole fault and reset the
 * strike count. The fault and the target are plain globals; only the strike count is atomic.
 */
#include "framework/files/FileFaults.h"
#include <atomic>
#include <cerrno>
#include <new>
#include <string_view>

namespace fw::faults {

namespace {

// Armed and disarmed by the test's thread while no write runs; struck on any thread.
struct Armed {
    bool active = false;
    Call call = Call::OpenTemporary;
    int error = 0;
    std::string pathEnd;
    // While this is set, inject(), workerBegins() and cellsGrow() stay silent, and only
    // writeCount() acts.
    bool shortWrite = false; // Instead of a failing call.
};

Armed armed;
std::atomic<int> strikeCount = 0;
// The target of the last write that began; every path test compares against it.
std::string currentTarget;

void armWith(Armed fault)
{
    armed = std::move(fault);
    strikeCount = 0;
}

} // namespace

void beginWrite(std::string const& target)
{
    currentTarget = target;
}

bool inject(Call call)
{
    if (!armed.active || armed.shortWrite || call != armed.call)
        return false;
    // StartThread has no file, so it skips the path test; an empty pathEnd ends every string and
    // so matches any target.
    if (call != Call::StartThread && !std::string_view(currentTarget).ends_with(armed.pathEnd))
        return false;
    ++strikeCount;
    errno = armed.error;
    return true;
}

std::size_t writeCount(std::size_t count)
{
    // After the first strike every write gets its full count. A count under 2 is passed whole,
    // because half of 1 is 0 bytes. For 7 bytes, 3 are handed over and the next call writes the
    // remaining 4.
    if (!armed.active || !armed.shortWrite || strikeCount > 0 || count < 2)
        return count;
    if (!std::string_view(currentTarget).ends_with(armed.pathEnd))
        return count;
    ++strikeCount;
    return count / 2;
}

void workerBegins()
{
    if (!armed.active || armed.shortWrite || armed.call != Call::WorkerAllocation)
        return;
    ++strikeCount;
    throw std::bad_alloc();
}

void cellsGrow()
{
    if (!armed.active || armed.shortWrite || armed.call != Call::CellAllocation)
        return;
    ++strikeCount;
    throw std::bad_alloc();
}

void armShortWrite(std::string pathEnd)
{
    armWith(Armed{true, Call::Write, 0, std::move(pathEnd), true});
}

void arm(Call call, int error, std::string pathEnd)
{
    armWith(Armed{true, call, error, std::move(pathEnd), false});
}

void disarm()
{
    // The strike count is left as it is, so strikes() still answers after a scoped fault ends.
    armed.active = false;
}

int strikes()
{
    return strikeCount;
}

char const* nameOf(Call call)
{
    switch (call) {
    case Call::OpenTemporary: return "open";
    case Call::Chmod: return "fchmod";
    case Call::Write: return "write";
    case Call::Sync: return "fsync";
    case Call::Close: return "close";
    case Call::Rename: return "rename";
    case Call::OpenFolder: return "open folder";
    case Call::SyncFolder: return "fsync folder";
    case Call::StartThread: return "thread start";
    case Call::WorkerAllocation: return "allocation on a worker";
    case Call::CellAllocation: return "allocation of a list's cells";
    }
    return "?";
}

} // namespace fw::faults
