/*
 * Exercises a Listbox set up as a four-column task list inside a shown host window, driving it
 * with simulated clicks, keys and drag events and with direct calls, then checking rows, tags,
 * selection, editor state, painting and the Qt model underneath. The ListboxTest fixture builds
 * the list in SetUp and wires onChange, onCellAction and onCellGotFocus to counters that the tests
 * inspect. Its helpers locate cells through the QTableView returned by widget(), so every click
 * lands where the view has laid the cell out. Tests that need no window, or that must control the
 * list's lifetime, use plain TEST cases with a local Listbox. Many steps call
 * QApplication::processEvents so that queued view updates land before the checks.
 */
#include "framework/ui/Graphics.h"
#include "framework/ui/Listbox.h"
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using fw::Listbox;

// Row and column pair that records callback arguments; the defaulted equality lets vectors of them
// be compared with EXPECT_EQ. In the drag test it holds a (from, to) pair of row indexes instead.
struct CellAt {
    int row, column;
    friend bool operator==(CellAt const&, CellAt const&) = default;
};

// Prints a CellAt as "(row, column)" so that gtest failure messages, and the context streamed in
// the bulk tests, show which cell failed.
std::ostream& operator<<(std::ostream& out, CellAt const& c)
{
    return out << "(" << c.row << ", " << c.column << ")";
}

// A list set up the way the main window sets up its task list, shown in a window of its own
// so that clicks, keys and focus behave as on screen.
class ListboxTest : public ::testing::Test {
protected:
    // Places the list at 400 by 300 inside a 420 by 320 host, with a line edit beneath it that
    // tests hand focus to when they want the editor to lose it. The window must be exposed and
    // active before any test runs, so that the focus and key checks that follow have a window
    // holding focus.
    void SetUp() override
    {
        host.resize(420, 320);
        list.widget()->setParent(&host);
        list.setGeometry(0, 0, 400, 300);
        other = new QLineEdit(&host);
        other->setGeometry(0, 300, 100, 20);

        list.setColumnCount(4);
        list.setHeadings("Task\tEst\tRem\tDone");
        // The star column takes whatever width is left after the three fixed 50-pixel columns.
        list.setColumnWidths("*,50,50,50");
        list.setColumnsResizable(true);
        list.setDragReorder(true);
        list.setGridLines(true);
        list.setColumnAlignment(0, fw::Align::Left);
        for (int column = 1; column < 4; ++column)
            list.setColumnAlignment(column, fw::Align::Center);
        list.setDefaultRowHeight(22);
        list.setTextSize(11);

        // Each hook only records: changes counts onChange calls, and actions and focused collect
        // the cells reported by a commit and by an editor opening on a cell. Tests that need other
        // behaviour replace these lambdas.
        list.onChange = [this] { ++changes; };
        list.onCellAction = [this](int row, int column) { actions.push_back({row, column}); };
        list.onCellGotFocus = [this](int row, int column) { focused.push_back({row, column}); };

        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // Appends count rows, each tagged with a shared int equal to its index at the time it was
    // added and titled "Task N" in column 0; every column gets the chosen cell type. Pending
    // events are flushed afterwards so that the view's rows match the list before the test clicks
    // or measures.
    void addRows(int count, bool editable = true)
    {
        for (int i = 0; i < count; ++i) {
            list.addRow();
            // lastIndex gives the row just added, so the tag and text go to the new row.
            int const row = list.lastIndex();
            list.setRowTag(row, std::make_shared<int>(row));
            list.setCell(row, 0, "Task " + std::to_string(row));
            for (int column = 0; column < 4; ++column)
                list.setCellType(row, column, editable ? Listbox::CellType::Editable : Listbox::CellType::Default);
        }
        QApplication::processEvents();
    }

    // Reads back the int a tag was made from, or -1 for a row without a tag; valid only for tags
    // created as shared ints.
    static int tagOf(Listbox::Tag const& tag) { return tag ? *static_cast<int*>(tag.get()) : -1; }

    // The list's widget is a QTableView; cell rectangles come from its model indexes, so a click
    // hits the cell as it is laid out now.
    QTableView* view() const { return qobject_cast<QTableView*>(list.widget()); }
    QAbstractItemModel* model() const { return view()->model(); }
    QRect cellRect(int row, int column) const { return view()->visualRect(model()->index(row, column)); }

    // Clicks the centre of a cell on the viewport, which is where the view receives mouse input.
    void click(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, cellRect(row, column).center());
    }

    // Through the window, as the desktop delivers a double-click: press, release, press,
    // release, with the second press reported as a double-click too.
    void doubleClick(int row, int column)
    {
        // The double-click goes to the top-level window rather than to the viewport, so it passes
        // through Qt's window-level mouse handling; the cell centre is first mapped into host
        // coordinates.
        QWindow* window = host.windowHandle();
        QPoint const at = view()->viewport()->mapTo(&host, cellRect(row, column).center());
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    }

    // The widget holding focus counts as the cell editor when it is a line edit other than the
    // fixture's own; otherwise the result is null, which the tests read as no editor open.
    QLineEdit* editor() const
    {
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return line && line != other.data() ? line : nullptr;
    }

    // What the drag manager sends while the person drags data over the list and lets go.
    bool dragAndDrop(QMimeData const* mime, QPoint at)
    {
        // Enter, move and drop must each be accepted; a refusal at enter or at move ends the
        // sequence and reports false without sending the drop.
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &drop);
        return drop.isAccepted();
    }

    QImage grab()
    {
        // Pending events are processed first, so queued repaints and layout run before the
        // viewport is rendered into an image.
        QApplication::processEvents();
        return view()->viewport()->grab().toImage();
    }

    // host owns the list's widget through setParent. other is a QPointer, so editor() compares
    // against null rather than a dangling pointer if the line edit is gone.
    QWidget host;
    Listbox list;
    QPointer<QLineEdit> other;
    int changes = 0;
    std::vector<CellAt> actions;
    std::vector<CellAt> focused;
};

