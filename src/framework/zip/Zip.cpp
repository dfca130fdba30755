/*
 * Reads members of a zip archive held in memory through libzip, counting every inflated byte
 * against a caller's cap, and builds a new archive holding one member. ZipArchiveReader opens the
 * bytes once and owns the zip_t. ZipMemberReader borrows that handle to inflate one member a piece
 * at a time. ZipArchiveReader::read gathers those pieces into blocks and joins them, and
 * readZipMember chains open, locate and read. writeZipArchive writes into an in-memory source. A
 * large content is compressed here beforehand on several threads, handed to libzip through
 * readDeflated, and the finished archive bytes are read back after zip_close.
 */
#include "framework/zip/Zip.h"
#include "framework/files/Workers.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace fw {

namespace {

// Only A to Z are folded, and bytes from 0x80 up are compared as they are, so a non-ASCII letter
// in another case never matches. Sizes are compared first: "a.xml" equals "A.XML" but not "a.xm".
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto const lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

// Maps the error left by zip_fopen_index. Every password or encryption code becomes Encrypted, and
// any code not listed becomes Damaged.
ZipError errorOfOpen(zip_error_t* error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return ZipError::Encrypted;
    case ZIP_ER_COMPNOTSUPP:
        return ZipError::UnreadableMethod;
    default:
        return ZipError::Damaged;
    }
}

// Lets unique_ptr close the member's libzip file when the member reader goes away.
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

// Owns the opened archive. zip_discard closes it without writing anything back, and with it goes
// the buffer source it was opened from.
struct ZipArchiveReader::Archive {
    zip_t* zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

ZipArchiveReader::ZipArchiveReader(std::string_view archive)
{
    // libzip takes no bytes at all for an empty archive; a file always has its end record.
    constexpr std::size_t EndRecordSize = 22;
    // The check happens before libzip sees the bytes, so a too-short text fails the same way as
    // any unopenable one.
    if (archive.size() < EndRecordSize) {
        m_openError = ZipError::NotAnArchive;
        return;
    }
    zip_error_t error;
    zip_error_init(&error);
    // A flag of 0 means the source neither copies nor frees the bytes, which is why the caller's
    // bytes must outlive the reader.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    // libzip's detailed reason is dropped: every open failure becomes NotAnArchive.
    zip_error_fini(&error);
    if (!zip) {
        // The source only passes to the archive when the open succeeds, so after a failure it is
        // still ours to free.
        if (source)
            zip_source_free(source);
        m_openError = ZipError::NotAnArchive;
        return;
    }
    m_archive = std::make_unique<Archive>();
    m_archive->zip = zip;
}

ZipArchiveReader::~ZipArchiveReader() = default;

std::optional<std::uint64_t> ZipArchiveReader::locate(std::string_view name) const
{
    if (!m_archive)
        return std::nullopt;
    zip_int64_t const count = zip_get_num_entries(m_archive->zip, 0);
    std::optional<std::uint64_t> ignoringCase;
    // One pass over the directory. A count of 0, or -1 on error, skips the loop and gives nothing.
    // An exact match returns at once even after a case-insensitive one: with "Doc.xml" at 0 and
    // "doc.xml" at 1, looking up "doc.xml" gives 1.
    for (zip_int64_t i = 0; i < count; ++i) {
        auto const index = static_cast<zip_uint64_t>(i);
        // ZIP_FL_ENC_RAW gives the name's stored bytes, without code-page conversion, so the
        // comparison is byte by byte.
        char const* stored = zip_get_name(m_archive->zip, index, ZIP_FL_ENC_RAW);
        if (!stored)
            continue;
        if (stored == name)
            return index;
        if (!ignoringCase && equalIgnoringAsciiCase(stored, name))
            ignoringCase = index;
    }
    return ignoringCase;
}

struct ZipMemberReader::File {
    std::unique_ptr<zip_file_t, FileCloser> file;
};

ZipMemberReader::ZipMemberReader(ZipArchiveReader const& archive, std::uint64_t index, std::size_t maxBytes)
    : m_maxBytes(maxBytes)
{
    if (!archive.m_archive) {
        m_error = ZipError::NotAnArchive;
        return;
    }
    zip_t* const zip = archive.m_archive->zip;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The checks go in order: the member exists, is not encrypted, and its method is supported.
    // Only then is it opened.
    if (zip_stat_index(zip, index, 0, &stat) != 0) {
        m_error = ZipError::NoSuchMember;
        return;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        m_error = ZipError::Encrypted;
        return;
    }
    if (stat.valid & ZIP_STAT_COMP_METHOD) {
        // The method is recorded before the support check, so a caller learns which method it was
        // even when the result is UnreadableMethod.
        m_method = stat.comp_method;
        if (!zip_compression_method_supported(stat.comp_method, 0)) {
            m_error = ZipError::UnreadableMethod;
            return;
        }
    }
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip, index, 0));
    if (!file) {
        m_error = errorOfOpen(zip_get_error(zip));
        return;
    }
    m_file = std::make_unique<File>();
    m_file->file = std::move(file);
    if (stat.valid & ZIP_STAT_SIZE)
        m_declaredSize = static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, SIZE_MAX));
}

