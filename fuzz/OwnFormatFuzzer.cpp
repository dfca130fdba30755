// The own format's reader on any bytes; what it accepts must write and read back whole.
#include "document/DocumentLimits.h"
#include "document/ZipCSVDocument.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Any byte string is handed to the reader; an empty optional means the input was refused,
    // which is a normal outcome.
    std::optional<TaskList> const tasks = ZipCSVDocument::Read(std::string_view(reinterpret_cast<char const*>(data), size));
    if (!tasks)
        return 0;
    // An accepted document beyond the task limit stops the run, so the reader must enforce
    // MaxDocumentTasks itself.
    if (tasks->size() > MaxDocumentTasks)
        std::abort();
    TaskRefs refs;
    for (auto const& task : *tasks)
        refs.push_back(task.get());
    std::optional<std::string> const archive = ZipCSVDocument::Write(refs, 0);
    if (!archive)
        std::abort();
    std::optional<TaskList> const again = ZipCSVDocument::Read(*archive);
    // The round trip checks only that reading again succeeds with the same task count, not the
    // tasks' contents.
    if (!again || again->size() != tasks->size())
        std::abort();
    return 0;
}
