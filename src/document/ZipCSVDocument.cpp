#include "document/ZipCSVDocument.h"

#include "document/DocumentLimits.h"
#include "document/RowTexts.h"
#include "framework/zip/Zip.h"

namespace {

constexpr std::string_view MemberName = "tallysheet.csv";
constexpr std::string_view MemberComment = "Olverton data file";

} // namespace

std::optional<std::string> ZipCSVDocument::Write(TaskRefs const& tasks, std::time_t saveStarted)
{
    std::string const rows = WriteRowTexts(tasks, LineEnds::LfBetween);
    fw::ZipMemberToWrite member;
    member.name = MemberName;
    member.content = rows;
    member.comment = MemberComment;
    member.modified = saveStarted;
    member.level = 9;
    return fw::writeZipArchive(member);
}

std::optional<TaskList> ZipCSVDocument::Read(std::string_view archive)
{
    if (archive.size() > MaxDocumentBytes)
        return std::nullopt;
    std::string rows;
    if (fw::readZipMember(archive, MemberName, MaxDocumentBytes, rows) != fw::ZipError::None)
        return std::nullopt;
    return ReadRowTexts(rows, LineEnds::LfBetween);
}
