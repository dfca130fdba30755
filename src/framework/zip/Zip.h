#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Zip archives held in memory. Archives are untrusted: a member is read in a loop up to a
// hard cap, whatever size the archive declares for it, and every failure is a result.
namespace fw {

enum class ZipError {
    None,
    NotAnArchive,  // Not a zip archive, or one whose directory is damaged or truncated.
    NoSuchMember,
    TooLarge,      // The member holds more than the cap.
    Encrypted,
    Damaged,       // The member's data does not inflate or fails its check.
    UnreadableMethod, // Compressed with a method that cannot be inflated here.
};

// The name of a zip compression method ("LZMA", "Deflate64", "PPMd"), or "method " and its
// number for one without a name.
std::string compressionMethodName(std::uint16_t method);

class ZipArchiveReader {
public:
    // The bytes are not copied and must outlive the reader.
    explicit ZipArchiveReader(std::string_view archive);
    ~ZipArchiveReader();
    ZipArchiveReader(ZipArchiveReader const&) = delete;
    ZipArchiveReader& operator=(ZipArchiveReader const&) = delete;

    // NotAnArchive when the bytes could not be opened (fewer bytes than an empty archive's
    // end record among them), else None.
    ZipError openError() const { return m_openError; }
    // The member whose stored name is exactly name; without one, the first member in
    // directory order whose name equals it when ASCII letters are compared without regard to
    // case. Names are compared whole: a folder part counts.
    std::optional<std::uint64_t> locate(std::string_view name) const;
    // The member's whole content into out; on any error out is left empty. method, when
    // given, receives the member's compression method.
    ZipError read(std::uint64_t index, std::size_t maxBytes, std::string& out, std::uint16_t* method = nullptr) const;

private:
    friend class ZipMemberReader;
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    ZipError m_openError = ZipError::None;
};

// One member inflated a piece at a time, on the same terms as ZipArchiveReader::read, so
// that a caller can work on the first pieces while the rest is still inflating.
class ZipMemberReader {
public:
    // The archive reader must outlive the member reader.
    ZipMemberReader(ZipArchiveReader const& archive, std::uint64_t index, std::size_t maxBytes);
    ~ZipMemberReader();
    ZipMemberReader(ZipMemberReader const&) = delete;
    ZipMemberReader& operator=(ZipMemberReader const&) = delete;

    // None while the member can still be read; else why it could not be opened, or the
    // error of a read. An error stays: every later read returns it.
    ZipError error() const { return m_error; }
    // Inflates the member's next bytes into `into`, as many as fit. got is less than size
    // only when the member has ended and passed its check; it is 0 on any error. Bytes
    // handed out before an error are not to be trusted: the check covers the whole member.
    ZipError read(char* into, std::size_t size, std::size_t& got);
    // The size the archive declares, which only a hint may be taken from.
    std::size_t declaredSize() const { return m_declaredSize; }
    // The compression method the archive declares for the member.
    std::uint16_t compressionMethod() const { return m_method; }

private:
    struct File;
    std::unique_ptr<File> m_file;
    std::size_t m_maxBytes = 0;
    std::size_t m_total = 0;
    std::size_t m_declaredSize = 0;
    bool m_ended = false;
    std::uint16_t m_method = 0;
    ZipError m_error = ZipError::None;
};

// Opens the archive, locates the member (ignoring ASCII letter case) and reads it whole.
// method, when given, receives the member's compression method.
ZipError readZipMember(std::string_view archive, std::string_view name, std::size_t maxBytes,
                       std::string& content, std::uint16_t* method = nullptr);

// One member to store in a new archive: compressed with Deflate at the level given, with its
// comment and its time (taken as local time), and without extra fields.
struct ZipMemberToWrite {
    std::string_view name;
    std::string_view content;
    std::string_view comment;
    std::time_t modified = 0;
    int level = 9;
};

// The bytes of an archive holding that one member and an empty archive comment; nothing
// when the archive could not be made. Memory running out throws std::bad_alloc, also when
// it ran out on one of the threads that compress a large member.
std::optional<std::string> writeZipArchive(ZipMemberToWrite const& member);

// DOS date and time of a moment in local time, clamped to the years DOS can store
// (1980 to 2107).
struct DosDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};
DosDateTime dosDateTime(std::time_t moment);

} // namespace fw
