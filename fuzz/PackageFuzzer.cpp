// The package reader on any bytes: no crash, no hang, nothing beyond the document limits.
#include "document/DocumentLimits.h"
#include "document/MrOlvertonPackage.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::optional<TaskList> const tasks = MrOlvertonPackage::Read(std::string_view(reinterpret_cast<char const*>(data), size));
    if (tasks && tasks->size() > MaxDocumentTasks)
        std::abort();
    (void)MrOlvertonPackage::TimeToHours(std::string_view(reinterpret_cast<char const*>(data), size < 64 ? size : 64));
    return 0;
}
