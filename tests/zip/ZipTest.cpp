/*
 * Tests the ZIP writer and readers. fw::writeZipArchive writes one deflated member, and
 * fw::dosDateTime packs times. fw::readZipMember reads a whole member by name under a size cap,
 * while fw::ZipArchiveReader with fw::ZipMemberReader reads a member piece by piece. Archives come
 * either from the writer through archiveOf or from the test support builder, whose RawMember
 * fields are altered to give bad CRCs, lying sizes, an encryption flag or an unreadable method.
 * The support listing and the raw inflate and deflate helpers check the written bytes without
 * using the reader. Failed whole-member reads must leave the output empty, even when it held text
 * before.
 */
#include "framework/zip/Zip.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <random>
#include <string>

namespace {

using fw::ZipError;

// Writes a single member named notes.txt, with a member comment and the given time. If writing
// fails, the failure is recorded and an empty string is returned, which no reader accepts as an
// archive.
std::string archiveOf(std::string_view content, std::time_t when = 1'600'000'000)
{
    fw::ZipMemberToWrite member;
    member.name = "notes.txt";
    member.content = content;
    member.comment = "a comment";
    member.modified = when;
    std::optional<std::string> archive = fw::writeZipArchive(member);
    EXPECT_TRUE(archive);
    return archive.value_or("");
}

// The default cap of 1 << 30 bytes (1 GiB) is far above every content size these tests use.
ZipError readMember(std::string_view archive, std::string_view name, std::string& out, std::size_t cap = 1 << 30)
{
    return fw::readZipMember(archive, name, cap, out);
}

std::string sampleText(std::size_t bytes)
{
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += "line " + std::to_string(i * 7919 % 100003) + " of the sample\n";
    text.resize(bytes);
    return text;
}

TEST(ZipWrite, StoresOneDeflatedMemberWithItsCommentAndTimeAndNoExtraFields)
{
    std::string const content = "first row\nsecond row\nthird row";
    std::time_t const when = 1'650'000'000;
    std::string const archive = archiveOf(content, when);

    // The support listing parses the archive on its own, so the checks do not depend on the reader
    // under test.
    test::ZipListing const listing = test::listZip(archive);
    ASSERT_TRUE(listing.valid);
    // Only the member comment is written; the archive-level comment stays empty.
    EXPECT_EQ(listing.comment, "");
    ASSERT_EQ(listing.entries.size(), 1u);
    test::ZipEntry const& entry = listing.entries[0];
    EXPECT_EQ(entry.name, "notes.txt");
    EXPECT_EQ(entry.comment, "a comment");
    // Method 8 is deflate in the ZIP format.
    EXPECT_EQ(entry.method, 8);
    EXPECT_EQ(entry.centralExtraLength, 0);
    EXPECT_EQ(entry.localExtraLength, 0);
    EXPECT_EQ(entry.internalAttributes, 0);
    EXPECT_EQ(entry.externalAttributes, 0u);
    EXPECT_EQ(entry.crc, test::crc32Of(content));
    EXPECT_EQ(entry.size, content.size());
    // The member data must be a raw deflate stream, with no zlib header or trailer.
    EXPECT_EQ(test::rawInflate(entry.data), content);
    fw::DosDateTime const dos = fw::dosDateTime(when);
    EXPECT_EQ(entry.date, dos.date);
    EXPECT_EQ(entry.time, dos.time);
}

TEST(ZipWrite, CompressesAtTheHighestLevel)
{
    std::string const content = sampleText(200'000);
    test::ZipEntry const entry = test::listZip(archiveOf(content)).entries.at(0);
    // Equal compressed sizes show that the writer deflates this member at level 9.
    EXPECT_EQ(entry.data.size(), test::rawDeflate(content, 9).size());
}

// A large member is compressed in parts on several threads and stored as one stream: it must
// inflate to the content, with the content's CRC and size, whatever lies at the part edges.
TEST(ZipWrite, ALargeMemberIsCompressedInPartsIntoOneStream)
{
    // 5,000,000 bytes of text, 1,500,000 random bytes and 4,000,001 bytes of text give 10,500,001
    // bytes. The odd total keeps the end off any round boundary, and the random middle puts
    // incompressible data inside the stream.
    std::string content = sampleText(5'000'000);
    std::mt19937 random(7);
    for (int i = 0; i < 1'500'000; ++i)
        content += static_cast<char>(random()); // Does not compress: stored blocks.
    content += sampleText(4'000'001);
    std::string const archive = archiveOf(content, 1'650'000'000);

    test::ZipListing const listing = test::listZip(archive);
    ASSERT_TRUE(listing.valid);
    ASSERT_EQ(listing.entries.size(), 1u);
    test::ZipEntry const& entry = listing.entries[0];
    EXPECT_EQ(entry.method, 8);
    EXPECT_EQ(entry.comment, "a comment");
    EXPECT_EQ(entry.localExtraLength, 0);
    EXPECT_EQ(entry.crc, test::crc32Of(content));
    EXPECT_EQ(entry.size, content.size());
    EXPECT_EQ(entry.date, fw::dosDateTime(1'650'000'000).date);
    EXPECT_TRUE(test::rawInflate(entry.data) == content);
    // Each part starts with the text before it at hand, so little is lost to the parts.
    EXPECT_LT(entry.data.size(), test::rawDeflate(content, 9).size() * 101 / 100);

    // The reader under test must also accept the stream that was built from parts.
    std::string out;
    EXPECT_EQ(readMember(archive, "notes.txt", out), ZipError::None);
    EXPECT_TRUE(out == content);
}

TEST(ZipDosTime, IsTheLocalTimeClampedToTheDosYears)
{
    std::tm local {};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 5;
    local.tm_mday = 15;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    local.tm_isdst = -1;
    // mktime reads the fields as local time, so this checks that dosDateTime works in local time;
    // tm_isdst = -1 lets mktime decide daylight saving.
    fw::DosDateTime const dos = fw::dosDateTime(std::mktime(&local));
    // The date packs the year since 1980 in bits 9 to 15, the month counted from 1 in bits 5 to 8
    // (tm_mon 5 is June, so 6), and the day in bits 0 to 4.
    EXPECT_EQ(dos.date, (2021 - 1980) << 9 | 6 << 5 | 15);
    // The time packs the hour in bits 11 to 15, the minute in bits 5 to 10, and the seconds halved
    // in bits 0 to 4, so 31 seconds becomes 15.
    EXPECT_EQ(dos.time, 13 << 11 | 45 << 5 | 15);

    // Time 0 falls before 1980 in any time zone, so it clamps to the first DOS day: year field 0,
    // month 1, day 1, midnight.
    fw::DosDateTime const early = fw::dosDateTime(0);
    EXPECT_EQ(early.date, 1 << 5 | 1);
    EXPECT_EQ(early.time, 0);
}

TEST(ZipRead, RoundTripsContentOfEverySize)
{
    // The sizes are empty, one byte, exactly 64 KiB, one byte past it, and about 3 MB.
    for (std::size_t size : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 65'536 }, std::size_t { 65'537 },
                              std::size_t { 3'000'001 } }) {
        SCOPED_TRACE(size);
        std::string const content = sampleText(size);
        // Starting with "stale" shows that the output is replaced, not appended to.
        std::string out = "stale";
        EXPECT_EQ(readMember(archiveOf(content), "notes.txt", out), ZipError::None);
        EXPECT_EQ(out, content);
    }
}

TEST(ZipRead, FindsMembersIgnoringAsciiCaseAndComparesWholeNames)
{
    // Archive order matters: the first case-only match is TALLY.csv, and the exact name comes
    // last.
    std::string const archive = test::zipArchive({
        test::storedMember("other.txt", "other"),
        test::storedMember("../Tally.CSV", "outside"),
        test::storedMember("dir/tally.csv", "inside a folder"),
        test::storedMember("TALLY.csv", "first ignoring case"),
        test::storedMember("Tally.Csv", "second ignoring case"),
        test::storedMember("tally.csv", "exact name"),
    });
    std::string out;
    EXPECT_EQ(readMember(archive, "tally.csv", out), ZipError::None);
    EXPECT_EQ(out, "exact name"); // The exact name wins wherever it stands,
    // "../Tally.CSV" and "dir/tally.csv" do not match, because the whole name must match including
    // its path part.
    EXPECT_EQ(readMember(archive, "tally.CSV", out), ZipError::None);
    EXPECT_EQ(out, "first ignoring case"); // else the first that differs only in case.
    // A name with a path part is looked up as given, with case still ignored.
    EXPECT_EQ(readMember(archive, "../tally.csv", out), ZipError::None);
    EXPECT_EQ(out, "outside");
    EXPECT_EQ(readMember(archive, "missing.csv", out), ZipError::NoSuchMember);
    EXPECT_EQ(out, "");
    // A prefix of a stored name is not a match.
    EXPECT_EQ(readMember(archive, "Tally", out), ZipError::NoSuchMember);
}

TEST(ZipRead, RefusesAMemberBeyondTheCap)
{
    std::string const content = sampleText(100'000);
    std::string const archive = archiveOf(content);
    std::string out;
    // A cap equal to the member's size is allowed; one byte less is refused and the output is
    // cleared.
    EXPECT_EQ(readMember(archive, "notes.txt", out, content.size()), ZipError::None);
    EXPECT_EQ(out, content);
    EXPECT_EQ(readMember(archive, "notes.txt", out, content.size() - 1), ZipError::TooLarge);
    EXPECT_EQ(out, "");
}

TEST(ZipRead, RefusesABombWhateverSizeItDeclares)
{
    // The member holds 1 GiB of zeros, which deflate shrinks to a tiny stream. The honest copy
    // declares its size, while the lying copy claims 1,000 bytes.
    test::RawMember honest = test::zeroBomb("bomb", 1u << 30);
    test::RawMember lying = honest;
    lying.size = 1000;
    std::string out;
    // The declared size is already beyond the 4 MiB cap.
    EXPECT_EQ(readMember(test::zipArchive({ honest }), "bomb", out, 4 << 20), ZipError::TooLarge);
    // The lying size may be reported as any error, but the read must not succeed and must leave
    // the output empty.
    EXPECT_NE(readMember(test::zipArchive({ lying }), "bomb", out, 4 << 20), ZipError::None);
    EXPECT_EQ(out, "");
}

TEST(ZipRead, RefusesBrokenArchives)
{
    std::string const content = sampleText(10'000);
    std::string const good = archiveOf(content);
    test::RawMember wrongCrc = test::storedMember("notes.txt", content);
    wrongCrc.crc ^= 1;
    test::RawMember wrongDeflateCrc = test::deflatedMember("notes.txt", content);
    wrongDeflateCrc.crc ^= 0x100;
    test::RawMember garbled = test::deflatedMember("notes.txt", content);
    // Flips bits in every seventh byte from offset 10, which leaves the first bytes of the stream
    // intact.
    for (std::size_t i = 10; i < garbled.data.size(); i += 7)
        garbled.data[i] = static_cast<char>(garbled.data[i] ^ 0x5A);
    test::RawMember encrypted = test::storedMember("notes.txt", content);
    // Bit 0 of the general-purpose flags marks an encrypted member in the ZIP format.
    encrypted.flags = 1;
    test::RawMember shortStored = test::storedMember("notes.txt", content);
    // The member declares 10 bytes but stores 10,000.
    shortStored.size = 10;
    test::RawMember ppmd = test::storedMember("notes.txt", content);
    // Method 98 is PPMd in the ZIP format.
    ppmd.method = 98;

    struct Case {
        char const* what;
        std::string archive;
        ZipError error;
    };
    // Every case reads "notes.txt", and every case expects the output to end up empty.
    Case const cases[] = {
        { "empty bytes", "", ZipError::NotAnArchive },
        { "plain text", "tallysheet|1|2|3", ZipError::NotAnArchive },
        { "truncated by one byte", good.substr(0, good.size() - 1), ZipError::NotAnArchive },
        { "truncated in the middle", good.substr(0, good.size() / 2), ZipError::NotAnArchive },
        { "only the end record", good.substr(good.size() - 22), ZipError::NotAnArchive },
        { "stored data failing its check", test::zipArchive({ wrongCrc }), ZipError::Damaged },
        { "deflated data failing its check", test::zipArchive({ wrongDeflateCrc }), ZipError::Damaged },
        { "garbled deflate data", test::zipArchive({ garbled }), ZipError::Damaged },
        { "encrypted member", test::zipArchive({ encrypted }), ZipError::Encrypted },
        { "stored member longer than declared", test::zipArchive({ shortStored }), ZipError::Damaged },
        { "member compressed with PPMd", test::zipArchive({ ppmd }), ZipError::UnreadableMethod },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out = "stale";
        EXPECT_EQ(readMember(c.archive, "notes.txt", out), c.error);
        EXPECT_EQ(out, "");
    }
}

TEST(ZipRead, SurvivesEveryTruncation)
{
    std::string const good = archiveOf(sampleText(2'000));
    // Tries every prefix length from 0 up to one byte short, so each record and field is cut
    // somewhere.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        std::string out;
        EXPECT_NE(readMember(good.substr(0, cut), "notes.txt", out), ZipError::None) << cut;
    }
}

// Reads the member a piece at a time, as a caller working on pieces would, until the member
// ends or fails; the pieces read are joined into content.
struct PiecedRead {
    // The first error met, or None when the member was read to its end.
    ZipError error = ZipError::None;
    std::string content;
    // Counts successful reads, including the final short or empty one.
    std::size_t pieces = 0;
};

// Locates notes.txt, opens it under the cap, and reads pieces until one comes back short. It
// checks that an error reports zero bytes and stays for every later read, and that a read after
// the end gives None with zero bytes.
PiecedRead readInPieces(std::string_view archive, std::size_t pieceSize, std::size_t cap = 1 << 30)
{
    PiecedRead result;
    fw::ZipArchiveReader reader(archive);
    std::optional<std::uint64_t> const index = reader.locate("notes.txt");
    EXPECT_TRUE(index);
    fw::ZipMemberReader member(reader, index.value_or(0), cap);
    if (member.error() != ZipError::None) {
        result.error = member.error();
        return result;
    }
    std::string piece(pieceSize, '\0');
    for (;;) {
        // Starting from 99 shows whether a failing read leaves got unset.
        std::size_t got = 99;
        result.error = member.read(piece.data(), pieceSize, got);
        if (result.error != ZipError::None) {
            EXPECT_EQ(got, 0u);
            // The error stays.
            EXPECT_EQ(member.read(piece.data(), pieceSize, got), result.error);
            EXPECT_EQ(member.error(), result.error);
            return result;
        }
        ++result.pieces;
        result.content.append(piece, 0, got);
        // Only a short piece marks the end, so a full piece always leads to another read.
        if (got < pieceSize)
            break;
    }
    // After the end there is nothing more, and no error.
    std::size_t got = 99;
    EXPECT_EQ(member.read(piece.data(), pieceSize, got), ZipError::None);
    EXPECT_EQ(got, 0u);
    return result;
}

TEST(ZipPieces, JoinToTheWholeMemberWhateverTheirSize)
{
    std::string const content = sampleText(1'000'003);
    std::string const archive = archiveOf(content);
    // For 1,000,003 bytes in pieces of 1,024 there are 976 full reads and one of 579 bytes, so 977
    // in all. A piece of exactly the content size takes 2 reads, one byte larger takes 1, and
    // pieces of 333,333 take 4.
    for (std::size_t pieceSize : { std::size_t { 1 } << 10, std::size_t { 65'536 }, std::size_t { 333'333 },
                                   content.size(), content.size() + 1 }) {
        SCOPED_TRACE(pieceSize);
        PiecedRead const read = readInPieces(archive, pieceSize);
        EXPECT_EQ(read.error, ZipError::None);
        EXPECT_EQ(read.content, content);
        // A piece falls short only at the end, so a member filling its last piece exactly
        // takes one more, empty, read to learn that it ended.
        EXPECT_EQ(read.pieces, content.size() / pieceSize + 1);
    }
    // An empty member is read in a single call that returns no bytes.
    PiecedRead const empty = readInPieces(archiveOf(""), 4096);
    EXPECT_EQ(empty.error, ZipError::None);
    EXPECT_EQ(empty.content, "");
}

TEST(ZipPieces, ReportDamageFoundAfterManyGoodPieces)
{
    std::string const content = sampleText(3'000'000);
    test::RawMember wrongCrc = test::deflatedMember("notes.txt", content);
    wrongCrc.crc ^= 0x40;
    test::RawMember wrongStoredCrc = test::storedMember("notes.txt", content);
    wrongStoredCrc.crc ^= 1;
    test::RawMember garbledLate = test::deflatedMember("notes.txt", content);
    // Flips bits in every fifth byte of only the last tenth of the stream.
    for (std::size_t i = garbledLate.data.size() * 9 / 10; i < garbledLate.data.size(); i += 5)
        garbledLate.data[i] = static_cast<char>(garbledLate.data[i] ^ 0x5A);

    for (test::RawMember const& member : { wrongCrc, wrongStoredCrc, garbledLate }) {
        SCOPED_TRACE(member.method);
        PiecedRead const read = readInPieces(test::zipArchive({ member }), 65'536);
        EXPECT_EQ(read.error, ZipError::Damaged);
        // 3,000,000 bytes in 65,536-byte pieces is about 46 pieces. More than 20 good pieces
        // arrive before the damage is reported, because the CRC or the garbled data is only met
        // late.
        EXPECT_GT(read.pieces, 20u);
    }
}

TEST(ZipPieces, StopOneByteBeyondTheCap)
{
    std::string const content = sampleText(200'000);
    std::string const archive = archiveOf(content);
    struct Case {
        std::size_t cap;
        std::size_t pieceSize;
        ZipError error;
    };
    // In pieces of 70,000, two full pieces are followed by one of 60,000. With a cap of 150,000,
    // the third piece ends exactly at the cap while more data remains, and that is refused. A cap
    // of 0 refuses the first byte.
    Case const cases[] = {
        { 200'000, 50'000, ZipError::None },       // the cap filled at a piece's end
        { 200'000, 70'000, ZipError::None },
        { 199'999, 50'000, ZipError::TooLarge },   // the last byte alone is too many
        { 150'000, 50'000, ZipError::TooLarge },   // the cap at a piece's end, more to come
        { 0, 4096, ZipError::TooLarge },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cap << " in pieces of " << c.pieceSize);
        PiecedRead const read = readInPieces(archive, c.pieceSize, c.cap);
        EXPECT_EQ(read.error, c.error);
        if (c.error == ZipError::None)
            EXPECT_EQ(read.content, content);
        else
            EXPECT_LE(read.content.size(), c.cap);
    }

    // The lying zero bomb is read in 1 MiB pieces under a 4 MiB cap and must fail before more than
    // the cap has been delivered.
    test::RawMember lying = test::zeroBomb("notes.txt", 1u << 30);
    lying.size = 1000;
    PiecedRead const bomb = readInPieces(test::zipArchive({ lying }), 1 << 20, 4 << 20);
    EXPECT_NE(bomb.error, ZipError::None);
    EXPECT_LE(bomb.content.size(), std::size_t { 4 } << 20);
}

TEST(ZipPieces, ReportWhyAMemberCannotBeOpened)
{
    test::RawMember encrypted = test::storedMember("notes.txt", "secret");
    encrypted.flags = 1;
    EXPECT_EQ(readInPieces(test::zipArchive({ encrypted }), 4096).error, ZipError::Encrypted);

    // A reader over bytes that are not an archive makes the member reader fail in its constructor.
    fw::ZipArchiveReader notAnArchive("not an archive, only some text");
    EXPECT_EQ(fw::ZipMemberReader(notAnArchive, 0, 100).error(), ZipError::NotAnArchive);
    std::string const archive = archiveOf("text");
    fw::ZipArchiveReader reader(archive);
    // Index 5 is past the only member, at index 0.
    fw::ZipMemberReader missing(reader, 5, 100);
    EXPECT_EQ(missing.error(), ZipError::NoSuchMember);
    std::size_t got = 99;
    char byte = 0;
    // The construction error is returned by read as well, with zero bytes.
    EXPECT_EQ(missing.read(&byte, 1, got), ZipError::NoSuchMember);
    EXPECT_EQ(got, 0u);
}

} // namespace
