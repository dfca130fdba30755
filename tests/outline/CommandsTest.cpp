/*
 * Table tests for App's outline commands on the selected row: adding, deleting, indenting,
 * outdenting, moving and editing. Each case loads an outline, selects a row, clears FileModified
 * and runs one App member through a member pointer, then compares names, depths, the selection and
 * whether the file was marked. The tests after the table follow what the commands refresh besides
 * the rows: rolled-up hour sums, bold parent cells, indented name cells, the notes area and the
 * status bar text.
 */
#include "OutlineFixture.h"
#include <QTest>
#include <climits>
#include <functional>
#include <optional>

using Commands = OutlineTest;

namespace {

// Names and depths as parallel vectors, so a case can state an outline in one brace pair.
struct Outline {
    std::vector<std::string> names;
    std::vector<int> depths;
};

// Pairs names and depths by index into RowSpec values for Load; depths must be at least as long as
// names.
std::vector<RowSpec> Rows(Outline const& outline)
{
    std::vector<RowSpec> rows;
    for (std::size_t i = 0; i < outline.names.size(); ++i)
        rows.push_back({ outline.names[i], outline.depths[i] });
    return rows;
}

} // namespace

TEST_F(Commands, ActOnTheSelectedRow)
{
    using Command = void (App::*)();
    // command points to a void member of App so one table covers every command; std::invoke calls
    // it on app.
    struct Case {
        char const* what;
        Command command;
        Outline before;
        int selected;
        Outline after;
        std::optional<int> selectedAfter; // unset: the list's own choice
        bool modified;
    };
    Outline const flat { { "A", "B", "C" }, { 0, 0, 0 } };
    // The cases fix these rules. AddItem puts an empty task below the selected row at that row's
    // depth, at depth 0 below the first row, or on top with no selection. DeleteItem removes only
    // the row, keeps its subtasks' depths, selects the row above, and marks the file even with no
    // selection. In every indent case the new depth is the smaller of one deeper and one below the
    // row above, a negative depth above counting as 0; when that equals the current depth nothing
    // is marked. TaskOutdent stops at 0, leaves negative depths and never moves the first row.
    Case const cases[] = {
        { "add to an empty list", &App::AddItem, {}, -1, { { "" }, { 0 } }, 0, true },
        { "add without a selection goes on top", &App::AddItem, { { "A", "B" }, { 0, 1 } }, -1,
            { { "", "A", "B" }, { 0, 0, 1 } }, 0, true },
        { "add below the first row starts at depth 0", &App::AddItem, { { "A", "B" }, { 2, 2 } }, 0,
            { { "A", "", "B" }, { 2, 0, 2 } }, 1, true },
        { "add below a parent takes its depth", &App::AddItem, { { "X", "A", "B" }, { 0, 1, 2 } }, 1,
            { { "X", "A", "", "B" }, { 0, 1, 1, 2 } }, 2, true },
        { "add after the last row", &App::AddItem, { { "A", "B" }, { 0, 1 } }, 1,
            { { "A", "B", "" }, { 0, 1, 1 } }, 2, true },

        { "delete selects the row above", &App::DeleteItem, flat, 2, { { "A", "B" }, { 0, 0 } }, 1, true },
        { "delete a parent leaves its subtasks", &App::DeleteItem, { { "A", "B", "C", "D" }, { 0, 1, 2, 0 } },
            1, { { "A", "C", "D" }, { 0, 2, 0 } }, 0, true },
        { "delete the first row", &App::DeleteItem, flat, 0, { { "B", "C" }, { 0, 0 } }, std::nullopt, true },
        { "delete without a selection", &App::DeleteItem, flat, -1, flat, -1, true },

        { "indent one level", &App::TaskIndent, flat, 1, { { "A", "B", "C" }, { 0, 1, 0 } }, 1, true },
        { "indent no deeper than one below the row above", &App::TaskIndent, { { "A", "B" }, { 0, 1 } }, 1,
            { { "A", "B" }, { 0, 1 } }, 1, false },
        { "indent brings a far deeper row up", &App::TaskIndent, { { "A", "B" }, { 0, 3 } }, 1,
            { { "A", "B" }, { 0, 1 } }, 1, true },
        { "indent leaves subtasks", &App::TaskIndent, { { "A", "B", "C" }, { 0, 0, 1 } }, 1,
            { { "A", "B", "C" }, { 0, 1, 1 } }, 1, true },
        { "indent the first row", &App::TaskIndent, flat, 0, flat, 0, false },
        { "indent without a selection", &App::TaskIndent, flat, -1, flat, -1, false },
        { "indent saturates", &App::TaskIndent, { { "A", "B" }, { INT_MAX, INT_MAX } }, 1,
            { { "A", "B" }, { INT_MAX, INT_MAX } }, 1, false },
        { "indent below the deepest row", &App::TaskIndent, { { "A", "B" }, { INT_MAX, INT_MAX - 1 } }, 1,
            { { "A", "B" }, { INT_MAX, INT_MAX } }, 1, true },
        { "indent a negative depth", &App::TaskIndent, { { "A", "B" }, { 0, -4 } }, 1,
            { { "A", "B" }, { 0, -3 } }, 1, true },
        // The row above shows as depth 0, so the task goes to depth 1, not up to -4.
        { "indent below a negative depth", &App::TaskIndent, { { "A", "B" }, { -5, 0 } }, 1,
            { { "A", "B" }, { -5, 1 } }, 1, true },

        { "outdent one level", &App::TaskOutdent, { { "A", "B" }, { 0, 2 } }, 1, { { "A", "B" }, { 0, 1 } },
            1, true },
        { "outdent stops at depth 0", &App::TaskOutdent, flat, 2, flat, 2, false },
        { "outdent leaves a negative depth", &App::TaskOutdent, { { "A", "B" }, { 0, -1 } }, 1,
            { { "A", "B" }, { 0, -1 } }, 1, false },
        { "outdent the first row", &App::TaskOutdent, { { "A", "B" }, { 3, 3 } }, 0,
            { { "A", "B" }, { 3, 3 } }, 0, false },
        { "outdent without a selection", &App::TaskOutdent, { { "A", "B" }, { 0, 1 } }, -1,
            { { "A", "B" }, { 0, 1 } }, -1, false },

        { "up past a sibling", &App::ItemUp, flat, 1, { { "B", "A", "C" }, { 0, 0, 0 } }, 0, true },
        { "up at the last row", &App::ItemUp, flat, 2, { { "A", "C", "B" }, { 0, 0, 0 } }, 1, true },
        { "up at the first row", &App::ItemUp, flat, 0, flat, 0, false },
        { "up for a parent", &App::ItemUp, { { "A", "B", "C" }, { 0, 0, 1 } }, 1,
            { { "A", "B", "C" }, { 0, 0, 1 } }, 1, false },
        { "up across depths", &App::ItemUp, { { "A", "B" }, { 0, 1 } }, 1, { { "A", "B" }, { 0, 1 } }, 1,
            false },
        { "up without a selection", &App::ItemUp, flat, -1, flat, -1, false },

        { "down past a sibling", &App::ItemDown, flat, 1, { { "A", "C", "B" }, { 0, 0, 0 } }, 2, true },
        { "down at the first row", &App::ItemDown, flat, 0, { { "B", "A", "C" }, { 0, 0, 0 } }, 1, true },
        { "down at the last row", &App::ItemDown, flat, 2, flat, 2, false },
        { "down past a parent whose only subtask is last", &App::ItemDown,
            { { "A", "B", "C" }, { 0, 0, 1 } }, 0, { { "A", "B", "C" }, { 0, 0, 1 } }, 0, false },
        { "down across depths", &App::ItemDown, { { "A", "B" }, { 1, 0 } }, 0, { { "A", "B" }, { 1, 0 } }, 0,
            false },
        { "down without a selection", &App::ItemDown, flat, -1, flat, -1, false },

        { "edit without a selection", &App::EditItem, flat, -1, flat, -1, false },
    };
    // Moves happen here only between neighbours of equal depth where neither has subtasks; any
    // other case, and any command with no selection, changes nothing and leaves FileModified
    // false.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the list so each case starts from its own outline.
        list.deleteAllRows();
        Load(Rows(c.before));
        list.setListIndex(c.selected);
        // Cleared before the command so the check of modified reflects only this command.
        app.FileModified = false;
        std::invoke(c.command, app);
        EXPECT_EQ(Names(), c.after.names);
        EXPECT_EQ(Depths(), c.after.depths);
        if (c.selectedAfter) {
            EXPECT_EQ(list.listIndex(), *c.selectedAfter);
        }
        EXPECT_EQ(app.FileModified, c.modified);
        // No command may leave a cell editor open.
        EXPECT_FALSE(list.isEditing());
    }
}

