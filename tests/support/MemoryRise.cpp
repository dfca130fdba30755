#include "support/MemoryRise.h"
#include <gtest/gtest.h>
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

constexpr char const* NoPeak = "the kernel does not tell the peak of resident memory";

// Returns from here only; the test goes on.
void MarkSkipped(std::string const& why)
{
    GTEST_SKIP() << "memory not measured: " << why;
}

} // namespace

MemoryRise::MemoryRise()
{
    if (UnderSanitizer()) {
        m_unmeasured = "under a sanitizer the process's memory is mostly the sanitizer's";
        return;
    }
    if (!ResetPeak()) {
        m_unmeasured = "the kernel does not reset the peak of resident memory";
        return;
    }
    std::optional<std::size_t> const start = PeakBytes();
    if (!start) {
        m_unmeasured = NoPeak;
        return;
    }
    m_start = *start;
}

std::optional<std::size_t> MemoryRise::bytes() const
{
    if (!m_unmeasured.empty())
        return {};
    std::optional<std::size_t> const peak = PeakBytes();
    if (!peak)
        return {};
    // The kernel sums its resident counters lazily, so a later reading may come out a few
    // pages below the first one; that is no rise at all.
    return *peak > m_start ? *peak - m_start : 0;
}

std::optional<std::size_t> MemoryRise::bytesOrSkip() const
{
    std::optional<std::size_t> const rise = bytes();
    // A test that measures in a loop says it once.
    if (!rise && !::testing::Test::IsSkipped())
        MarkSkipped(m_unmeasured.empty() ? NoPeak : m_unmeasured);
    return rise;
}

} // namespace test
