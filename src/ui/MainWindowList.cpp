#include "app/App.h"
#include "document/Task.h"
#include "app/TaskRows.h"
#include "framework/text/Convert.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Services.h"
#include "ui/MainWindow.h"

namespace {

constexpr int LastColumn = 3;

constexpr fw::Color ShadedRowColor { 245, 245, 245 };
constexpr fw::Color SelectedDoneColor { 200, 200, 200 };
constexpr fw::Color SelectedColor { 203, 229, 252 };
constexpr fw::Color SelectedLineColor { 71, 150, 224 };
constexpr fw::Color DoneTextColor { 182, 182, 182 };
constexpr fw::Color TextColor { 0, 0, 0 };

// The list also asks about rows past the last one, to paint the empty area below.
bool IsTaskRow(fw::Listbox const& list, int row) { return row >= 0 && row < list.listCount(); }

} // namespace

void MainWindow::Listbox1_Open()
{
    for (int column = 0; column <= LastColumn; ++column)
        Listbox1.setColumnSortDirection(column, 0);
    Listbox1.setColumnAlignment(0, fw::Align::Left);
    for (int column = 1; column <= LastColumn; ++column)
        Listbox1.setColumnAlignment(column, fw::Align::Center);
    Listbox1.setDefaultRowHeight(22);
    Listbox1.setTextSize(15);
    Listbox1.setTextFont("Helvetica Neue Light");
    Listbox1.setFocus();
}

bool MainWindow::Listbox1_HeaderPressed(int) { return true; }

void MainWindow::Listbox1_Change()
{
    int const row = Listbox1.listIndex();
    // Without a selected task there is nowhere to keep notes, so the area takes none.
    NotesArea.setEnabled(row != -1);
    NotesArea.setText(row != -1 ? RowTask(Listbox1, row).Notes : std::string());
}

void MainWindow::Listbox1_RowDragged(int from, int to) { AppInstance().ItemDragged(from, to); }

// An amount is taken only when the whole text reads as one: "30m" or "1,5" would otherwise
// be read as 30 and 1 without a sign. The editor then stays open with the text.
bool MainWindow::Listbox1_CellValidate(int, int column, std::string const& text)
{
    return column == 0 || fw::valWhole(text).has_value();
}

void MainWindow::Listbox1_CellAction(int row, int column)
{
    if (row < 0 || row >= Listbox1.listCount())
        return;
    Task& task = RowTask(Listbox1, row);
    std::string const nameBefore = task.TaskName;
    double const hoursBefore[] = { task.HoursEstimated, task.HoursRemaining, task.HoursCompleted };
    std::string const text = Listbox1.cell(row, column);
    switch (column) {
    case 0:
        // Drops the indentation the cell shows; the depth stays as it was.
        task.TaskName = fw::ltrim(text);
        break;
    case 1:
        // The first estimate of a task without any hours is also its remaining time.
        if (task.HoursEstimated == 0 && task.HoursRemaining == 0 && task.HoursCompleted == 0)
            task.HoursRemaining = Task::StringToHours(text);
        task.HoursEstimated = Task::StringToHours(text);
        break;
    case 2:
        task.HoursRemaining = Task::StringToHours(text);
        break;
    case 3:
        task.HoursCompleted = Task::StringToHours(text);
        break;
    default:
        break;
    }
    App& app = AppInstance();
    // Committing the text the cell already showed changes nothing that a save would write.
    if (task.TaskName != nameBefore || task.HoursEstimated != hoursBefore[0]
        || task.HoursRemaining != hoursBefore[1] || task.HoursCompleted != hoursBefore[2])
        app.FileModified = true;
    app.SumTheHoursAfterEdit(row);
    // An edit also ends when the person clicks into another control, such as the notes area;
    // pulling the focus back then would send what they type next, Backspace included, to
    // the list.
    fw::Control const* focus = focusControl();
    if (!focus || focus == &Listbox1)
        Listbox1.setFocus();
}

void MainWindow::Listbox1_CellGotFocus(int, int) { AppInstance().RefreshNotesPanel(); }

// Tab and Shift+Tab move the editor along its row and never to another row. They pass over
// cells that take no typing, such as a parent's hours, whose value would be replaced by the
// sums; with no such cell left that way the editor stays where it is.
bool MainWindow::Listbox1_CellKeyDown(int row, int column, std::string const& key)
{
    if (key != fw::chr(9))
        return false;
    int const step = fw::shiftKeyDown() ? -1 : 1;
    for (int next = column + step; next >= 0 && next <= LastColumn; next += step) {
        if (Listbox1.cellType(row, next) == fw::Listbox::CellType::Editable) {
            Listbox1.editCell(row, next);
            break;
        }
    }
    return false;
}

bool MainWindow::Listbox1_CellBackgroundPaint(fw::Graphics& g, int row, int)
{
    fw::Listbox const& list = Listbox1;
    if (!IsTaskRow(list, row))
        return false;
    if (list.selected(row)) {
        if (TaskIsDone(RowTask(list, row))) {
            g.setForeColor(SelectedDoneColor);
            g.fillRect(0, 0, g.width(), g.height());
        } else {
            g.setForeColor(SelectedColor);
            g.fillRect(0, 0, g.width(), g.height());
            g.setForeColor(SelectedLineColor);
            g.drawLine(0, 0, g.width(), 0);
            g.drawLine(0, g.height() - 1, g.width(), g.height() - 1);
        }
    } else if (row % 2 == 1) {
        g.setForeColor(ShadedRowColor);
        g.fillRect(0, 0, g.width(), g.height());
    }
    return true;
}

bool MainWindow::Listbox1_CellTextPaint(fw::Graphics& g, int row, int, int, int)
{
    fw::Listbox const& list = Listbox1;
    if (IsTaskRow(list, row))
        g.setForeColor(TaskIsDone(RowTask(list, row)) ? DoneTextColor : TextColor);
    return false;
}

bool MainWindow::Listbox1_CellClick(int, int, int, int) { return false; }
