/*
 * Checks the main menu bar that the app builds: its four menus, each item's name, caption,
 * shortcut and visibility, and the kind of special items. It also checks that every accessor
 * reaches the same bar and item objects. Other tests check that the handled items report success,
 * that shortcuts run the same commands as their menu items, and that no shortcut is one the Linux
 * desktop keeps. The last tests cover copying by shortcut and where the focus goes when the app is
 * activated.
 */
#include "AppFixture.h"
#include "ModalDriver.h"
#include "app/MenuBarMain.h"
#include "app/StartUp.h"
#include "document/Task.h"
#include "framework/ui/MenuItem.h"
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <set>

namespace {

// One expected menu or item; visible defaults to true, so only hidden items need to say so.
struct Expected {
    std::string name, text, shortcut;
    bool visible = true;
};

using Kind = fw::MenuItem::Kind;

void ExpectMenu(fw::MenuItem& bar, int index, Expected const& menu, std::vector<Expected> const& items)
{
    SCOPED_TRACE(menu.name);
    fw::MenuItem* m = bar.item(index);
    EXPECT_EQ(m->name(), menu.name);
    EXPECT_EQ(m->text(), menu.text);
    EXPECT_EQ(m->keyboardShortcut(), "");
    // A fatal check, so the loop below never indexes past the expected items when the count
    // differs.
    ASSERT_EQ(m->count(), static_cast<int>(items.size()));
    for (int i = 0; i < m->count(); ++i) {
        fw::MenuItem* item = m->item(i);
        Expected const& e = items[static_cast<std::size_t>(i)];
        EXPECT_EQ(item->name(), e.name) << "item " << i;
        EXPECT_EQ(item->text(), e.text) << e.name;
        EXPECT_EQ(item->keyboardShortcut(), e.shortcut) << e.name;
        EXPECT_EQ(item->visible(), e.visible) << e.name;
    }
}

} // namespace

TEST_F(AppTest, TheMenuBarHoldsTheFourMenusWithTheirItems)
{
    Start();
    fw::MenuItem& bar = MenuBarMainInstance();
    ASSERT_EQ(bar.count(), 4);
    ExpectMenu(bar, 0, {"FileMenu", "&File", ""},
               {{"FileNew", "New", "Cmd+N"},
                {"FileOpen", "Open...", "Cmd+O"},
                {"FileOpenRecent", "Open Recent", ""},
                {"", "-", ""}, // Added by the main window when it opens.
                {"FileSave", "Save", "Cmd+S"},
                {"FileSaveAs", "Save As...", "Cmd+Shift+S"},
                {"WindowsSeparator", "-", ""},
                {"FileQuit", "Quit", "Cmd+Q"}});
    ExpectMenu(bar, 1, {"EditMenu", "&Edit", ""},
               {{"EditUndo", "&Undo", "Cmd+Z"},
                {"EditSeparator1", "-", ""},
                {"EditCut", "Cu&t", "Cmd+X"},
                {"EditCopySpecial", "&Copy", "Cmd+C"},
                {"EditCopy", "Untitled", "Cmd+C", false},
                {"EditPaste", "&Paste", "Cmd+V"},
                {"EditClear", "&Delete", ""},
                {"EditSeparator2", "-", ""},
                {"EditSelectAll", "Select &All", "Cmd+A"},
                {"EditSeparator3", "-", ""},
                {"EditItem", "Edit Item", "Return"},
                {"EditInsert", "Insert Item", "Cmd+Return"},
                {"EditDelete", "Delete Item", "Backspace"},
                {"EditIndent", "Indent", "Cmd+Right"},
                {"EditOutdent", "Outdent", "Cmd+Left"},
                {"EditUp", "Move Up", "Cmd+Up"},
                {"EditDown", "Move Down", "Cmd+Down"}});
    // The show/hide captions are those of the window's first-start state.
    ExpectMenu(bar, 2, {"ViewMenu", "View", ""},
               {{"ViewZoomIn", "Zoom In", "Cmd++"},
                {"ViewZoomOut", "Zoom Out", "Cmd+-"},
                {"ViewActualSize", "Actual Size", "Cmd+0"},
                {"UntitledSeparator0", "-", ""},
                {"ViewShowToolbar", "Hide Toolbar", "Cmd+Shift+T"},
                {"ViewShowNotes", "Show Notes", "Cmd+Option+I"},
                {"ViewShowStatusBar", "Hide Status Bar", "Cmd+Option+B"}});
    ExpectMenu(bar, 3, {"HelpMenu", "Help", ""},
               {{"HelpEmailSupport", std::string("Email ") + App::SupportMailAddress, ""},
                {"HelpSupportSite", "Support Pages", ""},
                {"UntitledSeparator", "-", ""},
                {"HelpAbout", "About Larkspan", ""}});
    // Quit and About are given their own kinds, while the other items, as FileNew shows, stay
    // Normal.
    EXPECT_EQ(bar.lookup("FileQuit")->kind(), Kind::Quit);
    EXPECT_EQ(bar.lookup("HelpAbout")->kind(), Kind::Application);
    EXPECT_EQ(bar.lookup("FileNew")->kind(), Kind::Normal);
}

