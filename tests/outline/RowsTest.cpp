/*
 * Tests how the main window's list shows tasks row by row. They cover which hour cells stay blank,
 * how parents show bold with only the name editable, how committed amounts change a task's hours,
 * where Tab moves the editor, how notes follow the selection, that headings never sort, and how
 * cells are painted. Each test loads rows through the fixture and then acts as a person would with
 * keys and clicks, or calls the application's commands and refresh directly. The last test checks
 * the name cell text on a lone task, without the list.
 */
#include "OutlineFixture.h"
#include "app/TaskRows.h"
#include "framework/ui/Graphics.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWindow>

namespace {

// The four shown cells of a row: name, estimate, remaining and done, in the column order the cases
// below type into.
std::vector<std::string> Cells(fw::Listbox const& list, int row)
{
    return { list.cell(row, 0), list.cell(row, 1), list.cell(row, 2), list.cell(row, 3) };
}

} // namespace

using RowDisplay = OutlineTest;

TEST_F(RowDisplay, HourCellsOfABlankTaskStayEmptyUntilItHasANameOrAnAmount)
{
    app.AddItem();
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "", "", "", "" }));

    TaskOf(0).HoursCompleted = -3; // a negative amount alone writes nothing
    app.RefreshRowDisplay(0);
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "", "", "", "" }));

    // Once the task has a name, the row shows all of its amounts: estimate and remaining as 0 and
    // done as the -3.
    TypeIntoCell(0, 0, "Plan");
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "Plan", "0", "0", "-3" }));
}

TEST_F(RowDisplay, HourCellsOfABlankTaskNeverShowAnotherAmount)
{
    // A move swaps the tasks of two rows; the blank task must not show the hours of the
    // task that stood in its new row before.
    Load({ { "Eight", 0, 8, 8, 0 }, { "", 0 } });
    // Row 1, the blank task, moves up over Eight.
    list.setListIndex(1);
    app.ItemUp();
    ASSERT_EQ(Names(), (std::vector<std::string> { "", "Eight" }));
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "", "", "", "" }));
    EXPECT_EQ(Cells(list, 1), (std::vector<std::string> { "Eight", "8", "8", "0" }));
    app.ItemDown();
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "Eight", "8", "8", "0" }));
    EXPECT_EQ(Cells(list, 1), (std::vector<std::string> { "", "", "", "" }));

    // A nameless parent whose subtasks drop to nothing must not keep showing the old sums.
    list.deleteAllRows();
    Load({ { "", 0 }, { "Sub", 1, 5, 5, 0 } });
    // The nameless row is a parent, so it shows the child's 5 hours even without a name.
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "", "5", "5", "0" }));
    // Remaining first, then estimate, so the child ends with no hours at all and the parent's sums
    // drop to 0.
    TypeIntoCell(1, 2, "0");
    TypeIntoCell(1, 1, "0");
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "", "", "", "" }));

    // What was typed for the blank task itself stays, as it shows the task's own amounts.
    list.deleteAllRows();
    Load({ { "", 0 } });
    // Done is set to -3 and remaining is typed as 0.00; a later SumTheHours must keep the text as
    // typed.
    TypeIntoCell(0, 3, "-3");
    TypeIntoCell(0, 2, "0.00");
    app.SumTheHours();
    EXPECT_EQ(TaskOf(0).HoursCompleted, -3);
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "", "", "0.00", "-3" }));
}

TEST_F(RowDisplay, ParentsAreBoldWithOnlyTheirNameEditable)
{
    // Child is one level under Parent, so Parent is a parent and shows Child's 2.5 as its
    // estimate.
    Load({ { "Parent", 0 }, { "Child", 1, 2.5 }, { "Last", 0 } });
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(list.cellBold(0, column));
        EXPECT_EQ(list.cellType(0, column),
            column == 0 ? fw::Listbox::CellType::Editable : fw::Listbox::CellType::Default);
        EXPECT_FALSE(list.cellBold(1, column));
        EXPECT_EQ(list.cellType(1, column), fw::Listbox::CellType::Editable);
        EXPECT_FALSE(list.cellBold(2, column));
    }
    EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "Parent", "2.5", "0", "0" }));
    // Depth 1 shows as seven spaces before the name.
    EXPECT_EQ(list.cell(1, 0), "       Child");

    // The last row is never a parent, whatever its depth.
    Load({ { "Deep", 5 } });
    // Load appends, so Deep comes after Last and is the last of the four rows.
    EXPECT_FALSE(list.cellBold(list.listCount() - 1, 0));

    // A row that stops being a parent shows plain and editable at its next refresh.
    TaskOf(1).Depth = 0;
    // Child now has the same depth as Parent, so row 0 has nothing under it when it is refreshed.
    app.RefreshRowDisplay(0);
    EXPECT_FALSE(list.cellBold(0, 1));
    EXPECT_EQ(list.cellType(0, 1), fw::Listbox::CellType::Editable);
}

