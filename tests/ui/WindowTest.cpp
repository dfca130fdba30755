/*
 * Exercises a framework layer over Qt widgets: window layout and content-area sizing, the order of
 * open, resize and close events, menu trees mirrored into Qt menus, shortcut parsing and dispatch
 * by focus, text areas, canvases, toolbars, modal buttons and the file and message services. The
 * anonymous-namespace helpers let tests compare geometries as one printable value, put a window on
 * screen and wait until it is active, and build named menu items. Tests that send real key or
 * mouse input first call showActive. Tests of blocking calls such as showModal, openFileDialog and
 * messageBox queue their checks with QTimer::singleShot(0) so they run inside the call's own event
 * loop and end it.
 */
#include "framework/files/FileTypes.h"
#include "framework/ui/Application.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Label.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/Picture.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Services.h"
#include "framework/ui/TextArea.h"
#include "framework/ui/Toolbar.h"
#include "framework/ui/Window.h"
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMainWindow>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Aggregate of a control's four geometry numbers, so one EXPECT_EQ checks all of them; the
// defaulted == compares them member by member.
struct Rect {
    int left, top, width, height;
    friend bool operator==(Rect const&, Rect const&) = default;
};

// Reads the control's current position and size, which the layout tests compare before and after
// resizing the window.
Rect geometryOf(fw::Control const& c)
{
    return {c.left(), c.top(), c.width(), c.height()};
}

// Lets gtest print a failing Rect readably, for example "10,20 100x50".
std::ostream& operator<<(std::ostream& out, Rect const& r)
{
    return out << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

// The window is opened before widget() is used. A failed activation wait records a fatal failure,
// but the ASSERT only returns from this helper, not from the calling test.
void showActive(fw::Window& window)
{
    window.open();
    window.widget()->show();
    window.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.widget()));
}

// With the default empty shortcut the item gets no key sequence, as the {"", QKeySequence()}
// shortcut case expects.
std::shared_ptr<fw::MenuItem> makeItem(std::string const& name, std::string const& text,
                                       std::string const& shortcut = {})
{
    auto item = std::make_shared<fw::MenuItem>();
    item->setName(name);
    item->setText(text);
    item->setKeyboardShortcut(shortcut);
    return item;
}

} // namespace

TEST(WindowLayout, LocksCarryControlsWhenTheWindowResizes)
{
    struct Case {
        bool left, top, right, bottom;
        Rect expected; // After the window grows from 400x300 to 500x360.
    };
    // The window grows by 100 wide and 60 tall. A control locked only on the right keeps its 290
    // px gap to the right edge (400-10-100), so left becomes 500-290-100 = 110. Locked left and
    // right, the width takes the whole 100: 200. Locked top and bottom, the height grows by 60 to
    // 110. Locked only at the bottom, top moves from 20 to 80.
    Case const cases[] = {
        {true, true, false, false, {10, 20, 100, 50}},
        {true, true, true, false, {10, 20, 200, 50}},
        {false, true, true, false, {110, 20, 100, 50}},
        {true, true, false, true, {10, 20, 100, 110}},
        {true, false, false, true, {10, 80, 100, 50}},
        {true, true, true, true, {10, 20, 200, 110}},
    };
    // Each case builds a fresh window and label, so locks and distances from one case cannot carry
    // into the next.
    for (Case const& c : cases) {
        fw::Window window;
        window.setWidth(400);
        window.setHeight(300);
        fw::Label label;
        label.setGeometry(10, 20, 100, 50);
        // The locks are set, and the label is added, while the window is still 400x300. The
        // distances the test expects are therefore the ones at that size.
        label.setLocks(c.left, c.top, c.right, c.bottom);
        window.addControl(label, "Label1");
        window.setWidth(500);
        window.setHeight(360);
        // The four lock flags are streamed so a failure names the case.
        EXPECT_EQ(geometryOf(label), c.expected) << c.left << c.top << c.right << c.bottom;
        // Shrinking back restores the design geometry: the distances were kept, not rescaled.
        window.setWidth(400);
        window.setHeight(300);
        EXPECT_EQ(geometryOf(label), (Rect{10, 20, 100, 50}));
    }
}

