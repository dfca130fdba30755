/*
 * Drives the window through keys, mouse clicks, drop events and menu actions to check that editing
 * commands act on the control that has the focus. Choose finds a menu item by name and triggers
 * its action. The tests cover Cut and Paste on the notes and on the task list, pasting data with
 * no format, the notes area without a selected task, Delete in the list against Delete in an
 * editor, the zoom shortcuts and the widths of the hour columns.
 */
#include "OutlineFixture.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/Services.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using EditKeys = OutlineTest;

namespace {

void Choose(App& app, char const* name)
{
    fw::MenuItem* item = app.menuBar()->lookup(name);
    // A fatal assertion inside a void helper returns only from Choose; the calling test goes on.
    ASSERT_NE(item, nullptr);
    item->action()->trigger();
}

} // namespace

// The menu's Cut and Paste do what their shortcuts do: with the notes focused they edit the
// notes' text through the system clipboard and leave the tasks alone.
TEST_F(EditKeys, CutAndPasteFromTheMenuEditTheFocusedNotes)
{
    Load({ { "A", 0 }, { "B", 0, 0, 0, 0, "one two three" } });
    list.setListIndex(1);
    window.NotesArea.setFocus();
    ASSERT_EQ(window.focusControl(), &window.NotesArea);

    // EditCut moves the selected "two " into the system clipboard and the rest into task B's
    // notes; EditPaste with start 0 and length 0 puts it back in front. Neither touches the rows,
    // the selection or ClipboardTask.
    window.NotesArea.setSelection(4, 4);
    Choose(app, "EditCut");
    EXPECT_EQ(fw::clipboardText(), "two ");
    EXPECT_EQ(window.NotesArea.text(), "one three");
    EXPECT_EQ(TaskOf(1).Notes, "one three");

    window.NotesArea.setSelection(0, 0);
    Choose(app, "EditPaste");
    EXPECT_EQ(window.NotesArea.text(), "two one three");
    EXPECT_EQ(TaskOf(1).Notes, "two one three");

    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_FALSE(app.ClipboardTask);
    EXPECT_TRUE(app.FileModified) << "the task's notes changed";
}

TEST_F(EditKeys, CutAndPasteFromTheMenuActOnTasksWithTheListFocused)
{
    Load({ { "A", 0 }, { "B", 0 } });
    list.setListIndex(1);
    list.setFocus();
    // With the list focused the same menu items move task B: cut removes it, and paste with row 0
    // selected puts it above A.
    Choose(app, "EditCut");
    EXPECT_EQ(Names(), (std::vector<std::string> { "A" }));
    list.setListIndex(0);
    list.setFocus();
    Choose(app, "EditPaste");
    EXPECT_EQ(Names(), (std::vector<std::string> { "B", "A" }));
}

