#pragma once
#include "document/Task.h"
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The row texts of a document, one task per line, as both row formats store them.

enum class LineEnds {
    LfBetween, // Rows joined by LF; every LF starts a row, even as the last byte.
    LfAfter,   // LF (or CR LF) after every row; the last row's line end may be missing.
};

// Nothing when the text holds more rows than a document may. An empty text is no rows.
std::optional<TaskList> ReadRowTexts(std::string_view text, LineEnds lineEnds);
std::string WriteRowTexts(TaskRefs const& tasks, LineEnds lineEnds);

// For readers that parse a document's rows in runs of whole lines on several threads.

// Below this many rows a document is read or written faster than threads start.
inline constexpr std::size_t RowsPerThread = 16384;
// How many threads a read or a write may use at most, the one calling included.
std::size_t RowThreadLimit();
// The rows of a text whose rows are joined by LF: one more than its LFs.
std::size_t CountRowsJoinedByLf(std::string_view text);
// Appends a task for each row of a text whose rows are joined by LF; rows is their count.
void AppendRowTasks(std::string_view text, std::size_t rows, TaskList& tasks);