TEST(WindowLayout, ControlPlacedByCodeKeepsItsNewDistances)
{
    fw::Window window;
    window.setWidth(640);
    window.setHeight(480);
    fw::Label status;
    status.setGeometry(0, 460, 640, 20);
    status.setLocks(true, false, true, true);
    window.addControl(status, "StatusBar");
    status.setHeight(40); // Now 20 px past the bottom edge; that distance is kept.
    // The status bar now ends at 480, 20 px past the 480 edge. Locked to the bottom and not the
    // top, it keeps that overhang when the window grows to 500: top 500+20-40 = 480, height 40.
    window.setHeight(500);
    EXPECT_EQ(geometryOf(status), (Rect{0, 480, 640, 40}));
    window.open();
    window.show();
    // Resizing the Qt widget directly, as a user would, must update the framework's width. It must
    // also stretch the left-and-right-locked status bar: 640+60 = 700.
    window.widget()->resize(window.widget()->width() + 60, window.widget()->height());
    EXPECT_EQ(window.width(), 700);
    EXPECT_EQ(status.width(), 700);
    window.hide();
}

TEST(WindowLayout, ContentAreaSizeIsExactWithMenuBarAndToolbar)
{
    fw::Window window;
    auto bar = std::make_shared<fw::MenuItem>();
    auto file = makeItem("FileMenu", "&File");
    bar->append(file);
    file->append(makeItem("FileNew", "New", "Cmd+N"));
    window.setMenuBar(bar.get());
    fw::Toolbar toolbar;
    auto button = std::make_shared<fw::ToolButton>();
    button->setCaption("Notes");
    toolbar.append(button);
    window.setToolbar(toolbar);

    // Width and height measure the content area only, before and after open creates the Qt window.
    window.setWidth(640);
    window.setHeight(480);
    EXPECT_EQ(window.width(), 640);
    EXPECT_EQ(window.height(), 480);
    window.open();
    EXPECT_EQ(window.width(), 640);
    EXPECT_EQ(window.height(), 480);
    int const outerHeight = window.widget()->height();
    EXPECT_GT(outerHeight, 480); // Menu bar and toolbar lie outside the content area.

    // Hiding the toolbar keeps the window's size and gives its room to the content area;
    // showing it takes the room back.
    int const toolbarHeight = toolbar.widget()->height();
    toolbar.setVisible(false);
    EXPECT_FALSE(toolbar.visible());
    EXPECT_EQ(window.widget()->height(), outerHeight);
    EXPECT_EQ(window.height(), 480 + toolbarHeight);
    toolbar.setVisible(true);
    EXPECT_EQ(window.widget()->height(), outerHeight);
    EXPECT_EQ(window.height(), 480);

    // The minimum size clamps later requests: asking for a width of 100 gives 540. Sizes above the
    // minimum, such as 700x250, are taken exactly.
    window.setMinimumSize(540, 200);
    window.setWidth(100);
    EXPECT_EQ(window.width(), 540);
    window.setWidth(700);
    window.setHeight(250);
    EXPECT_EQ(window.width(), 700);
    EXPECT_EQ(window.height(), 250);
    window.hide();
}

TEST(WindowEvents, ControlsOpenBeforeTheWindowAndOnlyOnce)
{
    fw::Window window;
    // Opening must not show a window that was made invisible first.
    window.setVisible(false);
    fw::Label a, b;
    fw::Toolbar toolbar;
    window.addControl(a, "A");
    window.addControl(b, "B");
    window.setToolbar(toolbar);
    std::string order;
    a.onOpen = [&] { order += "a"; };
    b.onOpen = [&] { order += "b"; };
    toolbar.onOpen = [&] { order += "t"; };
    window.onOpen = [&] { order += "w"; };
    window.open();
    window.open();
    // Controls open in the order they were added, then the toolbar, then the window itself. The
    // second open() adds nothing.
    EXPECT_EQ(order, "abtw");
    EXPECT_FALSE(window.visible());
    EXPECT_EQ(window.controlByName("B"), &b);
    // An unknown name gives nullptr rather than failing.
    EXPECT_EQ(window.controlByName("C"), nullptr);
}

