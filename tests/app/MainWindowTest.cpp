/*
 * Checks how the main window rebuilds itself from the stored [UI] preferences and how its notes
 * area behaves. Each StoredCase writes a preferences file, starts the app and compares sizes,
 * visibility and the bottom edges of the list, splitter and notes. Other tests cover a stored size
 * larger than the screen and the 600-pixel minimum width. The NotesArea fixture starts an active
 * window with the notes shown and one task row, and its tests type into the notes area.
 */
#include "AppFixture.h"
#include "document/Task.h"
#include "framework/ui/Services.h"
#include "preferences/PreferencesINI.h"
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

// One restore scenario: the [UI] lines to store, then the expected window size, list width,
// splitter left edge and which of notes, status bar and toolbar are shown.
struct StoredCase {
    char const* name;
    std::string prefs; // The [UI] lines.
    int width, height;
    int listWidth;
    int splitLeft;
    bool notesShown, statusShown, toolbarShown;
};

// GoogleTest calls this to print a parameter, so a failure names the case instead of dumping its
// bytes.
void PrintTo(StoredCase const& c, std::ostream* os) { *os << c.name; }

} // namespace

class StoredPreferences : public AppTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredPreferences, RestoreTheWindow)
{
    StoredCase const& c = GetParam();
    // The section header is added here, so each case lists only its keys.
    StorePreferences("[UI]\n" + c.prefs);
    Start();
    MainWindow& w = window();
    EXPECT_EQ(w.width(), c.width);
    EXPECT_EQ(w.height(), c.height);
    EXPECT_EQ(w.Listbox1.width(), c.listWidth);
    EXPECT_EQ(w.Splitter1.left(), c.splitLeft);
    EXPECT_EQ(w.NotesArea.visible(), c.notesShown);
    EXPECT_EQ(w.Splitter1.visible(), c.notesShown);
    EXPECT_EQ(w.StatusBar.visible(), c.statusShown);
    EXPECT_EQ(w.MainToolbarHandler.visible(), c.toolbarShown);
    // The list, the bar and the notes reach the status line, or the bottom without it.
    int const bottom = c.height - (c.statusShown ? 20 : 0);
    // With the status bar shown, a height of 400 gives a bottom of 380; with it hidden the parts
    // run to 400.
    EXPECT_EQ(w.Listbox1.top() + w.Listbox1.height(), bottom);
    EXPECT_EQ(w.Splitter1.top() + w.Splitter1.height(), bottom);
    EXPECT_EQ(w.NotesArea.top() + w.NotesArea.height(), bottom);
    if (c.notesShown) {
        // The notes start 12 pixels right of the splitter and run to the right edge, e.g. split
        // 450 in a 700-wide window gives notes from 462 to 700.
        EXPECT_EQ(w.NotesArea.left(), c.splitLeft + 12);
        EXPECT_EQ(w.NotesArea.left() + w.NotesArea.width(), c.width);
    }
}