ZipMemberReader::~ZipMemberReader() = default;

ZipError ZipMemberReader::read(char* into, std::size_t size, std::size_t& got)
{
    got = 0;
    // After the end has been read, further calls return None with got 0.
    if (m_error != ZipError::None || m_ended)
        return m_error;
    // The declared size is not trusted: the data is read until it ends or passes the cap,
    // so a bomb costs at most the cap. libzip checks the data only when it reports the end,
    // so the end is always read, even when the bytes fill the caller's buffer exactly.
    std::size_t filled = 0;
    while (filled < size) {
        // One byte beyond the cap is enough to know the member is too large.
        std::size_t const remaining = m_maxBytes - m_total;
        // With no cap (SIZE_MAX) and nothing read yet, remaining + 1 would wrap to 0 and read
        // nothing, hence the special case. With a cap of 100 and 100 bytes read, allowed is 1, and
        // one more byte makes the total 101, which gives TooLarge.
        std::size_t const allowed = remaining == SIZE_MAX ? remaining : remaining + 1;
        std::size_t const want = std::min(size - filled, allowed);
        zip_int64_t const read = zip_fread(m_file->file.get(), into + filled, want);
        if (read < 0) {
            m_error = ZipError::Damaged;
            return m_error;
        }
        // A read of 0 is the end, which libzip reports only after the member's check has passed.
        if (read == 0) {
            m_ended = true;
            break;
        }
        filled += static_cast<std::size_t>(read);
        m_total += static_cast<std::size_t>(read);
        if (m_total > m_maxBytes) {
            m_error = ZipError::TooLarge;
            return m_error;
        }
    }
    got = filled;
    return ZipError::None;
}

ZipError ZipArchiveReader::read(std::uint64_t index, std::size_t maxBytes, std::string& out, std::uint16_t* method) const
{
    out.clear();
    ZipMemberReader member(*this, index, maxBytes);
    // The method is reported even when the member could not be opened.
    if (method)
        *method = member.compressionMethod();
    if (member.error() != ZipError::None)
        return member.error();

    // Blocks, unlike one growing buffer, never hold an old and a new copy at once. The
    // declared size only chooses the first block, within bounds, so that an honest member up
    // to LargestBlock is read in one piece.
    constexpr std::size_t FirstBlock = std::size_t{64} << 10;
    constexpr std::size_t LargestBlock = std::size_t{16} << 20;
    std::size_t const declared = std::min(member.declaredSize(), LargestBlock);
    // The +1 lets an honest member end inside the first block rather than fill it exactly. A
    // declared 1000 bytes gives a 64 KiB block. A declared 10 MiB gives a 10 MiB + 1 block that
    // the member ends inside. A declared 0 or a lie starts at 64 KiB.
    std::size_t const firstBlock = std::clamp(declared + 1, FirstBlock, LargestBlock);
    std::vector<std::string> blocks;
    std::size_t total = 0;
    for (;;) {
        // Later blocks are as large as everything read so far, within bounds: 64 KiB, then 64 KiB
        // again, then 128, 256 and so on up to 16 MiB.
        std::size_t const blockSize = blocks.empty() ? firstBlock : std::clamp(total, FirstBlock, LargestBlock);
        std::string block(blockSize, '\0');
        std::size_t filled = 0;
        if (ZipError const error = member.read(block.data(), blockSize, filled); error != ZipError::None)
            return error;
        total += filled;
        block.resize(filled);
        // member.read returns fewer bytes than asked only at the member's end, so a short block is
        // the last one.
        bool const ended = filled < blockSize;
        // A member that ends in its first block is moved into out without any copy.
        if (blocks.empty() && ended) {
            out = std::move(block);
            return ZipError::None;
        }
        blocks.push_back(std::move(block));
        if (ended)
            break;
    }
    out.reserve(total);
    for (std::string& block : blocks) {
        out += block;
        // Each block is freed as soon as it is copied, so the joined text and the blocks overlap
        // less and less.
        std::string().swap(block);
    }
    return ZipError::None;
}

