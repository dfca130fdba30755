#include "app/App.h"
#include "document/RollUp.h"
#include "document/Task.h"
#include "app/TaskRows.h"
#include "document/TimeText.h"
#include "ui/MainWindow.h"

namespace {

void ShowSummary(fw::Label& statusBar, fw::Listbox const& list, HourTotals const& totals)
{
    statusBar.setText(list.listCount() == 0 ? std::string("Ready.") : totals.summaryText());
}

} // namespace

void App::SumTheHours()
{
    MainWindow& window = MainWindowInstance();
    fw::Listbox& list = window.Listbox1;
    int const selectedRow = list.listIndex();
    RollUp rollUp;
    // The totals visit the rows in the same order as RefreshSummary does, so they come out
    // the same without a second pass over the list.
    HourTotals totals;
    // Going upwards, the row below has already been summed and displayed, so its task is
    // at hand for the parent test without another look-up.
    Task const* below = nullptr;
    for (int row = list.listCount() - 1; row >= 0; --row) {
        Task& task = RowTask(list, row);
        rollUp.visit(task);
        if (task.Depth == 1)
            totals.add(task.HoursEstimated, task.HoursCompleted, task.HoursRemaining);
        ShowTaskRow(list, row, task, below);
        if (row == selectedRow)
            window.NotesArea.setText(task.Notes);
        below = &task; // The row's tag keeps it alive.
    }
    ShowSummary(window.StatusBar, list, totals);
}

void App::RefreshSummary()
{
    MainWindow& window = MainWindowInstance();
    fw::Listbox const& list = window.Listbox1;
    HourTotals totals;
    for (int row = list.listCount() - 1; row >= 0; --row) {
        Task const& task = RowTask(list, row);
        if (task.Depth == 1)
            totals.add(task.HoursEstimated, task.HoursCompleted, task.HoursRemaining);
    }
    ShowSummary(window.StatusBar, list, totals);
}

std::string App::FormatHoursAsTimeString(double hours) { return HoursAsTimeText(hours); }