// Rows are indexed from 0; lastIndex names the row most recently added or inserted, not simply the
// final row.
TEST_F(ListboxTest, RowsKeepTheirTagsAcrossInsertAndRemove)
{
    addRows(3);
    EXPECT_EQ(list.listCount(), 3);
    EXPECT_EQ(list.lastIndex(), 2);
    // Only a weak reference is kept here, so the tag's life depends on the list holding it.
    std::weak_ptr<void> const watched = list.rowTag(1);

    // Inserting at 1 gives an empty, untagged row there and pushes the old rows 1 and 2 down to 2
    // and 3.
    list.insertRow(1);
    EXPECT_EQ(list.lastIndex(), 1);
    EXPECT_EQ(list.rowTag(1), nullptr);
    EXPECT_EQ(list.cell(1, 0), "");
    EXPECT_EQ(list.cell(2, 0), "Task 1");
    EXPECT_EQ(tagOf(list.rowTag(2)), 1);

    list.insertRow(list.listCount()); // Appends.
    EXPECT_EQ(list.listCount(), 5);
    EXPECT_EQ(list.lastIndex(), 4);

    // The rows are now tagged 0, none, 1, 2, none; removing index 2 drops the row tagged 1,
    // leaving 0, none, 2, none.
    list.removeRow(2);
    EXPECT_TRUE(watched.expired()); // The list held the tag, and let it go with its row.
    EXPECT_EQ(tagOf(list.rowTag(0)), 0);
    EXPECT_EQ(tagOf(list.rowTag(2)), 2);
    EXPECT_EQ(list.cell(2, 0), "Task 2");

    list.deleteAllRows();
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_EQ(list.lastIndex(), -1);
    EXPECT_EQ(model()->rowCount(), 0);
}

// Programmatic and clicked selections both raise onChange, and so does losing the selection when
// its row is removed or the list is cleared; shifts caused by inserting or removing other rows do
// not.
TEST_F(ListboxTest, SelectionFollowsItsRowAndChangeReportsEveryNewSelection)
{
    addRows(5);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.selCount(), 0);

    list.setListIndex(2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.listIndex(), 2);
    EXPECT_TRUE(list.selected(2));
    EXPECT_FALSE(list.selected(1));
    EXPECT_EQ(list.selCount(), 1);

    list.setListIndex(2); // Already selected: nothing changes.
    EXPECT_EQ(changes, 1);

    list.insertRow(0); // The selected row moves down with its task; no new selection.
    EXPECT_EQ(list.listIndex(), 3);
    EXPECT_EQ(tagOf(list.rowTag(3)), 2);
    list.removeRow(0);
    EXPECT_EQ(list.listIndex(), 2);
    EXPECT_EQ(changes, 1);

    click(4, 0); // By the person.
    EXPECT_EQ(list.listIndex(), 4);
    EXPECT_EQ(changes, 2);

    list.removeRow(4); // The selected row goes: nothing is selected.
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(changes, 3);

    // Selecting row 1 and then clearing are two changes, taking the count from 3 to 5; selecting
    // row 0 and then deleting all rows take it to 7.
    list.setListIndex(1);
    list.setListIndex(-1);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(changes, 5);

    list.setListIndex(0);
    list.deleteAllRows();
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(changes, 7);
}

// The handler reads listIndex from inside onChange, so the list must already hold the new value
// when it reports.
TEST_F(ListboxTest, ChangeHandlerSeesTheNewSelection)
{
    addRows(3);
    std::vector<int> seen;
    list.onChange = [&] { seen.push_back(list.listIndex()); };
    list.setListIndex(1);
    click(2, 1);
    list.removeRow(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, -1}));
}

TEST_F(ListboxTest, DraggedRowTakesItsTagCellsAndSelectionAndTellsNothing)
{
    addRows(5);
    list.setCellBold(1, 0, true);
    list.setListIndex(1);
    changes = 0;

    // A drop on the lower half of row 3 puts the dragged row after it.
    std::unique_ptr<QMimeData> mime(model()->mimeData({model()->index(1, 0)}));
    // mimeData for row 1's first cell is what a drag of that row would carry; here it is dropped
    // back into the same list.
    ASSERT_TRUE(mime);
    EXPECT_TRUE(dragAndDrop(mime.get(), cellRect(3, 0).center() + QPoint(0, 4)));

    // Row 1 leaves its place, rows 2 and 3 move up, and the moved row lands after what is now
    // index 2, giving the tags 0, 2, 3, 1, 4.
    std::vector<int> order;
    for (int row = 0; row < list.listCount(); ++row)
        order.push_back(tagOf(list.rowTag(row)));
    EXPECT_EQ(order, (std::vector<int>{0, 2, 3, 1, 4}));
    EXPECT_EQ(list.cell(3, 0), "Task 1");
    // Bold travels with the cell: index 3 now holds the moved bold cell, while index 1, the former
    // row 2, is plain.
    EXPECT_TRUE(list.cellBold(3, 0));
    EXPECT_FALSE(list.cellBold(1, 0));
    EXPECT_EQ(list.listIndex(), 3);
    EXPECT_EQ(list.lastIndex(), 4); // Task 4, added last, did not move.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(actions.empty());

    // Upwards through the model, as Qt's own drag code would do it.
    ASSERT_TRUE(model()->moveRows({}, 3, 1, {}, 0));
    // The row at index 3 carries tag 1; moving it before row 0 yields 1, 0, 2, 3, 4, and the
    // selection follows it to index 0 without raising onChange.
    order.clear();
    for (int row = 0; row < list.listCount(); ++row)
        order.push_back(tagOf(list.rowTag(row)));
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 3, 4}));
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(changes, 0);
}

// onRowDragged receives the old and new index once for each row that actually moves, and runs
// after the move, so the tag at the new index is the one that stood at the old index.
TEST_F(ListboxTest, DraggedRowIsReportedWithWhereItWasAndIs)
{
    addRows(5);
    std::vector<CellAt> dragged;
    unsigned long long versionSeen = 0;
    list.onRowDragged = [&](int from, int to) {
        dragged.push_back({from, to});
        versionSeen = list.rowsVersion();
        EXPECT_EQ(tagOf(list.rowTag(to)), from); // Raised once the row has moved.
    };
    // rowsVersion is read before the drag, and the callback must see it raised by exactly one: the
    // move bumps it once, before the hook runs, and the setListIndex call in between leaves it
    // unchanged.
    unsigned long long const before = list.rowsVersion();
    list.setListIndex(1);
    std::unique_ptr<QMimeData> down(model()->mimeData({model()->index(1, 0)}));
    EXPECT_TRUE(dragAndDrop(down.get(), cellRect(3, 0).center() + QPoint(0, 4)));
    EXPECT_EQ(versionSeen, before + 1);
    // Dropped on its own place: nothing moves and nothing is reported.
    std::unique_ptr<QMimeData> same(model()->mimeData({model()->index(3, 0)}));
    // Row 3 dropped on its own upper half means "before itself", which is its current position.
    EXPECT_TRUE(dragAndDrop(same.get(), cellRect(3, 0).center() - QPoint(0, 4)));
    list.setListIndex(4);
    std::unique_ptr<QMimeData> up(model()->mimeData({model()->index(4, 0)}));
    // Row 4, which the first move left in place, is dropped on the upper half of row 0, so it goes
    // before that row and is reported as 4 to 0.
    EXPECT_TRUE(dragAndDrop(up.get(), cellRect(0, 0).center() - QPoint(0, 4)));
    EXPECT_EQ(dragged, (std::vector<CellAt>{{1, 3}, {4, 0}}));
}

