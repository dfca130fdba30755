#include "framework/files/FileFaults.h"
#include <cerrno>
#include <string_view>

namespace fw::faults {

namespace {

struct Armed {
    bool active = false;
    Call call = Call::OpenTemporary;
    int error = 0;
    std::string pathEnd;
    bool shortWrite = false; // Instead of a failing call.
    int strikes = 0;
};

Armed armed;
std::string currentTarget;

} // namespace

void beginWrite(std::string const& target)
{
    currentTarget = target;
}

bool inject(Call call)
{
    if (!armed.active || armed.shortWrite || call != armed.call)
        return false;
    if (!std::string_view(currentTarget).ends_with(armed.pathEnd))
        return false;
    ++armed.strikes;
    errno = armed.error;
    return true;
}

std::size_t writeCount(std::size_t count)
{
    if (!armed.active || !armed.shortWrite || armed.strikes > 0 || count < 2)
        return count;
    if (!std::string_view(currentTarget).ends_with(armed.pathEnd))
        return count;
    ++armed.strikes;
    return count / 2;
}

void armShortWrite(std::string pathEnd)
{
    armed = Armed{true, Call::Write, 0, std::move(pathEnd), true, 0};
}

void arm(Call call, int error, std::string pathEnd)
{
    armed = Armed{true, call, error, std::move(pathEnd), false, 0};
}

void disarm()
{
    armed.active = false;
}

int strikes()
{
    return armed.strikes;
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
    }
    return "?";
}

} // namespace fw::faults
