#pragma once
#include "document/Task.h"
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