TEST_F(Commands, DeleteRollsUpTheSubtasksUnderTheRowsNowAboveThem)
{
    // B's estimate is B1's 3; deleting B leaves B1 under A at depth 1, so A's estimate becomes
    // A1's 2 plus B1's 3, which is 5.
    Load({ { "A", 0 }, { "A1", 1, 2 }, { "B", 0 }, { "B1", 1, 3 } });
    EXPECT_EQ(TaskOf(2).HoursEstimated, 3);
    list.setListIndex(2);
    app.DeleteItem();
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "A1", "B1" }));
    EXPECT_EQ(TaskOf(0).HoursEstimated, 5);
    EXPECT_EQ(list.cell(0, 1), "5");
    EXPECT_TRUE(list.hasFocus());
}

TEST_F(Commands, IndentAndOutdentRollUpAndRedisplay)
{
    // Indenting B makes A a parent: A's own 1 is replaced by B's 2, A's name cell turns bold and
    // B's name gets seven spaces in front. The top-level estimates add to 6 before the outdent (2
    // and 4) and after it (0, 2 and 4), and the status bar text is the same both times.
    Load({ { "A", 0, 1 }, { "B", 0, 2 }, { "C", 0, 4 } });
    list.setListIndex(1);
    app.TaskIndent();
    EXPECT_EQ(TaskOf(0).HoursEstimated, 2);
    EXPECT_TRUE(list.cellBold(0, 0));
    EXPECT_EQ(list.cell(1, 0), "       B");
    EXPECT_EQ(window.StatusBar.text(), "Estimated: 3d   Done: 0m   Remaining: 0m (100% completed)");
    EXPECT_TRUE(list.hasFocus());

    // A former parent keeps none of its sums.
    app.TaskOutdent();
    // After the outdent A is no parent, so its bold goes and B's name loses its indent.
    EXPECT_FALSE(list.cellBold(0, 0));
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);
    EXPECT_EQ(list.cell(0, 1), "0");
    EXPECT_EQ(list.cell(1, 0), "B");
    EXPECT_EQ(window.StatusBar.text(), "Estimated: 3d   Done: 0m   Remaining: 0m (100% completed)");
    EXPECT_TRUE(app.FileModified) << "indenting and outdenting change the outline";
}

