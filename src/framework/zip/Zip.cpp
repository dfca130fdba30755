#include "framework/zip/Zip.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace fw {

namespace {

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto const lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

ZipError errorOfOpen(zip_error_t* error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return ZipError::Encrypted;
    default:
        return ZipError::Damaged;
    }
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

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
    if (archive.size() < EndRecordSize) {
        m_openError = ZipError::NotAnArchive;
        return;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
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
    for (zip_int64_t i = 0; i < count; ++i) {
        auto const index = static_cast<zip_uint64_t>(i);
        char const* stored = zip_get_name(m_archive->zip, index, ZIP_FL_ENC_RAW);
        if (stored && equalIgnoringAsciiCase(stored, name))
            return index;
    }
    return std::nullopt;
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
    if (zip_stat_index(zip, index, 0, &stat) != 0) {
        m_error = ZipError::NoSuchMember;
        return;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        m_error = ZipError::Encrypted;
        return;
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
    if (m_error != ZipError::None || m_ended)
        return m_error;
    // The declared size is not trusted: the data is read until it ends or passes the cap,
    // so a bomb costs at most the cap. libzip checks the data only when it reports the end,
    // so the end is always read, even when the bytes fill the caller's buffer exactly.
    std::size_t filled = 0;
    while (filled < size) {
        // One byte beyond the cap is enough to know the member is too large.
        std::size_t const remaining = m_maxBytes - m_total;
        std::size_t const allowed = remaining == SIZE_MAX ? remaining : remaining + 1;
        std::size_t const want = std::min(size - filled, allowed);
        zip_int64_t const read = zip_fread(m_file->file.get(), into + filled, want);
        if (read < 0) {
            m_error = ZipError::Damaged;
            return m_error;
        }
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

ZipError ZipArchiveReader::read(std::uint64_t index, std::size_t maxBytes, std::string& out) const
{
    out.clear();
    ZipMemberReader member(*this, index, maxBytes);
    if (member.error() != ZipError::None)
        return member.error();

    // Blocks, unlike one growing buffer, never hold an old and a new copy at once. The
    // declared size only chooses the first block, within bounds, so that an honest member up
    // to LargestBlock is read in one piece.
    constexpr std::size_t FirstBlock = std::size_t{64} << 10;
    constexpr std::size_t LargestBlock = std::size_t{16} << 20;
    std::size_t const declared = std::min(member.declaredSize(), LargestBlock);
    std::size_t const firstBlock = std::clamp(declared + 1, FirstBlock, LargestBlock);
    std::vector<std::string> blocks;
    std::size_t total = 0;
    for (;;) {
        std::size_t const blockSize = blocks.empty() ? firstBlock : std::clamp(total, FirstBlock, LargestBlock);
        std::string block(blockSize, '\0');
        std::size_t filled = 0;
        if (ZipError const error = member.read(block.data(), blockSize, filled); error != ZipError::None)
            return error;
        total += filled;
        block.resize(filled);
        bool const ended = filled < blockSize;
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
        std::string().swap(block);
    }
    return ZipError::None;
}

ZipError readZipMember(std::string_view archive, std::string_view name, std::size_t maxBytes,
                       std::string& content)
{
    content.clear();
    ZipArchiveReader reader(archive);
    if (reader.openError() != ZipError::None)
        return reader.openError();
    std::optional<std::uint64_t> const index = reader.locate(name);
    if (!index)
        return ZipError::NoSuchMember;
    return reader.read(*index, maxBytes, content);
}

DosDateTime dosDateTime(std::time_t moment)
{
    std::tm local {};
    if (!localtime_r(&moment, &local))
        return { 1 << 5 | 1, 0 }; // 1980-01-01 00:00
    int const year = local.tm_year + 1900;
    if (year < 1980)
        return { 1 << 5 | 1, 0 };
    if (year > 2107)
        return { 127 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29 };
    DosDateTime result;
    result.date = static_cast<std::uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    result.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return result;
}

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
    if (member.comment.size() > 0xFFFF)
        return fail();
    zip_source_t* content = zip_source_buffer(zip, member.content.data(), member.content.size(), 0);
    if (!content)
        return fail();
    std::string const name(member.name);
    zip_int64_t const added = zip_file_add(zip, name.c_str(), content, 0);
    if (added < 0) {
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
    if (zip_close(zip) != 0)
        return fail();

    std::optional<std::string> result;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_open(output) == 0) {
        if (zip_source_stat(output, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            std::string bytes(static_cast<std::size_t>(stat.size), '\0');
            if (zip_source_read(output, bytes.data(), bytes.size()) == static_cast<zip_int64_t>(bytes.size()))
                result = std::move(bytes);
        }
        zip_source_close(output);
    }
    zip_source_free(output);
    return result;
}

} // namespace fw
