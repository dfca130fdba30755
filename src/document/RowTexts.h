#pragma once
#include "document/ReadRefusal.h"
#include "document/Task.h"
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The row texts of a document, one task per line, as both row formats store them.

// Both are written with LF; a reader takes LF, CR LF and a lone CR alike as a line end.
enum class LineEnds {
    LfBetween, // Rows joined by LF; read back, every line end starts a row, even at the very end.
    LfAfter,   // LF after every row; the last row's line end may be missing, and starts no row.
};

// How a row file's bytes are encoded, told by a byte order mark or, for UTF-16 without one,
// by the NULs of its first row. Only the first RowEncodingBytes are looked at, so that a
// reader with only the start of the bytes in hand decides as one with all of them.
struct RowEncoding {
    enum class Kind {
        Utf8,
        Utf16LE,
        Utf16BE,
        NotText, // NULs that are not those of UTF-16.
    };
    Kind kind = Kind::Utf8;
    std::size_t mark = 0; // The byte order mark's bytes.
};
inline constexpr std::size_t RowEncodingBytes = 4096;
RowEncoding RowEncodingOf(std::string_view bytes);

// The rows of a row file's bytes as UTF-8 text. A UTF-8 byte order mark is dropped; UTF-16
// (either byte order, with or without a mark) is decoded into decoded, which the result then
// points into. Nothing, and the reason in refusal, when such a text is not valid UTF-16 or
// decodes beyond the document limits, and for any text with a NUL: text rows hold none.
std::optional<std::string_view> RowTextOf(std::string_view bytes, std::string& decoded, ReadRefusal* refusal);
// Nothing when the text holds more rows than a document may. An empty text is no rows.
std::optional<TaskList> ReadRowTexts(std::string_view text, LineEnds lineEnds);
std::string WriteRowTexts(TaskRefs const& tasks, LineEnds lineEnds);

// For readers that parse a document's rows in runs of whole lines on several threads.

// Below this many rows a document is read or written faster than threads start.
inline constexpr std::size_t RowsPerThread = 16384;
// How many threads a read or a write may use at most, the one calling included.
std::size_t RowThreadLimit();
// The rows of a text whose rows are joined by line ends: one more than its line ends.
std::size_t CountRows(std::string_view text);
// The first line end at or after from, as the positions of its first byte and of the byte
// after it; both are the text's size when there is none. A CR LF counts whole, also when from
// falls on its LF.
std::pair<std::size_t, std::size_t> FindLineEnd(std::string_view text, std::size_t from);
// Appends a task for each row of a text whose rows are joined by line ends; rows is their
// count. A CR LF must not be split between two such texts.
void AppendRowTasks(std::string_view text, std::size_t rows, TaskList& tasks);