// Drops are accepted only when they carry row data produced by this very list and reordering is
// on; the list's content is unchanged after each refusal.
TEST_F(ListboxTest, DropFromElsewhereOrWithReorderingOffIsRefused)
{
    addRows(3);
    QMimeData foreign;
    // The format name is the one the list uses, but the payload was not made by the list's own
    // mimeData.
    foreign.setData("application/x-larkspan-listbox-row", "garbage");
    EXPECT_FALSE(dragAndDrop(&foreign, cellRect(2, 0).center() + QPoint(0, 4)));
    EXPECT_EQ(tagOf(list.rowTag(0)), 0);

    // Genuine row data from a second list has the same format and must still be refused.
    Listbox second;
    second.setColumnCount(4);
    second.addRow();
    QApplication::processEvents();
    std::unique_ptr<QMimeData> alien(qobject_cast<QTableView*>(second.widget())->model()->mimeData(
        {qobject_cast<QTableView*>(second.widget())->model()->index(0, 0)}));
    EXPECT_FALSE(dragAndDrop(alien.get(), cellRect(2, 0).center() + QPoint(0, 4)));
    EXPECT_EQ(list.listCount(), 3);

    list.setDragReorder(false);
    std::unique_ptr<QMimeData> mime(model()->mimeData({model()->index(0, 0)}));
    EXPECT_FALSE(dragAndDrop(mime.get(), cellRect(2, 0).center() + QPoint(0, 4)));
    EXPECT_EQ(tagOf(list.rowTag(0)), 0);
}

// The first click on an unselected row only selects it; a second click on an editable cell of the
// selected row opens an editor holding the cell's text, and Return commits it through
// onCellAction.
TEST_F(ListboxTest, ClickOnSelectedEditableCellEditsAndReturnCommits)
{
    addRows(3);
    list.setCell(1, 1, "4");

    click(1, 1); // Selects the row; does not edit.
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_FALSE(list.isEditing());

    click(1, 1);
    ASSERT_TRUE(list.isEditing());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(focused, (std::vector<CellAt>{{1, 1}}));
    EXPECT_EQ(editor()->text(), "4");

    // The result is "12.5", not "412.5", so the editor opens with its text selected and typing
    // replaces it.
    QTest::keyClicks(editor(), "12.5");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(list.cell(1, 1), "12.5");
    EXPECT_EQ(actions, (std::vector<CellAt>{{1, 1}}));
}

// A double-click edits the cell at once, whether its row was selected or not; only
// editable cells open.
TEST_F(ListboxTest, DoubleClickOnAnyRowEditsTheCell)
{
    addRows(3);
    list.setCell(2, 1, "7");
    list.setCellType(0, 3, Listbox::CellType::Default);
    // Each case sets the selection and double-clicks a cell, then expects that row to be selected;
    // only editable cells get an editor, and that editor reports its cell through onCellGotFocus.
    struct Case { char const* what; int selected, row, column; bool edits; };
    Case const cases[] = {
        {"no row selected", -1, 2, 1, true},
        {"another row selected", 0, 2, 1, true},
        {"its own row selected", 2, 2, 1, true},
        {"a cell that is not editable", 1, 0, 3, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        list.setListIndex(c.selected);
        focused.clear();
        doubleClick(c.row, c.column);
        EXPECT_EQ(list.listIndex(), c.row);
        ASSERT_EQ(list.isEditing(), c.edits);
        if (!c.edits)
            continue;
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(focused, (std::vector<CellAt>{{c.row, c.column}}));
        EXPECT_EQ(editor()->text().toStdString(), list.cell(c.row, c.column));
        // Escape closes the editor so that the next case starts with none open.
        QTest::keyClick(editor(), Qt::Key_Escape);
        EXPECT_FALSE(list.isEditing());
    }
}

// The validation hook sees every way an edit ends; a refused text stays in its editor,
// selected, through Return, commits from code and changes of the list, until it is mended.
TEST_F(ListboxTest, ARefusedEditStaysOpenUntilItIsMended)
{
    addRows(3);
    list.setCell(1, 1, "4");
    std::vector<std::string> asked;
    // Refuses exactly the text "bad" and records each call, which counts how many attempts to end
    // the edit were offered for validation.
    list.onCellValidate = [&asked](int, int, std::string const& text) {
        asked.push_back(text);
        return text != "bad";
    };
    list.setListIndex(1);
    click(1, 1);
    ASSERT_NE(editor(), nullptr);
    QLineEdit* const open = editor();
    QTest::keyClicks(open, "bad");
    // Return, then commitEdit, then inserting a row each try to end the edit, which is why "bad"
    // is asked about three times.
    QTest::keyClick(open, Qt::Key_Return);
    EXPECT_FALSE(list.commitEdit());
    list.insertRow(0);
    ASSERT_TRUE(list.isEditing());
    EXPECT_EQ(editor(), open);
    // After a refusal the editor keeps its text selected, so the next keystroke replaces it.
    EXPECT_EQ(open->selectedText().toStdString(), "bad");
    EXPECT_EQ(asked, (std::vector<std::string>{"bad", "bad", "bad"}));
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(list.cell(2, 1), "4") << "the editor moved down with its row";

    // Typing "5" replaces the selected "bad"; the commit now passes and is reported at the row's
    // new index, 2.
    QTest::keyClicks(open, "5");
    EXPECT_TRUE(list.commitEdit());
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(list.cell(2, 1), "5");
    EXPECT_EQ(actions, (std::vector<CellAt>{{2, 1}}));
}

// Leading blanks of a cell are its indent: the editor shows them as a margin and puts them
// back on commit.
TEST_F(ListboxTest, TheEditorKeepsACellsIndentAsItsMargin)
{
    addRows(2);
    // Seven leading spaces form the indent: the editor strips them from its text and shows a left
    // margin instead, and the commit puts the same seven spaces back in front of "Names".
    list.setCell(1, 0, "       Name");
    list.setListIndex(1);
    click(1, 0);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text().toStdString(), "Name");
    EXPECT_GT(editor()->textMargins().left(), 0);
    QTest::keyClick(editor(), Qt::Key_End);
    QTest::keyClicks(editor(), "s");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(list.cell(1, 0), "       Names");

    // Row 1 is still selected, so a single click on column 1 opens its editor.
    click(1, 1);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->textMargins().left(), 0) << "a cell without an indent has no margin";
    QTest::keyClick(editor(), Qt::Key_Escape);
}

