#pragma once
#include <cstddef>
#include <string>

// Fault injection for the atomic write's system calls, for the threads that share a large
// read or write (Workers) and for a list's cells as the list grows. Only test programs carry
// it: they link the larkspan_files_faults object library, which compiles the atomic write and
// Workers again with LARKSPAN_FILE_FAULTS defined, and larkspan_ui_faults for the list's
// cells. Without that definition every check below is a constant false and the program makes
// its system calls directly.
namespace fw::faults {

// The system calls of one atomic write, in the order it makes them.
enum class Call {
    OpenTemporary,
    Chmod, // Only when an existing file's permission bits are carried over.
    Write,
    Sync,
    Close,
    Rename,
    OpenFolder,
    SyncFolder,
    // Not the atomic write's: a thread of Workers that cannot start, a task of Workers
    // whose memory runs out on its thread, and a list whose cells find no memory to grow.
    StartThread,
    WorkerAllocation,
    CellAllocation,
};

#ifdef LARKSPAN_FILE_FAULTS
void beginWrite(std::string const& target);
// True, with errno set, when the call is to fail.
bool inject(Call);
// How many of count bytes to hand to write(): fewer, once, while a short write is armed.
std::size_t writeCount(std::size_t count);
// Throws std::bad_alloc when WorkerAllocation is armed.
void workerBegins();
// Throws std::bad_alloc when CellAllocation is armed.
void cellsGrow();
#else
inline void beginWrite(std::string const&) {}
constexpr bool inject(Call) { return false; }
constexpr std::size_t writeCount(std::size_t count) { return count; }
inline void workerBegins() {}
inline void cellsGrow() {}
#endif

// For tests: while armed, every `call` made while writing a file whose path ends in
// pathEnd (any file when empty) fails with `error`. StartThread, WorkerAllocation and
// CellAllocation strike whatever is being written; arm them without pathEnd.
void arm(Call call, int error, std::string pathEnd = {});
// For tests: while armed, the first write() of a file whose path ends in pathEnd is given
// only half its bytes (at least one), as a write interrupted by a signal returns part of
// its count; later writes get all theirs.
void armShortWrite(std::string pathEnd = {});
void disarm();
// How often the armed fault struck since arm().
int strikes();

class ScopedFault {
public:
    ScopedFault(Call call, int error, std::string pathEnd = {}) { arm(call, error, std::move(pathEnd)); }
    ~ScopedFault() { disarm(); }
    ScopedFault(ScopedFault const&) = delete;
    ScopedFault& operator=(ScopedFault const&) = delete;
};

class ScopedShortWrite {
public:
    explicit ScopedShortWrite(std::string pathEnd = {}) { armShortWrite(std::move(pathEnd)); }
    ~ScopedShortWrite() { disarm(); }
    ScopedShortWrite(ScopedShortWrite const&) = delete;
    ScopedShortWrite& operator=(ScopedShortWrite const&) = delete;
};

char const* nameOf(Call);

} // namespace fw::faults
