/*
 * Drives the View actions of the running app and checks the window's layout, menu texts, toolbar
 * state and stored preferences afterwards. ViewShowNotes, ViewShowStatusBar and ViewShowToolbar
 * each flip one part per call, so tests call them in pairs to return to where they began. Geometry
 * and Of capture a control's left, top, width and height so a whole layout can be compared at once
 * and printed on failure. ZoomTest runs a table of zoom sequences, and ExpectPanesFitTheWindow
 * checks that list, bar and notes still fill the window after resizes.
 */
#include "AppFixture.h"
#include "app/MenuBarMain.h"
#include "framework/text/Convert.h"
#include "preferences/PreferencesINI.h"
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QWidget>
#include <array>
#include <ostream>

namespace {

struct Geometry {
    int left, top, width, height;
    // Defaulted equality lets EXPECT_EQ compare two geometries field by field; the PrintTo below
    // makes a failure print them readably.
    friend bool operator==(Geometry const&, Geometry const&) = default;
};

void PrintTo(Geometry const& g, std::ostream* os)
{
    *os << "(" << g.left << ", " << g.top << ", " << g.width << " x " << g.height << ")";
}

Geometry Of(fw::Control const& c)
{
    return {c.left(), c.top(), c.width(), c.height()};
}

} // namespace

class ViewTest : public AppTest {
protected:
    void SetUp() override
    {
        StartActive();
        if (HasFatalFailure())
            return;
    }
    // Reads what the preferences hold under the key Real_Key builds from "UI" and the given name,
    // so a test can check that each toggle was saved as True or False.
    std::string Stored(char const* key) const { return app().Preferences->INI_Data.at(PreferencesINI::Real_Key("UI", key)); }
};

TEST_F(ViewTest, NotesShowAndHide)
{
    MainWindow& w = window();
    app().ViewShowNotes();
    EXPECT_TRUE(w.NotesArea.visible());
    EXPECT_TRUE(w.Splitter1.visible());
    // The expected numbers leave 12 for the bar between list and notes: 500 + 12 + 200 = 712, and
    // after widening to 800, 500 + 12 + 288.
    EXPECT_EQ(w.width(), 712);
    EXPECT_EQ(w.NotesArea.width(), 200);
    EXPECT_EQ(w.Listbox1.width(), 500);
    EXPECT_FALSE(w.Listbox1.lockRight());
    EXPECT_EQ(ViewShowNotesMenuItem().text(), "Hide Notes");
    EXPECT_TRUE(w.MainToolbarHandler.ToolNotes->pushed());
    EXPECT_EQ(Stored("ShowNotes"), "True");

    // With the notes shown, the notes area takes a change of the window's width.
    w.setWidth(800);
    EXPECT_EQ(w.Listbox1.width(), 500);
    EXPECT_EQ(w.NotesArea.width(), 288);

    app().ViewShowNotes();
    EXPECT_FALSE(w.NotesArea.visible());
    EXPECT_FALSE(w.Splitter1.visible());
    EXPECT_EQ(w.Listbox1.width(), 800);
    // lockRight is expected only while the list stands alone, so that it stretches with the
    // window.
    EXPECT_TRUE(w.Listbox1.lockRight());
    EXPECT_EQ(ViewShowNotesMenuItem().text(), "Show Notes");
    EXPECT_FALSE(w.MainToolbarHandler.ToolNotes->pushed());
    EXPECT_EQ(Stored("ShowNotes"), "False");

    // With the notes hidden, the list follows the window.
    w.setWidth(900);
    EXPECT_EQ(w.Listbox1.width(), 900);
    // A notes area already wide enough keeps the window's width.
    app().ViewShowNotes();
    EXPECT_EQ(w.width(), 900);
    // Shown again at 900 wide, the list goes back to 500 and the notes take the rest: 900 − 500 −
    // 12 = 388.
    EXPECT_EQ(w.NotesArea.width(), 388);
    EXPECT_EQ(w.Listbox1.width(), 500);
}

TEST_F(ViewTest, StatusBarHideAndShowGiveBackTheSameHeights)
{
    MainWindow& w = window();
    app().ViewShowNotes();
    std::array<int, 3> const before {w.NotesArea.height(), w.Splitter1.height(), w.Listbox1.height()};
    Geometry const status = Of(w.StatusBar);

    app().ViewShowStatusBar();
    EXPECT_FALSE(w.StatusBar.visible());
    // Each of the three controls grows by the same 20 when the status bar is hidden, and showing
    // it gives exactly that back.
    EXPECT_EQ(w.NotesArea.height(), before[0] + 20);
    EXPECT_EQ(w.Splitter1.height(), before[1] + 20);
    EXPECT_EQ(w.Listbox1.height(), before[2] + 20);
    // The list then reaches the window's bottom edge.
    EXPECT_EQ(w.Listbox1.top() + w.Listbox1.height(), w.height());
    EXPECT_EQ(ViewShowStatusBarMenuItem().text(), "Show Status Bar");
    EXPECT_EQ(Stored("ShowStatusBar"), "False");

    app().ViewShowStatusBar();
    EXPECT_TRUE(w.StatusBar.visible());
    EXPECT_EQ((std::array<int, 3> {w.NotesArea.height(), w.Splitter1.height(), w.Listbox1.height()}), before);
    EXPECT_EQ(Of(w.StatusBar), status);
    EXPECT_EQ(ViewShowStatusBarMenuItem().text(), "Hide Status Bar");
    EXPECT_EQ(Stored("ShowStatusBar"), "True");
}