// Escape discards the typed text without reporting a commit. A Default cell does not open on
// click, and focused keeps only the entry from the editor opened on column 2.
TEST_F(ListboxTest, EscapeCancelsAndDefaultCellsDoNotEdit)
{
    addRows(2);
    list.setCell(0, 2, "3");
    list.setCellType(0, 3, Listbox::CellType::Default);
    list.setListIndex(0);

    click(0, 2);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), "99");
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(list.cell(0, 2), "3");
    EXPECT_TRUE(actions.empty());

    click(0, 3);
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(list.cellType(0, 3), Listbox::CellType::Default);
    EXPECT_EQ(focused.size(), 1u);
}

TEST_F(ListboxTest, ClickHookTrueTakesTheClick)
{
    addRows(2);
    std::vector<CellAt> clicks;
    // onCellClick gets the cell and the click position relative to that cell, with y inside the
    // 22-pixel row. Returning true takes the click, so row 1 is never selected, while false lets
    // the normal selection happen.
    list.onCellClick = [&](int row, int column, int x, int y) {
        clicks.push_back({row, column});
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LT(y, 22);
        return row == 1;
    };
    click(1, 0);
    EXPECT_EQ(list.listIndex(), -1);
    click(0, 2);
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(clicks, (std::vector<CellAt>{{1, 0}, {0, 2}}));
}

TEST_F(ListboxTest, TabReachesTheHandlerAndNeverMovesTheEditorByItself)
{
    addRows(2);
    std::vector<std::string> keys;
    // onCellKeyDown sees each typed character as text, and both Tab and Shift+Tab as "\t";
    // returning true for "|" keeps it from the editor. Because the handler moves nothing, the
    // editor stays on (0,1) holding "7" and nothing is committed.
    list.onCellKeyDown = [&](int, int, std::string const& key) {
        keys.push_back(key);
        return key == "|"; // Consumed: the editor never sees it.
    };
    list.setListIndex(0);
    list.editCell(0, 1);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), "7|");
    QTest::keyClick(editor(), Qt::Key_Tab);
    QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();

    EXPECT_EQ(keys, (std::vector<std::string>{"7", "|", "\t", "\t"}));
    ASSERT_TRUE(list.isEditing());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), "7");
    EXPECT_EQ(cellRect(0, 1).center(), editor()->geometry().center());
    EXPECT_TRUE(actions.empty());
}

TEST_F(ListboxTest, HandlerMovingTheEditorCommitsTheCellItLeaves)
{
    addRows(2);
    // The program's own handlers: Tab moves along the row, and a commit rewrites every cell
    // and gives the list the focus.
    list.onCellKeyDown = [&](int row, int column, std::string const& key) {
        if (key == "\t") {
            // The shift state is read from the application because the key text is "\t" for both
            // Tab and Shift+Tab.
            bool const back = QApplication::keyboardModifiers() & Qt::ShiftModifier;
            if (back && column > 0)
                list.editCell(row, column - 1);
            else if (!back && column < 3)
                list.editCell(row, column + 1);
        }
        return false;
    };
    // Rewriting every cell and taking focus inside the commit hook must not close or misplace the
    // editor that the Tab handler is opening on the next cell.
    list.onCellAction = [&](int row, int column) {
        actions.push_back({row, column});
        for (int r = 0; r < list.listCount(); ++r)
            for (int c = 0; c < 4; ++c)
                list.setCell(r, c, list.cell(r, c));
        list.setFocus();
    };
    list.setListIndex(0);
    list.editCell(0, 1);
    QTest::keyClicks(editor(), "8");
    QTest::keyClick(editor(), Qt::Key_Tab);
    EXPECT_EQ(list.cell(0, 1), "8");
    EXPECT_EQ(actions, (std::vector<CellAt>{{0, 1}}));
    // The editor opening on (0,1) and then on (0,2) is reported once for each cell.
    EXPECT_EQ(focused, (std::vector<CellAt>{{0, 1}, {0, 2}}));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(cellRect(0, 2).center(), editor()->geometry().center());

    QTest::keyClicks(editor(), "5");
    QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(list.cell(0, 2), "5");
    EXPECT_EQ(focused.back(), (CellAt{0, 1}));

    // Column 3 is the end of the row: Tab there leaves the editor where it is.
    list.editCell(0, 3);
    // Moving the editor from (0,1) to (0,3) committed (0,1); the record is cleared so that only
    // later commits count.
    actions.clear();
    QTest::keyClick(editor(), Qt::Key_Tab);
    ASSERT_TRUE(list.isEditing());
    EXPECT_EQ(cellRect(0, 3).center(), editor()->geometry().center());
    // Tab on the last column moves nothing, so nothing is committed either.
    EXPECT_EQ(actions, (std::vector<CellAt>{}));

    // The program may open the editor on a cell that is not editable by a click.
    list.setCellType(1, 2, Listbox::CellType::Default);
    // Moving the editor to (1,2) commits (0,3), the cell it leaves, and editCell opens even a
    // Default cell.
    list.editCell(1, 2);
    EXPECT_EQ(actions, (std::vector<CellAt>{{0, 3}}));
    EXPECT_TRUE(list.isEditing());
}

TEST_F(ListboxTest, FocusLeavingTheEditorCommits)
{
    addRows(3);
    // The hook hands focus back to the list, which must not reopen the editor that focus leaving
    // has just closed.
    list.onCellAction = [&](int row, int column) {
        actions.push_back({row, column});
        list.setFocus();
    };
    list.setListIndex(0);
    list.editCell(0, 0);
    QTest::keyClicks(editor(), "Renamed");
    other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(list.cell(0, 0), "Renamed");
    EXPECT_EQ(actions, (std::vector<CellAt>{{0, 0}}));

    // A click on another row commits too, and that row becomes the selected one.
    list.editCell(0, 1);
    QTest::keyClicks(editor(), "3");
    // The click on row 2 commits the cell in row 0 and selects row 2 in the same gesture.
    click(2, 0);
    EXPECT_EQ(list.cell(0, 1), "3");
    EXPECT_EQ(actions.back(), (CellAt{0, 1}));
    EXPECT_EQ(list.listIndex(), 2);
    EXPECT_FALSE(list.isEditing());
}

// Removing the row under the editor throws away the typed text: no commit is reported, and the
// rows below move up one place.
TEST_F(ListboxTest, RemovingTheEditedRowDropsTheEdit)
{
    addRows(3);
    list.editCell(1, 0);
    QTest::keyClicks(editor(), "lost");
    list.removeRow(1);
    QApplication::processEvents();
    EXPECT_FALSE(list.isEditing());
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(list.cell(1, 0), "Task 2");
}

