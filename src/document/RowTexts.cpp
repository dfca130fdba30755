#include "document/RowTexts.h"

#include "document/DocumentLimits.h"

#include <cstring>

namespace {

std::size_t countLf(std::string_view text)
{
    std::size_t count = 0;
    char const* at = text.data();
    char const* const end = at + text.size();
    while (auto const* lf = static_cast<char const*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) {
        ++count;
        at = lf + 1;
    }
    return count;
}

} // namespace

std::optional<TaskList> ReadRowTexts(std::string_view text, LineEnds lineEnds)
{
    if (text.empty())
        return TaskList {};
    bool const crLf = lineEnds == LineEnds::LfAfter;
    if (crLf && text.back() == '\n') {
        text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
    }
    std::size_t const rows = countLf(text) + 1;
    if (rows > MaxDocumentTasks)
        return std::nullopt;

    TaskList tasks;
    tasks.reserve(rows);
    std::size_t start = 0;
    for (;;) {
        std::size_t const lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (crLf && lf != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto task = std::make_shared<Task>();
        task->fromCSVString(line);
        tasks.push_back(std::move(task));
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
    return tasks;
}

std::string WriteRowTexts(TaskRefs const& tasks, LineEnds lineEnds)
{
    std::string text;
    Task const blank;
    bool first = true;
    for (Task const* task : tasks) {
        if (!first && lineEnds == LineEnds::LfBetween)
            text += '\n';
        first = false;
        text += (task ? *task : blank).toCSVString();
        if (lineEnds == LineEnds::LfAfter)
            text += '\n';
    }
    return text;
}