ZipError readZipMember(std::string_view archive, std::string_view name, std::size_t maxBytes,
                       std::string& content, std::uint16_t* method)
{
    // Cleared first, so content is empty on every error return, including open and locate
    // failures.
    content.clear();
    ZipArchiveReader reader(archive);
    if (reader.openError() != ZipError::None)
        return reader.openError();
    std::optional<std::uint64_t> const index = reader.locate(name);
    if (!index)
        return ZipError::NoSuchMember;
    return reader.read(*index, maxBytes, content, method);
}

std::string compressionMethodName(std::uint16_t method)
{
    switch (method) {
    // Numbers are zip method ids. 2 to 5 share one name, and so do 20 and 93.
    case 0: return "stored";
    case 1: return "Shrink";
    case 2:
    case 3:
    case 4:
    case 5: return "Reduce";
    case 6: return "Implode";
    case 8: return "Deflate";
    case 9: return "Deflate64";
    case 12: return "BZIP2";
    case 14: return "LZMA";
    case 20:
    case 93: return "Zstandard";
    case 94: return "MP3";
    case 95: return "XZ";
    case 96: return "JPEG";
    case 97: return "WavPack";
    case 98: return "PPMd";
    default: return "method " + std::to_string(method);
    }
}

DosDateTime dosDateTime(std::time_t moment)
{
    std::tm local {};
    if (!localtime_r(&moment, &local))
        return { 1 << 5 | 1, 0 }; // 1980-01-01 00:00
    int const year = local.tm_year + 1900;
    if (year < 1980)
        return { 1 << 5 | 1, 0 };
    // The year offset has 7 bits (0 to 127), so 2107 is the last year, and the clamp gives its
    // last day and time.
    if (year > 2107)
        return { 127 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29 };
    DosDateTime result;
    result.date = static_cast<std::uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // Seconds are stored halved in 5 bits, so 59 becomes 29 and odd seconds round down.
    result.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return result;
}