// Whatever moves the current cell or changes the list from code commits what was typed,
// before the change, to the row it was typed in; the hook still sees that row's own tag.
TEST_F(ListboxTest, ChangesWhileEditingCommitFirst)
{
    using Change = std::function<void()>;
    struct Case {
        char const* what;
        Change change;
    };
    // Each case opens an editor on (1,0), replaces its whole text via Ctrl+A and typing, then
    // applies one change. The list must commit exactly once, at row 1, with the hook still seeing
    // tag 1, even when the change puts a new tag on row 1 or inserts a row above it.
    Case const cases[] = {
        { "Down key in the editor", [this] { QTest::keyClick(editor(), Qt::Key_Down); } },
        { "selecting another row", [this] { list.setListIndex(2); } },
        { "setting a tag", [this] { list.setRowTag(1, std::make_shared<int>(99)); } },
        { "inserting a row", [this] { list.insertRow(0); } },
        { "removing another row", [this] { list.removeRow(0); } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is rebuilt for each case so that rows, tags and selection start out identical.
        list.deleteAllRows();
        addRows(3);
        actions.clear();
        std::vector<int> tagsSeen;
        list.onCellAction = [&](int row, int column) {
            actions.push_back({row, column});
            tagsSeen.push_back(tagOf(list.rowTag(row)));
        };
        list.setListIndex(1);
        list.editCell(1, 0);
        ASSERT_NE(editor(), nullptr);
        QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor(), "Typed");
        c.change();
        QApplication::processEvents();
        EXPECT_FALSE(list.isEditing());
        EXPECT_EQ(actions, (std::vector<CellAt>{{1, 0}}));
        EXPECT_EQ(tagsSeen, (std::vector<int>{1}));
        // The committed text is searched for across all rows, because inserting or removing a row
        // shifts where it ends up.
        bool found = false;
        for (int row = 0; row < list.listCount(); ++row)
            found = found || list.cell(row, 0) == "Typed";
        EXPECT_TRUE(found);
    }
}

// From row 150 of 300, Up and Down step one row, and Home and End jump to the ends with or without
// Ctrl; at either end, a further key in that direction leaves the selection where it is. After
// each key the selected row must lie in the viewport, and no editor may open.
TEST_F(ListboxTest, KeysMoveTheSelectionThroughTheRows)
{
    addRows(300);
    list.setListIndex(150);
    // The keys are sent to the view, so the list takes focus first.
    list.setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int selected;
    };
    Case const cases[] = {
        { Qt::Key_Down, Qt::NoModifier, 151 },
        { Qt::Key_Up, Qt::NoModifier, 150 },
        { Qt::Key_End, Qt::NoModifier, 299 },
        { Qt::Key_Down, Qt::NoModifier, 299 },
        { Qt::Key_Home, Qt::NoModifier, 0 },
        { Qt::Key_Up, Qt::NoModifier, 0 },
        { Qt::Key_End, Qt::ControlModifier, 299 },
        { Qt::Key_Home, Qt::ControlModifier, 0 },
    };
    for (Case const& c : cases) {
        // Streams the key and modifiers so that a failure shows which step failed.
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers);
        QTest::keyClick(view(), c.key, c.modifiers);
        EXPECT_EQ(list.listIndex(), c.selected);
        QRect const shown = cellRect(c.selected, 0);
        EXPECT_TRUE(view()->viewport()->rect().contains(shown.center()));
    }
    EXPECT_FALSE(list.isEditing());
}

TEST_F(ListboxTest, BackgroundHookDecidesRowColoursAndRunsPastTheLastRow)
{
    addRows(4);
    QColor const shade(245, 245, 245), chosen(203, 229, 252);
    int highestRow = -1;
    // Odd rows are shaded, and the selected row is filled and given a line along its top and
    // bottom edges. Returning true means the list paints no highlight of its own over the row.
    list.onCellBackgroundPaint = [&](fw::Graphics& g, int row, int) {
        highestRow = std::max(highestRow, row);
        // For a slot past the last row the hook fills with a dark colour and returns false; the
        // test expects that fill to appear on screen below row 3.
        if (row >= list.listCount()) {
            g.setForeColor({10, 20, 30});
            g.fillRect(0, 0, g.width(), g.height());
            return false;
        }
        if (list.selected(row)) {
            g.setForeColor({203, 229, 252});
            g.fillRect(0, 0, g.width(), g.height());
            g.setForeColor({71, 150, 224});
            g.drawLine(0, 0, g.width(), 0);
            g.drawLine(0, g.height() - 1, g.width(), g.height() - 1);
        } else if (row % 2 == 1) {
            g.setForeColor({245, 245, 245});
            g.fillRect(0, 0, g.width(), g.height());
        }
        return true;
    };
    list.setListIndex(2);
    QImage const image = grab();
    auto pixel = [&](int row, QPoint offset) {
        return image.pixelColor(cellRect(row, 2).topLeft() + offset);
    };
    // Column 2 holds no text, so the middle of its cells shows the background alone.
    QPoint const middle(cellRect(0, 2).width() / 2, cellRect(0, 2).height() / 2);
    // Row 0 is even and unselected, so the hook paints nothing there and the palette's base colour
    // shows.
    EXPECT_EQ(pixel(0, middle), view()->palette().color(QPalette::Base));
    EXPECT_EQ(pixel(1, middle), shade);
    EXPECT_EQ(pixel(2, middle), chosen); // No highlight of the list's own.
    EXPECT_EQ(pixel(2, QPoint(middle.x(), 0)), QColor(71, 150, 224));
    EXPECT_EQ(pixel(3, middle), shade);
    EXPECT_GE(highestRow, list.listCount()); // Asked for the empty area too.
    // 22 pixels below the centre of row 3 is the centre of the first empty slot, given the
    // 22-pixel row height.
    QPoint const below = cellRect(3, 2).center() + QPoint(0, 22);
    EXPECT_EQ(image.pixelColor(below), QColor(10, 20, 30));

    // Without the hook, the list shows its own highlight.
    list.onCellBackgroundPaint = nullptr;
    // With no hook set, the selected row's cell centre shows the palette's highlight colour.
    EXPECT_EQ(grab().pixelColor(cellRect(2, 2).center()), view()->palette().color(QPalette::Highlight));
}

// Counts the pixels of a cell that are close to a colour.
int pixelsNear(QImage const& image, QRect const& rect, QColor const& colour)
{
    // Walks every pixel of rect, including its right and bottom edges as QRect reports them, and
    // counts those whose red, green and blue each differ from colour by less than 60, so
    // anti-aliased text edges count as well.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            QColor const c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60
                && std::abs(c.blue() - colour.blue()) < 60)
                ++count;
        }
    }
    return count;
}

