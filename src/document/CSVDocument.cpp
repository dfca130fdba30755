#include "document/CSVDocument.h"

#include "document/DocumentLimits.h"
#include "document/RowTexts.h"

std::string CSVDocument::Write(TaskRefs const& tasks)
{
    return WriteRowTexts(tasks, LineEnds::LfAfter);
}

std::optional<TaskList> CSVDocument::Read(std::string_view bytes)
{
    if (bytes.size() > MaxDocumentBytes)
        return std::nullopt;
    std::string decoded;
    std::optional<std::string_view> const text = RowTextOf(bytes, decoded);
    if (!text)
        return std::nullopt;
    return ReadRowTexts(*text, LineEnds::LfAfter);
}