namespace {

// A member's content compressed before the archive is made: the parts of a large content are
// compressed at once on several threads, each part with the 32 KiB before it as its
// dictionary, and joined into one stream (each part but the last ends on a byte boundary
// with an empty stored block). The archive stores the stream as it is.
struct Deflated {
    // The whole raw Deflate stream, parts joined in order.
    std::string stream;
    // Length of the uncompressed content, which STAT reports as the member's size.
    std::size_t size = 0;
    // CRC-32 of the whole content, combined from the parts' own CRCs.
    std::uint32_t crc = 0;
    std::size_t position = 0; // Of the archive's reading.
};

// Below this much content, or this much per part, compressing in one go costs less.
constexpr std::size_t ParallelDeflateBytes = std::size_t { 4 } << 20;
constexpr std::size_t DeflatePartBytes = std::size_t { 1 } << 20;

struct DeflatedPart {
    std::string stream;
    std::uint32_t crc = 0;
    // Stays false unless the part's stream was completed, which also covers a failed deflateInit2.
    bool ok = false;
};

DeflatedPart deflatePart(std::string_view content, std::size_t start, std::size_t end, bool last, int level)
{
    DeflatedPart part;
    std::string_view const input = content.substr(start, end - start);
    part.crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<Bytef const*>(input.data()), input.size()));
    z_stream stream {};
    // Negative window bits give raw Deflate without a zlib header or trailer, which is what a zip
    // member holds.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return part;
    // The part may refer back into up to 32 KiB of the content before it, as one single stream
    // would. The first part has no dictionary.
    std::size_t const window = std::min<std::size_t>(start, 32768);
    bool ok = window == 0
        || deflateSetDictionary(&stream, reinterpret_cast<Bytef const*>(content.data() + start - window),
                                static_cast<uInt>(window)) == Z_OK;
    // Room for the worst case and the flush marker, so the output never runs short.
    part.stream.resize(deflateBound(&stream, input.size()) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.next_out = reinterpret_cast<Bytef*>(part.stream.data());
    // Only the last part ends the stream. The others end with a sync flush, so the joined streams
    // read as one.
    int const finalFlush = last ? Z_FINISH : Z_SYNC_FLUSH;
    std::size_t inLeft = input.size();
    bool complete = false;
    while (ok && !complete) {
        // zlib counts in 32 bits: a larger part goes in slices.
        auto const in = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
        std::size_t const outLeft = part.stream.size() - static_cast<std::size_t>(stream.total_out);
        stream.avail_in = in;
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(outLeft, UINT_MAX));
        // When a part is sliced, earlier slices use Z_NO_FLUSH, and only the slice holding the
        // final input gets the part's flush.
        int const flush = in == inLeft ? finalFlush : Z_NO_FLUSH;
        int const result = deflate(&stream, flush);
        // Lowers inLeft by the input deflate actually consumed, which may be less than the slice.
        inLeft -= in - stream.avail_in;
        if (flush == Z_FINISH)
            complete = result == Z_STREAM_END;
        else if (flush == Z_SYNC_FLUSH)
            complete = result == Z_OK && inLeft == 0 && stream.avail_out > 0; // Flushed to the end.
        ok = result == Z_OK || result == Z_STREAM_END;
        // When more than UINT_MAX bytes of room remain, avail_out was capped, so a full slice is
        // not lack of room and the loop goes on.
        if (!complete && stream.avail_out == 0 && outLeft <= UINT_MAX)
            ok = false; // Out of room, which the bound rules out.
    }
    part.stream.resize(static_cast<std::size_t>(stream.total_out));
    deflateEnd(&stream);
    part.ok = ok && complete;
    return part;
}

std::optional<Deflated> deflateInParts(std::string_view content, int level)
{
    std::size_t const most = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    // One part per MiB, between 1 and the number of threads (at most 8). On 8 threads 4 MiB gives
    // 4 parts, and 100 MiB gives 8 parts of 12.5 MiB.
    std::size_t const parts = std::clamp<std::size_t>(content.size() / DeflatePartBytes, 1, most);
    std::vector<DeflatedPart> done(parts);
    auto run = [&](std::size_t part) {
        // Each boundary comes from the same formula, so part n ends exactly where part n + 1
        // starts, with no gap or overlap.
        done[part] = deflatePart(content, content.size() * part / parts, content.size() * (part + 1) / parts,
                                 part + 1 == parts, level);
    };
    {
        Workers workers;
        for (std::size_t part = 1; part < parts; ++part)
            workers.run([&run, part] { run(part); });
        // Part 0 runs on the calling thread while the workers take the rest.
        run(0);
        workers.wait();
    }
    Deflated result;
    result.size = content.size();
    std::size_t size = 0;
    for (DeflatedPart const& part : done) {
        if (!part.ok)
            return std::nullopt;
        size += part.stream.size();
    }
    result.stream.reserve(size);
    for (std::size_t part = 0; part < parts; ++part) {
        // The same boundaries as in run, because crc32_combine needs the exact length of the part
        // being appended.
        std::size_t const length = content.size() * (part + 1) / parts - content.size() * part / parts;
        result.crc = part == 0 ? done[part].crc
                               : static_cast<std::uint32_t>(crc32_combine(result.crc, done[part].crc, static_cast<z_off_t>(length)));
        result.stream += done[part].stream;
        std::string().swap(done[part].stream);
    }
    return result;
}

