// Parents' sums and the status line's totals after the commands that change the outline,
// dragging a row included: every hour is counted once, wherever its task stands.
#include "OutlineFixture.h"
#include <functional>
#include <string>
#include <vector>

using Dragging = OutlineTest;
using CountedOnce = OutlineTest;
using Totals = OutlineTest;
using RowsUnder = OutlineTest;

namespace {

std::string Status(char const* estimated, char const* done, char const* remaining, char const* percent)
{
    return std::string("Estimated: ") + estimated + "   Done: " + done + "   Remaining: " + remaining + " (" + percent
        + "% completed)";
}

} // namespace

TEST_F(Dragging, ADraggedRowIsRolledUpRedrawnAndMarksTheDocument)
{
    Load({ { "P", 0 }, { "A", 1, 2 }, { "B", 1, 3, 3 }, { "Q", 0 }, { "Q1", 1, 4 } });
    ASSERT_EQ(window.StatusBar.text(), Status("4.5d", "0m", "1.5d", "67"));
    ASSERT_FALSE(app.FileModified);

    // B goes below Q1, into Q's subtasks.
    ASSERT_TRUE(DragRow(2, 4, true));
    EXPECT_EQ(Names(), (std::vector<std::string> { "P", "A", "Q", "Q1", "B" }));
    EXPECT_EQ(TaskOf(0).HoursEstimated, 2);
    EXPECT_EQ(list.cell(0, 1), "2");
    EXPECT_EQ(TaskOf(2).HoursEstimated, 7);
    EXPECT_EQ(TaskOf(2).HoursRemaining, 3);
    EXPECT_EQ(list.cell(2, 1), "7");
    EXPECT_EQ(list.cell(2, 2), "3");
    EXPECT_EQ(window.StatusBar.text(), Status("4.5d", "0m", "1.5d", "67"));
    EXPECT_EQ(list.listIndex(), 4);
    EXPECT_TRUE(app.FileModified);

    // A, the only subtask left to P, goes to the top: P is a parent no more and A one now.
    app.FileModified = false;
    ASSERT_TRUE(DragRow(1, 0, false));
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "P", "Q", "Q1", "B" }));
    EXPECT_EQ(Depths(), (std::vector<int> { 1, 0, 0, 1, 1 }));
    EXPECT_FALSE(list.cellBold(0, 0));
    EXPECT_FALSE(list.cellBold(1, 0));
    EXPECT_EQ(TaskOf(1).HoursEstimated, 0);
    EXPECT_EQ(list.cell(1, 1), "0");
    EXPECT_TRUE(list.cellBold(2, 0));
    EXPECT_EQ(window.StatusBar.text(), Status("4.5d", "0m", "1.5d", "67"));
    EXPECT_TRUE(app.FileModified);
}

TEST_F(Dragging, ADropInPlaceChangesNothing)
{
    Load({ { "P", 0 }, { "A", 1, 2 } });
    ASSERT_TRUE(DragRow(1, 1, false));
    EXPECT_EQ(Names(), (std::vector<std::string> { "P", "A" }));
    EXPECT_EQ(TaskOf(0).HoursEstimated, 2);
    EXPECT_FALSE(app.FileModified);
}

// A drag can end one row's subtasks and start another's.
TEST_F(Dragging, ARowDroppedAboveADeeperOneBecomesItsParent)
{
    Load({ { "A", 0, 5 }, { "B", 0 }, { "C", 1, 3 } });
    ASSERT_TRUE(DragRow(0, 1, true));
    EXPECT_EQ(Names(), (std::vector<std::string> { "B", "A", "C" }));
    EXPECT_FALSE(list.cellBold(0, 0));
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);
    EXPECT_TRUE(list.cellBold(1, 0));
    EXPECT_EQ(TaskOf(1).HoursEstimated, 3);
    EXPECT_EQ(window.StatusBar.text(), Status("1.5d", "0m", "0m", "100"));
}

