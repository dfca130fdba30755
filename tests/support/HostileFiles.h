#pragma once
#include "document/Task.h"
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A file made to break a reader, and what reading it must give: nothing (the file is
// refused) or a document of `tasks` tasks that `check` accepts.
struct HostileFile {
    std::string what;
    std::string name; // Its extension chooses the reader.
    std::function<std::string()> bytes;
    std::optional<std::size_t> tasks;
    std::function<bool(TaskList const&)> check;
    std::size_t sparseSize = 0; // When set, the file is that many zero bytes on disk.
};

std::vector<HostileFile> hostileFiles();
// The reader the file's extension names, given the file's bytes.
std::optional<TaskList> readAsItsType(std::string const& name, std::string_view bytes);

} // namespace test