// Hands the compressed stream to the archive, which stores it without compressing again.
zip_int64_t readDeflated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& deflated = *static_cast<Deflated*>(state);
    // libzip's source callback. The Deflated state lives in writeZipArchive until zip_close has
    // read it, so FREE and CLOSE release nothing.
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // OPEN rewinds, so libzip may read the stream more than once.
        deflated.position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // A read at the end copies 0 bytes, which ends the data.
        std::size_t const count = std::min<std::size_t>(length, deflated.stream.size() - deflated.position);
        std::memcpy(data, deflated.stream.data() + deflated.position, count);
        deflated.position += count;
        return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // Declaring the compressed size, the Deflate method and the CRC lets the stream be taken
        // as already compressed.
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        stat->size = deflated.size;
        stat->comp_size = deflated.stream.size();
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = deflated.crc;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
        auto* codes = static_cast<int*>(data);
        codes[0] = ZIP_ER_OK;
        codes[1] = 0;
        return 2 * sizeof(int);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the list of commands. Any other command is answered with -1 below.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

} // namespace

std::optional<std::string> writeZipArchive(ZipMemberToWrite const& member)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* output = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!output)
        return std::nullopt;
    // The archive would free its source on close; the bytes are still to be read from it.
    zip_source_keep(output);
    zip_error_init(&error);
    zip_t* zip = zip_open_from_source(output, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(output); // The reference kept above.
        zip_source_free(output);
        return std::nullopt;
    }

    auto fail = [&]() -> std::optional<std::string> {
        zip_discard(zip);
        zip_source_free(output);
        return std::nullopt;
    };
    // The member comment's length field has 16 bits.
    if (member.comment.size() > 0xFFFF)
        return fail();
    // A large content is compressed here, on several threads; the archive compresses the rest.
    std::optional<Deflated> deflated;
    if (member.content.size() >= ParallelDeflateBytes) {
        // Memory running out on any of its threads reaches the caller, with the archive gone.
        try {
            deflated = deflateInParts(member.content, member.level);
        } catch (...) {
            // Cleans up the archive before the exception goes on to the caller.
            fail();
            throw;
        }
        if (!deflated)
            return fail();
    }
    zip_source_t* content = deflated ? zip_source_function(zip, readDeflated, &*deflated)
                                     : zip_source_buffer(zip, member.content.data(), member.content.size(), 0);
    if (!content)
        return fail();
    std::string const name(member.name);
    zip_int64_t const added = zip_file_add(zip, name.c_str(), content, 0);
    if (added < 0) {
        // A source zip_file_add rejected is still ours to free.
        zip_source_free(content);
        return fail();
    }
    auto const index = static_cast<zip_uint64_t>(added);
    DosDateTime const when = dosDateTime(member.modified);
    if (zip_set_file_compression(zip, index, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(member.level)) != 0
        || zip_file_set_comment(zip, index, member.comment.data(),
                                static_cast<zip_uint16_t>(member.comment.size()), 0) != 0
        || zip_file_set_dostime(zip, index, when.time, when.date, 0) != 0
        || zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_DOS, 0) != 0)
        return fail();
    // zip_close writes the archive into output. When it fails, the archive stays open, which fail
    // discards.
    if (zip_close(zip) != 0)
        return fail();

    std::optional<std::string> result;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Reopens the kept source to read back what zip_close wrote, sized by its stat.
    if (zip_source_open(output) == 0) {
        if (zip_source_stat(output, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            std::string bytes(static_cast<std::size_t>(stat.size), '\0');
            if (zip_source_read(output, bytes.data(), bytes.size()) == static_cast<zip_int64_t>(bytes.size()))
                result = std::move(bytes);
        }
        zip_source_close(output);
    }
    // Drops the reference kept above.
    zip_source_free(output);
    return result;
}

} // namespace fw