// As on any Linux desktop, hiding the toolbar keeps the window's size: the list, the bar
// and the notes take the toolbar's room and the status line stays at the bottom; showing
// it gives the room back.
TEST_F(ViewTest, HidingTheToolbarGivesItsRoomToTheControlsBelow)
{
    MainWindow& w = window();
    app().ViewShowNotes();
    QWidget* top = Widget();
    QWidget* list = w.Listbox1.widget();
    QSize const outer = top->size();
    int const toolbarHeight = w.MainToolbarHandler.widget()->height();
    ASSERT_GT(toolbarHeight, 0);
    std::array<Geometry, 4> const before {Of(w.StatusBar), Of(w.Listbox1), Of(w.Splitter1), Of(w.NotesArea)};
    int const width = w.width(), height = w.height();
    // The list's top in the outer widget's coordinates shows whether it really moves, since Of
    // gives positions inside the window's own area.
    int const listTopInWindow = list->mapTo(top, QPoint(0, 0)).y();

    app().ViewShowToolbar();
    QApplication::processEvents();
    EXPECT_FALSE(w.MainToolbarHandler.visible());
    EXPECT_EQ(ViewShowToolbarMenuItem().text(), "Show Toolbar");
    EXPECT_EQ(Stored("ShowToolbar"), "False");
    EXPECT_EQ(top->size(), outer) << "the window keeps its size";
    EXPECT_EQ(w.width(), width);
    // The outer size stays the same while the window's area grows by the toolbar's height: the
    // toolbar's room goes to the area beneath it.
    EXPECT_EQ(w.height(), height + toolbarHeight);
    EXPECT_EQ(list->mapTo(top, QPoint(0, 0)).y(), listTopInWindow - toolbarHeight) << "the list moves up";
    auto taller = [&](Geometry g) { return Geometry {g.left, g.top, g.width, g.height + toolbarHeight}; };
    auto lower = [&](Geometry g) { return Geometry {g.left, g.top + toolbarHeight, g.width, g.height}; };
    // Inside the grown area, the controls keep their tops and grow by the toolbar's height, and
    // the status bar moves down by that height to stay at the bottom.
    EXPECT_EQ(Of(w.StatusBar), lower(before[0]));
    EXPECT_EQ(Of(w.Listbox1), taller(before[1]));
    EXPECT_EQ(Of(w.Splitter1), taller(before[2]));
    EXPECT_EQ(Of(w.NotesArea), taller(before[3]));
    EXPECT_EQ(w.StatusBar.top() + w.StatusBar.height(), w.height());

    app().ViewShowToolbar();
    QApplication::processEvents();
    EXPECT_TRUE(w.MainToolbarHandler.visible());
    EXPECT_EQ(ViewShowToolbarMenuItem().text(), "Hide Toolbar");
    EXPECT_EQ(Stored("ShowToolbar"), "True");
    EXPECT_EQ(top->size(), outer);
    EXPECT_EQ(w.height(), height);
    EXPECT_EQ(list->mapTo(top, QPoint(0, 0)).y(), listTopInWindow);
    EXPECT_EQ((std::array<Geometry, 4> {Of(w.StatusBar), Of(w.Listbox1), Of(w.Splitter1), Of(w.NotesArea)}), before);
}

namespace {

enum class Zoom { In, Out, Actual };

struct ZoomCase {
    char const* name;
    float start;
    std::vector<Zoom> steps;
    float size;
    int rowHeight;
};

void PrintTo(ZoomCase const& c, std::ostream* os) { *os << c.name; }

} // namespace

// Uses ViewTest's SetUp, so each case runs on a freshly activated window.
class ZoomTest : public ViewTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomTest, ScalesTheListAndTheNotes)
{
    ZoomCase const& c = GetParam();
    MainWindow& w = window();
    // Focus starts in the notes so the last check can show that zooming moves it to the list.
    w.NotesArea.setFocus();
    w.Listbox1.setTextSize(c.start);
    for (Zoom step : c.steps) {
        switch (step) {
        case Zoom::In: app().ZoomIn(); break;
        case Zoom::Out: app().ZoomOut(); break;
        case Zoom::Actual: app().ZoomActual(); break;
        }
    }
    EXPECT_FLOAT_EQ(w.Listbox1.textSize(), c.size);
    EXPECT_EQ(w.Listbox1.defaultRowHeight(), c.rowHeight);
    // A number column is 4.6 times the text size wide: at 15 that is 69; at other sizes the number
    // is what fw::strDouble writes for the product, such as 16.5 × 4.6. The first column is given
    // as *.
    std::string expectedWidths = "*,69,69,69";
    if (c.size != 15.0f) {
        std::string const number = fw::strDouble(static_cast<double>(c.size) * 4.6);
        expectedWidths = "*," + number + "," + number + "," + number;
    }
    EXPECT_EQ(w.Listbox1.columnWidths(), expectedWidths);
    EXPECT_DOUBLE_EQ(w.NotesArea.textSize(), w.Listbox1.textSize());
    EXPECT_TRUE(w.Listbox1.hasFocus());
}