// The new task takes the parent's place over its subtasks, and their hours are counted once.
TEST_F(Commands, AddBelowAParentHandsItsSubtasksToTheNewTask)
{
    // Adding below P puts the new task at depth 0 between P and C, so C now belongs to it: P drops
    // to 0 hours and loses its bold, and the new row sums C's 6 estimated and 4 remaining.
    Load({ { "P", 0 }, { "C", 1, 6, 4 } });
    list.setListIndex(0);
    app.AddItem();
    EXPECT_EQ(Depths(), (std::vector<int> { 0, 0, 1 }));
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);
    EXPECT_EQ(TaskOf(0).HoursRemaining, 0);
    EXPECT_FALSE(list.cellBold(0, 0));
    EXPECT_TRUE(list.cellBold(1, 0));
    EXPECT_EQ(TaskOf(1).HoursEstimated, 6);
    EXPECT_EQ(list.cell(1, 1), "6");
    EXPECT_EQ(window.StatusBar.text(), "Estimated: 3d   Done: 0m   Remaining: 2d (33% completed)");
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_TRUE(list.hasFocus());
    EXPECT_FALSE(list.isEditing());
    EXPECT_TRUE(app.FileModified);
    // A full recount changes nothing, so the add already left the sums as SumTheHours computes
    // them.
    app.SumTheHours();
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);
    EXPECT_EQ(TaskOf(1).HoursEstimated, 6);
    EXPECT_EQ(window.StatusBar.text(), "Estimated: 3d   Done: 0m   Remaining: 2d (33% completed)");
}

TEST_F(Commands, MovesCarryTheNotesAndKeepTheSums)
{
    // Moving B up past A brings its indented name, its 2 hours and its notes into row 1; moving it
    // down again restores the order, keeps it selected at row 2, and P's estimate stays 1 plus 2,
    // which is 3.
    Load({ { "P", 0 }, { "A", 1, 1, 0, 0, "notes of A" }, { "B", 1, 2, 0, 0, "notes of B" } });
    list.setListIndex(2);
    app.ItemUp();
    EXPECT_EQ(Names(), (std::vector<std::string> { "P", "B", "A" }));
    EXPECT_EQ(list.cell(1, 0), "       B");
    EXPECT_EQ(list.cell(1, 1), "2");
    EXPECT_EQ(window.NotesArea.text(), "notes of B");
    app.ItemDown();
    EXPECT_EQ(Names(), (std::vector<std::string> { "P", "A", "B" }));
    EXPECT_EQ(list.listIndex(), 2);
    EXPECT_EQ(window.NotesArea.text(), "notes of B");
    EXPECT_EQ(TaskOf(0).HoursEstimated, 3);
}

TEST_F(Commands, EditItemOpensTheEditorOnTheName)
{
    Load({ { "A", 0 }, { "B", 1 } });
    list.setListIndex(1);
    // EditItem opens the editor on the name cell; Ctrl+A selects its text so the typed name
    // replaces it, and Return commits it without touching the depth.
    app.EditItem();
    ASSERT_TRUE(list.isEditing());
    QWidget* editor = FocusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(TaskOf(1).TaskName, "Renamed");
    EXPECT_EQ(TaskOf(1).Depth, 1);
}

TEST_F(Commands, DeepOutlinesRollUpAtEveryLevel)
{
    // Depths near INT_MAX still roll up: Leaf at INT_MAX is Mid's subtask, so Mid shows 3 in bold,
    // while Negative at -7 has nothing after it and keeps its own 2.
    Load({ { "Top", 0 }, { "Mid", INT_MAX - 1 }, { "Leaf", INT_MAX, 3 }, { "Negative", -7, 2 } });
    EXPECT_EQ(TaskOf(1).HoursEstimated, 3);
    EXPECT_TRUE(list.cellBold(1, 0));
    EXPECT_EQ(TaskOf(3).HoursEstimated, 2);
    list.setListIndex(2);
    // Leaf is already one below Mid, so indenting leaves it at INT_MAX.
    app.TaskIndent();
    EXPECT_EQ(TaskOf(2).Depth, INT_MAX);
}
