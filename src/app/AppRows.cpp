/*
 * Redraws a task row from its own task and the task below it, and keeps the notes area showing the
 * selected row's notes; a row past the end of the list has no task below.
 */
#include "app/App.h"
#include "document/Task.h"
#include "app/TaskRows.h"
#include "ui/MainWindow.h"

void App::RefreshRowDisplay(int row)
{
    if (row < 0)
        return;
    MainWindow& window = MainWindowInstance();
    fw::Listbox& list = window.Listbox1;
    Task const& task = RowTask(list, row);
    Task const* next = row < list.listCount() - 1 ? &RowTask(list, row + 1) : nullptr;
    ShowTaskRow(list, row, task, next);
    if (row == list.listIndex())
        window.NotesArea.setText(task.Notes);
}

bool App::CommitCellEdit()
{
    return MainWindowInstance().Listbox1.commitEdit();
}

void App::RefreshNotesPanel()
{
    MainWindow& window = MainWindowInstance();
    int const row = window.Listbox1.listIndex();
    // With no selection, the notes area keeps its text.
    if (row == -1)
        return;
    window.NotesArea.setText(RowTask(window.Listbox1, row).Notes);
}
