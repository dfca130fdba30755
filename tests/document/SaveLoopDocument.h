#pragma once
#include "document/Task.h"
#include "document/ZipCSVDocument.h"
#include <optional>
#include <string>
#include <string_view>

namespace test {

inline constexpr int SaveLoopTasks = 100'000;

inline std::string saveLoopTaskName(int task, int version)
{
    return "Task " + std::to_string(task) + " of version " + std::to_string(version);
}

// Version `version` of a large document in the own format. Every task carries the
// version, so a file that mixes two saves or stops short is told apart from a whole one.
inline std::string saveLoopDocument(int version)
{
    std::vector<Task> tasks(SaveLoopTasks);
    TaskRefs refs;
    refs.reserve(tasks.size());
    for (int i = 0; i < SaveLoopTasks; ++i) {
        Task& task = tasks[static_cast<std::size_t>(i)];
        task.TaskName = saveLoopTaskName(i, version);
        task.Depth = i % 4;
        task.HoursEstimated = version;
        task.Notes = i % 100 == 0 ? "Notes of version " + std::to_string(version) : "";
        refs.push_back(&task);
    }
    return ZipCSVDocument::Write(refs, 1'700'000'000).value_or(std::string());
}

// The version of a complete document, read back whole; -1 for anything else.
inline int saveLoopVersion(std::string_view bytes)
{
    std::optional<TaskList> const tasks = ZipCSVDocument::Read(bytes);
    if (!tasks || tasks->size() != SaveLoopTasks)
        return -1;
    int const version = static_cast<int>(tasks->front()->HoursEstimated);
    for (int i = 0; i < SaveLoopTasks; ++i) {
        Task const& task = *(*tasks)[static_cast<std::size_t>(i)];
        if (task.HoursEstimated != version || task.Depth != i % 4 || task.TaskName != saveLoopTaskName(i, version))
            return -1;
    }
    return version;
}

} // namespace test
