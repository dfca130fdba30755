#pragma once
#include "framework/files/FolderItem.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// Reads UTF-8 text line by line. Lines may end in LF, CR LF or CR; a line end at the very
// end of the text starts no further line, so "a\n" holds one line and "" none. A leading
// UTF-8 byte order mark is skipped. Bytes are passed through as they are.
class TextInputStream {
public:
    TextInputStream() = default;
    explicit TextInputStream(std::string text);

    // The whole file read into a stream; nothing when the file cannot be read or holds
    // more than maxBytes.
    static std::optional<TextInputStream> open(FolderItem const& file, std::size_t maxBytes = SIZE_MAX);

    // True when no line is left.
    bool atEnd() const { return m_position >= m_text.size(); }
    // The next line without its line end; empty at the end.
    std::string readLine();
    // Everything not yet read, line ends as they are.
    std::string readAll();
    void close();

private:
    std::string m_text;
    std::size_t m_position = 0;
};

// Collects UTF-8 text in memory and writes it to its file in one atomic write on close(),
// so the file holds either its old content or all of the new. Nothing reaches the disk
// before close(); a stream destroyed without close() leaves the file untouched.
class TextOutputStream {
public:
    TextOutputStream() = default;
    explicit TextOutputStream(FolderItem file);

    static TextOutputStream create(FolderItem const& file) { return TextOutputStream(file); }

    void write(std::string_view text);
    // The text followed by the platform line end (LF).
    void writeLine(std::string_view text);

    // Writes the collected text to the file. True when the file now holds it; false for a
    // null file, a stream already closed, or a failed write (the old file is then intact).
    bool close();

    FolderItem const& file() const { return m_file; }
    // The text collected so far; empty once closed.
    std::string const& text() const { return m_text; }
    bool isClosed() const { return m_closed; }

private:
    FolderItem m_file;
    std::string m_text;
    bool m_closed = false;
};

} // namespace fw
