#include "app/App.h"
#include "document/Task.h"
#include "app/OutlineChanges.h"
#include "app/TaskRows.h"
#include "framework/text/Convert.h"
#include "framework/ui/Services.h"
#include "ui/MainWindow.h"
#include <memory>

// Cut, Copy and Paste act on the text of the notes area when it has the focus, on the text
// of an open cell editor as the editor's own keys do, and on tasks otherwise, whether they
// come from the menu or the keyboard.
bool App::_EditCopySpecial_Action()
{
    MainWindow& window = MainWindowInstance();
    fw::Control const* focus = window.focusControl();
    if (focus == &window.NotesArea) {
        fw::TextArea const& notes = window.NotesArea;
        fw::setClipboardText(fw::mid(notes.text(), notes.selStart() + 1, notes.selLength()));
        return true;
    }
    if (focus == &window.Listbox1 && window.Listbox1.isEditing()) {
        window.Listbox1.copyEditorText();
        return true;
    }
    CopyItem();
    return true;
}

bool App::_EditCut_Action()
{
    MainWindow& window = MainWindowInstance();
    fw::Control const* focus = window.focusControl();
    if (focus == &window.NotesArea) {
        window.NotesArea.cut();
        return true;
    }
    if (focus == &window.Listbox1 && window.Listbox1.isEditing())
        return false;
    CutItem();
    return true;
}

bool App::_EditPaste_Action()
{
    MainWindow& window = MainWindowInstance();
    fw::Control const* focus = window.focusControl();
    if (focus == &window.NotesArea) {
        window.NotesArea.paste();
        return true;
    }
    if (focus == &window.Listbox1 && window.Listbox1.isEditing())
        return false;
    PasteItem();
    return true;
}

// The clipboard holds the task itself, not a copy: later changes to it show in what a
// later paste inserts.
void App::CopyItem()
{
    fw::Listbox const& list = MainWindowInstance().Listbox1;
    int const i = list.listIndex();
    if (i == -1)
        return;
    ClipboardTask = std::static_pointer_cast<Task>(list.rowTag(i));
    ClipboardTaskHeldSums = IsParentRow(list, i);
}

void App::CutItem()
{
    CopyItem();
    DeleteItem();
}

// Every paste makes a new task from the clipboard task's row text, so pasted copies are
// independent of each other and of the clipboard.
void App::PasteItem()
{
    if (!ClipboardTask)
        return;
    fw::Listbox& list = MainWindowInstance().Listbox1;
    int i = list.listIndex();
    auto const versionBefore = list.rowsVersion();
    auto task = std::make_shared<Task>();
    task->fromCSVString(ClipboardTask->toCSVString());
    task->Depth = 0;
    if (ClipboardTaskHeldSums)
        task->ClearHours();
    if (i > 0)
        task->Depth = RowTask(list, i).Depth;
    else
        i = 0;
    list.insertRow(i);
    list.setRowTag(i, task);
    NoteRowInserted(list, versionBefore, i);
    RefreshRowDisplay(i);
    list.setListIndex(i);
    list.setFocus();
    FileModified = true;
    SumTheHoursOfChanges();
}
