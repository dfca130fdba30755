/*
 * Tests the quit path: File > Quit and the window's close button each set the application quitting
 * and close the one main window without making another. The quit saves the window size, the
 * divider position and the panel flags into prefs.ini, and it still finishes when that file cannot
 * be written or no data folder exists.
 */
#include "AppFixture.h"
#include "app/MenuBarMain.h"
#include "preferences/PreferencesINI.h"
#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>

TEST_F(AppTest, QuittingWritesTheWindowStateIntoPrefsIni)
{
    Start();
    MainWindow* main = &window();
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    EXPECT_TRUE(app().isQuitting());
    EXPECT_TRUE(main->closed());
    EXPECT_EQ(&window(), main) << "no window is made while quitting";
    // The expected values are the first start's defaults: width 712, height 200 and divider at
    // 500. value_or makes a missing file fail the comparison instead of throwing.
    EXPECT_EQ(PreferenceFile().value_or("(none)"), "\n"
                                                   "[UI]\n"
                                                   "height=200\n"
                                                   "shownotes=False\n"
                                                   "showstatusbar=True\n"
                                                   "showtoolbar=True\n"
                                                   "split=500\n"
                                                   "width=712\n");
}

TEST_F(AppTest, TheCloseButtonQuitsAndStoresTheCurrentGeometry)
{
    StorePreferences("[UI]\nshownotes=True\n");
    Start();
    window().setWidth(900);
    window().setHeight(450);
    // Moving the divider 60 px to the left from its default 500 leaves it at 440, the value read
    // back below.
    window().Splitter1.MoveSplitter(-60, 0);
    ASSERT_EQ(window().Splitter1.left(), 440);

    MainWindow* main = &window();
    Widget()->close();
    EXPECT_TRUE(app().isQuitting());
    EXPECT_TRUE(main->closed());
    PreferencesINI stored(fw::FolderItem(DataFolder() + "/prefs.ini"));
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.Get("UI", "Width", std::int32_t {0}), 900);
    EXPECT_EQ(stored.Get("UI", "Height", std::int32_t {0}), 450);
    EXPECT_EQ(stored.Get("UI", "Split", std::int32_t {0}), 440);
    EXPECT_TRUE(stored.Get("UI", "ShowNotes", false));
}

TEST_F(AppTest, APreferenceFileThatCannotBeWrittenDoesNotStopTheQuit)
{
    Start();
    std::filesystem::create_directories(DataFolder() + "/prefs.ini"); // A folder in the file's place.
    // False means the close is not cancelled, so the quit goes on even though the write will fail.
    EXPECT_FALSE(app().Event_CancelClose());
    EXPECT_TRUE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    EXPECT_TRUE(std::filesystem::is_directory(DataFolder() + "/prefs.ini"));
}

TEST_F(AppTest, AQuitWithoutADataFolderWritesNothing)
{
    std::string const file = home.dataHome() + "/blocked";
    std::ofstream(file) << "x";
    // XDG_DATA_HOME now names a regular file, so no data folder can be made under it and nothing
    // may appear there.
    setenv("XDG_DATA_HOME", file.c_str(), 1);
    Start();
    EXPECT_TRUE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    EXPECT_FALSE(std::filesystem::exists(file + "/tollerwick"));
}
