#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Zip archives written byte by byte, so that tests can make what no well-behaved writer
// makes (wrong checks, encrypted flags, lying sizes, bombs), and read back what the program
// wrote, field by field.
namespace test {

struct RawMember {
    std::string name;
    std::string data;            // As stored: already compressed when method is 8.
    std::uint16_t method = 0;    // 0 stored, 8 Deflate.
    std::uint32_t crc = 0;
    std::uint32_t size = 0;      // Declared uncompressed size.
    std::uint16_t flags = 0;     // General purpose bits; bit 0 marks the member encrypted.
};

std::uint32_t crc32Of(std::string_view data);
std::string rawDeflate(std::string_view data, int level = 9);
std::string rawInflate(std::string_view data);
RawMember storedMember(std::string name, std::string_view content);
RawMember deflatedMember(std::string name, std::string_view content);
// A Deflate member that inflates to that many zero bytes while storing about a thousandth.
RawMember zeroBomb(std::string name, std::uint32_t bytes);
std::string zipArchive(std::vector<RawMember> const& members);

// One member as the central directory and its local header describe it.
struct ZipEntry {
    std::string name;
    std::string comment;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint16_t centralExtraLength = 0;
    std::uint16_t localExtraLength = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::string data; // The stored bytes.
};

struct ZipListing {
    std::vector<ZipEntry> entries;
    std::string comment;
    bool valid = false;
};
ZipListing listZip(std::string_view archive);

} // namespace test
