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
    // The new task takes over the selected row's subtasks.
    bool const wasParent = IsParentRow(list, i);
    list.insertRow(i + 1);
    list.setRowTag(i + 1, task);
    NoteRowInserted(list, versionBefore, i + 1);
    ClearFormerParent(list, i, wasParent);
    RefreshRowDisplay(i + 1);
    list.setListIndex(i + 1);
    SumTheHoursOfChanges();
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
        bool const aboveWasParent = IsParentRow(list, i - 1);
        // The removed task may live on in the task clipboard; as a parent it held only sums
        // of the subtasks that stay behind.
        Task& removed = RowTask(list, i);
        if (IsParentRow(list, i))
            removed.ClearHours();
        if (ClipboardTask.get() == &removed)
            ClipboardTaskHeldSums = false;
        list.removeRow(i);
        NoteRowRemoved(list, versionBefore, i, depth);
        ClearFormerParent(list, i - 1, aboveWasParent);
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
        bool const wasParent = IsParentRow(list, i);
        task.Depth = OneLevelDeeper(task.Depth);
        if (task.Depth > limit)
            task.Depth = limit;
        NoteDepthChanged(list, list.rowsVersion(), i, oldDepth);
        ClearFormerParent(list, i, wasParent);
        if (task.Depth != oldDepth)
            FileModified = true;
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
            bool const aboveWasParent = IsParentRow(list, i - 1);
            task.Depth -= 1;
            NoteDepthChanged(list, list.rowsVersion(), i, task.Depth + 1);
            ClearFormerParent(list, i - 1, aboveWasParent);
            FileModified = true;
        }
    }
    RefreshRowDisplay(i);
    SumTheHoursOfChanges();
    list.setFocus();
}

// Moves swap two sibling tasks without subtasks, so the parents' sums stay as they are, but
// for the order in which they are added up, which the roll-up keeps that of a full pass.
// An editor holding text its cell refused stays on its row, which the move would give
// another task; so the move waits until the edit is committed.
void App::ItemUp()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    if (i <= 0 || !CommitCellEdit())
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
    SumTheHoursOfChanges();
    FileModified = true;
}

void App::ItemDown()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    if (i < 0 || i >= list.listCount() - 1 || !CommitCellEdit())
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
    SumTheHoursOfChanges();
    FileModified = true;
}

// A dragged row keeps its task and depth but may leave subtasks behind and land above others,
// so the drag ends like a command: the roll-up, the rows redrawn, the document modified.
void App::ItemDragged(int from, int to)
{
    fw::Listbox& list = OutlineList();
    int const count = list.listCount();
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    // The drag itself moved the row, which the list counts as one change of its rows.
    auto const versionBefore = list.rowsVersion() - 1;
    // Rows as they stood before the drag, read from where they stand now.
    auto nowAt = [&](int before) {
        if (before == from)
            return to;
        if (from < to && before > from && before <= to)
            return before - 1;
        if (from > to && before >= to && before < from)
            return before + 1;
        return before;
    };
    auto wasAt = [&](int now) {
        if (now == to)
            return from;
        if (from < to && now >= from && now < to)
            return now + 1;
        if (from > to && now > to && now <= from)
            return now - 1;
        return now;
    };
    auto depthBefore = [&](int before) { return RollUp::effectiveDepth(RowTask(list, nowAt(before)).Depth); };
    auto wasParent = [&](int now) {
        int const before = wasAt(now);
        return before + 1 < count && depthBefore(before + 1) > depthBefore(before);
    };
    // Only the rows above the two places and the dragged row itself have another row below them.
    int const followerChanged[] = { from > 0 ? nowAt(from - 1) : -1, to - 1, to };
    bool parentBefore[3];
    for (int k = 0; k < 3; ++k)
        parentBefore[k] = followerChanged[k] >= 0 && wasParent(followerChanged[k]);
    NoteRowMoved(list, versionBefore, from, to);
    for (int k = 0; k < 3; ++k)
        ClearFormerParent(list, followerChanged[k], parentBefore[k]);
    SumTheHoursOfChanges();
    FileModified = true;
}

void App::EditItem()
{
    fw::Listbox& list = OutlineList();
    int const i = list.listIndex();
    if (i != -1)
        list.editCell(i, 0);
}
