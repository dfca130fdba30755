#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace test {

// How far the process's resident memory rises above where it stands when the measure
// starts. The kernel's peak is reset first and the rise is counted from the memory held at
// that moment, so nothing that earlier tests in the same process held, or still hold, counts.
class MemoryRise {
public:
    MemoryRise();

    // Nothing where the figure means nothing: under any sanitizer (shadow memory, quarantine
    // and the runtime's own bookkeeping dwarf what is measured) or where the kernel refuses
    // the reset.
    std::optional<std::size_t> bytes() const;
    // bytes(), and where that is nothing the running test is marked skipped, saying why, so
    // that a bound never checked does not pass as held. The test's other checks still run,
    // and one of them failing still fails it.
    std::optional<std::size_t> bytesOrSkip() const;

private:
    std::string m_unmeasured; // Why nothing is measured; empty while it is.
    std::size_t m_start = 0;
};

} // namespace test
