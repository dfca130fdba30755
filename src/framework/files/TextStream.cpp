/*
 * Reads a whole file into memory and hands it out as lines or as the unread rest, and collects
 * output text in memory until close() passes it to one atomic file write. Input keeps a byte
 * position into its text; output keeps its text and a closed flag.
 */
#include "framework/files/TextStream.h"
#include "framework/files/AtomicWrite.h"
#include "framework/text/Convert.h"
#include <utility>

namespace fw {

TextInputStream::TextInputStream(std::string text) : m_text(std::move(text))
{
    // A text shorter than the three-byte mark compares unequal, so only a complete mark moves the
    // start.
    if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        m_position = 3;
}

std::optional<TextInputStream> TextInputStream::open(FolderItem const& file, std::size_t maxBytes)
{
    std::optional<std::string> bytes = readFileBytes(file, maxBytes);
    if (!bytes)
        return std::nullopt;
    return TextInputStream(std::move(*bytes));
}

std::string TextInputStream::readLine()
{
    if (atEnd())
        return {};
    std::size_t const end = m_text.find_first_of("\r\n", m_position);
    if (end == std::string::npos) {
        std::string line = m_text.substr(m_position);
        m_position = m_text.size();
        return line;
    }
    std::string line = m_text.substr(m_position, end - m_position);
    m_position = end + 1;
    // CR directly followed by LF is one line end, so "a\r\nb" gives "a" and then "b" with no empty
    // line between.
    if (m_text[end] == '\r' && m_position < m_text.size() && m_text[m_position] == '\n')
        ++m_position;
    return line;
}

std::string TextInputStream::readAll()
{
    if (atEnd())
        return {};
    std::string rest = m_text.substr(m_position);
    m_position = m_text.size();
    return rest;
}

void TextInputStream::close()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_position = 0;
}

TextOutputStream::TextOutputStream(FolderItem file) : m_file(std::move(file)) {}

void TextOutputStream::write(std::string_view text)
{
    // Text written after close() is dropped.
    if (!m_closed)
        m_text += text;
}

void TextOutputStream::writeLine(std::string_view text)
{
    write(text);
    write(EndOfLine);
}

bool TextOutputStream::close()
{
    if (m_closed)
        return false;
    // The stream is marked closed before writing, so after a failed write later writes are dropped
    // and a second close() returns false.
    m_closed = true;
    bool const written = writeFileAtomically(m_file, m_text);
    m_text.clear();
    return written;
}

} // namespace fw