TEST(WindowEvents, ResizingHandlerMaySetTheWidthBackWithoutRecursion)
{
    fw::Window window;
    window.setWidth(700);
    window.setHeight(300);
    int calls = 0;
    // The handler calls setWidth from inside the resize notification. The bound of two calls below
    // means that resetting the width may raise the handler at most once more, not recursively.
    window.onResizing = [&] {
        ++calls;
        if (window.width() < 600)
            window.setWidth(600);
    };
    window.open();
    QWidget* top = window.widget();
    // 700-200 gives 500, below 600, so the handler sets the width back to 600.
    top->resize(top->width() - 200, top->height()); // As the person dragging the edge would.
    EXPECT_EQ(window.width(), 600);
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 2);
    window.hide();
}

// Without a window manager (or with one that ignores size hints) the system may make the
// window smaller than the minimum its layout holds the content area to. A handler that sets
// the size back must still get the size it asks for.
TEST(WindowEvents, ResizingBelowTheMinimumBySystemCanBeSetBack)
{
    fw::Window window;
    auto menuBar = std::make_shared<fw::MenuItem>();
    menuBar->append(makeItem("FileMenu", "File"));
    window.setMenuBar(menuBar.get());
    window.setWidth(700);
    window.setHeight(300);
    // The minimum width of 540 is above the 400 that the native window is forced to next.
    window.setMinimumSize(540, 200);
    window.onResizing = [&] {
        if (window.width() < 600)
            window.setWidth(600);
    };
    showActive(window);
    // Resizing the native QWindow handle rather than the QWidget stands for a size imposed by the
    // system.
    QWindow* handle = window.widget()->windowHandle();
    ASSERT_NE(handle, nullptr);
    handle->resize(400, handle->height());
    // Several passes let the resize reach the widget and the handler's correction be applied.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(window.width(), 600);
    EXPECT_EQ(window.widget()->width(), 600);
    window.hide();
}

TEST(WindowEvents, CloseButtonAsksCancelCloseAndQuitGoesThroughTheApplication)
{
    fw::Application app;
    fw::Window main, other;
    other.open();
    main.setQuitOnClose(true);
    bool keepOpen = true;
    int closes = 0;
    int appAsks = 0;
    // Both handlers read the same flag, so one switch lets the later close go through.
    other.onCancelClose = [&] { return keepOpen; };
    other.onClose = [&] { ++closes; };
    app.onCancelClose = [&] { ++appAsks; return keepOpen; };
    main.open();

    // close() returns false and leaves the window open when onCancelClose returns true.
    EXPECT_FALSE(other.close());
    EXPECT_TRUE(other.visible());
    // Main quits on close, so its close button asks the application's onCancelClose once. While
    // that returns true, nothing closes and the application is not quitting.
    main.widget()->close(); // The close button.
    EXPECT_EQ(appAsks, 1);
    EXPECT_TRUE(main.visible());
    EXPECT_FALSE(app.isQuitting());

    keepOpen = false;
    main.widget()->close();
    // Once quitting is allowed, every window is closed. The counter only watches other, whose
    // onClose runs once: its earlier cancelled close() did not count.
    EXPECT_TRUE(app.isQuitting());
    EXPECT_TRUE(main.closed());
    EXPECT_TRUE(other.closed());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(main.visible());
}