TEST_F(ListboxTest, TextIsDrawnInTheForeColourBoldWhereTheCellIsBold)
{
    addRows(4);
    for (int row = 0; row < 4; ++row)
        list.setCell(row, 0, "MMMMMM");
    list.setCellBold(1, 0, true);
    // onCellTextPaint gets the text position inside the cell and a Graphics already set to bold
    // for bold cells; the colour it chooses is used for the text, and returning true claims the
    // text so that none is drawn.
    list.onCellTextPaint = [&](fw::Graphics& g, int row, int column, int x, int y) {
        EXPECT_GT(x, 0);
        EXPECT_GT(y, 0);
        EXPECT_EQ(g.bold(), row == 1 && column == 0);
        g.setForeColor(row == 0 ? fw::Color{200, 0, 0} : fw::Color{0, 0, 0});
        return row == 3; // Row 3 claims its text and draws none.
    };
    QImage const image = grab();
    int const red = pixelsNear(image, cellRect(0, 0), QColor(200, 0, 0));
    int const blackInRed = pixelsNear(image, cellRect(0, 0), Qt::black);
    int const bold = pixelsNear(image, cellRect(1, 0), Qt::black);
    int const plain = pixelsNear(image, cellRect(2, 0), Qt::black);
    int const claimed = pixelsNear(image, cellRect(3, 0), Qt::black);
    EXPECT_GT(red, 10);
    EXPECT_EQ(blackInRed, 0);
    EXPECT_GT(plain, 10);
    // Bold strokes are wider, so the bold cell must show more than 20% more dark pixels than the
    // plain one: with 100 plain pixels it needs over 120.
    EXPECT_GT(bold, plain + plain / 5);
    EXPECT_EQ(claimed, 0);
    EXPECT_TRUE(list.cellBold(1, 0));
    EXPECT_FALSE(list.cellBold(0, 0));
}

TEST_F(ListboxTest, LongTextIsElidedShortOfTheCellEdge)
{
    addRows(1);
    // 400 wide letters overflow the cell; the drawn text must stop short of the last three pixel
    // columns, while the stored text keeps all 400 characters.
    list.setCell(0, 0, std::string(400, 'W'));
    QImage const image = grab();
    QRect const cell = cellRect(0, 0);
    QRect const padding(cell.right() - 2, cell.top(), 3, cell.height());
    EXPECT_EQ(pixelsNear(image, padding, Qt::black), 0);
    EXPECT_GT(pixelsNear(image, cell, Qt::black), 50);
    EXPECT_EQ(list.cell(0, 0).size(), 400u);
}

TEST_F(ListboxTest, HeadingClickReportsAndNeverSorts)
{
    addRows(3);
    list.setCell(0, 1, "9");
    list.setCell(1, 1, "1");
    std::vector<int> pressed;
    list.onHeaderPressed = [&](int column) {
        pressed.push_back(column);
        return false; // Even "sort, please" sorts nothing.
    };
    QHeaderView* header = view()->horizontalHeader();
    // The clicks land 25 pixels into section 1 and 20 pixels into section 0. The hook reports each
    // column, and its return value, false here, changes neither the row order nor the selection.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 25, header->height() / 2));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(20, header->height() / 2));
    EXPECT_EQ(pressed, (std::vector<int>{1, 0}));
    EXPECT_EQ(list.cell(0, 1), "9");
    EXPECT_EQ(tagOf(list.rowTag(0)), 0);
    // Column 3's heading comes from the fourth tab-separated field of the headings text.
    EXPECT_EQ(model()->headerData(3, Qt::Horizontal).toString(), "Done");
    EXPECT_EQ(list.listIndex(), -1);
}

TEST_F(ListboxTest, ColumnWidthsTextGivesTheRestToStar)
{
    // Each number is a fixed pixel width, rounded as these cases show, and "*" shares out what is
    // left of the viewport width; columns the text leaves out act as "*". For "*,16.5,17.5,18.4"
    // the widths 17, 18 and 18 take 53 pixels, leaving width - 53 for column 0. When the stars
    // split an uneven remainder, the first star gets the extra pixels: 249 over two stars gives
    // 125 and 124, and 250 over three gives 84, 83 and 83.
    QHeaderView* header = view()->horizontalHeader();
    int const width = view()->viewport()->width();
    struct Case {
        std::string text;
        std::vector<int> widths;
    };
    std::vector<Case> const cases = {
        {"*,50,50,50", {width - 150, 50, 50, 50}},
        {"*,16.5,17.5,18.4", {width - 53, 17, 18, 18}},
        {" * , 40 ,60,30", {width - 130, 40, 60, 30}},
        {"100,*,*,50", {100, (width - 150) / 2 + (width - 150) % 2, (width - 150) / 2, 50}},
        {"*,50", {width - 50 - 2 * ((width - 50) / 3), 50, (width - 50) / 3, (width - 50) / 3}},
        // "abc" is read as "*" and shares the rest, of which nothing is left; -5 is no width.
        {"*,abc,-5,1e9", {0, 0, 0, 100000}},
    };
    for (Case const& c : cases) {
        list.setColumnWidths(c.text);
        // The text comes back from columnWidths exactly as it was given, spaces and unreadable
        // parts included.
        EXPECT_EQ(list.columnWidths(), c.text);
        std::vector<int> got;
        // The widths are read from the header sections the view actually uses.
        for (int column = 0; column < 4; ++column)
            got.push_back(header->sectionSize(column));
        EXPECT_EQ(got, c.widths) << c.text;
    }

    list.setColumnWidths("*,50,50,50");
    // After the list is widened, "*" is worked out again against the new viewport width, while the
    // fixed columns stay at 50.
    list.setWidth(500);
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(0), view()->viewport()->width() - 150);
    EXPECT_EQ(header->sectionSize(3), 50);
}

TEST_F(ListboxTest, PersonResizingAColumnKeepsTheListFilled)
{
    QHeaderView* header = view()->horizontalHeader();
    int const width = view()->viewport()->width();
    // Drag the edge between "Est" and "Rem" 10 pixels to the right.
    int const edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    int const y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 5, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 10, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 10, y));
    EXPECT_EQ(header->sectionSize(1), 60);
    EXPECT_EQ(header->sectionSize(2), 40);
    EXPECT_EQ(header->sectionSize(0), width - 150);
    EXPECT_EQ(list.columnWidths(), "*,60,40,50");

    list.setWidth(450); // "*" still takes the rest.
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(0), view()->viewport()->width() - 150);
}