// A parent's amounts were the sums of its subtasks: whatever takes them from it, it keeps none
// of them, and the document's hours stay what its other tasks hold.
TEST_F(CountedOnce, AFormerParentKeepsNoneOfItsSums)
{
    struct Case {
        char const* what;
        std::vector<RowSpec> rows;
        int selected;
        std::function<void(App&)> command;
        std::vector<std::string> names;
        int formerParent;
    };
    std::vector<RowSpec> const planning = { { "Top", 0 }, { "Planning", 1 }, { "Draft", 2, 3, 1 }, { "Review", 2, 2, 0.5 } };
    Case const cases[] = {
        { "a task added below it", planning, 1, [](App& a) { a.AddItem(); },
            { "Top", "Planning", "", "Draft", "Review" }, 1 },
        { "its only subtask outdented", { { "Top", 0 }, { "Planning", 1 }, { "Draft", 2, 5, 1.5 } }, 2,
            [](App& a) { a.TaskOutdent(); }, { "Top", "Planning", "Draft" }, 1 },
        { "it indented to the level of its subtasks",
            { { "Top", 0 }, { "Planning", 0 }, { "Draft", 1, 3, 1 }, { "Review", 1, 2, 0.5 } }, 1,
            [](App& a) { a.TaskIndent(); }, { "Top", "Planning", "Draft", "Review" }, 1 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        list.deleteAllRows();
        Load(c.rows);
        ASSERT_EQ(window.StatusBar.text(), Status("2.5d", "0m", "1.5h", "70"));
        list.setListIndex(c.selected);
        c.command(app);
        EXPECT_EQ(Names(), c.names);
        Task const& former = TaskOf(c.formerParent);
        EXPECT_FALSE(list.cellBold(c.formerParent, 0));
        EXPECT_EQ(former.HoursEstimated, 0);
        EXPECT_EQ(former.HoursRemaining, 0);
        EXPECT_EQ(list.cell(c.formerParent, 1), "0");
        EXPECT_EQ(TaskOf(0).HoursEstimated, 5);
        EXPECT_EQ(window.StatusBar.text(), Status("2.5d", "0m", "1.5h", "70"));
        app.SumTheHours();
        EXPECT_EQ(former.HoursEstimated, 0);
        EXPECT_EQ(window.StatusBar.text(), Status("2.5d", "0m", "1.5h", "70"));
    }

    // Dragged away from its subtasks.
    list.deleteAllRows();
    Load(planning);
    ASSERT_TRUE(DragRow(1, 3, true));
    EXPECT_EQ(Names(), (std::vector<std::string> { "Top", "Draft", "Review", "Planning" }));
    EXPECT_EQ(TaskOf(3).HoursEstimated, 0);
    EXPECT_EQ(window.StatusBar.text(), Status("2.5d", "0m", "1.5h", "70"));
}

TEST_F(CountedOnce, OutdentingOrDeletingTheOnlySubtask)
{
    Load({ { "P", 0 }, { "C", 1, 3, 2 } });
    list.setListIndex(1);
    app.TaskOutdent();
    EXPECT_FALSE(list.cellBold(0, 0));
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);
    EXPECT_EQ(TaskOf(0).HoursRemaining, 0);
    EXPECT_EQ(window.StatusBar.text(), Status("1.5d", "0m", "2h", "33"));

    list.deleteAllRows();
    Load({ { "P", 0 }, { "C", 1, 3, 2 } });
    list.setListIndex(1);
    app.DeleteItem();
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);
    EXPECT_EQ(window.StatusBar.text(), Status("0m", "0m", "0m", "100"));
}

