/*
 * Builds a catalogue of inputs meant to break the document readers, each paired with the outcome
 * reading it must give. The catalogue covers zip bombs, forged or damaged archives, oversized or
 * odd text, and hostile XML. hostileFiles returns HostileFile entries whose bytes come from a
 * function rather than being stored. Entries added through refused expect no document; entries
 * added through opens expect a task count and may also carry a check. readAsItsType picks the
 * reader from the name's extension, and the anonymous helpers wrap rows or XML into one-member
 * archives built with ZipBuilder.
 */
#include "support/HostileFiles.h"
#include "document/CSVDocument.h"
#include "document/DocumentLimits.h"
#include "document/MrOlvertonPackage.h"
#include "document/ZipCSVDocument.h"
#include "support/ZipBuilder.h"
#include <climits>
#include <cmath>

namespace test {

namespace {

// Puts the rows into a one-member archive as a deflated tallysheet.csv, which is what the
// .larkspan cases hand to ZipCSVDocument.
std::string ownFormat(std::string_view rows)
{
    return zipArchive({deflatedMember("tallysheet.csv", rows)});
}

std::string package(std::string_view xml)
{
    return zipArchive({deflatedMember("project.xml", xml)});
}

// Writes a zero byte after each ASCII byte, so the text follows the leading byte-order mark as
// little-endian UTF-16 code units.
std::string utf16(std::string_view ascii)
{
    std::string text = "\xff\xfe";
    for (char c : ascii) {
        text += c;
        text += '\0';
    }
    return text;
}

std::string deeplyNested(std::size_t depth)
{
    std::string xml = "<project>";
    // Each level adds 7 bytes: three for the opening tag and four for the closing one. The 40
    // covers the root tags, so a depth of 1,000,000 reserves 7,000,040 bytes.
    xml.reserve(depth * 7 + 40);
    for (std::size_t i = 0; i < depth; ++i)
        xml += "<t>";
    for (std::size_t i = 0; i < depth; ++i)
        xml += "</t>";
    return xml + "</project>";
}

std::string manyMembers()
{
    std::vector<RawMember> members;
    // Reserves room for the 100,000 stored fillers plus tallysheet.csv, which is added last so a
    // reader has to look past every filler to find it.
    members.reserve(100'001);
    for (int i = 0; i < 100'000; ++i) {
        std::string name = std::to_string(i);
        name += ".txt";
        members.push_back(storedMember(std::move(name), "x"));
    }
    // One row whose task is named found, which the many.larkspan check looks for.
    members.push_back(deflatedMember("tallysheet.csv", "0|found|1|0|0|"));
    return zipArchive(members);
}

} // namespace

// Any name that ends in neither .csv nor .larkspan goes to the package reader, including a name
// with no extension.
std::optional<TaskList> readAsItsType(std::string const& name, std::string_view bytes)
{
    if (name.ends_with(".csv"))
        return CSVDocument::Read(bytes);
    if (name.ends_with(".larkspan"))
        return ZipCSVDocument::Read(bytes);
    return MrOlvertonPackage::Read(bytes);
}

std::vector<HostileFile> hostileFiles()
{
    std::string const rows = "0|One|1|2|3|a\n1|Two|4|5|6|b\n";
    std::vector<HostileFile> files;
    // A refused entry has no task count and an empty check.
    auto refused = [&](std::string what, std::string name, std::function<std::string()> bytes) {
        files.push_back({std::move(what), std::move(name), std::move(bytes), std::nullopt, {}});
    };
    auto opens = [&](std::string what, std::string name, std::function<std::string()> bytes, std::size_t tasks,
                     std::function<bool(TaskList const&)> check = {}) {
        files.push_back({std::move(what), std::move(name), std::move(bytes), tasks, std::move(check)});
    };

    // 1u << 30 is 1,073,741,824 bytes, built by zeroBomb from 1,024 chunks of 1 MiB.
    refused("zip bomb of 1 GiB of zeros", "bomb.larkspan", [] { return zipArchive({zeroBomb("tallysheet.csv", 1u << 30)}); });
    refused("package zip bomb", "bomb.olverton", [] { return zipArchive({zeroBomb("project.xml", 1u << 30)}); });
    // The declared size is not trusted either way: the data is read to its end and its
    // check decides.
    auto const oneAndTwo = [](TaskList const& tasks) { return tasks[0]->TaskName == "One" && tasks[1]->TaskName == "Two"; };
    opens("forged uncompressed size, smaller", "forged.larkspan", [rows] {
        RawMember member = deflatedMember("tallysheet.csv", rows);
        // The rows are 28 bytes, but the header declares 4; both tasks must still be read.
        member.size = 4;
        return zipArchive({member});
    }, 2, oneAndTwo);
    opens("forged uncompressed size, larger", "forged-larger.larkspan", [rows] {
        RawMember member = deflatedMember("tallysheet.csv", rows);
        // The declared size is far above the 28 real bytes.
        member.size = 0xFFFFFFF0u;
        return zipArchive({member});
    }, 2, oneAndTwo);
    refused("truncated archive", "truncated.larkspan", [rows] {
        std::string const archive = ownFormat(rows);
        // The end record is 22 bytes, so dropping 12 keeps its signature and cuts the entry total,
        // directory size, directory offset and comment length.
        return archive.substr(0, archive.size() - 12);
    });
    refused("member data failing its check", "crc.larkspan", [rows] {
        RawMember member = deflatedMember("tallysheet.csv", rows);
        // Flipping the lowest bit makes the stored CRC disagree with the data.
        member.crc ^= 1;
        return zipArchive({member});
    });
    refused("encrypted member", "encrypted.larkspan", [rows] {
        RawMember member = storedMember("tallysheet.csv", rows);
        // Bit 0 of the general-purpose flags marks the member encrypted, even though the stored
        // data is plain text.
        member.flags = 1;
        return zipArchive({member});
    });
    refused("member named ../tallysheet.csv", "escape.larkspan", [rows] { return zipArchive({deflatedMember("../tallysheet.csv", rows)}); });
    opens("archive of 100,000 members", "many.larkspan", manyMembers, 1,
          [](TaskList const& tasks) { return tasks[0]->TaskName == "found"; });
    opens("10 MB single line", "line.csv", [] { return "0|" + std::string(10'000'000, 'n') + "|1|2|3|notes"; }, 1,
          [](TaskList const& tasks) { return tasks[0]->TaskName.size() == 10'000'000 && tasks[0]->Notes == "notes"; });
    // One newline per task, one past MaxDocumentTasks.
    refused("more blank lines than tasks a document holds", "blank.csv", [] { return std::string(MaxDocumentTasks + 1, '\n'); });
    refused("more blank rows than tasks, in the own format", "blank.larkspan",
            [] { return ownFormat(std::string(MaxDocumentTasks + 1, '\n')); });
    // The bytes function is left empty. The last field asks for a file one byte over
    // MaxDocumentBytes, so no buffer of that size is built here.
    files.push_back({"a file over the size cap", "huge.csv", {}, std::nullopt, {}, MaxDocumentBytes + 1});
    // The depth column holds INT_MAX and INT_MIN.
    opens("extreme depths", "depths.csv", [] { return "2147483647|deep|1|1|1|\n-2147483648|shallow|1|1|1|\n"; }, 2,
          [](TaskList const& tasks) { return tasks[0]->Depth == INT_MAX && tasks[1]->Depth == INT_MIN; });
    // There is no check, so only the count of two tasks is expected.
    opens("amounts nan, inf, 1e309, -0 and a huge hex number", "amounts.csv",
          [] { return "0|a|nan|inf|1e309|\n0|b|-0|&hFFFFFFFFFFFFFFFFFF|-inf|\n"; }, 2);
    opens("invalid UTF-8 in names and notes", "bytes.csv",
          [] { return std::string("0|bad \xff\xfe \xc3 name|1|0|0|note \xc0\n0|name \xed\xa0\x80|0|0|0|\x80\n"); }, 2);
    // Text rows hold no NULs: such a file is no text, or text in UTF-16.
    refused("NUL bytes in names and notes", "nul.csv",
            [] { return std::string("0|bad \xff\xfe \xc3 name|1|0|0|nul \0 note\n0|nul \0 name|0|0|0|\x80\n", 45); });
    // The explicit length keeps the bytes after the embedded NUL, which the C-string constructor
    // would drop.
    refused("NUL bytes in the own format's rows", "nul.larkspan",
            [] { return ownFormat(std::string("0|nul \0 name|0|0|0|\n", 21)); });
    // The root's one child is the one task; what it nests is not read as tasks.
    opens("XML nested 1,000,000 elements deep", "deep.olverton", [] { return package(deeplyNested(1'000'000)); }, 1);
    // Each entity repeats the one before it eight times: a is 10 characters, b is 80, c is 640 and
    // d is 5,120.
    refused("DOCTYPE with nested entities", "entities.olverton", [] {
        return package("<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                       "<project><task name=\"&d;\"/></project>");
    });
    // The whole member is UTF-16, declaration included, and the name must come out as plain wide.
    opens("XML member in UTF-16", "utf16.olverton",
          [] { return package(utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><project><task name=\"wide\"/></project>")); }, 1,
          [](TaskList const& tasks) { return tasks[0]->TaskName == "wide"; });
    // The archive is well formed, but its project.xml has no content.
    refused("empty project.xml", "empty.olverton", [] { return package(""); });
    return files;
}

} // namespace test
