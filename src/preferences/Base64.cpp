/*
 * Converts bytes to and from Base64 text with the standard alphabet and "=" padding. EncodeBase64
 * packs each three bytes into a 24-bit group and writes its four 6-bit indices as alphabet
 * characters. DecodeBase64 drops ASCII blanks, looks each character up in a table built at compile
 * time from the same alphabet, and unpacks each four characters back into up to three bytes.
 */
#include "preferences/Base64.h"
#include <array>
#include <cstdint>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet maps to -1, "=" included, so the decoder rejects it unless it
// sits in a padding slot of the last group.
constexpr std::array<std::int8_t, 256> decodingTable()
{
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto decoding = decodingTable();

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

std::string EncodeBase64(std::string_view bytes)
{
    std::string text;
    // Four characters for each started group of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t const group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16
            | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8
            | static_cast<unsigned char>(bytes[i + 2]);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    // One leftover byte gives two characters and "==", two give three and "=": "M" (0x4D) becomes
    // group 0x4D0000, indices 19 and 16, so "TQ==".
    std::size_t const rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2)
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> DecodeBase64(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (!isBlank(c))
            compact += c;
    }
    // Checked after blanks are dropped, so line breaks do not count toward the multiple of four.
    if (compact.size() % 4 != 0)
        return std::nullopt;

    std::string bytes;
    bytes.reserve(compact.size() / 4 * 3);
    for (std::size_t i = 0; i < compact.size(); i += 4) {
        bool const last = i + 4 == compact.size();
        int padding = 0;
        // Padding is honoured only in the final group; an "=" anywhere else looks up as -1 and
        // fails.
        if (last && compact[i + 3] == '=')
            padding = compact[i + 2] == '=' ? 2 : 1;
        std::uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            int value = 0;
            if (k < 4 - padding) {
                value = decoding[static_cast<unsigned char>(compact[i + static_cast<std::size_t>(k)])];
                if (value < 0)
                    return std::nullopt;
            }
            // Padding slots shift in zeros, so the group still holds 24 bits and the real bytes
            // stay in their positions.
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        bytes += static_cast<char>((group >> 16) & 0xFF);
        // Two padding characters leave one byte and one leaves two.
        if (padding < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}
