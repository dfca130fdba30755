/*
 * Handles the View menu's zoom and show or hide commands for the task list, notes, toolbar and
 * status bar. Zooming scales the list's rows and columns from its text size, while Actual Size
 * restores fixed values. Each show or hide command toggles from the control's current visibility
 * and relabels its menu item for the next click. It also records the new state under "UI" when
 * preferences exist.
 */
#include "app/App.h"
#include "app/MenuBarMain.h"
#include "framework/text/Convert.h"
#include "preferences/PreferencesINI.h"
#include "ui/MainWindow.h"

namespace {

constexpr double ZoomStep = 1.1;
constexpr double RowHeightPerPoint = 1.4;
// Wide enough for an amount of six characters, such as "100.25", in bold.
constexpr double ColumnWidthPerPoint = 4.6;
constexpr float ZoomOutFloor = 17;
constexpr float ActualTextSize = 15;
constexpr int ActualRowHeight = 22;
constexpr char const* ActualColumnWidths = "*,69,69,69";

// Rows and columns follow the size the list reports back, not the one asked for; at 16.5 points a
// row comes from 23.1 and each amount column is 75.9, while "*" gives the first column the rest.
void ApplyTextSize(MainWindow& window, double textSize)
{
    fw::Listbox& list = window.Listbox1;
    list.setTextSize(static_cast<float>(textSize));
    double const size = list.textSize();
    list.setDefaultRowHeight(fw::cvtReal64ToSInt32(size * RowHeightPerPoint));
    std::string widths = "*";
    for (int column = 1; column <= 3; ++column)
        widths += "," + fw::strDouble(size * ColumnWidthPerPoint);
    list.setColumnWidths(widths);
    window.NotesArea.setTextSize(list.textSize());
}

// Without preferences the view still changes but nothing is recorded.
void PutSetting(App& app, char const* key, bool value)
{
    if (app.Preferences)
        app.Preferences->Put("UI", key, value);
}

} // namespace

void App::ViewShowNotes()
{
    MainWindow& window = MainWindowInstance();
    fw::MenuItem& item = ViewShowNotesMenuItem();
    if (window.NotesArea.visible()) {
        item.setText("Show Notes");
        window.NotesArea.setVisible(false);
        window.Splitter1.setVisible(false);
        window.Listbox1.setWidth(window.width());
        // While the notes are hidden the list follows the window's width.
        window.Listbox1.setLockRight(true);
        window.MainToolbarHandler.ToolNotes->setPushed(false);
        PutSetting(*this, "ShowNotes", false);
        return;
    }
    item.setText("Hide Notes");
    window.NotesArea.setVisible(true);
    // The notes open at no less than the splitter's minimum by widening the window: with a minimum
    // of 150 and notes 100 wide, the window grows by 50 and the notes become 150.
    int const minimum = window.Splitter1.MinAfterArea;
    if (window.NotesArea.width() < minimum) {
        window.setWidth(window.width() + minimum - window.NotesArea.width());
        window.NotesArea.setWidth(minimum);
    }
    window.Listbox1.setWidth(window.width() - window.Splitter1.width() - window.NotesArea.width());
    // While the notes were hidden the window may have shrunk past the bar's place.
    window.FitNotesBesideList();
    window.Splitter1.setVisible(true);
    window.Listbox1.setLockRight(false);
    window.MainToolbarHandler.ToolNotes->setPushed(true);
    PutSetting(*this, "ShowNotes", true);
}

void App::ViewShowToolbar()
{
    MainWindow& window = MainWindowInstance();
    fw::MenuItem& item = ViewShowToolbarMenuItem();
    bool const show = !window.MainToolbarHandler.visible();
    item.setText(show ? "Hide Toolbar" : "Show Toolbar");
    window.MainToolbarHandler.setVisible(show);
    PutSetting(*this, "ShowToolbar", show);
}

void App::ViewShowStatusBar()
{
    MainWindow& window = MainWindowInstance();
    bool const show = !window.StatusBar.visible();
    window.StatusBar.setVisible(show);
    // The status line's strip goes to, or comes back from, the controls above it.
    window.ChangeHeightAboveStatusBar(show ? -MainWindow::StatusBarHeight : MainWindow::StatusBarHeight);
    ViewShowStatusBarMenuItem().setText(show ? "Hide Status Bar" : "Show Status Bar");
    PutSetting(*this, "ShowStatusBar", show);
}

// Each step multiplies by 1.1, so 15 points becomes 16.5, then 18.15.
void App::ZoomIn()
{
    MainWindow& window = MainWindowInstance();
    ApplyTextSize(window, window.Listbox1.textSize() * ZoomStep);
    window.Listbox1.setFocus();
}

void App::ZoomOut()
{
    MainWindow& window = MainWindowInstance();
    // Zooming out never goes below the actual size.
    if (window.Listbox1.textSize() > ZoomOutFloor)
        ApplyTextSize(window, window.Listbox1.textSize() / ZoomStep);
    else
        ZoomActual();
    window.Listbox1.setFocus();
}

// Sets fixed sizes rather than scaling: a row of 22 is not 15 times 1.4, while the 69-wide columns
// match 15 times 4.6.
void App::ZoomActual()
{
    MainWindow& window = MainWindowInstance();
    window.Listbox1.setTextSize(ActualTextSize);
    window.Listbox1.setDefaultRowHeight(ActualRowHeight);
    window.Listbox1.setColumnWidths(ActualColumnWidths);
    window.NotesArea.setTextSize(window.Listbox1.textSize());
    window.Listbox1.setFocus();
}
