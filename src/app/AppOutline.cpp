#include "app/App.h"
#include "document/RollUp.h"
#include "document/Task.h"
#include "app/OutlineChanges.h"
#include "app/TaskRows.h"
#include "ui/MainWindow.h"
#include <climits>
#include <memory>

namespace {

fw::Listbox& OutlineList() { return MainWindowInstance().Listbox1; }

// Depths come from files unchecked, so one level deeper must not overflow.
int OneLevelDeeper(int depth) { return depth == INT_MAX ? INT_MAX : depth + 1; }

} // namespace

void App::AddItem()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    auto const versionBefore = list.rowsVersion();
    auto task = std::make_shared<Task>();
    if (i > 0)
        task->Depth = RowTask(list, i).Depth;
    list.insertRow(i + 1);
    list.setRowTag(i + 1, task);
    NoteRowInserted(list, versionBefore, i + 1);
    RefreshRowDisplay(i + 1);
    list.setListIndex(i + 1);
    list.setFocus();
    FileModified = true;
}

void App::DeleteItem()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    if (i != -1) {
        auto const versionBefore = list.rowsVersion();
        int const depth = RowTask(list, i).Depth;
        list.removeRow(i);
        NoteRowRemoved(list, versionBefore, i, depth);
        if (i > 0)
            list.setListIndex(i - 1);
    }
    SumTheHoursOfChanges();
    list.setFocus();
    FileModified = true;
}

void App::TaskIndent()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    if (i > 0) {
        Task const& above = RowTask(list, i - 1);
        Task& task = RowTask(list, i);
        // A negative depth above shows and sums as depth 0; limiting by its stored value
        // would make the indented task shallower and keep it from ever going deeper.
        int const limit = OneLevelDeeper(RollUp::effectiveDepth(above.Depth));
        int const oldDepth = task.Depth;
        task.Depth = OneLevelDeeper(task.Depth);
        if (task.Depth > limit)
            task.Depth = limit;
        NoteDepthChanged(list, list.rowsVersion(), i, oldDepth);
    }
    RefreshRowDisplay(i);
    SumTheHoursOfChanges();
    list.setFocus();
}

void App::TaskOutdent()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    if (i > 0) {
        Task& task = RowTask(list, i);
        if (task.Depth > 0) {
            task.Depth -= 1;
            NoteDepthChanged(list, list.rowsVersion(), i, task.Depth + 1);
        }
    }
    RefreshRowDisplay(i);
    SumTheHoursOfChanges();
    list.setFocus();
}

// Moves swap two sibling tasks without subtasks, so the parents' sums stay as they are.
void App::ItemUp()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    if (i <= 0)
        return;
    auto const versionBefore = list.rowsVersion();
    fw::Listbox::Tag const above = list.rowTag(i - 1);
    fw::Listbox::Tag const selected = list.rowTag(i);
    int const depth = static_cast<Task*>(selected.get())->Depth;
    if (i < list.listCount() - 1 && RowTask(list, i + 1).Depth > depth)
        return;
    if (static_cast<Task*>(above.get())->Depth != depth)
        return;
    list.setRowTag(i - 1, selected);
    list.setRowTag(i, above);
    NoteRowsSwapped(list, versionBefore, i - 1);
    RefreshRowDisplay(i - 1);
    RefreshRowDisplay(i);
    list.setListIndex(i - 1);
    RefreshNotesPanel();
    FileModified = true;
}

void App::ItemDown()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    if (i < 0 || i >= list.listCount() - 1)
        return;
    auto const versionBefore = list.rowsVersion();
    fw::Listbox::Tag const selected = list.rowTag(i);
    fw::Listbox::Tag const below = list.rowTag(i + 1);
    int const depth = static_cast<Task*>(below.get())->Depth;
    if (i + 2 < list.listCount() && RowTask(list, i + 2).Depth > depth)
        return;
    if (static_cast<Task*>(selected.get())->Depth != depth)
        return;
    list.setRowTag(i, below);
    list.setRowTag(i + 1, selected);
    NoteRowsSwapped(list, versionBefore, i);
    RefreshRowDisplay(i);
    RefreshRowDisplay(i + 1);
    list.setListIndex(i + 1);
    RefreshNotesPanel();
    FileModified = true;
}

void App::EditItem()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    if (i != -1)
        list.editCell(i, 0);
}
