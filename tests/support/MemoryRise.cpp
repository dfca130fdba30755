#include "support/MemoryRise.h"
#include <fstream>
#include <sstream>
#include <string>

// Present in the runtime of every sanitizer, whichever flags built this file.
extern "C" __attribute__((weak)) void __sanitizer_print_stack_trace();

namespace test {

namespace {

bool UnderSanitizer()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return &__sanitizer_print_stack_trace != nullptr;
#endif
}

bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::optional<std::size_t> PeakBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            std::size_t kib = 0;
            if (fields >> kib)
                return kib * 1024;
            return {};
        }
    }
    return {};
}

} // namespace

MemoryRise::MemoryRise()
{
    if (UnderSanitizer() || !ResetPeak())
        return;
    std::optional<std::size_t> const start = PeakBytes();
    m_measured = start.has_value();
    m_start = start.value_or(0);
}

std::optional<std::size_t> MemoryRise::bytes() const
{
    if (!m_measured)
        return {};
    std::optional<std::size_t> const peak = PeakBytes();
    if (!peak)
        return {};
    // The kernel sums its resident counters lazily, so a later reading may come out a few
    // pages below the first one; that is no rise at all.
    return *peak > m_start ? *peak - m_start : 0;
}

} // namespace test
