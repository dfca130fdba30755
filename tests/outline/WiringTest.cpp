/*
 * Checks how the outline commands and keys are wired, rather than what the commands compute.
 * Insert, delete, indent, outdent, up and down are each run from the menu, from a shortcut on the
 * list and from a toolbar button, and every route must give the same names, depths and selection.
 * Further tests check that Return and Backspace edit text while an editor or the notes have the
 * focus, that Ctrl+C/V/X act on tasks in the list, and that a command arriving mid-edit commits
 * the typed name first. Each pass clears the rows, calls Load, then sets the selection and focus
 * before acting.
 */
#include "OutlineFixture.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/Toolbar.h"
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <functional>

using Wiring = OutlineTest;

namespace {

// The rows' names and depths in order, and the list index that should be selected, once a command
// has run.
struct Outcome {
    std::vector<std::string> names;
    std::vector<int> depths;
    int selected;
};

// This is also outdent's expected result, because B is already at depth 0 and outdenting it
// changes nothing.
Outcome const Flat { { "A", "B", "C" }, { 0, 0, 0 }, 1 };

// Each way of running an outline command, applied to A, B, C with B selected.
struct CommandCase {
    char const* what;
    char const* menuItem;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // When this is null, the toolbar route is skipped for that case.
    char const* toolButton; // null: no button
    Outcome after;
};

// Every case starts from A, B, C with B at index 1. For example, insert puts an empty row after B
// and selects it at 2, delete leaves A selected at 0, and up swaps B above A with the selection
// following B to 0.
CommandCase const CommandCases[] = {
    { "insert", "EditInsert", Qt::Key_Return, Qt::ControlModifier, "ToolAddItem",
        { { "A", "B", "", "C" }, { 0, 0, 0, 0 }, 2 } },
    { "delete", "EditDelete", Qt::Key_Backspace, Qt::NoModifier, "ToolDeleteItem",
        { { "A", "C" }, { 0, 0 }, 0 } },
    { "indent", "EditIndent", Qt::Key_Right, Qt::ControlModifier, "ToolRight",
        { { "A", "B", "C" }, { 0, 1, 0 }, 1 } },
    { "outdent", "EditOutdent", Qt::Key_Left, Qt::ControlModifier, "ToolLeft", Flat },
    { "up", "EditUp", Qt::Key_Up, Qt::ControlModifier, "ToolUp", { { "B", "A", "C" }, { 0, 0, 0 }, 0 } },
    { "down", "EditDown", Qt::Key_Down, Qt::ControlModifier, "ToolDown",
        { { "A", "C", "B" }, { 0, 0, 0 }, 2 } },
};

} // namespace

TEST_F(Wiring, MenuItemsShortcutsAndToolbarButtonsRunTheOutlineCommands)
{
    enum class Way { Menu, Shortcut, Toolbar };
    for (CommandCase const& c : CommandCases) {
        for (Way way : { Way::Menu, Way::Shortcut, Way::Toolbar }) {
            // In the trace the route prints as a number: 0 is the menu, 1 the shortcut, 2 the
            // toolbar.
            SCOPED_TRACE(testing::Message() << c.what << " by " << static_cast<int>(way));
            if (way == Way::Toolbar && !c.toolButton)
                continue;
            // The rows are cleared before loading, so one pass's outline never carries over into
            // the next.
            list.deleteAllRows();
            Load({ { "A", 0 }, { "B", 0 }, { "C", 0 } });
            list.setListIndex(1);
            // The shortcut route sends its keys to the list widget, and these steps make B the row
            // they act on.
            list.setFocus();
            switch (way) {
            case Way::Menu: {
                fw::MenuItem* item = app.menuBar()->lookup(c.menuItem);
                ASSERT_NE(item, nullptr);
                // Triggering the action directly runs the command without opening the menu.
                item->action()->trigger();
                break;
            }
            case Way::Shortcut:
                QTest::keyClick(ListWidget(), c.key, c.modifiers);
                break;
            case Way::Toolbar: {
                fw::ToolButton* button = nullptr;
                // The scan covers every toolbar item, and if two share a name the last one wins.
                // widgetForAction then gives the button widget that the mouse click needs.
                for (int i = 0; i < window.MainToolbarHandler.count(); ++i)
                    if (window.MainToolbarHandler.item(i)->name() == c.toolButton)
                        button = window.MainToolbarHandler.item(i);
                ASSERT_NE(button, nullptr);
                QWidget* widget = window.MainToolbarHandler.widget()->widgetForAction(button->action());
                ASSERT_NE(widget, nullptr);
                QTest::mouseClick(widget, Qt::LeftButton);
                break;
            }
            }
            EXPECT_EQ(Names(), c.after.names);
            EXPECT_EQ(Depths(), c.after.depths);
            EXPECT_EQ(list.listIndex(), c.after.selected);
        }
    }
}

TEST_F(Wiring, ReturnOnTheListEditsTheSelectedName)
{
    Load({ { "A", 0 }, { "B", 0 } });
    list.setListIndex(1);
    list.setFocus();
    // With the list focused, Return opens an editor on the selected row's name instead of
    // inserting a row.
    QTest::keyClick(ListWidget(), Qt::Key_Return);
    ASSERT_TRUE(list.isEditing());
    QWidget* editor = FocusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Bee");
    QTest::keyClick(editor, Qt::Key_Backspace); // a character, not the task
    QTest::keyClick(editor, Qt::Key_Return);    // commits, and opens no new editor
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "Be" }));
    // Once the edit is committed the focus goes back to the list, so later keys reach the list
    // again.
    EXPECT_TRUE(list.hasFocus());
}

