/*
 * Builds and reads minimal ZIP archives in memory for tests. Members are described as RawMember
 * values holding name, already encoded data, method, CRC, declared size and flags, so a test can
 * forge any field before zipArchive lays them out. zipArchive writes local headers with their
 * data, then the central directory, then the end record. Compression uses zlib raw deflate
 * streams, and listZip reads an archive back through its end record and central directory,
 * following each entry to its local header.
 */
#include "support/ZipBuilder.h"

#include <zlib.h>

namespace test {

namespace {

// Writes little-endian, as ZIP headers are.
void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Does no bounds check; callers compare offsets against the size first.
std::uint32_t get16(std::string_view in, std::size_t at)
{
    return static_cast<unsigned char>(in[at]) | static_cast<unsigned char>(in[at + 1]) << 8;
}

std::uint32_t get32(std::string_view in, std::size_t at) { return get16(in, at) | get16(in, at + 2) << 16; }

std::string deflateWith(std::string_view data, int level, int flush)
{
    z_stream stream {};
    // A window of -15 gives raw deflate with no zlib header or trailer, as ZIP method 8 stores it.
    // Return codes are not checked.
    deflateInit2(&stream, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // The buffer is sized from deflateBound plus slack so that one deflate call has room for all
    // of its output.
    std::string out(deflateBound(&stream, data.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, flush);
    // total_out trims the buffer to what was written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

std::uint32_t crc32Of(std::string_view data)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<Bytef const*>(data.data()), static_cast<uInt>(data.size())));
}

std::string rawDeflate(std::string_view data, int level) { return deflateWith(data, level, Z_FINISH); }

std::string rawInflate(std::string_view data)
{
    z_stream stream {};
    inflateInit2(&stream, -15);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    // Stops on Z_STREAM_END or on any error, such as running out of input, and returns whatever
    // was inflated up to then.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return out;
}

RawMember storedMember(std::string name, std::string_view content)
{
    // Method 0 is stored and 8 is deflated. The size is the uncompressed length cut to 32 bits.
    return { std::move(name), std::string(content), 0, crc32Of(content), static_cast<std::uint32_t>(content.size()), 0 };
}

RawMember deflatedMember(std::string name, std::string_view content)
{
    return { std::move(name), rawDeflate(content), 8, crc32Of(content), static_cast<std::uint32_t>(content.size()), 0 };
}

RawMember zeroBomb(std::string name, std::uint32_t bytes)
{
    // A fully flushed chunk refers to nothing before it, so copies of it in a row inflate to
    // copies of its text; an empty final block ends the stream.
    constexpr std::uint32_t Chunk = 1 << 20;
    std::string const zeros(Chunk, '\0');
    // Full flush ends the chunk on a byte boundary and resets the dictionary, so the chunk can be
    // repeated.
    std::string const chunk = deflateWith(zeros, 9, Z_FULL_FLUSH);
    std::uint32_t const chunkCrc = crc32Of(zeros);
    RawMember member;
    member.name = std::move(name);
    member.method = 8;
    member.size = bytes;
    uLong crc = 0;
    // The size is rounded up to whole chunks: asking for 1,500,000 bytes gives 2 chunks, or
    // 2,097,152 bytes. The header still declares 1,500,000, while the CRC covers both chunks.
    for (std::uint32_t done = 0; done < bytes; done += Chunk) {
        member.data += chunk;
        // crc32_combine extends the CRC as if another chunk of zeros were appended, so the full
        // output is never hashed.
        crc = crc32_combine(crc, chunkCrc, Chunk);
    }
    // An empty final block closes the stream.
    member.data += deflateWith({}, 9, Z_FINISH);
    member.crc = static_cast<std::uint32_t>(crc);
    return member;
}

std::string zipArchive(std::vector<RawMember> const& members)
{
    std::string out;
    std::string central;
    for (RawMember const& m : members) {
        // The offset of the local header is kept for the central entry.
        auto const offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, m.flags);
        put16(out, m.method);
        put16(out, 0); // time
        put16(out, 0x21); // 1980-01-01
        put32(out, m.crc);
        // The compressed size comes from the real data, while the declared size comes from m.size,
        // so the two can disagree.
        put32(out, static_cast<std::uint32_t>(m.data.size()));
        put32(out, m.size);
        put16(out, static_cast<std::uint32_t>(m.name.size()));
        put16(out, 0);
        out += m.name;
        out += m.data;

        // The central entry repeats the local fields and adds the local header's offset.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, m.flags);
        put16(central, m.method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, m.crc);
        put32(central, static_cast<std::uint32_t>(m.data.size()));
        put32(central, m.size);
        put16(central, static_cast<std::uint32_t>(m.name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central += m.name;
    }
    auto const centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    // The end record holds zero disk numbers, the member count twice, the directory size and
    // offset, and an empty comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(members.size()));
    put16(out, static_cast<std::uint32_t>(members.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

ZipListing listZip(std::string_view archive)
{
    ZipListing listing;
    if (archive.size() < 22)
        return listing;
    // Searches backwards for the last end-record signature.
    std::size_t const end = archive.rfind(std::string_view("PK\x05\x06", 4));
    // Returns with valid false unless a full 22-byte record fits.
    if (end == std::string_view::npos || end + 22 > archive.size())
        return listing;
    std::uint32_t const count = get16(archive, end + 10);
    std::size_t at = get32(archive, end + 16);
    std::uint32_t const commentLength = get16(archive, end + 20);
    // substr shortens the comment when its stated length runs past the end.
    listing.comment = std::string(archive.substr(end + 22, commentLength));
    for (std::uint32_t i = 0; i < count; ++i) {
        // A bad entry ends the listing with valid still false, keeping the entries read so far.
        if (at + 46 > archive.size() || get32(archive, at) != 0x02014b50)
            return listing;
        ZipEntry e;
        e.flags = static_cast<std::uint16_t>(get16(archive, at + 8));
        e.method = static_cast<std::uint16_t>(get16(archive, at + 10));
        e.time = static_cast<std::uint16_t>(get16(archive, at + 12));
        e.date = static_cast<std::uint16_t>(get16(archive, at + 14));
        e.crc = get32(archive, at + 16);
        e.compressedSize = get32(archive, at + 20);
        e.size = get32(archive, at + 24);
        std::uint32_t const nameLength = get16(archive, at + 28);
        e.centralExtraLength = static_cast<std::uint16_t>(get16(archive, at + 30));
        std::uint32_t const entryCommentLength = get16(archive, at + 32);
        e.internalAttributes = static_cast<std::uint16_t>(get16(archive, at + 36));
        e.externalAttributes = get32(archive, at + 38);
        std::uint32_t const local = get32(archive, at + 42);
        e.name = std::string(archive.substr(at + 46, nameLength));
        e.comment = std::string(archive.substr(at + 46 + nameLength + e.centralExtraLength, entryCommentLength));
        at += 46 + nameLength + e.centralExtraLength + entryCommentLength;
        // Each entry is followed to its local header through the offset stored in the central
        // entry.
        if (local + 30 > archive.size() || get32(archive, local) != 0x04034b50)
            return listing;
        e.localExtraLength = static_cast<std::uint16_t>(get16(archive, local + 28));
        // The data starts after the local name and local extra field, whose lengths may differ
        // from the central ones.
        std::size_t const dataAt = local + 30 + get16(archive, local + 26) + e.localExtraLength;
        e.data = std::string(archive.substr(dataAt, e.compressedSize));
        listing.entries.push_back(std::move(e));
    }
    // valid becomes true only after every entry has been read.
    listing.valid = true;
    return listing;
}

} // namespace test
