#include "app/TaskRows.h"
#include "document/RollUp.h"
#include "document/Task.h"
#include "framework/text/Convert.h"
#include "framework/ui/Listbox.h"
#include <algorithm>
#include <cassert>

Task& RowTask(fw::Listbox const& list, int row)
{
    auto* task = static_cast<Task*>(list.rowTag(row).get());
    assert(task);
    return *task;
}

void TaskNameCellText(Task const& task, std::string& out)
{
    // Copied from a ready-made run of blanks: a fill of a few bytes costs more than a copy.
    static std::string const blanks(static_cast<std::size_t>(Task::MaxIndentLevels) * 7, ' ');
    auto const levels = static_cast<std::size_t>(std::clamp(task.Depth, 0, Task::MaxIndentLevels));
    out.assign(blanks, 0, levels * 7);
    // Tabs become blanks and leading white space goes; a tab is white space itself, so the
    // name can be trimmed first and its remaining tabs replaced afterwards.
    std::string const& name = task.TaskName;
    std::size_t start = 0;
    while (start < name.size() && fw::isWhiteSpace(name[start]))
        ++start;
    std::size_t const indent = out.size();
    out.append(name, start);
    if (name.find('\t', start) != std::string::npos)
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(indent), out.end(), '\t', ' ');
}

void ShowTaskRow(fw::Listbox::RowCells& cells, Task const& task, Task const* next)
{
    // Reused between rows: redisplaying every row then allocates nothing for the names.
    thread_local std::string text;
    TaskNameCellText(task, text);
    cells.setCell(0, text);
    // A blank new task keeps empty hour cells until it gets a name or an amount.
    if (!task.TaskName.empty() || task.HoursEstimated > 0 || task.HoursRemaining > 0
        || task.HoursCompleted > 0) {
        cells.setCell(1, Task::HoursAsString(task.HoursEstimated));
        cells.setCell(2, Task::HoursAsString(task.HoursRemaining));
        cells.setCell(3, Task::HoursAsString(task.HoursCompleted));
    } else {
        // Left alone, the cells keep what was typed for this task, which reads back as its
        // amounts. Text that reads as another amount belongs to the task that stood in the
        // row before a move, or to sums the roll-up has since replaced: the row then shows
        // the empty cells of a blank task.
        double const amounts[] = { task.HoursEstimated, task.HoursRemaining, task.HoursCompleted };
        for (int column = 1; column <= 3; ++column) {
            std::string_view const shown = cells.cell(column);
            if (!shown.empty() && Task::StringToHours(shown) != amounts[column - 1]) {
                for (int hourColumn = 1; hourColumn <= 3; ++hourColumn)
                    cells.setCell(hourColumn, {});
                break;
            }
        }
    }
    // A parent's amounts are sums, so only its name can be edited.
    bool const parent
        = next && RollUp::effectiveDepth(next->Depth) > RollUp::effectiveDepth(task.Depth);
    for (int column = 0; column < 4; ++column) {
        cells.setCellBold(column, parent);
        cells.setCellType(column,
            parent && column > 0 ? fw::Listbox::CellType::Default : fw::Listbox::CellType::Editable);
    }
}

void ShowTaskRow(fw::Listbox& list, int row, Task const& task, Task const* next)
{
    list.rewriteRow(row, [&](fw::Listbox::RowCells& cells) { ShowTaskRow(cells, task, next); });
}

bool TaskIsDone(Task const& task)
{
    return task.HoursRemaining == 0 && (task.HoursEstimated > 0 || task.HoursCompleted > 0);
}