TEST(Menus, TreeOperationsAndLookup)
{
    auto bar = std::make_shared<fw::MenuItem>();
    auto file = makeItem("FileMenu", "&File");
    auto edit = makeItem("EditMenu", "&Edit");
    bar->append(file);
    bar->append(edit);
    file->append(makeItem("FileNew", "New", "Cmd+N"));
    file->append(makeItem("FileSave", "Save", "Cmd+S"));
    auto recent = makeItem("FileOpenRecent", "Open Recent");
    // insert(1, …) puts Open Recent between New and Save. The separator then goes to index 2,
    // giving New, Open Recent, separator, Save.
    file->insert(1, recent);
    recent->append(makeItem("", "/tmp/a.larkspan"));
    auto separator = std::make_shared<fw::MenuItem>();
    // An item whose text is "-" is the separator.
    separator->setText("-");
    file->insert(2, separator);

    fw::Window window;
    window.setMenuBar(bar.get());

    ASSERT_EQ(file->count(), 4);
    EXPECT_EQ(file->item(0)->name(), "FileNew");
    EXPECT_EQ(file->item(1), recent.get());
    EXPECT_TRUE(file->item(2)->isSeparator());
    EXPECT_EQ(file->item(3)->name(), "FileSave");
    // child() searches only direct children, while lookup() also searches the levels below.
    EXPECT_EQ(bar->child("FileMenu"), file.get());
    EXPECT_EQ(bar->child("FileSave"), nullptr); // Not a direct child of the bar.
    EXPECT_EQ(bar->lookup("FileSave"), file->item(3));
    EXPECT_EQ(bar->lookup("Nothing"), nullptr);
    EXPECT_EQ(recent->parent(), file.get());

    // The window's Qt menus show the same items in the same order, and follow changes.
    QMenuBar* menuBar = static_cast<QMainWindow*>(window.widget())->menuBar();
    // The Qt menu bar was built from the tree when setMenuBar ran. Open Recent, which has a child,
    // becomes a submenu.
    ASSERT_EQ(menuBar->actions().size(), 2);
    EXPECT_EQ(menuBar->actions().at(0)->text(), "&File");
    QMenu* fileMenu = menuBar->actions().at(0)->menu();
    ASSERT_NE(fileMenu, nullptr);
    ASSERT_EQ(fileMenu->actions().size(), 4);
    EXPECT_TRUE(fileMenu->actions().at(2)->isSeparator());
    EXPECT_NE(fileMenu->actions().at(1)->menu(), nullptr);

    // Changes made after setMenuBar reach the Qt menus: removing, retitling and inserting at the
    // bar level.
    file->remove(2);
    EXPECT_EQ(file->count(), 3);
    EXPECT_EQ(fileMenu->actions().size(), 3);
    file->item(0)->setText("Neu");
    EXPECT_EQ(fileMenu->actions().at(0)->text(), "Neu");
    bar->insert(0, makeItem("AppMenu", "App"));
    EXPECT_EQ(menuBar->actions().size(), 3);
    EXPECT_EQ(menuBar->actions().at(0)->text(), "App");
    ASSERT_NE(menuBar->actions().at(0)->menu(), nullptr);
    bar->remove(0);
    EXPECT_EQ(menuBar->actions().at(0)->text(), "&File");
}

