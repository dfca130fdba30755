#pragma once

namespace fw {
class Listbox;
}

// Outline commands report here what they did to the task list, right after doing it, with
// the list's rowsVersion() from before they started. The roll-up that follows
// (App::SumTheHoursOfChanges) then recomputes only what those changes can reach. When the
// rows changed in any other way in between (a document was read), the next roll-up is a
// full pass.
void NoteRowInserted(fw::Listbox const& list, unsigned long long versionBefore, int row);
void NoteRowRemoved(fw::Listbox const& list, unsigned long long versionBefore, int row, int depth);
void NoteDepthChanged(fw::Listbox const& list, unsigned long long versionBefore, int row, int oldDepth);
void NoteRowsSwapped(fw::Listbox const& list, unsigned long long versionBefore, int upperRow);
// The row that stood at from now stands at to.
void NoteRowMoved(fw::Listbox const& list, unsigned long long versionBefore, int from, int to);

// A row is a parent when the row below it is deeper.
bool IsParentRow(fw::Listbox const& list, int row);
// A parent's amounts are the sums of its subtasks, never its own: a row that was a parent
// before a command (wasParent) and is none after it is left with no amounts, so that what
// its former subtasks hold is not counted twice. Reported like the changes above.
void ClearFormerParent(fw::Listbox const& list, int row, bool wasParent);
