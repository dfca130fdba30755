#pragma once
#include "document/Task.h"
#include "framework/text/Convert.h"
#include <charconv>
#include <string>
#include <string_view>

namespace test {

inline constexpr int SaveLoopTasks = 100'000;

// Version `version` of a large document whose every task carries the version, so a file
// that mixes two saves or stops short is told apart from a complete one.
inline std::string saveLoopDocument(int version)
{
    std::string bytes;
    bytes.reserve(SaveLoopTasks * 40);
    Task task;
    for (int i = 0; i < SaveLoopTasks; ++i) {
        task.TaskName = "Task " + std::to_string(i) + " of version " + std::to_string(version);
        task.Depth = i % 4;
        task.HoursEstimated = version;
        bytes += task.toCSVString();
        bytes += '\n';
    }
    bytes += "end of version " + std::to_string(version) + "\n";
    return bytes;
}

// The version of a complete document; -1 for anything else.
inline int saveLoopVersion(std::string_view bytes)
{
    std::size_t const lastLine = bytes.rfind('\n', bytes.size() >= 2 ? bytes.size() - 2 : 0);
    if (bytes.empty() || bytes.back() != '\n' || lastLine == std::string_view::npos)
        return -1;
    std::string_view const trailer = bytes.substr(lastLine + 1);
    if (!trailer.starts_with("end of version "))
        return -1;
    std::string_view const number = trailer.substr(15, trailer.size() - 16);
    int version = -1;
    auto const [end, error] = std::from_chars(number.data(), number.data() + number.size(), version);
    if (error != std::errc() || end != number.data() + number.size() || version < 0)
        return -1;
    return bytes == saveLoopDocument(version) ? version : -1;
}

} // namespace test
