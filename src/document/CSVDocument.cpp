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
    return ReadRowTexts(bytes, LineEnds::LfAfter);
}