// The expected values show that a stored width of 700 is kept with split 450 or 400. With split
// 350 or 501 the window is 712 wide and the split stays at 500, and with the notes hidden a width
// of 300 or 650 also gives 712.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, StoredPreferences,
    ::testing::Values(
        StoredCase{"FloorsBeforeTheNotesWiden", "width=300\nheight=100\n", 712, 200, 712, 500, false, true, true},
        StoredCase{"SplitMovesTheBar", "width=700\nheight=400\nshownotes=True\nsplit=450\n", 700, 400, 450, 450,
                   true, true, true},
        StoredCase{"SplitAtTheLowerLimit", "width=700\nheight=400\nshownotes=True\nsplit=400\n", 700, 400, 400, 400,
                   true, true, true},
        StoredCase{"SplitBelowTheLimitStays", "width=700\nheight=400\nshownotes=True\nsplit=350\n", 712, 400, 500,
                   500, true, true, true},
        StoredCase{"SplitAboveTheLimitStays", "width=700\nheight=400\nshownotes=True\nsplit=501\n", 712, 400, 500,
                   500, true, true, true},
        StoredCase{"SplitAtTheBarStays", "width=800\nheight=400\nshownotes=True\nsplit=500\n", 800, 400, 500, 500,
                   true, true, true},
        StoredCase{"StatusBarHidden", "width=650\nheight=300\nshowstatusbar=False\n", 712, 300, 712, 500, false,
                   false, true},
        StoredCase{"ToolbarHidden", "width=650\nheight=300\nshowtoolbar=False\n", 712, 300, 712, 500, false, true,
                   false},
        StoredCase{"EverythingShown", "width=760\nheight=500\nshownotes=True\nshowstatusbar=True\nshowtoolbar=True\n",
                   760, 500, 500, 500, true, true, true},
        StoredCase{"NothingShown", "width=760\nheight=500\nshownotes=False\nshowstatusbar=False\nshowtoolbar=False\n",
                   760, 500, 760, 500, false, false, false}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(AppTest, AStoredSizeLargerThanTheScreenIsFittedToIt)
{
    StorePreferences("[UI]\nwidth=30000\nheight=30000\n");
    Start();
    int const availableWidth = fw::screenAvailableWidth(0);
    int const availableHeight = fw::screenAvailableHeight(0);
    // Without this, a screen narrower than the window's 712 floor could hide whether fitting took
    // place.
    ASSERT_GT(availableWidth, 712);
    // The window's frame, not only its content, starts at the screen's left edge.
    EXPECT_EQ(Widget()->frameGeometry().left(), 0);
    EXPECT_EQ(window().width(), availableWidth);
    // The height is cut to 90 percent of the usable height, truncated; a usable height of 1000
    // gives 900.
    EXPECT_EQ(window().height(), static_cast<int>(0.9 * availableHeight));
}

TEST_F(AppTest, TheWindowIsNeverNarrowerThan600)
{
    Start();
    QWidget* top = Widget();
    top->resize(top->width() - 300, top->height());
    // The resize goes through the event loop before the window's width and the list's layout are
    // read.
    QApplication::processEvents();
    EXPECT_EQ(window().width(), 600);
    // The list follows the window while the notes are hidden.
    EXPECT_EQ(window().Listbox1.width(), 600);
}

class NotesArea : public AppTest {
protected:
    void SetUp() override
    {
        StartActive();
        // Later steps use the window, so they are skipped when starting it already failed fatally.
        if (HasFatalFailure())
            return;
        app().ViewShowNotes();
        auto task = std::make_shared<Task>();
        task->TaskName = "Plan";
        window().Listbox1.addRow();
        window().Listbox1.setRowTag(0, task);
        // Only a raw pointer is kept, so the tests can read the Notes that the notes area writes
        // into the task.
        this->task = task.get();
        notes()->setFocus();
    }
    QWidget* notes() const { return window().NotesArea.widget(); }
    Task* task = nullptr;
};

TEST_F(NotesArea, KeepsTheTrimmedTextInTheSelectedTask)
{
    window().Listbox1.setListIndex(0);
    notes()->setFocus();
    QTest::keyClicks(notes(), "  Call Ann ");
    QTest::keyClick(notes(), Qt::Key_Return);
    // The task gets the trimmed text, but the area keeps what was typed, including the Return's
    // newline.
    EXPECT_EQ(task->Notes, "Call Ann");
    EXPECT_EQ(window().NotesArea.text(), "  Call Ann \n");
    EXPECT_TRUE(app().FileModified);
}

TEST_F(NotesArea, StoresNothingWithoutASelectedRow)
{
    window().Listbox1.setListIndex(-1);
    notes()->setFocus();
    QTest::keyClicks(notes(), "loose");
    EXPECT_EQ(task->Notes, "");
    // The area is empty and takes no typing while there is no task to keep it.
    EXPECT_EQ(window().NotesArea.text(), "");
    EXPECT_FALSE(window().NotesArea.enabled());
}

TEST_F(NotesArea, RefusesEnterAndTheFieldSeparator)
{
    window().Listbox1.setListIndex(0);
    notes()->setFocus();
    QTest::keyClicks(notes(), "a|b");
    // The keypad Enter and the '|' are dropped, but the main Return key still adds a line break,
    // which gives "ab\nc".
    QTest::keyClick(notes(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(notes(), Qt::Key_Return);
    QTest::keyClicks(notes(), "c");
    EXPECT_EQ(window().NotesArea.text(), "ab\nc");
    EXPECT_EQ(task->Notes, "ab\nc");
}
