#pragma once
#include "document/ReadRefusal.h"
#include "document/Task.h"
#include <optional>
#include <string_view>

// The sibling planner's package (".olverton"), read only: a zip archive whose member
// "project.xml" lists the tasks as the children of its root element.
namespace MrOlvertonPackage {

// Nothing when the archive, its member or the XML is refused; refusal, when given, then
// tells why.
std::optional<TaskList> Read(std::string_view archive, ReadRefusal* refusal = nullptr);
// Hours of a duration text such as "1.5d", "90m", "2w" or "3h".
double TimeToHours(std::string_view text);

} // namespace MrOlvertonPackage