// A pasted copy of a parent is a task without subtasks, so it has no hours of its own, however
// the parent reached the clipboard; a task that has since stopped being a parent pastes with
// what it holds.
TEST_F(CountedOnce, APastedCopyOfAParentHasNoAmounts)
{
    struct Case {
        char const* what;
        std::function<void(App&, fw::Listbox&)> beforePaste;
    };
    Case const cases[] = {
        { "copied", [](App& a, fw::Listbox& l) { l.setListIndex(1); a.CopyItem(); } },
        { "cut", [](App& a, fw::Listbox& l) { l.setListIndex(1); a.CutItem(); } },
        { "copied, then another document started", [](App& a, fw::Listbox& l) {
             l.setListIndex(1);
             a.CopyItem();
             a.FileModified = false;
             a.NewFile();
         } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        list.deleteAllRows();
        Load({ { "Top", 0 }, { "Planning", 1, 0, 0, 0, "notes" }, { "Draft", 2, 2, 1 }, { "Review", 2, 2.5, 0.5 } });
        c.beforePaste(app, list);
        int const count = list.listCount();
        list.setListIndex(-1);
        app.PasteItem();
        ASSERT_EQ(list.listCount(), count + 1);
        Task const& pasted = TaskOf(0);
        EXPECT_EQ(pasted.TaskName, "Planning");
        EXPECT_EQ(pasted.Notes, "notes");
        EXPECT_EQ(pasted.HoursEstimated, 0);
        EXPECT_EQ(pasted.HoursRemaining, 0);
        EXPECT_EQ(pasted.HoursCompleted, 0);
    }
}

// What counts is what the copied task is when it is pasted: the clipboard holds the task
// itself, and later changes show in the paste.
TEST_F(CountedOnce, APasteCopiesSumsOnlyOfATaskThatIsAParentNow)
{
    // Copied as a plain task, since become a parent.
    Load({ { "Top", 0 }, { "Review", 1, 2.5, 0.5 } });
    list.setListIndex(1);
    app.CopyItem();
    app.AddItem();
    app.TaskIndent();
    TypeIntoCell(2, 1, "7");
    ASSERT_EQ(TaskOf(1).HoursEstimated, 7);
    list.setListIndex(-1);
    app.PasteItem();
    EXPECT_EQ(TaskOf(0).TaskName, "Review");
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);

    // The same when another document has been started since.
    app.FileModified = false;
    app.NewFile();
    app.PasteItem();
    EXPECT_EQ(TaskOf(0).TaskName, "Review");
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);

    // Once Planning is a plain task with an amount typed in, the paste brings that amount.
    list.deleteAllRows();
    Load({ { "Top", 0 }, { "Planning", 1 }, { "Draft", 2, 2, 1 } });
    list.setListIndex(1);
    app.CopyItem();
    list.setListIndex(2);
    app.DeleteItem();
    TypeIntoCell(1, 1, "6");
    ASSERT_EQ(TaskOf(1).HoursEstimated, 6);
    list.setListIndex(-1);
    app.PasteItem();
    EXPECT_EQ(TaskOf(0).HoursEstimated, 6);
    EXPECT_EQ(window.StatusBar.text(), Status("6d", "0m", "6d", "0"));
    app.FileModified = false;
    app.NewFile();
    app.PasteItem();
    EXPECT_EQ(TaskOf(0).HoursEstimated, 6);
}

// The totals are the sums over every task that is not a parent, at whatever depth it stands.
TEST_F(Totals, CountEveryTaskThatIsNotAParentOnce)
{
    struct Case {
        char const* what;
        std::vector<RowSpec> rows;
        std::string status;
    };
    Case const cases[] = {
        { "top-level tasks only", { { "A", 0, 8, 8 }, { "B", 0, 8, 8 } }, Status("1.1w", "0m", "1.1w", "0") },
        { "every task under a depth-1 task", { { "G", 0 }, { "T", 1 }, { "T1", 2, 3, 1 }, { "U", 1, 1, 1 } },
            Status("2d", "0m", "2h", "50") },
        { "a top-level task beside a parent", { { "A", 0, 2, 0, 1 }, { "P", 0 }, { "P1", 1, 3, 3 } },
            Status("2.5d", "1h", "1.5d", "40") },
        { "a skipped level", { { "P", 0 }, { "X", 2, 4, 1 } }, Status("2d", "0m", "1h", "75") },
        { "rows more than one level below the row above them",
            { { "X", 1 }, { "X1", 2, 1 }, { "A", 0 }, { "B", 2, 2 } }, Status("1.5d", "0m", "0m", "100") },
        { "a negative depth", { { "N", -3, 1, 1 }, { "M", 0, 1, 0 } }, Status("2h", "0m", "1h", "50") },
        { "more remaining than estimated", { { "A", 0, 8, 12 } }, Status("4d", "0m", "6d", "0") },
        { "hours remaining with nothing estimated", { { "A", 0, 0, 4 } }, Status("0m", "0m", "2d", "0") },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        list.deleteAllRows();
        Load(c.rows);
        EXPECT_EQ(window.StatusBar.text(), c.status);
    }
}