TEST(Menus, ShortcutNotationMapsToQtKeys)
{
    struct Case {
        char const* notation;
        // Qt::CTRL is the key Qt maps to Command on macOS, so "Cmd" is expected to map to it, and
        // "Option" to ALT.
        QKeySequence expected;
    };
    Case const cases[] = {
        {"Cmd+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Cmd+Shift+S", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Cmd+Option+T", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T)},
        {"Cmd++", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"Cmd+-", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"Cmd+0", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"Return", QKeySequence(Qt::Key_Return)},
        {"Cmd+Return", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"Backspace", QKeySequence(Qt::Key_Backspace)},
        {"Cmd+Left", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"Cmd+Right", QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {"Cmd+Up", QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {"Cmd+Down", QKeySequence(Qt::CTRL | Qt::Key_Down)},
        {"", QKeySequence()},
        {"Cmd+Nonsense", QKeySequence()},
    };
    for (Case const& c : cases) {
        auto item = makeItem("X", "X", c.notation);
        EXPECT_EQ(item->action()->shortcut(), c.expected) << c.notation;
        EXPECT_EQ(item->keyboardShortcut(), c.notation);
    }
}

class MenuDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = std::make_shared<fw::MenuItem>();
        auto edit = makeItem("EditMenu", "&Edit");
        bar->append(edit);
        edit->append(makeItem("EditCopySpecial", "&Copy", "Cmd+C"));
        // The hidden item shares Cmd+C with EditCopySpecial, so the dispatch tests can check that
        // only the visible one fires.
        auto hidden = makeItem("EditCopy", "Untitled", "Cmd+C");
        hidden->setVisible(false);
        edit->append(hidden);
        edit->append(makeItem("EditItem", "Edit Item", "Return"));
        edit->append(makeItem("EditDelete", "Delete Item", "Backspace"));
        edit->append(makeItem("EditIndent", "Indent", "Cmd+Right"));
        edit->append(makeItem("EditInsert", "Insert Item", "Cmd+Return"));
        // Each handler is registered with the application under the item's name and records that
        // name in calls.
        for (char const* name : {"EditCopySpecial", "EditCopy", "EditItem", "EditDelete", "EditIndent", "EditInsert"})
            app.addMenuHandler(name, [this, name] { calls.push_back(name); return true; });
        window.setMenuBar(bar.get());
        notes.setGeometry(0, 0, 200, 100);
        window.addControl(notes, "NotesArea");
        plain.setGeometry(200, 0, 100, 100);
        window.addControl(plain, "Canvas");
        // Gives the canvas keyboard focus, so it stands for a focused control that takes no text
        // input.
        plain.widget()->setFocusPolicy(Qt::StrongFocus);
    }

    // Declared before window, so the application is constructed first and destroyed last.
    fw::Application app;
    std::shared_ptr<fw::MenuItem> bar;
    fw::Window window;
    fw::TextArea notes;
    fw::Canvas plain;
    // Names of the application handlers that ran, in order.
    std::vector<std::string> calls;
};

TEST_F(MenuDispatch, TriggerCallsTheItemsOwnHandlerElseTheApplications)
{
    // With no handler of its own, trigger() falls back to the application handler registered under
    // the item's name.
    EXPECT_TRUE(bar->lookup("EditIndent")->trigger());
    EXPECT_EQ(calls, std::vector<std::string>{"EditIndent"});
    fw::MenuItem* item = bar->lookup("EditItem");
    int own = 0;
    // The item's own onAction receives the item itself and takes precedence: the application
    // handler is not called, and calls stays at one entry.
    item->onAction = [&](fw::MenuItem& self) { ++own; return &self == item; };
    EXPECT_TRUE(item->trigger());
    EXPECT_EQ(own, 1);
    EXPECT_EQ(calls.size(), 1u);
    auto unbound = makeItem("Unbound", "Unbound");
    // With no handler on the item or in the application, trigger() returns false.
    EXPECT_FALSE(unbound->trigger());
}

TEST_F(MenuDispatch, ShortcutsReachTheVisibleItemOnly)
{
    showActive(window);
    plain.setFocus();
    QTest::keyClick(window.widget(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(window.widget(), Qt::Key_Right, Qt::ControlModifier);
    // Cmd+C reaches only the visible EditCopySpecial, and Cmd+Right reaches EditIndent.
    EXPECT_EQ(calls, (std::vector<std::string>{"EditCopySpecial", "EditIndent"}));
    window.hide();
}

TEST_F(MenuDispatch, PlainKeyShortcutsStayWithTextInputs)
{
    showActive(window);
    plain.setFocus();
    // With the canvas focused, plain Return and Backspace go to the menu items that claim them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(calls, (std::vector<std::string>{"EditItem", "EditDelete"}));

    calls.clear();
    notes.setFocus();
    ASSERT_TRUE(notes.hasFocus());
    EXPECT_EQ(window.focusControl(), &notes);
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_TRUE(calls.empty());
    // In the text area the same keys edit the text: "ab", a line end, then two backspaces remove
    // the line end and b, leaving "a". No menu handler runs.
    EXPECT_EQ(notes.text(), "a");
    // A cell editor is a bare line edit; Return must commit its text, not start an edit.
    auto* cellEditor = new QLineEdit(window.contentArea());
    cellEditor->show();
    cellEditor->setFocus();
    ASSERT_TRUE(cellEditor->hasFocus());
    int commits = 0;
    QObject::connect(cellEditor, &QLineEdit::returnPressed, [&] { ++commits; });
    QTest::keyClick(cellEditor, Qt::Key_Return);
    QTest::keyClick(cellEditor, Qt::Key_Backspace);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(commits, 1);
    notes.setFocus();

    // Shortcuts with Ctrl that the text field has no use for still reach the menu.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(calls, std::vector<std::string>{"EditInsert"});
    EXPECT_EQ(notes.text(), "a");
    window.hide();
}

TEST(TextAreaTest, ProgramChangesRaiseNoTextChangeButTypingDoes)
{
    fw::Window window;
    fw::TextArea area;
    area.setGeometry(0, 0, 200, 100);
    window.addControl(area, "NotesArea");
    int changes = 0;
    area.onTextChange = [&] { ++changes; };
    // Text, size and font set by code raise no onTextChange.
    area.setText("Notes");
    area.setTextSize(18);
    area.setTextFont("Office Code Pro");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(area.text(), "Notes");
    EXPECT_DOUBLE_EQ(area.textSize(), 18);

    showActive(window);
    area.setFocus();
    // Puts the caret after "Notes" with nothing selected, so typing appends. Each key typed raises
    // one change.
    area.setSelection(5, 0);
    QTest::keyClick(area.widget(), Qt::Key_X);
    EXPECT_EQ(changes, 1);
    QTest::keyClick(area.widget(), Qt::Key_Y);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(area.text(), "Notesxy");
    window.hide();
}

TEST(TextAreaTest, SelectionCountsCharactersNotUtf16Units)
{
    fw::TextArea area;
    // Seven characters, though the emoji takes two UTF-16 units in Qt.
    area.setText("a\xF0\x9F\x98\x80" "b\xC3\xA9" "c\nd"); // a, emoji, b, é, c, line end, d
    // Start 1, length 3 selects the emoji, b and é. In UTF-16 units that would be four units,
    // which is why the test checks the Qt cursor's selected text.
    area.setSelection(1, 3);
    EXPECT_EQ(area.selStart(), 1);
    EXPECT_EQ(area.selLength(), 3);
    QTextCursor cursor = static_cast<QPlainTextEdit*>(area.widget())->textCursor();
    EXPECT_EQ(cursor.selectedText(), QString::fromUtf8("\xF0\x9F\x98\x80" "b\xC3\xA9"));
    // Index 6 is d, the last character.
    area.setSelection(6, 1);
    EXPECT_EQ(area.selStart(), 6);
    EXPECT_EQ(area.selLength(), 1);
    // A start past the end clamps to 7, the character count, with length 0.
    area.setSelection(100, 5);
    EXPECT_EQ(area.selStart(), 7);
    EXPECT_EQ(area.selLength(), 0);
}

TEST(TextAreaTest, KeyDownMayConsumeKeys)
{
    fw::TextArea area;
    std::vector<std::string> keys;
    area.onKeyDown = [&](std::string const& key) {
        keys.push_back(key);
        // Returning true consumes the key. Here that is "|" and the code that keypad Enter is
        // reported as.
        return key == "|" || key == "\x03";
    };
    QTest::keyClicks(area.widget(), "a|b");
    // Keypad Enter is reported as "\x03" and consumed. Plain Return is reported as "\r" and
    // inserts a line end, giving "ab\n".
    QTest::keyClick(area.widget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(area.widget(), Qt::Key_Return);
    EXPECT_EQ(area.text(), "ab\n");
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "|", "b", "\x03", "\r"}));
}

TEST(CanvasTest, MouseHooksFollowTheClaimedPress)
{
    fw::Window window;
    fw::Canvas canvas;
    canvas.setGeometry(10, 10, 100, 100);
    window.addControl(canvas, "Splitter1");
    std::vector<std::string> events;
    bool claim = false;
    canvas.onMouseDown = [&](int x, int y) {
        events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        // The return value claims the press. Only a claimed press is followed by drag and up
        // events.
        return claim;
    };
    canvas.onMouseDrag = [&](int x, int y) { events.push_back("drag " + std::to_string(x) + "," + std::to_string(y)); };
    canvas.onMouseUp = [&](int x, int y) { events.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };
    canvas.onDoubleClick = [&](int x, int y) { events.push_back("double " + std::to_string(x) + "," + std::to_string(y)); };
    showActive(window);
    QWidget* w = canvas.widget();

    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 6));
    // Coordinates are local to the canvas, not to the window.
    EXPECT_EQ(events, std::vector<std::string>{"down 5,6"}); // Not claimed: no release.

    events.clear();
    claim = true;
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 6));
    // Built by hand so that the move carries the held left button and counts as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 7), w->mapToGlobal(QPointF(20, 7)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(20, 7));
    EXPECT_EQ(events, (std::vector<std::string>{"down 5,6", "drag 20,7", "up 20,7"}));

    events.clear();
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(3, 4));
    ASSERT_FALSE(events.empty());
    // A double click also delivers presses and releases, so the test only requires that the double
    // event is among them.
    EXPECT_NE(std::find(events.begin(), events.end(), "double 3,4"), events.end());
    window.hide();
}

