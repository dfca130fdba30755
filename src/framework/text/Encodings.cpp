#include "framework/text/Encodings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace fw {

namespace {

// Encoding names come from the files themselves. The converter would take options after a
// "/" and look names up as it likes, so only names made of the characters that real encoding
// names use, and of a sensible length, are passed on.
bool isPlainEncodingName(std::string_view name)
{
    return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == ':';
    });
}

std::string canonical(std::string_view name)
{
    std::string result;
    for (char c : name)
        if (c != '-' && c != '_')
            result += static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    return result;
}

class Converter {
public:
    explicit Converter(std::string const& from) : m_cd(iconv_open("UTF-8", from.c_str())) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(Converter const&) = delete;
    Converter& operator=(Converter const&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

bool isUtf8EncodingName(std::string_view encoding)
{
    std::string const name = canonical(encoding);
    return name == "UTF8" || name == "USASCII" || name == "ASCII";
}

bool isWideEncodingName(std::string_view encoding)
{
    std::string const name = canonical(encoding);
    return name.starts_with("UTF16") || name.starts_with("UTF32") || name.starts_with("UCS2")
        || name.starts_with("UCS4") || name == "UNICODE";
}

std::optional<std::string> convertToUtf8(std::string_view text, std::string_view encoding, std::size_t maxBytes)
{
    if (!isPlainEncodingName(encoding))
        return std::nullopt;
    Converter converter { std::string(encoding) };
    if (!converter.valid())
        return std::nullopt;

    // The result grows as it is written, never beyond one byte past the limit, so a text
    // that would decode to more than maxBytes is refused without being held whole.
    std::size_t const cap = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::string out;
    std::size_t written = 0;
    auto grow = [&] {
        if (out.size() >= cap)
            return false;
        std::size_t const wanted = out.empty() ? text.size() + text.size() / 2 + 16 : out.size() * 2;
        out.resize(std::min(std::max(wanted, out.size()), cap));
        return true;
    };
    if (!grow())
        return std::nullopt;
    auto* in = const_cast<char*>(text.data()); // The converter does not write to its input.
    std::size_t inLeft = text.size();
    // Once the input is used up, one more call without input ends any shift state.
    for (bool input = true;;) {
        char* outAt = out.data() + written;
        std::size_t outLeft = out.size() - written;
        std::size_t const result = input ? iconv(converter.get(), &in, &inLeft, &outAt, &outLeft)
                                         : iconv(converter.get(), nullptr, nullptr, &outAt, &outLeft);
        int const error = errno;
        written = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) {
            if (!input)
                break;
            input = false;
            continue;
        }
        // Anything but a full buffer: bytes not valid in the encoding, or a text that ends
        // inside a character.
        if (error != E2BIG || !grow())
            return std::nullopt;
    }
    if (written > maxBytes)
        return std::nullopt;
    out.resize(written);
    return out;
}

} // namespace fw
