#pragma once
#include "document/ReadRefusal.h"
#include "document/Task.h"
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The program's own format (".larkspan"): a zip archive whose one member "tallysheet.csv"
// holds the row texts joined by LF. The reader takes CR LF and a lone CR alike, as text rows
// do, and a member in UTF-16 with its byte order mark.
namespace ZipCSVDocument {

// The archive's bytes; saveStarted is the member's time (stored as local time). Nothing
// when the archive could not be made.
std::optional<std::string> Write(TaskRefs const& tasks, std::time_t saveStarted);
// Nothing when the bytes are not such an archive, the member is missing, damaged or
// beyond the document limits; refusal, when given, then tells why.
std::optional<TaskList> Read(std::string_view archive, ReadRefusal* refusal = nullptr);

} // namespace ZipCSVDocument