// Nobody owning the clipboard or the primary selection reaches a text control as data with
// no format at all; Qt 6.4's own text control ends the program on such data. Every way of
// pasting into each text control of the window inserts nothing and changes no task.
TEST_F(EditKeys, PastingDataWithoutAnyFormatInsertsNothing)
{
    // Each case joins a target control with one way of pasting; dropping is tried only on the
    // notes.
    enum class Into { Notes, CellEditor };
    enum class How { Keys, Menu, MiddleClick, Drop };
    struct Case {
        char const* name;
        Into into;
        How how;
    };
    Case const cases[] = {
        { "Ctrl+V in the notes", Into::Notes, How::Keys },
        { "Edit > Paste in the notes", Into::Notes, How::Menu },
        { "middle-click in the notes", Into::Notes, How::MiddleClick },
        { "drop on the notes", Into::Notes, How::Drop },
        { "Ctrl+V in the cell editor", Into::CellEditor, How::Keys },
        { "Edit > Paste in the cell editor", Into::CellEditor, How::Menu },
        { "middle-click in the cell editor", Into::CellEditor, How::MiddleClick },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for each case so every case starts anew.
        SetUp();
        Load({ { "A", 0, 0, 0, 0, "kept" }, { "B", 0 } });
        list.setListIndex(0);
        QWidget* target = nullptr;
        if (c.into == Into::Notes) {
            window.NotesArea.setFocus();
            target = NotesWidget();
        } else {
            list.editCell(0, 0);
            target = FocusWidget();
        }
        ASSERT_NE(target, nullptr);
        QClipboard* clipboard = QGuiApplication::clipboard();
        switch (c.how) {
        case How::Keys:
            // An empty QMimeData has no format at all; the clipboard takes ownership of it.
            clipboard->setMimeData(new QMimeData);
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            break;
        case How::Menu:
            clipboard->setMimeData(new QMimeData);
            Choose(app, "EditPaste");
            break;
        case How::MiddleClick: {
            // Offscreen has no primary selection and the click pastes nothing; run on an X
            // server, it pastes the selection.
            if (clipboard->supportsSelection())
                clipboard->setMimeData(new QMimeData, QClipboard::Selection);
            QWidget* area = target;
            // A scroll area takes mouse input on its viewport, so the click goes there; any other
            // target gets it directly.
            if (auto* scroll = qobject_cast<QAbstractScrollArea*>(target))
                area = scroll->viewport();
            QTest::mouseClick(area, Qt::MiddleButton, {}, QPoint(5, 5));
            break;
        }
        case How::Drop: {
            // Only the notes have a drop case, and this cast treats their widget as a scroll area.
            QWidget* area = qobject_cast<QAbstractScrollArea*>(target)->viewport();
            QMimeData empty;
            QPoint const at(5, 5);
            // The drag-enter comes before the drop, as in a real drag; both events borrow the
            // stack QMimeData, which outlives them.
            QDragEnterEvent enter(at, Qt::CopyAction, &empty, Qt::LeftButton, {});
            QApplication::sendEvent(area, &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &empty, Qt::LeftButton, {});
            QApplication::sendEvent(area, &drop);
            break;
        }
        }
        if (c.into == Into::CellEditor) {
            // Return commits the cell editor, so any text the paste put in would reach the task
            // name.
            ASSERT_TRUE(list.isEditing());
            QTest::keyClick(FocusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(window.NotesArea.text(), "kept");
        EXPECT_EQ(TaskOf(0).Notes, "kept");
        EXPECT_EQ(Names(), (std::vector<std::string> { "A", "B" }));
        // Nothing changed, so the file stays unmarked in every case.
        EXPECT_FALSE(app.FileModified);
    }

    // Text on the clipboard still pastes over the selected name.
    SetUp();
    Load({ { "A", 0 } });
    list.setListIndex(0);
    list.editCell(0, 0);
    fw::setClipboardText("Z");
    QTest::keyClick(FocusWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(FocusWidget(), Qt::Key_Return);
    EXPECT_EQ(Names(), (std::vector<std::string> { "Z" }));
    // Clears the clipboard so the text does not carry into later tests.
    QGuiApplication::clipboard()->clear();
}

TEST_F(EditKeys, CutFromTheMenuWhileEditingACellCutsText)
{
    Load({ { "A", 0 }, { "Bee", 0 } });
    list.setListIndex(1);
    // While a cell editor is open, EditCut cuts the editor's selected text and leaves the task in
    // place: the row count stays 2, and committing leaves an empty name.
    list.editCell(1, 0);
    auto* editor = qobject_cast<QLineEdit*>(FocusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    Choose(app, "EditCut");
    EXPECT_EQ(fw::clipboardText(), "Bee");
    EXPECT_EQ(list.listCount(), 2);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "" }));
}

TEST_F(EditKeys, WithoutASelectedTaskTheNotesAreEmptyAndTakeNoTyping)
{
    // The notes area shows the selected task's notes and is enabled only with a task selected;
    // with none it is empty, disabled and takes no typing, so neither task's notes change.
    Load({ { "A", 0, 0, 0, 0, "kept" }, { "B", 0 } });
    list.setListIndex(0);
    EXPECT_EQ(window.NotesArea.text(), "kept");
    EXPECT_TRUE(window.NotesArea.enabled());

    list.setListIndex(-1);
    EXPECT_EQ(window.NotesArea.text(), "");
    EXPECT_FALSE(window.NotesArea.enabled());
    window.NotesArea.setFocus();
    QTest::keyClicks(NotesWidget(), "lost");
    EXPECT_EQ(window.NotesArea.text(), "");
    EXPECT_EQ(TaskOf(0).Notes, "kept");
    EXPECT_EQ(TaskOf(1).Notes, "");

    list.setListIndex(1);
    EXPECT_TRUE(window.NotesArea.enabled());
    window.NotesArea.setFocus();
    QTest::keyClicks(NotesWidget(), "typed");
    EXPECT_EQ(TaskOf(1).Notes, "typed");

    // Clearing all rows also leaves no selected task, so the notes area is disabled and empty
    // again.
    list.deleteAllRows();
    EXPECT_FALSE(window.NotesArea.enabled());
    EXPECT_EQ(window.NotesArea.text(), "");
}

TEST_F(EditKeys, DeleteOnTheListDeletesTheSelectedTask)
{
    Load({ { "A", 0 }, { "B", 0 }, { "C", 0 } });
    list.setListIndex(1);
    list.setFocus();
    // With the list focused, the Delete key deletes the selected task.
    QTest::keyClick(ListWidget(), Qt::Key_Delete);
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "C" }));
}

