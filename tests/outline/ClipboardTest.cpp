/*
 * Tests how App copies, cuts and pastes tasks through its ClipboardTask pointer, on outlines
 * loaded by the OutlineTest fixture. Copy stores a pointer to the selected Task itself, so later
 * edits to that task show in the clipboard, while each paste inserts a new Task copied from it.
 * Paste puts the copy in front of the selected row at that row's depth, or on top with nothing
 * selected, then sets FileModified and gives the list the focus. The last two tests run
 * _EditCopySpecial_Action, which copies a task when the list has the focus and selected text when
 * the notes have it.
 */
#include "OutlineFixture.h"
#include "framework/ui/Services.h"
#include <QTest>

using TaskClipboard = OutlineTest;

TEST_F(TaskClipboard, PasteBeforeAnyCopyDoesNothing)
{
    // With ClipboardTask still empty, paste inserts nothing and leaves FileModified false.
    Load({ { "A", 0 } });
    list.setListIndex(0);
    app.PasteItem();
    EXPECT_EQ(Names(), (std::vector<std::string> { "A" }));
    EXPECT_FALSE(app.FileModified);
}

TEST_F(TaskClipboard, PastePositions)
{
    struct Case {
        char const* what;
        int selected;
        std::vector<std::string> names;
        std::vector<int> depths;
        int selectedAfter;
    };
    // The source depth of 5 never survives: the copy takes the depth of the row it goes in front
    // of, 0 with nothing selected, 3 in front of D, and the new row becomes the selection.
    Case const cases[] = {
        { "nothing selected", -1, { "Copy", "A", "B", "C", "D" }, { 0, 0, 1, 2, 3 }, 0 },
        { "first row selected", 0, { "Copy", "A", "B", "C", "D" }, { 0, 0, 1, 2, 3 }, 0 },
        { "row 3 selected", 3, { "A", "B", "C", "Copy", "D" }, { 0, 1, 2, 3, 3 }, 3 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a cleared list, so rows from the case before do not pile up.
        list.deleteAllRows();
        Load({ { "A", 0 }, { "B", 1 }, { "C", 2 }, { "D", 3 } });
        auto source = std::make_shared<Task>();
        source->TaskName = "Copy";
        source->Depth = 5;
        app.ClipboardTask = source;
        list.setListIndex(c.selected);
        // Cleared first, so the check below shows this paste set it.
        app.FileModified = false;
        app.PasteItem();
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Depths(), c.depths);
        EXPECT_EQ(list.listIndex(), c.selectedAfter);
        EXPECT_TRUE(app.FileModified);
        EXPECT_TRUE(list.hasFocus());
    }
}

TEST_F(TaskClipboard, CopyHoldsTheTaskItselfAndEveryPasteIsIndependent)
{
    Load({ { "Original", 0, 3, 2, 1, "line one\nline two" }, { "Other", 0 } });
    list.setListIndex(0);
    // CopyItem leaves FileModified false, and the rename after it reaches both pastes, so the
    // clipboard holds the task rather than a snapshot of it.
    app.CopyItem();
    EXPECT_FALSE(app.FileModified);
    TaskOf(0).TaskName = "Renamed"; // the clipboard sees later changes

    list.setListIndex(1);
    // Each paste selects its new row 1, so the second paste goes in front of the first one.
    app.PasteItem();
    app.PasteItem();
    EXPECT_EQ(Names(), (std::vector<std::string> { "Renamed", "Renamed", "Renamed", "Other" }));
    Task& first = TaskOf(1);
    Task& second = TaskOf(2);
    // Each paste is its own Task, distinct from the other paste and from the clipboard's, and it
    // carries the notes and all three hour amounts.
    EXPECT_NE(&first, &second);
    EXPECT_NE(&first, app.ClipboardTask.get());
    EXPECT_EQ(second.Notes, "line one\nline two");
    EXPECT_EQ(second.HoursEstimated, 3);
    EXPECT_EQ(second.HoursRemaining, 2);
    EXPECT_EQ(second.HoursCompleted, 1);

    // Editing one paste changes neither the other paste nor the task on the clipboard.
    first.TaskName = "Edited";
    first.HoursEstimated = 40;
    EXPECT_EQ(second.TaskName, "Renamed");
    EXPECT_EQ(second.HoursEstimated, 3);
    EXPECT_EQ(app.ClipboardTask->TaskName, "Renamed");
    EXPECT_EQ(app.ClipboardTask->HoursEstimated, 3);
}