// A task's hours go to the row it stands under, the nearest row above it that is less deep,
// however many levels lie between them and whatever shallower rows stand further down.
TEST_F(RowsUnder, AParentSumsExactlyTheRowsItStandsAbove)
{
    struct Case {
        char const* what;
        std::vector<RowSpec> rows;
        int selected;
        std::function<void()> command;
        std::vector<std::string> names;
        std::vector<double> estimates;
    };
    Case const cases[] = {
        { "a parent outdented past the parent above",
            { { "Move house", 0 }, { "Pack", 1 }, { "Boxes", 2, 1 }, { "Drive", 1 }, { "Van", 2, 5 } }, 3,
            [this] { app.TaskOutdent(); },
            { "Move house", "Pack", "Boxes", "Drive", "Van" }, { 1, 1, 1, 5, 5 } },
        { "a parent deleted",
            { { "Garden", 0 }, { "Beds", 1 }, { "Dig", 2, 4 }, { "Sow", 2, 2 }, { "Fence", 1, 8 } }, 1,
            [this] { app.DeleteItem(); },
            { "Garden", "Dig", "Sow", "Fence" }, { 14, 4, 2, 8 } },
        { "levels skipped in the file",
            { { "Trip", 0 }, { "Tickets", 2, 3 }, { "Hotel", 1, 4 }, { "Rooms", 3, 2 } }, -1,
            [] {},
            { "Trip", "Tickets", "Hotel", "Rooms" }, { 5, 3, 2, 2 } },
        { "a copy pasted at the first row",
            { { "Ideas", 2, 3 }, { "Plan", 1 }, { "Step", 2, 4 } }, 2,
            [this] {
                app.CopyItem();
                list.setListIndex(0);
                app.PasteItem();
            },
            { "Step", "Ideas", "Plan", "Step" }, { 7, 3, 4, 4 } },
        { "a top-level row dragged between subtasks",
            { { "Home", 0 }, { "Paint", 1 }, { "Walls", 2, 6 }, { "Doors", 2, 2 }, { "Tidy", 0, 1 } }, -1,
            [this] { ASSERT_TRUE(DragRow(4, 3, false)); },
            { "Home", "Paint", "Walls", "Tidy", "Doors" }, { 6, 6, 6, 2, 2 } },
    };
    auto estimates = [this] {
        std::vector<double> shown;
        for (int row = 0; row < list.listCount(); ++row) {
            shown.push_back(TaskOf(row).HoursEstimated);
            EXPECT_EQ(list.cell(row, 1), Task::HoursAsString(shown.back())) << "row " << row;
        }
        return shown;
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        list.deleteAllRows();
        Load(c.rows);
        list.setListIndex(c.selected);
        ASSERT_NO_FATAL_FAILURE(c.command());
        ASSERT_EQ(Names(), c.names);
        EXPECT_EQ(estimates(), c.estimates);
        std::string const status = window.StatusBar.text();
        // A full pass over the same rows, as opening the saved document runs it.
        app.SumTheHours();
        EXPECT_EQ(estimates(), c.estimates);
        EXPECT_EQ(window.StatusBar.text(), status);
    }
}
