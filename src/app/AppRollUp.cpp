#include "app/App.h"
#include "app/OutlineChanges.h"
#include "app/TaskRows.h"
#include "document/RollUp.h"
#include "document/Task.h"
#include "document/TimeText.h"
#include "ui/MainWindow.h"

namespace {

// What the roll-up knows of the open document's rows, and the list version it was last
// brought up to date with.
struct ListRollUp {
    OutlineRollUp rollUp;
    unsigned long long version = 0;
};

ListRollUp& TheRollUp()
{
    static ListRollUp state;
    return state;
}

class ListRows final : public OutlineRows {
public:
    explicit ListRows(fw::Listbox const& list) : m_list(list) {}
    int count() const override { return m_list.listCount(); }
    Task& task(int row) const override { return RowTask(m_list, row); }

private:
    fw::Listbox const& m_list;
};

// Runs one report of a change: only when nothing else changed the rows since the roll-up
// last saw them can it build on what it knows.
template <class Report>
void Note(fw::Listbox const& list, unsigned long long versionBefore, Report report)
{
    ListRollUp& state = TheRollUp();
    if (versionBefore != state.version)
        state.rollUp.invalidate();
    report(state.rollUp);
    state.version = list.rowsVersion();
}

bool RollUpIsCurrent(fw::Listbox const& list)
{
    ListRollUp const& state = TheRollUp();
    return state.rollUp.valid() && state.version == list.rowsVersion();
}

} // namespace

void NoteRowInserted(fw::Listbox const& list, unsigned long long versionBefore, int row)
{
    Note(list, versionBefore, [&](OutlineRollUp& rollUp) { rollUp.rowInserted(row); });
}

void NoteRowRemoved(fw::Listbox const& list, unsigned long long versionBefore, int row, int depth)
{
    Note(list, versionBefore, [&](OutlineRollUp& rollUp) { rollUp.rowRemoved(row, depth); });
}

void NoteDepthChanged(fw::Listbox const& list, unsigned long long versionBefore, int row, int oldDepth)
{
    Note(list, versionBefore, [&](OutlineRollUp& rollUp) { rollUp.depthChanged(row, oldDepth); });
}

void NoteRowsSwapped(fw::Listbox const& list, unsigned long long versionBefore, int upperRow)
{
    Note(list, versionBefore, [&](OutlineRollUp& rollUp) { rollUp.rowsSwapped(upperRow); });
}

void NoteRowMoved(fw::Listbox const& list, unsigned long long versionBefore, int from, int to)
{
    Note(list, versionBefore, [&](OutlineRollUp& rollUp) {
        rollUp.rowRemoved(from, RowTask(list, to).Depth);
        rollUp.rowInserted(to);
    });
}

bool IsParentRow(fw::Listbox const& list, int row)
{
    return row >= 0 && row + 1 < list.listCount()
        && RollUp::effectiveDepth(RowTask(list, row + 1).Depth) > RollUp::effectiveDepth(RowTask(list, row).Depth);
}

void ClearFormerParent(fw::Listbox const& list, int row, bool wasParent)
{
    if (!wasParent || row < 0 || row >= list.listCount() || IsParentRow(list, row))
        return;
    RowTask(list, row).ClearHours();
    Note(list, list.rowsVersion(), [&](OutlineRollUp& rollUp) { rollUp.amountsChanged(row); });
}

void App::SumTheHours()
{
    MainWindow& window = MainWindowInstance();
    fw::Listbox& list = window.Listbox1;
    OutlineRollUp& index = TheRollUp().rollUp;
    index.startFullPass();
    RollUp rollUp;
    Task const* const copied = ClipboardTask.get();
    for (int row = list.listCount() - 1; row >= 0; --row) {
        Task& task = RowTask(list, row);
        bool const parent = rollUp.visit(task);
        index.fullPassVisited(row, task, parent);
        if (&task == copied)
            ClipboardTaskHeldSums = parent;
    }
    index.finishFullPass();
    // With every sum final, each row is drawn from its own task and the one below, so
    // the rows can be drawn in any order.
    int const lastRow = list.listCount() - 1;
    list.rewriteRows([&list, lastRow](fw::Listbox::RowCells& cells) {
        int const row = cells.row();
        ShowTaskRow(cells, RowTask(list, row), row < lastRow ? &RowTask(list, row + 1) : nullptr);
    });
    int const selectedRow = list.listIndex();
    if (selectedRow != -1)
        window.NotesArea.setText(RowTask(list, selectedRow).Notes);
    TheRollUp().version = list.rowsVersion();
    RefreshSummary();
}

void App::SumTheHoursOfChanges()
{
    MainWindow& window = MainWindowInstance();
    fw::Listbox& list = window.Listbox1;
    if (!RollUpIsCurrent(list)) {
        SumTheHours();
        return;
    }
    // A row becomes or stops being a parent only where the roll-up shows it again.
    Task const* const copied = ClipboardTask.get();
    for (int row : TheRollUp().rollUp.rollUp(ListRows(list))) {
        Task const* next = row < list.listCount() - 1 ? &RowTask(list, row + 1) : nullptr;
        ShowTaskRow(list, row, RowTask(list, row), next);
        if (&RowTask(list, row) == copied)
            ClipboardTaskHeldSums = IsParentRow(list, row);
    }
    int const selectedRow = list.listIndex();
    if (selectedRow != -1)
        window.NotesArea.setText(RowTask(list, selectedRow).Notes);
    RefreshSummary();
}

void App::SumTheHoursAfterEdit(int row)
{
    fw::Listbox const& list = MainWindowInstance().Listbox1;
    if (RollUpIsCurrent(list))
        TheRollUp().rollUp.amountsChanged(row);
    SumTheHoursOfChanges();
}

// The totals are folded over the tasks that are not parents, from the last row to the first;
// the roll-up keeps that fold, so only a list it has not seen is read here.
void App::RefreshSummary()
{
    MainWindow& window = MainWindowInstance();
    fw::Listbox const& list = window.Listbox1;
    if (list.listCount() == 0) {
        window.StatusBar.setText("Ready.");
        return;
    }
    if (RollUpIsCurrent(list)) {
        window.StatusBar.setText(TheRollUp().rollUp.totals().summaryText());
        return;
    }
    // Not made the roll-up's own: its parents' sums are only known good after a roll-up.
    OutlineRollUp fold;
    fold.startFullPass();
    for (int row = list.listCount() - 1; row >= 0; --row)
        fold.fullPassVisited(row, RowTask(list, row), IsParentRow(list, row));
    fold.finishFullPass();
    window.StatusBar.setText(fold.totals().summaryText());
}

std::string App::FormatHoursAsTimeString(double hours) { return HoursAsTimeText(hours); }