TEST_F(ListboxTest, RewritingEveryRowCostsOneUpdate)
{
    // The 10,000 rows are added and flushed before counting starts, so that only the rewrite below
    // is measured.
    for (int i = 0; i < 10000; ++i)
        list.addRow();
    QApplication::processEvents();

    struct PaintCounter : QObject {
        // Counts Paint events reaching the viewport without stopping them, since the filter
        // returns false.
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    view()->viewport()->installEventFilter(&counter);
    int dataChanges = 0;
    QObject::connect(model(), &QAbstractItemModel::dataChanged, &counter, [&] { ++dataChanges; });
    int textPaints = 0;
    list.onCellTextPaint = [&](fw::Graphics&, int, int, int, int) {
        ++textPaints;
        return false;
    };

    // About 120,000 setter calls over 10,000 rows must cause neither a paint per call nor any
    // dataChanged signal; at most two paints may arrive when events are processed twice.
    for (int row = 0; row < 10000; ++row) {
        for (int column = 0; column < 4; ++column) {
            list.setCell(row, column, std::to_string(row * 4 + column));
            list.setCellBold(row, column, row % 2 == 0);
            list.setCellType(row, column, Listbox::CellType::Editable);
        }
    }
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_LE(counter.paints, 2);
    EXPECT_EQ(dataChanges, 0);
    // Only the rows in sight are painted.
    int const visibleCells = 4 * (view()->viewport()->height() / 22 + 2);
    EXPECT_GT(textPaints, 0);
    EXPECT_LE(textPaints, counter.paints * visibleCells);
    // Row 9999, column 3 holds 9999 * 4 + 3 = 39999, read through the model.
    EXPECT_EQ(model()->data(model()->index(9999, 3)).toString(), "39999");
}

TEST_F(ListboxTest, AppendedRowsReachTheViewInOneStep)
{
    // 1000 addRow calls reach the view as a single rowsInserted once events are processed; even
    // so, setListIndex on a row that was just added must work before that happens.
    int inserts = 0;
    QObject::connect(model(), &QAbstractItemModel::rowsInserted, view(), [&] { ++inserts; });
    for (int i = 0; i < 1000; ++i)
        list.addRow();
    EXPECT_EQ(list.listCount(), 1000);
    QApplication::processEvents();
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(model()->rowCount(), 1000);

    // Operations that need the rows in the view see them at once.
    list.addRow();
    list.setListIndex(1000);
    EXPECT_EQ(list.listIndex(), 1000);
}

TEST_F(ListboxTest, ModelStaysConsistentUnderEveryOperation)
{
    // A captureless lambda is needed to pass as a QtMessageHandler, so the counter is static and
    // is reset on each run.
    static int complaints = 0;
    complaints = 0;
    QtMessageHandler const previous = qInstallMessageHandler([](QtMsgType type, QMessageLogContext const&, QString const&) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            ++complaints;
    });
    {
        // The tester checks the model's signals and indexes during every operation below; in
        // Warning mode it reports through Qt's message handler, which here counts anything above
        // info level.
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        addRows(20);
        list.setListIndex(5);
        list.insertRow(3);
        list.insertRow(0);
        list.removeRow(10);
        list.removeRow(list.listIndex());
        ASSERT_TRUE(model()->moveRows({}, 2, 1, {}, 8));
        ASSERT_TRUE(model()->moveRows({}, 8, 1, {}, 0));
        // Moving row 4 to before row 5 would leave it where it is, so moveRows refuses.
        EXPECT_FALSE(model()->moveRows({}, 4, 1, {}, 5)); // Onto itself.
        list.setColumnCount(5);
        list.setColumnCount(4);
        list.setHeadings("A\tB");
        list.deleteAllRows();
        addRows(3);
        QApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(complaints, 0);
}

TEST_F(ListboxTest, FontSizeAndRowHeight)
{
    // Text size and default row height read back as set, and the row height applies to the view's
    // rows; an unknown font family still draws text, and a negative size is stored as 0.
    addRows(2);
    list.setTextSize(16.5f);
    EXPECT_FLOAT_EQ(list.textSize(), 16.5f);
    list.setDefaultRowHeight(23);
    EXPECT_EQ(list.defaultRowHeight(), 23);
    EXPECT_EQ(view()->rowHeight(1), 23);

    list.setTextFont("No Such Font Family Anywhere");
    EXPECT_EQ(list.textFont(), "No Such Font Family Anywhere");
    list.setCell(0, 0, "Still drawn");
    QImage const image = grab();
    EXPECT_GT(pixelsNear(image, cellRect(0, 0), Qt::black), 10);

    list.setTextSize(-3);
    EXPECT_EQ(list.textSize(), 0.0f);
}

TEST_F(ListboxTest, ColumnCountChangeKeepsCellsAndSelection)
{
    // Growing to 6 columns keeps the cells and adds empty ones, and shrinking to 2 keeps column
    // 0's text; the selection holds throughout and onChange is never raised.
    addRows(3);
    list.setCell(1, 3, "keep");
    list.setListIndex(1);
    changes = 0;
    list.setColumnCount(6);
    EXPECT_EQ(list.columnCount(), 6);
    EXPECT_EQ(list.cell(1, 3), "keep");
    EXPECT_EQ(list.cell(1, 5), "");
    EXPECT_EQ(list.listIndex(), 1);
    list.setColumnCount(2);
    EXPECT_EQ(list.cell(1, 0), "Task 1");
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_EQ(changes, 0);
}

TEST(ListboxLifetime, ListOutlivingItsWidgetKeepsItsRows)
{
    // Once its widget is deleted, the list keeps working on its rows: adds, inserts, cells and
    // settings still apply, but listIndex reads -1 after selecting and editCell opens nothing.
    Listbox list;
    list.setColumnCount(2);
    list.addRow();
    list.setListIndex(0);
    delete list.widget(); // As a window does with its child widgets.
    list.addRow();
    list.insertRow(0);
    list.setCell(1, 1, "kept");
    list.setHeadings("A\tB");
    list.setColumnWidths("*,20");
    list.setListIndex(1);
    list.editCell(0, 0);
    EXPECT_EQ(list.listCount(), 3);
    EXPECT_EQ(list.cell(1, 1), "kept");
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_FALSE(list.isEditing());
    list.removeRow(0);
    list.deleteAllRows();
    EXPECT_EQ(list.listCount(), 0);
}

TEST(ListboxLifetime, ListDestroyedWhileEditingRunsNoHook)
{
    // The list goes out of scope with an editor open; neither the commit hook nor onChange may
    // run, either then or when pending events are processed afterwards.
    QWidget host;
    bool called = false;
    {
        Listbox list;
        list.widget()->setParent(&host);
        list.setGeometry(0, 0, 300, 200);
        list.setColumnCount(2);
        list.addRow();
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        list.onCellAction = [&](int, int) { called = true; };
        list.onChange = [&] { called = true; };
        list.setListIndex(0);
        // Reset after setListIndex, which raises onChange, so that only calls made during
        // destruction count.
        called = false;
        list.editCell(0, 1);
        EXPECT_TRUE(list.isEditing());
    }
    QApplication::processEvents();
    EXPECT_FALSE(called);
}

// A document's worth of rows: added in one go, rewritten on several threads, and emptied
// while their tags are freed aside. Every row must still get exactly its own cells.
TEST_F(ListboxTest, ALongListIsFilledRewrittenAndEmptiedInBulk)
{
    // addRows appends one row per tag after the two fixture rows, so tag k lands at index k + 2
    // and those rows start with empty cells.
    constexpr int Rows = 50000;
    std::vector<Listbox::Tag> tags;
    for (int row = 0; row < Rows; ++row)
        tags.push_back(std::make_shared<int>(row));
    addRows(2);
    list.addRows(std::move(tags));
    ASSERT_EQ(list.listCount(), Rows + 2);
    EXPECT_EQ(list.lastIndex(), Rows + 1);
    EXPECT_EQ(tagOf(list.rowTag(1)), 1);
    EXPECT_EQ(tagOf(list.rowTag(2)), 0);
    EXPECT_EQ(tagOf(list.rowTag(Rows + 1)), Rows - 1);
    EXPECT_EQ(list.cell(Rows + 1, 0), "");

    auto const text = [](int row, int column) { return std::to_string(row * 4 + column); };
    // rewriteRows passes each row's cells, with their index, to the callback, and every row must
    // end up with exactly its own values. Row 1, column 0, for instance, becomes "4" followed by
    // its old "Task 1", that is "4Task 1".
    list.rewriteRows([&](Listbox::RowCells& cells) {
        int const row = cells.row();
        for (int column = 0; column < 4; ++column) {
            cells.setCell(column, text(row, column).append(cells.cell(column)));
            // A cell is bold where row % 3 equals its column, such as row 3, column 0 or row 4,
            // column 1; odd rows are editable.
            cells.setCellBold(column, row % 3 == column);
            cells.setCellType(column, row % 2 ? Listbox::CellType::Editable : Listbox::CellType::Default);
        }
    });
    for (int row = 0; row < list.listCount(); ++row)
        for (int column = 0; column < 4; ++column) {
            // Only the first two rows had "Task N" in column 0 from addRows, and they keep it
            // behind the new prefix.
            std::string const old = row < 2 && column == 0 ? "Task " + std::to_string(row) : "";
            ASSERT_EQ(list.cell(row, column), text(row, column) + old) << CellAt{ row, column };
            ASSERT_EQ(list.cellBold(row, column), row % 3 == column) << CellAt{ row, column };
            ASSERT_EQ(list.cellType(row, column) == Listbox::CellType::Editable, row % 2 == 1) << CellAt{ row, column };
        }
    // The data reaches the model once events are processed; row 50000, column 2 reads 50000 * 4 +
    // 2 = 200002.
    QApplication::processEvents();
    EXPECT_EQ(model()->rowCount(), Rows + 2);
    EXPECT_EQ(model()->index(Rows, 2).data().toString().toStdString(), text(Rows, 2));

    // Emptying must leave both the list and the model at zero rows, and rows added afterwards
    // start fresh.
    list.deleteAllRows();
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_EQ(model()->rowCount(), 0);
    addRows(1);
    EXPECT_EQ(list.cell(0, 0), "Task 0");
}

// Memory running out while rows are rewritten reaches the caller, from the calling thread
// or from a helper, and every cell keeps a text of its own: the one written, or the one
// before. (Texts the cells still show must not be freed with the failed write's room.)
TEST_F(ListboxTest, AFailedRewriteReachesTheCallerAndLeavesEveryCellReadable)
{
    constexpr int Rows = 50000;
    std::vector<Listbox::Tag> tags;
    for (int row = 0; row < Rows; ++row)
        tags.push_back(std::make_shared<int>(row));
    list.addRows(std::move(tags));
    auto const older = [](int row) { return "old " + std::to_string(row); };
    auto const newer = [](int row) { return "a longer new text of row " + std::to_string(row); };
    // Every row is first set to "old N", so a failed rewrite can be checked against a known
    // earlier text.
    list.rewriteRows([&](Listbox::RowCells& cells) { cells.setCell(0, older(cells.row())); });

    std::thread::id const caller = std::this_thread::get_id();
    struct Case {
        char const* where;
        int failingRow;
        bool onAHelper;
    } const cases[] = {
        {"on the calling thread", 10, false},
        {"on a helper", Rows - 10, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.where);
        bool helped = false;
        // The callback throws bad_alloc at one row only, and only when that row runs on the thread
        // the case asks for: row 10 on the caller, or row Rows - 10 on another thread.
        EXPECT_THROW(list.rewriteRows([&](Listbox::RowCells& cells) {
            int const row = cells.row();
            if (row == c.failingRow) {
                helped = std::this_thread::get_id() != caller;
                if (helped == c.onAHelper)
                    throw std::bad_alloc();
            }
            cells.setCell(0, newer(row));
        }),
                     std::bad_alloc);
        // The helper case needs the failing row to have run off the calling thread; otherwise it
        // is skipped.
        if (c.onAHelper && !helped)
            GTEST_SKIP() << "one processor: no helper thread";
        // Each cell must hold either the new text or the old one in full, and the row that failed
        // must keep its old text.
        for (int row = 0; row < Rows; ++row) {
            std::string const cell = list.cell(row, 0);
            ASSERT_TRUE(cell == newer(row) || cell == older(row)) << CellAt{ row, 0 } << ": " << cell;
        }
        EXPECT_EQ(list.cell(c.failingRow, 0), older(c.failingRow));
        // Restoring every row to its old text gives the next case the same starting point.
        list.rewriteRows([&](Listbox::RowCells& cells) { cells.setCell(0, older(cells.row())); });
        EXPECT_EQ(list.cell(Rows - 1, 0), older(Rows - 1));
    }
}

TEST(ListboxFreeing, RowsFreedAsideAreGoneWhenTheListIs)
{
    // Three rounds each add 20,000 string-tagged rows, give one of them a long text, then empty
    // the list. The last round's final tag must be released by the time the list is destroyed,
    // though not necessarily by deleteAllRows itself.
    std::weak_ptr<void> watched;
    {
        Listbox list;
        list.setColumnCount(2);
        for (int round = 0; round < 3; ++round) {
            std::vector<Listbox::Tag> tags;
            for (int row = 0; row < 20000; ++row)
                tags.push_back(std::make_shared<std::string>(std::to_string(row)));
            // The weak pointer watches the round's last tag; the move then passes ownership of
            // every tag to the list.
            watched = tags.back();
            list.addRows(std::move(tags));
            list.setCell(19999, 1, std::string(100, 'x'));
            list.deleteAllRows();
        }
    }
    EXPECT_TRUE(watched.expired());
}

} // namespace