TEST_F(AppTest, ThereIsOneBarReachedFromEveryAccessor)
{
    // The application is set up and marked started without Start(), so the bar is first built by
    // the accessor below and not by a window.
    InitApplication();
    started = true;
    fw::MenuItem* bar = &MenuBarMainInstance();
    EXPECT_EQ(&MenuBarMainInstance(), bar);
    // A second call must return the bar from the first call and not add another four menus.
    EXPECT_EQ(bar->count(), 4) << "a second call builds nothing";
    app().Event_Open();
    OpenDefaultWindow();
    // Once a window opens, the window, the app and the named item accessors all point into that
    // same bar.
    EXPECT_EQ(window().menuBar(), bar);
    EXPECT_EQ(app().menuBar(), bar);
    EXPECT_EQ(&ViewShowNotesMenuItem(), window().ViewShowNotes());
    EXPECT_EQ(&ViewShowToolbarMenuItem(), window().ViewShowToolbar());
    EXPECT_EQ(&ViewShowStatusBarMenuItem(), window().ViewShowStatusBar());
    EXPECT_EQ(&FileOpenRecentMenuItem(), window().FileOpenRecent());
    EXPECT_EQ(window().FileMenu(), bar->item(0));
    EXPECT_EQ(window().HelpAbout(), bar->lookup("HelpAbout"));
}

TEST_F(AppTest, TheHandlersOfTheTableReportTheirCommandsAsHandled)
{
    Start();
    UrlCatcher catcher;
    // The file commands ask and show dialogs; each is cancelled.
    ModalDriver dialogs;
    for (char const* name :
         {"EditIndent", "EditOutdent", "EditUp", "EditDown", "EditInsert", "EditDelete", "EditItem", "ViewShowNotes",
          "EditCut", "EditPaste", "ViewShowToolbar", "ViewShowStatusBar", "ViewZoomIn", "ViewZoomOut",
          "ViewActualSize", "HelpAbout", "HelpEmailSupport", "HelpSupportSite", "FileNew", "FileOpen", "FileSave",
          "FileSaveAs"})
        EXPECT_TRUE(MenuBarMainInstance().lookup(name)->trigger()) << name;
    // Items without a handler run no code of the program.
    for (char const* name : {"FileOpenRecent", "EditUndo", "EditCopy", "EditClear", "EditSelectAll"})
        EXPECT_FALSE(app().handleMenu(name)) << name;
}

