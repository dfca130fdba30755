#include "document/Task.h"

#include "framework/text/Convert.h"

#include <algorithm>

// Row text escapes. A plain row is the classic format: split at every "|", the name literal,
// and in the notes every "\n" a line end. Rows stored that way carry no escape and must keep
// reading exactly so. A task whose name or notes that format cannot carry (a "|", a line end in
// the name, a typed backslash-n in the notes) is written as an escaped row instead: its depth
// text ends in EscapedRowMarker, which the number reader stops at and a plain row never has,
// and in its name and notes a backslash is written "\\", a "|" as "\|" and a line end as "\n".

namespace {

constexpr char EscapedRowMarker = '~';
constexpr int PartsRead = 6;

// The first position at or after from that holds one of the characters, or the text's size.
// A plain loop: for a set of several characters the library searches the set once per
// character of the text.
template <typename Matches>
std::size_t findFirst(std::string_view text, std::size_t from, Matches matches)
{
    while (from < text.size() && !matches(text[from]))
        ++from;
    return from;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isEscaped(char c) { return c == '\\' || c == '|' || isLineEnd(c); }

// Whether the plain format would read the name and notes back as something else.
bool needsEscapes(std::string_view name, std::string_view notes)
{
    if (findFirst(name, 0, [](char c) { return c == '|' || isLineEnd(c); }) < name.size()
        || notes.find('|') != std::string_view::npos)
        return true;
    for (std::size_t i = notes.find('\\'); i != std::string_view::npos; i = notes.find('\\', i + 1))
        if (i + 1 < notes.size() && notes[i + 1] == 'n')
            return true;
    return false;
}

// Readers refuse a row text with a NUL as no text at all, so none is written: one pasted
// into a name or the notes, where it shows as nothing, is left out.
std::string_view withoutNuls(std::string const& text, std::string& scratch)
{
    if (text.find('\0') == std::string::npos)
        return text;
    scratch = text;
    std::erase(scratch, '\0');
    return scratch;
}

// Appends the notes with every line end, of whatever kind, written as "\n".
void appendPlainNotes(std::string& row, std::string_view notes)
{
    std::size_t i = 0;
    while (i < notes.size()) {
        std::size_t const end = findFirst(notes, i, isLineEnd);
        row.append(notes.data() + i, end - i);
        if (end == notes.size())
            break;
        row += "\\n";
        i = end + (notes[end] == '\r' && end + 1 < notes.size() && notes[end + 1] == '\n' ? 2 : 1);
    }
}

void appendEscaped(std::string& row, std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t const end = findFirst(text, i, isEscaped);
        row.append(text.data() + i, end - i);
        if (end == text.size())
            break;
        char const c = text[end];
        i = end + 1;
        if (c == '\\') {
            row += "\\\\";
        } else if (c == '|') {
            row += "\\|";
        } else {
            if (c == '\r' && i < text.size() && text[i] == '\n')
                ++i;
            row += "\\n";
        }
    }
}

// The notes of a plain row: every "\n" becomes a line end, everything else stays.
std::string plainNotes(std::string_view text)
{
    if (text.find("\\n") == std::string_view::npos)
        return std::string(text);
    return fw::replaceAll(text, "\\n", fw::EndOfLine);
}

std::string unescape(std::string_view text)
{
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
        else if (next == 'n')
            result += fw::EndOfLine;
        else
            result.append(text.substr(backslash, 2)); // Not an escape: kept as it stands.
        text.remove_prefix(backslash + 2);
    }
}

// Splits at every "|" (plain rows) or at every "|" not escaped by a backslash (escaped rows),
// up to PartsRead parts; returns the number of parts.
int splitRow(std::string_view row, bool escaped, std::string_view (&parts)[PartsRead])
{
    int count = 0;
    std::size_t start = 0;
    while (count < PartsRead) {
        std::size_t end = start;
        for (;;) {
            end = escaped ? findFirst(row, end, [](char c) { return c == '|' || c == '\\'; })
                          : std::min(row.find('|', end), row.size());
            if (end == row.size() || row[end] == '|')
                break;
            end += 2; // A backslash and the character it escapes.
            if (end >= row.size()) {
                end = row.size();
                break;
            }
        }
        parts[count++] = row.substr(start, end - start);
        if (end >= row.size())
            break;
        start = end + 1;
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
    appendCSVString(row);
    return row;
}

void Task::appendCSVString(std::string& row) const
{
    std::string nameScratch, notesScratch;
    std::string_view const name = withoutNuls(TaskName, nameScratch);
    std::string_view const notes = withoutNuls(Notes, notesScratch);
    bool const escaped = needsEscapes(name, notes);
    row += fw::strInt32(Depth);
    if (escaped)
        row += EscapedRowMarker;
    row += '|';
    if (escaped)
        appendEscaped(row, name);
    else
        row += name;
    row += '|';
    row += fw::strDouble(HoursEstimated);
    row += '|';
    row += fw::strDouble(HoursRemaining);
    row += '|';
    row += fw::strDouble(HoursCompleted);
    row += '|';
    if (escaped)
        appendEscaped(row, notes);
    else
        appendPlainNotes(row, notes);
}

double Task::StringToHours(std::string_view s)
{
    return fw::val(s);
}

void Task::fromCSVString(std::string_view s)
{
    // The depth holds no backslash and no "|" in either kind of row, so the first "|" ends it.
    std::size_t const firstSeparator = s.find('|');
    if (firstSeparator == std::string_view::npos)
        return;
    bool const escaped = firstSeparator > 0 && s[firstSeparator - 1] == EscapedRowMarker;
    std::string_view parts[PartsRead];
    int const count = splitRow(s, escaped, parts);
    Depth = fw::cvtReal64ToSInt32(fw::val(parts[0]));
    TaskName = escaped ? unescape(parts[1]) : std::string(parts[1]);
    if (count > 2)
        HoursEstimated = fw::val(parts[2]);
    if (count > 3)
        HoursRemaining = fw::val(parts[3]);
    if (count > 4)
        HoursCompleted = fw::val(parts[4]);
    if (count > 5)
        Notes = escaped ? unescape(parts[5]) : plainNotes(parts[5]);
}

void Task::ClearHours()
{
    HoursCompleted = 0;
    HoursEstimated = 0;
    HoursRemaining = 0;
}
