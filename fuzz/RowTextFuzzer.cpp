// A row text as a document line holds it: read, written and read again, the second
// writing must give the first one's text.
#include "document/Task.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const row(reinterpret_cast<char const*>(data), size);
    Task first;
    first.fromCSVString(row);
    std::string const written = first.toCSVString();
    Task second;
    second.fromCSVString(written);
    if (second.toCSVString() != written)
        std::abort();
    (void)first.TaskNameAsString();
    (void)Task::HoursAsString(first.HoursEstimated);
    (void)Task::StringToHours(row);
    return 0;
}
