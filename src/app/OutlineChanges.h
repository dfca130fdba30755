#pragma once

namespace fw {
class Listbox;
}

// Outline commands report here what they did to the task list, right after doing it, with
// the list's rowsVersion() from before they started. The roll-up that follows
// (App::SumTheHoursOfChanges) then recomputes only what those changes can reach. When the
// rows changed in any other way in between (the person dragged a row, a document was read),
// the next roll-up is a full pass.
void NoteRowInserted(fw::Listbox const& list, unsigned long long versionBefore, int row);
void NoteRowRemoved(fw::Listbox const& list, unsigned long long versionBefore, int row, int depth);
void NoteDepthChanged(fw::Listbox const& list, unsigned long long versionBefore, int row, int oldDepth);
void NoteRowsSwapped(fw::Listbox const& list, unsigned long long versionBefore, int upperRow);