TEST(ToolbarTest, ToggleButtonFlipsAndReportsClicks)
{
    fw::Window window;
    fw::Toolbar toolbar;
    auto notes = std::make_shared<fw::ToolButton>();
    notes->setName("ToolNotes");
    notes->setCaption("Notes");
    // A toggle button is checkable and keeps a pushed state. The flexible space below gets no
    // action at all.
    notes->setStyle(fw::ToolButton::Style::Toggle);
    auto flexible = std::make_shared<fw::ToolButton>();
    flexible->setStyle(fw::ToolButton::Style::FlexibleSpace);
    auto add = std::make_shared<fw::ToolButton>();
    add->setName("ToolAdd");
    add->setCaption("Add");
    toolbar.append(notes);
    toolbar.append(flexible);
    toolbar.append(add);
    std::vector<std::string> clicks;
    toolbar.onAction = [&](fw::ToolButton& b) { clicks.push_back(b.name() + (b.pushed() ? "+" : "-")); };
    window.setToolbar(toolbar);
    showActive(window);
    EXPECT_EQ(flexible->action(), nullptr);
    EXPECT_EQ(toolbar.count(), 3);

    // setPushed from code changes the checked state without calling onAction.
    notes->setPushed(true); // From code: no action.
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(notes->action()->isChecked());

    auto* notesButton = qobject_cast<QToolButton*>(toolbar.widget()->widgetForAction(notes->action()));
    ASSERT_NE(notesButton, nullptr);
    EXPECT_EQ(notesButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // A click flips the pushed state from true to false, and onAction sees the new state:
    // "ToolNotes-". The plain Add button reports "-".
    QTest::mouseClick(notesButton, Qt::LeftButton);
    EXPECT_FALSE(notes->pushed());
    QTest::mouseClick(toolbar.widget()->widgetForAction(add->action()), Qt::LeftButton);
    EXPECT_EQ(clicks, (std::vector<std::string>{"ToolNotes-", "ToolAdd-"}));
    window.hide();
}

TEST(PushButtonTest, ReturnAndEscapePressDefaultAndCancelInAModalWindow)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // A fresh parent and dialog for each key keep each run's default and cancel buttons apart.
        fw::Window parent;
        parent.open();
        fw::Window dialog;
        fw::PushButton save, cancel;
        save.setCaption("Save");
        save.setDefault(true);
        cancel.setCaption("Cancel");
        cancel.setCancel(true);
        save.setGeometry(10, 10, 80, 24);
        cancel.setGeometry(100, 10, 80, 24);
        dialog.addControl(save, "Save");
        dialog.addControl(cancel, "Cancel");
        std::string pressed;
        save.onAction = [&] { pressed = "save"; dialog.hide(); };
        cancel.onAction = [&] { pressed = "cancel"; dialog.hide(); };
        // Queued so it runs inside showModal's event loop. Without a modal window it hides the
        // dialog so showModal returns instead of blocking the test.
        QTimer::singleShot(0, [&dialog, key] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                ADD_FAILURE() << "no modal window";
                dialog.hide();
                return;
            }
            EXPECT_EQ(modal, dialog.widget());
            QTest::keyClick(modal, key);
        });
        dialog.showModal(&parent);
        // Return presses the default button and Escape the cancel button, and both actions hide
        // the dialog.
        EXPECT_EQ(pressed, key == Qt::Key_Return ? "save" : "cancel");
        EXPECT_FALSE(dialog.visible());
        parent.hide();
    }
}

