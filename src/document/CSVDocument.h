#pragma once
#include "document/ReadRefusal.h"
#include "document/Task.h"
#include <optional>
#include <string>
#include <string_view>

// Text rows (".csv"): one row text per task, each followed by LF, UTF-8. The reader also
// takes CR LF and a lone CR as a line end, and text in UTF-16 with its byte order mark.
namespace CSVDocument {

std::string Write(TaskRefs const& tasks);
// Nothing when the text is refused (larger than the document limits, or UTF-16 that does
// not decode); refusal, when given, then tells why.
std::optional<TaskList> Read(std::string_view bytes, ReadRefusal* refusal = nullptr);

} // namespace CSVDocument
