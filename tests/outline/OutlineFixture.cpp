/*
 * Implements the outline test fixture: one application, started on first use by TheApp, which
 * every OutlineTest binds to by reference along with its main window and task list. SetUp shows
 * and activates the window and makes the notes area visible. It then empties the list, the notes,
 * the task clipboard and the modified flag, so each test begins from the same state. The helpers
 * drive the list through its own widgets and events, as keyboard, mouse and drag input would
 * arrive, and read tasks back through the row tags that Load attaches.
 */
#include "OutlineFixture.h"
#include "app/StartUp.h"
#include "support/TempDir.h"
#include "framework/ui/MenuItem.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTableView>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {

// The application object exists once per program, so the window is shared by all tests.
// It is built the way main() builds it, with its data folder in a temporary place.
App& TheApp()
{
    // A function-local static runs the start-up steps exactly once, on the first fixture
    // constructed; every later call goes straight to AppInstance().
    static bool const started = [] {
        // Created before InitApplication so that every start-up step after it runs with the
        // temporary home in place.
        new test::ScopedXdgHome; // kept for the whole run
        InitApplication();
        AppInstance().Event_Open();
        OpenDefaultWindow();
        return true;
    }();
    (void)started;
    return AppInstance();
}

} // namespace

// The initialiser list calls TheApp first, so the main window and its list exist when window and
// list bind to them; the header declares app, window and list in that order, which keeps this
// sequence.
OutlineTest::OutlineTest()
    : app(TheApp())
    , window(MainWindowInstance())
    , list(window.Listbox1)
{
}

void OutlineTest::SetUp()
{
    QWidget* top = window.widget();
    top->show();
    top->activateWindow();
    // Key clicks and focus checks in the tests rely on an active window, so the test stops here if
    // it never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    if (!window.NotesArea.visible())
        app.ViewShowNotes();
    // The application outlives each test, so everything a previous test left behind is cleared
    // here.
    list.deleteAllRows();
    window.NotesArea.setText("");
    app.ClipboardTask.reset();
    app.FileModified = false;
    list.setFocus();
}

void OutlineTest::Load(std::vector<RowSpec> const& rows)
{
    for (RowSpec const& spec : rows) {
        auto task = std::make_shared<Task>();
        task->TaskName = spec.name;
        task->Depth = spec.depth;
        task->HoursEstimated = spec.estimated;
        task->HoursRemaining = spec.remaining;
        task->HoursCompleted = spec.completed;
        task->Notes = spec.notes;
        list.addRow();
        // The task is set as the row's tag before RefreshRowDisplay, which reads the row through
        // it; hours are summed once after all rows, so parents get their sums.
        list.setRowTag(list.lastIndex(), task);
        app.RefreshRowDisplay(list.lastIndex());
    }
    app.SumTheHours();
}

// Reads the task back from the row's tag, where Load and the application's commands put it.
Task& OutlineTest::TaskOf(int row) const { return *static_cast<Task*>(list.rowTag(row).get()); }

std::vector<std::string> OutlineTest::Names() const
{
    std::vector<std::string> names;
    for (int row = 0; row < list.listCount(); ++row)
        names.push_back(TaskOf(row).TaskName);
    return names;
}

std::vector<int> OutlineTest::Depths() const
{
    std::vector<int> depths;
    for (int row = 0; row < list.listCount(); ++row)
        depths.push_back(TaskOf(row).Depth);
    return depths;
}

void OutlineTest::TypeIntoCell(int row, int column, std::string const& text)
{
    list.editCell(row, column);
    QWidget* editor = FocusWidget();
    ASSERT_NE(editor, nullptr);
    // Ctrl+A selects what the editor already holds, so the typed text replaces it rather than
    // being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromStdString(text));
    QTest::keyClick(editor, Qt::Key_Return);
}

bool OutlineTest::DragRow(int from, int over, bool lowerHalf)
{
    // Each step that cannot go on returns false instead of failing, so the caller decides what to
    // assert.
    auto* view = qobject_cast<QTableView*>(list.widget());
    if (!view)
        return false;
    list.setListIndex(from);
    QAbstractItemModel* model = view->model();
    view->scrollTo(model->index(over, 0));
    QApplication::processEvents();
    // The model builds the drag data from the source row, as a real drag would; the unique_ptr
    // frees it after all three events have used it.
    std::unique_ptr<QMimeData> mime(model->mimeData({ model->index(from, 0) }));
    if (!mime)
        return false;
    QRect const rect = view->visualRect(model->index(over, 0));
    // A quarter of the row height off the centre: for a 20-pixel row, 5 pixels down for the lower
    // half or 5 up for the upper half.
    QPoint const at = rect.center() + QPoint(0, lowerHalf ? rect.height() / 4 : -rect.height() / 4);
    QWidget* viewport = view->viewport();
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

QLineEdit* OutlineTest::DoubleClickCell(int row, int column)
{
    auto* view = qobject_cast<QAbstractItemView*>(ListWidget());
    if (!view)
        return nullptr;
    QApplication::processEvents(); // The list shows new rows once control returns to the loop.
    QModelIndex const index = view->model()->index(row, column);
    view->scrollTo(index);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // Null when the double-click opened no editor or the focused widget is not a line edit.
    return list.isEditing() ? qobject_cast<QLineEdit*>(FocusWidget()) : nullptr;
}

void OutlineTest::ChooseFromMenu(char const* name)
{
    fw::MenuItem* item = app.menuBar()->lookup(name);
    ASSERT_NE(item, nullptr);
    // Triggers the action directly, so no menu opens; the test fails if no item has that name.
    item->action()->trigger();
}

QWidget* OutlineTest::FocusWidget() const { return QApplication::focusWidget(); }
QWidget* OutlineTest::ListWidget() const { return list.widget(); }
QWidget* OutlineTest::NotesWidget() const { return window.NotesArea.widget(); }