TEST_F(RowDisplay, ANegativeDepthRowAboveADepthZeroRowIsNoParent)
{
    // Both rows show no indent and the roll-up treats both as depth 0, so the upper one
    // keeps its own, editable amounts.
    Load({ { "Odd", -1, 4 }, { "Next", 0, 2 } });
    EXPECT_FALSE(list.cellBold(0, 0));
    EXPECT_EQ(list.cellType(0, 1), fw::Listbox::CellType::Editable);
    // Row 0 keeps its own 4 hours instead of taking a sum.
    EXPECT_EQ(TaskOf(0).HoursEstimated, 4);
}

TEST_F(RowDisplay, CommittedHourCellsFollowTheEstimateRule)
{
    struct Case {
        char const* what;
        RowSpec before;
        int column;
        char const* typed;
        double estimated, remaining, completed;
    };
    // Each case types into one hour column of a single row. An estimate also fills remaining only
    // when the task had no hours at all before, as the four estimate cases show.
    Case const cases[] = {
        { "first estimate is also the remaining time", { "T", 0, 0, 0, 0 }, 1, "8", 8, 8, 0 },
        { "later estimate leaves the remaining time", { "T", 0, 8, 8, 0 }, 1, "10", 10, 8, 0 },
        { "estimate with hours done", { "T", 0, 0, 0, 2 }, 1, "8", 8, 0, 2 },
        { "estimate with hours remaining", { "T", 0, 0, 3, 0 }, 1, "8", 8, 3, 0 },
        { "remaining", { "T", 0, 4, 4, 0 }, 2, "1.5", 4, 1.5, 0 },
        { "done", { "T", 0, 4, 4, 0 }, 3, "2", 4, 4, 2 },
        { "blanks around the number", { "T", 0, 4, 4, 0 }, 3, " 2.5\t", 4, 4, 2.5 },
        { "a blank is 0", { "T", 0, 4, 4, 1 }, 3, " ", 4, 4, 0 },
        { "a negative amount", { "T", 0, 4, 4, 0 }, 2, "-1.5", 4, -1.5, 0 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        list.deleteAllRows();
        app.FileModified = false;
        Load({ c.before });
        TypeIntoCell(0, c.column, c.typed);
        EXPECT_EQ(TaskOf(0).HoursEstimated, c.estimated);
        EXPECT_EQ(TaskOf(0).HoursRemaining, c.remaining);
        EXPECT_EQ(TaskOf(0).HoursCompleted, c.completed);
        EXPECT_TRUE(app.FileModified);
        // Committing gives the focus back to the list.
        EXPECT_TRUE(list.hasFocus());
    }
}

TEST_F(RowDisplay, CommittingRollsUpAndUpdatesTheStatusLine)
{
    Load({ { "Project", 0 }, { "Phase", 1 }, { "Step", 2, 2 }, { "Other", 2 } });
    // Other gets 3, so Phase holds Step's 2 plus 3, which is 5, and Project, one level up, also
    // holds 5.
    TypeIntoCell(3, 1, "3");
    EXPECT_EQ(TaskOf(1).HoursEstimated, 5);
    EXPECT_EQ(TaskOf(0).HoursEstimated, 5);
    EXPECT_EQ(list.cell(0, 1), "5");
    // Remaining is 3 from the first-estimate rule, so the share completed is (5 − 3) / 5 = 40%;
    // the line shows 5 hours as 2.5d and 3 as 1.5d.
    EXPECT_EQ(window.StatusBar.text(), "Estimated: 2.5d   Done: 0m   Remaining: 1.5d (40% completed)");
}

TEST_F(RowDisplay, EditingANameKeepsTheDepthAndDropsTheShownIndent)
{
    Load({ { "Top", 0 }, { "Sub", 2 } });
    // The editor opens on the bare name; End puts the cursor after it, so the typed text is added
    // at the end.
    list.editCell(1, 0);
    QWidget* editor = FocusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "task ");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(TaskOf(1).TaskName, "Subtask ");
    EXPECT_EQ(TaskOf(1).Depth, 2);
    // Depth 2 is drawn as 14 spaces, seven per level, and the trailing space that was typed stays.
    EXPECT_EQ(list.cell(1, 0), std::string(14, ' ') + "Subtask ");
}

