/*
 * Tests how the program starts. It covers the bare application with its defaults and its menu bar
 * before any window, and the first start that makes the data folder and lays out the default
 * window. It also covers reuse and recreation of the main window, data folders that are missing or
 * blocked, and a whole run through StartUp that ends on File > Quit.
 */
#include "AppFixture.h"
#include "app/MenuBarMain.h"
#include "app/StartUp.h"
#include "framework/ui/Window.h"
#include "preferences/PreferencesINI.h"
#include <QTimer>
#include <filesystem>
#include <fstream>

namespace {

int MainWindowCount()
{
    int count = 0;
    for (fw::Window* w : fw::Window::allWindows())
        count += dynamic_cast<MainWindow*>(w) != nullptr;
    return count;
}

} // namespace

TEST_F(AppTest, ANewApplicationHasItsDefaultsAndTheMenuBarBeforeAnyWindow)
{
    InitApplication();
    started = true;
    EXPECT_EQ(app().CurrentFilename, "");
    EXPECT_FALSE(app().FileModified);
    EXPECT_EQ(app().ClipboardTask, nullptr);
    EXPECT_EQ(app().AppName, "Larkspan");
    EXPECT_EQ(app().Preferences, nullptr);
    EXPECT_TRUE(app().AppDataFolder.isNull());
    EXPECT_EQ(app().menuBar(), &MenuBarMainInstance());
    EXPECT_EQ(MainWindowCount(), 0);
    // The handlers are bound before the window opens.
    EXPECT_TRUE(app().handleMenu("ViewZoomIn"));
}

TEST_F(AppTest, FirstStartMakesTheDataFolderAndOpensTheDefaultWindow)
{
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(DataFolder()));
    EXPECT_EQ(app().AppDataFolder.nativePath(), DataFolder());
    EXPECT_FALSE(PreferenceFile()) << "nothing is written before the quit";

    MainWindow& w = window();
    EXPECT_EQ(w.title(), "Larkspan");
    // 600 x 200, then showing the 88 px notes area once widens the window to 712.
    EXPECT_EQ(w.width(), 712);
    EXPECT_EQ(w.height(), 200);
    EXPECT_EQ(w.Listbox1.width(), 712);
    EXPECT_FALSE(w.NotesArea.visible());
    EXPECT_FALSE(w.Splitter1.visible());
    EXPECT_EQ(w.Splitter1.left(), 500);
    EXPECT_TRUE(w.MainToolbarHandler.visible());
    EXPECT_TRUE(w.StatusBar.visible());
    // The status bar starts at 180 in the 200 px tall window, and the list fills the 180 px above
    // it.
    EXPECT_EQ(w.StatusBar.top(), 180);
    EXPECT_EQ(w.Listbox1.height(), 180);
    EXPECT_FALSE(w.maximizeButton());
    EXPECT_TRUE(w.Listbox1.lockRight());
    EXPECT_FLOAT_EQ(w.Listbox1.textSize(), 15.0f);
    EXPECT_DOUBLE_EQ(w.NotesArea.textSize(), 14.0);
}

TEST_F(AppTest, TheOpenWindowIsTheOneUsedAndAClosedOneIsMadeAgain)
{
    Start();
    MainWindow* first = &window();
    OpenDefaultWindow();
    EXPECT_EQ(&window(), first);
    EXPECT_EQ(MainWindowCount(), 1);

    // Closing the only main window makes window() build a fresh one rather than return the closed
    // one.
    ASSERT_TRUE(first->close());
    MainWindow* second = &window();
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->closed());
    // Each open sequence adds its separator after Open Recent.
    fw::MenuItem* file = second->FileMenu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->item(2)->name(), "FileOpenRecent");
    EXPECT_TRUE(file->item(3)->isSeparator());
    EXPECT_TRUE(file->item(4)->isSeparator());
    EXPECT_EQ(file->item(5)->name(), "FileSave");
}

TEST_F(AppTest, AMissingDataHomeIsMadeWithTheFoldersAboveIt)
{
    std::string const nested = home.dataHome() + "/not/yet";
    // Neither folder of the nested path exists before Start, so both must be made.
    setenv("XDG_DATA_HOME", nested.c_str(), 1);
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(nested + "/tollerwick/Larkspan"));
}

TEST_F(AppTest, WithoutADataFolderTheSettingsLiveInMemory)
{
    // A file where the maker's folder should be counts as present, so the product's folder
    // cannot be made inside it.
    std::ofstream(home.dataHome() + "/tollerwick") << "not a folder";
    Start();
    EXPECT_TRUE(app().AppDataFolder.isNull());
    ASSERT_NE(app().Preferences, nullptr);
    EXPECT_TRUE(app().Preferences->FileInfo.isNull());
    EXPECT_EQ(window().width(), 712);
    EXPECT_FALSE(app().Event_CancelClose());
}

TEST_F(AppTest, TheWholeRunOpensTheWindowAfterTheOpenEventAndShutsDownOnQuit)
{
    bool windowSawPreferences = false;
    // A zero-delay timer fires once StartUp's event loop runs. The check therefore sees the state
    // after start-up, and the quit then ends the loop.
    QTimer::singleShot(0, [&] {
        windowSawPreferences = AppInstance().Preferences != nullptr && MainWindowInstance().width() == 712;
        MenuBarMainInstance().lookup("FileQuit")->trigger();
    });
    EXPECT_EQ(StartUp(), 0);
    EXPECT_TRUE(windowSawPreferences);
    // After the run no application object and no main window are left, and prefs.ini was written
    // on the way out.
    EXPECT_EQ(fw::Application::instance(), nullptr);
    EXPECT_EQ(MainWindowCount(), 0);
    EXPECT_TRUE(PreferenceFile().has_value());
}