TEST_F(AppTest, AShortcutRunsTheSameCommandAsItsMenuItem)
{
    ASSERT_NO_FATAL_FAILURE(StartActive());
    QWidget* top = Widget();
    window().Listbox1.setFocus();

    // Control with Shift and T is pressed for the item listed as Cmd+Shift+T; hiding the toolbar
    // turns the item's caption into "Show Toolbar".
    QTest::keyClick(top, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(window().MainToolbarHandler.visible());
    EXPECT_EQ(ViewShowToolbarMenuItem().text(), "Show Toolbar");
    // Triggering the menu item undoes what the shortcut did, so both paths toggle the same state.
    MenuBarMainInstance().lookup("ViewShowToolbar")->trigger();
    EXPECT_TRUE(window().MainToolbarHandler.visible());

    QTest::keyClick(top, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(window().NotesArea.visible());
    QTest::keyClick(top, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(window().StatusBar.visible());
    QTest::keyClick(top, Qt::Key_Plus, Qt::ControlModifier);
    // One zoom step takes the list's text from 15 to 16.5, and Actual Size brings it back to 15.
    EXPECT_FLOAT_EQ(window().Listbox1.textSize(), 16.5f);
    QTest::keyClick(top, Qt::Key_0, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(window().Listbox1.textSize(), 15.0f);
}

// Keys the common Linux desktops take for themselves never reach a window, so no menu
// item may rely on one.
TEST_F(AppTest, NoShortcutIsOneTheDesktopKeeps)
{
    InitApplication();
    started = true;
    std::set<std::string> const kept = {
        "Cmd+Option+T",         // a terminal
        "Cmd+Option+L",         // lock the screen
        "Cmd+Option+D",         // show the desktop
        "Cmd+Option+Delete",    // log out
        "Cmd+Option+Backspace", // end the display server
        "Cmd+Option+Escape",    // close a window by clicking it
        "Cmd+Option+Tab",       // move through the system's controls
        "Cmd+Option+Left", "Cmd+Option+Right", "Cmd+Option+Up", "Cmd+Option+Down", // workspaces
    };
    std::vector<std::string> used;
    // Walks the menus depth first, taking both the main and the alternate shortcut of every item,
    // including items in submenus.
    std::function<void(fw::MenuItem const&)> collect = [&](fw::MenuItem const& menu) {
        for (int i = 0; i < menu.count(); ++i) {
            fw::MenuItem const& item = *menu.item(i);
            for (std::string const& shortcut : {item.keyboardShortcut(), item.alternateShortcut()})
                if (!shortcut.empty())
                    used.push_back(shortcut);
            collect(item);
        }
    };
    collect(MenuBarMainInstance());
    // A lower bound that makes sure the walk found the bar's items; an empty walk would pass the
    // loop below without checking anything.
    ASSERT_GT(used.size(), 20u);
    for (std::string const& shortcut : used)
        EXPECT_EQ(kept.count(shortcut), 0u) << shortcut;
}

TEST_F(AppTest, CopyByShortcutReachesTheVisibleCopyItem)
{
    ASSERT_NO_FATAL_FAILURE(StartActive());
    fw::Listbox& list = window().Listbox1;
    auto task = std::make_shared<Task>();
    task->TaskName = "Draft";
    list.addRow();
    list.setRowTag(0, task);
    app().RefreshRowDisplay(0);
    list.setListIndex(0);
    list.setFocus();

    // The key goes to the list itself; the task named "Draft" must reach the clipboard even though
    // the item that carries Cmd+C is hidden.
    QTest::keyClick(list.widget(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(app().ClipboardTask, nullptr);
    EXPECT_EQ(app().ClipboardTask->TaskName, "Draft");
}

TEST_F(AppTest, ActivationPutsTheFocusIntoTheList)
{
    ASSERT_NO_FATAL_FAILURE(StartActive());
    app().ViewShowNotes();
    // The notes take the focus only while a task is selected.
    window().Listbox1.addRow();
    window().Listbox1.setRowTag(0, std::make_shared<Task>());
    window().Listbox1.setListIndex(0);
    window().NotesArea.setFocus();
    ASSERT_FALSE(window().Listbox1.hasFocus());
    // onActivate is a callable that must be set before the test can call it.
    ASSERT_TRUE(app().onActivate);
    app().onActivate();
    EXPECT_TRUE(window().Listbox1.hasFocus());
}
