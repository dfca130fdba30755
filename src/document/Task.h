#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One task of the outline: a plain record, shared by the list rows, the task clipboard and the
// commands through std::shared_ptr<Task>. Its row text is one line of "|"-separated fields:
// depth, name, estimated, remaining, completed hours and notes.
class Task {
public:
    std::string TaskName;
    std::int32_t ID = 0; // Never set, read or stored by the program.
    std::string Notes;
    double HoursCompleted = 0;
    double HoursEstimated = 0;
    double HoursRemaining = 0;
    std::int32_t Depth = 0;

    // The indent stops growing here, so a stored depth in the billions stays a short text.
    static constexpr std::int32_t MaxIndentLevels = 100;

    static std::string HoursAsString(double hours);
    std::string TaskNameAsString() const;
    std::string toCSVString() const;
    // The row text appended to a text that collects many rows.
    void appendCSVString(std::string& row) const;
    static double StringToHours(std::string_view s);
    // Fields the row does not hold keep their values, so callers read into a new task.
    void fromCSVString(std::string_view s);
    // Sets the three amounts to 0: what a parent held were sums of its subtasks, not its own.
    void ClearHours();
};

// A document's tasks in list order, as the readers give them; each becomes one row's tag.
using TaskList = std::vector<std::shared_ptr<Task>>;
// The tasks a writer stores, in list order; the rows keep them alive.
using TaskRefs = std::vector<Task const*>;