TEST(PictureTest, MissingFileGivesNoPicture)
{
    // A missing file and an empty name both give nullptr.
    EXPECT_EQ(fw::Picture::openFromApp("no-such-picture.png"), nullptr);
    EXPECT_EQ(fw::Picture::openFromApp(""), nullptr);
    EXPECT_FALSE(fw::resourcesFolder().empty());
}

// Qt lists the files of the selected filter only, so several types are offered together
// first, and that filter is the one the dialog opens with.
TEST(ServicesTest, OpenDialogOffersTheRegisteredTypesAndCancelGivesNull)
{
    // The registry of file types is global, so it is cleared before and after the test to keep
    // other tests from seeing these types.
    fw::clearFileTypes();
    fw::registerFileType(fw::FileType{"Comma-Separated Values", {".csv"}, "TEXT", "", "text/csv", false, ""});
    fw::registerFileType(fw::FileType{"Larkspan Format", {".larkspan"}, "", "", "application/zip", false, ""});
    // setText is a semicolon-separated list of registered type names. Unknown names such as
    // "Unknown" are skipped.
    struct Case { char const* setText; QStringList offered; };
    Case const cases[] = {
        {"Comma-Separated Values;Larkspan Format;Unknown;",
         {"All Documents (*.csv *.larkspan)", "Comma-Separated Values (*.csv)", "Larkspan Format (*.larkspan)"}},
        {"Larkspan Format;", {"Larkspan Format (*.larkspan)"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.setText);
        QStringList offered;
        QString selected;
        // Records the filters, then rejects the dialog so openFileDialog returns.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return ADD_FAILURE() << "no file dialog";
            offered = dialog->nameFilters();
            selected = dialog->selectedNameFilter();
            dialog->reject();
        });
        fw::FolderItem const chosen = fw::openFileDialog(c.setText);
        // A cancelled dialog gives a null FolderItem.
        EXPECT_TRUE(chosen.isNull());
        EXPECT_EQ(offered.join(" | ").toStdString(), c.offered.join(" | ").toStdString());
        EXPECT_EQ(selected.toStdString(), c.offered.first().toStdString());
    }
    fw::clearFileTypes();
}

TEST(ServicesTest, MessageBoxWaitsForOk)
{
    QString shown;
    // messageBox blocks until the queued lambda clicks OK. The text is read first so the test can
    // check it after the call returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return ADD_FAILURE() << "no message box";
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    fw::messageBox("Unable to open file.");
    EXPECT_EQ(shown, "Unable to open file.");
}
