/*
 * Writes and reads CSV task documents through the shared row-text helpers, with an LF after each
 * row. Reading refuses input that is too large before decoding it, and a failed decode or row
 * parse returns nothing, with the reason set when refusal is given.
 */
#include "document/CSVDocument.h"

#include "document/DocumentLimits.h"
#include "document/RowTexts.h"

std::string CSVDocument::Write(TaskRefs const& tasks)
{
    return WriteRowTexts(tasks, LineEnds::LfAfter);
}

std::optional<TaskList> CSVDocument::Read(std::string_view bytes, ReadRefusal* refusal)
{
    // The size is checked on the raw bytes, before any decoding allocates memory.
    if (bytes.size() > MaxDocumentBytes) {
        Refuse(refusal, ReadRefusal::Reason::TooLarge);
        return std::nullopt;
    }
    std::string decoded;
    std::optional<std::string_view> const text = RowTextOf(bytes, decoded, refusal);
    if (!text)
        return std::nullopt;
    // A failed row parse is reported with the same TooLarge reason as oversized input.
    std::optional<TaskList> tasks = ReadRowTexts(*text, LineEnds::LfAfter);
    if (!tasks)
        Refuse(refusal, ReadRefusal::Reason::TooLarge);
    return tasks;
}