TEST_F(TaskClipboard, CutTaskOutlivesItsRowAndTheDocument)
{
    Load({ { "Keep", 0 }, { "Move", 0, 5 } });
    list.setListIndex(1);
    // Cut removes the row and marks the file, yet ClipboardTask keeps the task alive after
    // deleteAllRows, so it pastes into the next outline with its estimate of 5 shown in column 1.
    app.CutItem();
    EXPECT_EQ(Names(), (std::vector<std::string> { "Keep" }));
    EXPECT_TRUE(app.FileModified);

    list.deleteAllRows(); // another document
    Load({ { "New", 0 } });
    list.setListIndex(-1);
    app.PasteItem();
    EXPECT_EQ(Names(), (std::vector<std::string> { "Move", "New" }));
    EXPECT_EQ(list.cell(0, 1), "5");
}

// A parent's amounts are the sums of subtasks the paste does not bring along.
TEST_F(TaskClipboard, CopiedParentPastesWithoutItsSums)
{
    // Parent's estimate is Child's 4; its copy before Tail brings no subtask and so shows 0, and
    // Top sums Parent's 4, the copy's 0 and Tail's 1 to 5.
    Load({ { "Top", 0 }, { "Parent", 1 }, { "Child", 2, 4 }, { "Tail", 1, 1 } });
    list.setListIndex(1);
    app.CopyItem();
    list.setListIndex(3);
    app.PasteItem();
    EXPECT_EQ(Names(), (std::vector<std::string> { "Top", "Parent", "Child", "Parent", "Tail" }));
    EXPECT_EQ(Depths(), (std::vector<int> { 0, 1, 2, 1, 1 }));
    EXPECT_EQ(TaskOf(3).HoursEstimated, 0);
    EXPECT_EQ(TaskOf(0).HoursEstimated, 5);
}

TEST_F(TaskClipboard, CutWithNothingSelectedOnlyMarksTheDocument)
{
    Load({ { "A", 0 } });
    list.setListIndex(-1);
    // With no row selected, CutItem leaves the rows and ClipboardTask unchanged but still sets
    // FileModified.
    app.CutItem();
    EXPECT_EQ(Names(), (std::vector<std::string> { "A" }));
    EXPECT_EQ(app.ClipboardTask, nullptr);
    EXPECT_TRUE(app.FileModified);
}

TEST_F(TaskClipboard, CopyCommandFollowsTheFocus)
{
    Load({ { "A", 0, 0, 0, 0, "abcdef" } });

    list.setFocus();
    list.setListIndex(-1);
    // With the list focused, the command copies nothing when no row is selected and the selected
    // task otherwise, and returns true either way.
    EXPECT_TRUE(app._EditCopySpecial_Action());
    EXPECT_EQ(app.ClipboardTask, nullptr);

    list.setListIndex(0);
    EXPECT_TRUE(app._EditCopySpecial_Action());
    EXPECT_EQ(app.ClipboardTask.get(), &TaskOf(0));

    app.ClipboardTask.reset();
    window.NotesArea.setFocus();
    window.NotesArea.setSelection(1, 3);
    fw::setClipboardText("before");
    // With the notes focused it replaces the system clipboard with the selected text and leaves
    // ClipboardTask empty; (1, 3) on "abcdef" gives "bcd", so setSelection takes a start and a
    // length, and a length of 0 gives an empty text.
    EXPECT_TRUE(app._EditCopySpecial_Action());
    EXPECT_EQ(fw::clipboardText(), "bcd");
    EXPECT_EQ(app.ClipboardTask, nullptr);

    window.NotesArea.setSelection(2, 0);
    EXPECT_TRUE(app._EditCopySpecial_Action());
    EXPECT_EQ(fw::clipboardText(), "");
}

TEST_F(TaskClipboard, CopyOfNotesCountsCharacters)
{
    Load({ { "A", 0, 0, 0, 0, "\xc3\xa9t\xc3\xa9 \xe2\x82\xac" } }); // "été €"
    list.setListIndex(0);
    window.NotesArea.setFocus();
    // Start and length count characters, not bytes: (2, 3) takes "é €", which is six bytes of
    // UTF-8.
    window.NotesArea.setSelection(2, 3);
    EXPECT_TRUE(app._EditCopySpecial_Action());
    EXPECT_EQ(fw::clipboardText(), "\xc3\xa9 \xe2\x82\xac");
}
