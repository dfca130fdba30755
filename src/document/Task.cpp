#include "document/Task.h"

#include "framework/text/Convert.h"

#include <algorithm>
#include <cstring>

// Row text escapes: in the name and the notes a backslash is written "\\", a "|" as "\|" and each
// line end as "\n". Rows written before the escapes existed hold none of "\\" or "\|", and read
// exactly as they always did: "\n" in their notes is a line end, everything in their name is
// literal. A name has no line ends in such rows, so a row whose name needs "\n" carries a seventh
// part, NameLineEndsMarker, which tells the reader to turn "\n" in the name into a line end too.
// Older readers ignore parts after the sixth.

namespace {

constexpr std::string_view NameLineEndsMarker = "\\\\n";
constexpr int PartsRead = 7;

bool isSpecial(char c) { return c == '\\' || c == '|' || c == '\r' || c == '\n'; }

// Appends text with its backslashes, "|" and line ends escaped; tells whether a line end was met.
bool appendEscaped(std::string& row, std::string_view text)
{
    bool lineEnd = false;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && !isSpecial(text[run]))
            ++run;
        row.append(text.data() + i, run - i);
        if (run == text.size())
            break;
        i = run + 1;
        switch (text[run]) {
        case '\\':
            row += "\\\\";
            break;
        case '|':
            row += "\\|";
            break;
        case '\r':
            if (i < text.size() && text[i] == '\n')
                ++i;
            [[fallthrough]];
        default:
            row += "\\n";
            lineEnd = true;
        }
    }
    return lineEnd;
}

struct Part {
    std::string_view text;
    bool hasBackslash = false;
};

std::string unescape(Part const& part, bool lineEnds)
{
    std::string_view text = part.text;
    if (!part.hasBackslash)
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    for (;;) {
        std::size_t const backslash = text.find('\\');
        if (backslash == std::string_view::npos || backslash + 1 == text.size()) {
            result.append(text);
            return result;
        }
        result.append(text.substr(0, backslash));
        char const next = text[backslash + 1];
        if (next == '\\' || next == '|')
            result += next;
        else if (next == 'n' && lineEnds)
            result += fw::EndOfLine;
        else
            result.append(text.substr(backslash, 2));
        text.remove_prefix(backslash + 2);
    }
}

// Splits at each "|" that is not escaped, up to PartsRead parts; returns the number of parts.
int splitRow(std::string_view row, Part (&parts)[PartsRead])
{
    char const* const data = row.data();
    std::size_t const n = row.size();
    auto find = [&](char c, std::size_t from, std::size_t to) {
        void const* found = std::memchr(data + from, c, to - from);
        return found ? static_cast<std::size_t>(static_cast<char const*>(found) - data) : to;
    };
    int count = 0;
    std::size_t start = 0;
    while (count < PartsRead) {
        bool hasBackslash = false;
        std::size_t i = start;
        std::size_t pipe = find('|', i, n);
        for (;;) {
            std::size_t const backslash = find('\\', i, pipe);
            if (backslash == pipe)
                break;
            hasBackslash = true;
            i = backslash + 1;
            if (i < n && (data[i] == '\\' || data[i] == '|')) {
                if (i == pipe)
                    pipe = find('|', i + 1, n);
                ++i;
            }
        }
        parts[count++] = Part{ row.substr(start, pipe - start), hasBackslash };
        if (pipe >= n)
            break;
        start = pipe + 1;
    }
    return count;
}

} // namespace

std::string Task::HoursAsString(double hours)
{
    return fw::strDouble(hours);
}

std::string Task::TaskNameAsString() const
{
    std::string name = TaskName;
    std::replace(name.begin(), name.end(), '\t', ' ');
    auto const levels = static_cast<std::size_t>(std::clamp(Depth, 0, MaxIndentLevels));
    std::string result(levels * 7, ' ');
    result += fw::ltrim(name);
    return result;
}

std::string Task::toCSVString() const
{
    std::string row;
    row.reserve(TaskName.size() + Notes.size() + 80);
    row += fw::strInt32(Depth);
    row += '|';
    bool const nameLineEnds = appendEscaped(row, TaskName);
    row += '|';
    row += fw::strDouble(HoursEstimated);
    row += '|';
    row += fw::strDouble(HoursRemaining);
    row += '|';
    row += fw::strDouble(HoursCompleted);
    row += '|';
    appendEscaped(row, Notes);
    if (nameLineEnds) {
        row += '|';
        row += NameLineEndsMarker;
    }
    return row;
}

double Task::StringToHours(std::string_view s)
{
    return fw::val(s);
}

void Task::fromCSVString(std::string_view s)
{
    Part parts[PartsRead];
    int const count = splitRow(s, parts);
    if (count < 2)
        return;
    bool const nameLineEnds = count >= 7 && parts[6].text == NameLineEndsMarker;
    Depth = fw::cvtReal64ToSInt32(fw::val(parts[0].text));
    TaskName = unescape(parts[1], nameLineEnds);
    if (count > 2)
        HoursEstimated = fw::val(parts[2].text);
    if (count > 3)
        HoursRemaining = fw::val(parts[3].text);
    if (count > 4)
        HoursCompleted = fw::val(parts[4].text);
    if (count > 5)
        Notes = unescape(parts[5], true);
}