TEST_F(Wiring, ClickingIntoTheNotesWhileEditingKeepsTheFocusThere)
{
    Load({ { "A", 0 }, { "B", 0 } });
    list.setListIndex(1);
    list.setFocus();
    QTest::keyClick(ListWidget(), Qt::Key_Return);
    ASSERT_TRUE(list.isEditing());
    QWidget* editor = FocusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Bee");
    // Notes that hand their focus to a proxy widget are clicked through that proxy, the one that
    // really takes input.
    QTest::mouseClick(NotesWidget()->focusProxy() ? NotesWidget()->focusProxy() : NotesWidget(),
        Qt::LeftButton);
    // Processing events lets the focus change finish, which commits "Bee" before the checks run.
    QApplication::processEvents();
    EXPECT_FALSE(list.isEditing());
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "Bee" }));
    ASSERT_EQ(window.focusControl(), &window.NotesArea);
    QTest::keyClicks(FocusWidget(), "note");
    // The typed text shows that keys now reach the notes and not the list or the editor.
    QTest::keyClick(FocusWidget(), Qt::Key_Backspace); // a character, not the task
    EXPECT_EQ(window.NotesArea.text(), "not");
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "Bee" }));
}

TEST_F(Wiring, ReturnAndBackspaceInTheNotesAreaEditText)
{
    Load({ { "A", 0 }, { "B", 0 } });
    list.setListIndex(1);
    window.NotesArea.setFocus();
    QTest::keyClicks(NotesWidget(), "xy");
    QTest::keyClick(NotesWidget(), Qt::Key_Return);
    QTest::keyClicks(NotesWidget(), "z");
    QTest::keyClick(NotesWidget(), Qt::Key_Backspace);
    // "z" is typed and then erased, so what stays is "xy" plus the newline from Return.
    EXPECT_EQ(window.NotesArea.text(), "xy\n");
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "B" }));
    EXPECT_FALSE(list.isEditing());
}

TEST_F(Wiring, ClipboardShortcutsOnTheList)
{
    Load({ { "A", 0 }, { "B", 1 } });
    list.setListIndex(1);
    list.setFocus();
    QTest::keyClick(ListWidget(), Qt::Key_C, Qt::ControlModifier);
    // The clipboard holds the very task object at row 1, as the pointer comparison shows, not a
    // separate copy.
    EXPECT_EQ(app.ClipboardTask.get(), &TaskOf(1));
    // With row 1 selected, the paste puts the new row after it at the same depth 1.
    QTest::keyClick(ListWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "B", "B" }));
    EXPECT_EQ(Depths(), (std::vector<int> { 0, 1, 1 }));
    QTest::keyClick(ListWidget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Names(), (std::vector<std::string> { "A", "B" }));
    EXPECT_TRUE(app.FileModified);
}

// A command that reaches the list while a name is being typed keeps what was typed, on the
// task it was typed for.
TEST_F(Wiring, CommandsWhileEditingKeepTheTypedText)
{
    struct Case {
        char const* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        char const* toolButton;
        std::vector<std::string> names;
    };
    Case const cases[] = {
        { "up", Qt::Key_Up, Qt::ControlModifier, "ToolUp", { "Typed", "A", "C" } },
        { "down", Qt::Key_Down, Qt::ControlModifier, "ToolDown", { "A", "C", "Typed" } },
        { "insert", Qt::Key_Return, Qt::ControlModifier, "ToolAddItem", { "A", "Typed", "", "C" } },
        { "indent", Qt::Key_unknown, Qt::NoModifier, "ToolRight", { "A", "Typed", "C" } }, // Ctrl+Right moves by words
    };
    for (Case const& c : cases) {
        for (bool byButton : { false, true }) {
            SCOPED_TRACE(testing::Message() << c.what << (byButton ? " by button" : " by key"));
            if (!byButton && c.key == Qt::Key_unknown)
                continue;
            list.deleteAllRows();
            Load({ { "A", 0 }, { "B", 0 }, { "C", 0 } });
            list.setListIndex(1);
            // This opens the name editor on row 1 directly, with no Return keypress.
            list.editCell(1, 0);
            QWidget* editor = FocusWidget();
            ASSERT_TRUE(list.isEditing());
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, "Typed");
            if (byButton) {
                fw::ToolButton* button = nullptr;
                for (int i = 0; i < window.MainToolbarHandler.count(); ++i)
                    if (window.MainToolbarHandler.item(i)->name() == c.toolButton)
                        button = window.MainToolbarHandler.item(i);
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(window.MainToolbarHandler.widget()->widgetForAction(button->action()), Qt::LeftButton);
            } else {
                QTest::keyClick(editor, c.key, c.modifiers);
            }
            // Queued events must run so the commit and the command both finish before the names
            // are checked.
            QApplication::processEvents();
            // "Typed" stays on the task it was typed for, wherever the command moves that task,
            // for example to index 0 for up.
            EXPECT_EQ(Names(), c.names);
            EXPECT_FALSE(list.isEditing());
        }
    }
}
