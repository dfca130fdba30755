// Placeholders until the formats are written.
#include "document/CSVDocument.h"
#include "document/MrOlvertonPackage.h"
#include "document/ZipCSVDocument.h"
// Gives an empty text, whatever the tasks hold.
std::string CSVDocument::Write(TaskRefs const&) { return {}; }
// Yields nothing for every text, so each read through this call comes back empty.
std::optional<TaskList> CSVDocument::Read(std::string_view) { return std::nullopt; }
// Yields no archive for any tasks and time, just as the reader below yields nothing for any text.
std::optional<std::string> ZipCSVDocument::Write(TaskRefs const&, std::time_t) { return std::nullopt; }
std::optional<TaskList> ZipCSVDocument::Read(std::string_view) { return std::nullopt; }
std::optional<TaskList> MrOlvertonPackage::Read(std::string_view) { return std::nullopt; }
double MrOlvertonPackage::TimeToHours(std::string_view) { return 0; }