TEST_F(EditKeys, DeleteWhileTypingDeletesACharacterNotTheTask)
{
    Load({ { "A", 0 }, { "Bee", 0 } });

    list.setListIndex(1);
    // In the name editor and in the notes, Delete removes the character after the cursor: Home
    // then Delete turns "Bee" into "ee", and Left then Delete after typing "xy" leaves "x", with
    // no task removed.
    list.editCell(1, 0);
    QWidget* editor = FocusWidget();
    ASSERT_TRUE(list.isEditing());
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "ee" }));

    list.setListIndex(1);
    window.NotesArea.setFocus();
    QTest::keyClicks(NotesWidget(), "xy");
    QTest::keyClick(NotesWidget(), Qt::Key_Left);
    QTest::keyClick(NotesWidget(), Qt::Key_Delete);
    EXPECT_EQ(window.NotesArea.text(), "x");
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "ee" }));
}

TEST_F(EditKeys, CtrlEqualsAndCtrlPlusZoomIn)
{
    // Both Ctrl+= and Ctrl++ zoom in one step from Actual Size to a text size of 16.5; ZoomActual
    // resets before each key and after the loop so later tests start at the default size.
    for (Qt::Key key : { Qt::Key_Equal, Qt::Key_Plus }) {
        SCOPED_TRACE(key);
        app.ZoomActual();
        QTest::keyClick(ListWidget(), key, Qt::ControlModifier);
        EXPECT_FLOAT_EQ(list.textSize(), 16.5f);
    }
    app.ZoomActual();
}

// As the window opens and at Actual Size an hour amount of up to six characters shows whole,
// also in the bold cells of a parent, without the "…" of a cut text.
TEST_F(EditKeys, SixCharacterAmountsShowWhole)
{
    // Parent sums its children's 100.25 and 0, so its bold cell in column 1 shows 100.25.
    Load({ { "Parent", 0 }, { "Child", 1, 100.25, 100.25, 100.25 }, { "Child", 1, 0, 0, 0 } });
    ASSERT_TRUE(list.cellBold(0, 1));
    ASSERT_EQ(list.cell(0, 1), "100.25");
    auto* view = qobject_cast<QTableView*>(ListWidget());
    ASSERT_NE(view, nullptr);

    for (bool actualSize : { false, true }) {
        SCOPED_TRACE(actualSize ? "at Actual Size" : "as opened");
        if (actualSize)
            Choose(app, "ViewActualSize");
        // The cell editor is given the list's own font.
        list.editCell(1, 1);
        // The editor's font is read and the editor closed with Escape, which keeps the value
        // unchanged.
        QWidget* editor = FocusWidget();
        ASSERT_NE(editor, nullptr);
        QFont const font = editor->font();
        QTest::keyClick(editor, Qt::Key_Escape);
        QFont bold = font;
        bold.setBold(true);

        constexpr int padding = 4; // on each side of a cell's text
        for (int column = 1; column <= 3; ++column) {
            // Width left for text in columns 1 to 3 once both sides' padding is taken off.
            int const available = view->horizontalHeader()->sectionSize(column) - 2 * padding;
            for (QFont const& f : { font, bold }) {
                QFontMetrics const metrics(f);
                // Every sample must fit in both the regular and the bold font; elidedText
                // returning the text unchanged shows no "…" is added.
                for (char const* text : { "100.25", "10.25", "0.999", "888.88" }) {
                    SCOPED_TRACE(testing::Message() << column << " " << text << (f.bold() ? " bold" : ""));
                    QString const shown = QString::fromLatin1(text);
                    EXPECT_LE(metrics.horizontalAdvance(shown), available);
                    EXPECT_EQ(metrics.elidedText(shown, Qt::ElideRight, available), shown);
                }
            }
        }
    }
}
