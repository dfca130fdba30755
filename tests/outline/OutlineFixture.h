#pragma once
#include "app/App.h"
#include "document/Task.h"
#include "ui/MainWindow.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

struct RowSpec {
    std::string name;
    int depth = 0;
    double estimated = 0;
    double remaining = 0;
    double completed = 0;
    std::string notes = {};
};

// The real application and main window, made once for the test program with a temporary
// data folder and shown on the offscreen platform. Each test starts with an empty list,
// an empty task clipboard and an unmodified document.
class OutlineTest : public ::testing::Test {
protected:
    OutlineTest();
    void SetUp() override;

    // Fills the list as the document readers do, then rolls the hours up.
    void Load(std::vector<RowSpec> const& rows);
    Task& TaskOf(int row) const;
    std::vector<std::string> Names() const;
    std::vector<int> Depths() const;
    // Opens the editor on a cell, replaces its text and commits with Return, as a person would.
    void TypeIntoCell(int row, int column, std::string const& text);
    // Drags a row as a person does: the row is selected, and the drag manager's enter, move
    // and drop events follow over the upper or the lower half of the row dropped on. True when
    // the list took the drop.
    bool DragRow(int from, int over, bool lowerHalf);
    // Double-clicks the cell as a person does to edit it; the editor that opened, or null.
    QLineEdit* DoubleClickCell(int row, int column);
    // Chooses the menu item of that name, as a click on it in its menu does.
    void ChooseFromMenu(char const* name);
    QWidget* FocusWidget() const;
    QWidget* ListWidget() const;
    QWidget* NotesWidget() const;

    App& app;
    MainWindow& window;
    fw::Listbox& list;
};