TEST_F(RowDisplay, TabMovesTheEditorAlongTheRowOnly)
{
    struct Case {
        char const* what;
        int startColumn;
        bool shift;
        int committedColumn; // where the typed text lands
    };
    // A Tab at either end of the row stays in its cell and does not move to a neighbouring row.
    Case const cases[] = {
        { "Tab to the next column", 1, false, 2 },
        { "Tab in the last column stays", 3, false, 3 },
        { "Shift+Tab to the previous column", 2, true, 1 },
        { "Shift+Tab in the first column stays", 0, true, 0 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        list.deleteAllRows();
        // Row 0 has hours of 1, 1 and 1, so its hour cells show text and can be edited; Below
        // shows whether an edit landed on the next row.
        Load({ { "Name", 0, 1, 1, 1 }, { "Below", 0 } });
        list.editCell(0, c.startColumn);
        QTest::keyClick(FocusWidget(), Qt::Key_Tab, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* editor = FocusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "7");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(Cells(list, 0)[static_cast<std::size_t>(c.committedColumn)], "7");
        EXPECT_EQ(TaskOf(1).TaskName, "Below"); // never another row
    }
}

// A parent's hours are its subtasks' sums: Tab from its name, opened with Return as a person
// does, leaves the editor on the name, and Shift+Tab passes over them, so nothing typed there
// is thrown away.
TEST_F(RowDisplay, TabPassesOverAParentsHours)
{
    for (bool shift : { false, true }) {
        SCOPED_TRACE(shift ? "Shift+Tab from Done" : "Tab from the name");
        // Called again for each pass, so the second variant also starts from an empty list and
        // reset flags.
        SetUp();
        Load({ { "Parent", 0 }, { "Child", 1, 2, 2, 1 }, { "Other", 0 } });
        list.setListIndex(0);
        list.setFocus();
        if (shift)
            list.editCell(0, 3); // as far as code can still open it
        else
            QTest::keyClick(ListWidget(), Qt::Key_Return);
        // Either way, the editor must be open on row 0 before Tab is sent.
        ASSERT_TRUE(list.isEditing());
        QWidget* before = FocusWidget();
        QTest::keyClick(before, Qt::Key_Tab, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* editor = FocusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "9");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_FALSE(list.isEditing());
        if (!shift) {
            EXPECT_EQ(editor, before) << "the editor stays on the name";
        }
        EXPECT_EQ(TaskOf(0).TaskName, "9");
        // The 9 landed in the name, while the hour cells still show Child's sums.
        EXPECT_EQ(Cells(list, 0), (std::vector<std::string> { "9", "2", "2", "1" }));
        EXPECT_EQ(TaskOf(0).HoursEstimated, 2);
        EXPECT_TRUE(app.FileModified) << "the name changed";
    }
}

TEST_F(RowDisplay, NotesFollowTheSelection)
{
    Load({ { "A", 0, 0, 0, 0, "first notes" }, { "B", 0, 0, 0, 0, "second\nnotes" } });
    // Selecting a row fills the notes area, and selecting none clears it.
    list.setListIndex(0);
    EXPECT_EQ(window.NotesArea.text(), "first notes");
    QTest::keyClick(ListWidget(), Qt::Key_Down);
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_EQ(window.NotesArea.text(), "second\nnotes");
    list.setListIndex(-1);
    EXPECT_EQ(window.NotesArea.text(), "");

    // Opening the editor shows the notes of the selected row.
    list.setListIndex(0);
    // The stale text shows that opening the editor reloads the notes by itself.
    window.NotesArea.setText("stale");
    list.editCell(0, 1);
    EXPECT_EQ(window.NotesArea.text(), "first notes");
    // Escape closes the editor without committing anything.
    QTest::keyClick(FocusWidget(), Qt::Key_Escape);
}

// A person double-clicks a cell of a row that is not selected, as the desktop delivers it
// through the window, and types straight into its editor.
TEST_F(RowDisplay, DoubleClickOnAnUnselectedRowEditsItsCell)
{
    Load({ { "A", 0, 0, 0, 0, "first notes" }, { "B", 0, 0, 0, 0, "second notes" } });
    list.setListIndex(0);
    auto* view = qobject_cast<QAbstractItemView*>(ListWidget());
    ASSERT_NE(view, nullptr);
    QWidget* top = ListWidget()->window();
    // The cell's centre is mapped from viewport to top-level coordinates, because the click goes
    // to the window handle and is routed like real input.
    QPoint const at = view->viewport()->mapTo(top, view->visualRect(view->model()->index(1, 1)).center());
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, at);

    ASSERT_TRUE(list.isEditing());
    // The double-click both selects row 1 and opens its estimate cell, which switches the notes to
    // B's.
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_EQ(window.NotesArea.text(), "second notes");
    QTest::keyClick(FocusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(FocusWidget(), "8");
    QTest::keyClick(FocusWidget(), Qt::Key_Return);
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(TaskOf(1).HoursEstimated, 8);
    // Row 0, which was selected before, keeps its hours.
    EXPECT_EQ(TaskOf(0).HoursEstimated, 0);
}

TEST_F(RowDisplay, HeadingClickNeverSorts)
{
    Load({ { "b", 0 }, { "a", 0 }, { "c", 0 } });
    // Clicks the centre of each heading section in turn.
    auto* header = ListWidget()->findChild<QHeaderView*>();
    ASSERT_NE(header, nullptr);
    for (int column = 0; column < 4; ++column) {
        QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }
    EXPECT_EQ(Names(), (std::vector<std::string> { "b", "a", "c" }));
}

TEST_F(RowDisplay, PaintsRowsByIndexSelectionAndDoneState)
{
    // Row 0 open, row 1 done, row 2 open, row 3 done.
    Load({ { "open", 0, 4, 4 }, { "done", 0, 4, 0 }, { "open", 0, 1, 1 }, { "done", 0, 0, 0, 2 } });
    // Fill colour that stays visible wherever a case paints nothing.
    constexpr QRgb untouched = 0xFFFF00FF;
    struct Case {
        char const* what;
        int row;
        int selected;
        bool handled;
        QRgb middle, top, bottom, text;
    };
    // Even open rows leave the background alone. The two odd rows, both done, get a grey fill and
    // grey text. A selected open row gets a light fill with a darker line at the top and bottom.
    // Rows outside 0 to 3 are refused and keep the pen colour set below.
    Case const cases[] = {
        { "even row", 0, -1, true, untouched, untouched, untouched, 0xFF000000 },
        { "odd row, done", 1, -1, true, 0xFFF5F5F5, 0xFFF5F5F5, 0xFFF5F5F5, 0xFFB6B6B6 },
        { "odd row", 3, -1, true, 0xFFF5F5F5, 0xFFF5F5F5, 0xFFF5F5F5, 0xFFB6B6B6 },
        { "selected, open", 0, 0, true, 0xFFCBE5FC, 0xFF4796E0, 0xFF4796E0, 0xFF000000 },
        { "selected, done", 1, 1, true, 0xFFC8C8C8, 0xFFC8C8C8, 0xFFC8C8C8, 0xFFB6B6B6 },
        { "past the last row", 4, 0, false, untouched, untouched, untouched, 0xFF123456 },
        { "no row", -1, 0, false, untouched, untouched, untouched, 0xFF123456 },
        { "a negative row", -2, 0, false, untouched, untouched, untouched, 0xFF123456 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        list.setListIndex(c.selected);
        for (int column = 0; column < 4; ++column) {
            QImage image(40, 22, QImage::Format_ARGB32);
            image.fill(untouched);
            QPainter painter(&image);
            fw::Graphics g(painter, image.width(), image.height());
            // Background paint reports whether it handled the row; text paint is expected to
            // return false in every case and may only change the pen colour.
            EXPECT_EQ(window.Listbox1_CellBackgroundPaint(g, c.row, column), c.handled);
            // A known pen colour, so a refused row shows by leaving it at 0x123456.
            g.setForeColor({ 0x12, 0x34, 0x56 });
            EXPECT_FALSE(window.Listbox1_CellTextPaint(g, c.row, column, 0, 0));
            painter.end();
            // Pixels 11, 0 and 21 are the middle, top and bottom rows of the 22-pixel-high image.
            EXPECT_EQ(image.pixel(20, 11), c.middle);
            EXPECT_EQ(image.pixel(20, 0), c.top);
            EXPECT_EQ(image.pixel(20, 21), c.bottom);
            fw::Color const text = g.foreColor();
            EXPECT_EQ(qRgb(text.red, text.green, text.blue), c.text);
        }
    }
}

TEST(NameCell, ShowsTheSameTextAsTheTasksRowName)
{
    // Names with tabs, leading and trailing blanks, line breaks and non-ASCII bytes.
    std::string const names[] = { "", "Plain", "\tTabbed\tinside", "  \t leading", "trailing  ",
        "\xc3\xa9t\xc3\xa9", " \r\n", "a\tb" };
    // Depths include negative ones, large ones and the largest int.
    int const depths[] = { 0, 1, 3, -2, 100, 101, 2147483647 };
    // The text starts out non-empty and is reused across every call, so TaskNameCellText must
    // replace it rather than add to it.
    std::string text = "left over from a previous row";
    for (std::string const& name : names) {
        for (int depth : depths) {
            SCOPED_TRACE(testing::Message() << '"' << name << "\" at " << depth);
            Task task;
            task.TaskName = name;
            task.Depth = depth;
            TaskNameCellText(task, text);
            EXPECT_EQ(text, task.TaskNameAsString());
        }
    }
}