// The cases expect each step to multiply or divide by 1.1: 15 → 16.5 → 18.15, with rows 22, 23 and
// 25 high. Zooming out at 17 or below lands on 15, and above 17 it divides, so 17.5 becomes 17.5 /
// 1.1, about 15.9; ZoomActual returns to 15.
INSTANTIATE_TEST_SUITE_P(
    View, ZoomTest,
    ::testing::Values(ZoomCase{"InOnce", 15, {Zoom::In}, 16.5f, 23},
                      ZoomCase{"InTwice", 15, {Zoom::In, Zoom::In}, 18.15f, 25},
                      ZoomCase{"InTwiceOutOnce", 15, {Zoom::In, Zoom::In, Zoom::Out}, 16.5f, 23},
                      ZoomCase{"OutFromInOnceIsActual", 15, {Zoom::In, Zoom::Out}, 15, 22},
                      ZoomCase{"OutAtActual", 15, {Zoom::Out}, 15, 22},
                      ZoomCase{"OutAt17IsActual", 17, {Zoom::Out}, 15, 22},
                      ZoomCase{"OutAbove17Divides", 17.5f, {Zoom::Out}, 17.5f / 1.1f, 22},
                      ZoomCase{"ActualAfterZooming", 15, {Zoom::In, Zoom::In, Zoom::In, Zoom::Actual}, 15, 22},
                      ZoomCase{"ActualAtActual", 15, {Zoom::Actual}, 15, 22}),
    [](auto const& info) { return std::string(info.param.name); });

namespace {

// The list, the bar and the notes side by side from the window's left edge to its right
// edge, the bar within its limits; the hour columns end with the list.
void ExpectPanesFitTheWindow(MainWindow& w)
{
    int const right = w.width();
    EXPECT_EQ(w.Listbox1.left(), 0);
    // With the notes hidden, only the list is checked: it must span the whole width.
    if (!w.NotesArea.visible()) {
        EXPECT_EQ(w.Listbox1.width(), right);
        return;
    }
    EXPECT_EQ(w.Splitter1.left(), w.Listbox1.left() + w.Listbox1.width());
    EXPECT_EQ(w.NotesArea.left(), w.Splitter1.left() + w.Splitter1.width());
    EXPECT_EQ(w.NotesArea.left() + w.NotesArea.width(), right);
    // The bar must stay at least MinBeforeArea from the left edge and MinAfterArea from the right
    // edge.
    EXPECT_GE(w.Splitter1.left(), w.Splitter1.MinBeforeArea);
    EXPECT_LE(w.Splitter1.left(), right - w.Splitter1.MinAfterArea);
    EXPECT_GT(w.NotesArea.width(), 0);
}

} // namespace

TEST_F(ViewTest, NarrowingTheWindowKeepsTheListBarAndNotesInside)
{
    MainWindow& w = window();
    app().ViewShowNotes();
    QWidget* top = Widget();
    // The outer widget is wider than the window's area by its frame; adding the frame back lets a
    // resize of the outer widget aim at an exact area width.
    int const frame = top->width() - w.width();
    w.setWidth(1000);
    // MoveSplitter takes a distance, so moving by 790 minus the current left puts the bar at 790,
    // beyond what a 600-wide window can hold.
    w.Splitter1.MoveSplitter(790 - w.Splitter1.left(), 0);
    ASSERT_EQ(w.Splitter1.left(), 790);
    ExpectPanesFitTheWindow(w);

    // The person makes the window narrower.
    top->resize(600 + frame, top->height());
    QApplication::processEvents();
    ASSERT_EQ(w.width(), 600);
    {
        SCOPED_TRACE("after narrowing");
        ExpectPanesFitTheWindow(w);
    }

    // Hiding and showing the notes must not bring back the bar's old place at 790.
    app().ViewShowNotes();
    app().ViewShowNotes();
    {
        SCOPED_TRACE("after hiding and showing the notes");
        ExpectPanesFitTheWindow(w);
    }

    // Narrowed while the notes are hidden, then shown again.
    w.setWidth(1000);
    w.Splitter1.MoveSplitter(790 - w.Splitter1.left(), 0);
    // Here the narrowing happens while the notes are hidden, so showing them afterwards must still
    // fit the panes.
    app().ViewShowNotes();
    top->resize(600 + frame, top->height());
    QApplication::processEvents();
    app().ViewShowNotes();
    {
        SCOPED_TRACE("after narrowing with the notes hidden");
        ExpectPanesFitTheWindow(w);
    }

    for (int i = 0; i < 3; ++i)
        app().ZoomIn();
    app().ZoomActual();
    {
        SCOPED_TRACE("after zooming");
        ExpectPanesFitTheWindow(w);
    }
}
