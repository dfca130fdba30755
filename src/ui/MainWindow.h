#pragma once
#include "controls/splitter/Splitter.h"
#include "framework/ui/Label.h"
#include "framework/ui/Listbox.h"
#include "framework/ui/TextArea.h"
#include "framework/ui/Window.h"
#include "ui/MainToolbar.h"
#include <string>

namespace fw {
class Graphics;
class MenuItem;
}

// The document window: the task list, the splitter bar, the notes area, the toolbar and
// the status line. The task list handlers are defined with the document code
// (src/document/MainWindowList.cpp); the rest in src/ui/MainWindow.cpp.
class MainWindow final : public fw::Window {
public:
    MainWindow();
    ~MainWindow() override;

    // The controls, in their order of creation; each lives as long as the window.
    fw::Label StatusBar;
    fw::Listbox Listbox1;
    Splitter Splitter1;
    fw::TextArea NotesArea;
    MainToolbar MainToolbarHandler;

    // Task list handlers.
    void Listbox1_Open();
    bool Listbox1_HeaderPressed(int column);
    void Listbox1_Change();
    void Listbox1_CellAction(int row, int column);
    void Listbox1_CellGotFocus(int row, int column);
    bool Listbox1_CellKeyDown(int row, int column, std::string const& key);
    bool Listbox1_CellBackgroundPaint(fw::Graphics& g, int row, int column);
    bool Listbox1_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
    bool Listbox1_CellClick(int row, int column, int x, int y);

    void Splitter1_Open();

    void NotesArea_TextChange();
    bool NotesArea_KeyDown(std::string const& key);
    void NotesArea_DropObject(fw::DragItem const& item, int action);
    void NotesArea_Open();

    void MainToolbarHandler_Action(fw::ToolButton& item);
    void MainToolbarHandler_Open();

    // Menu items by name (the bar is MenuBarMainInstance).
    fw::MenuItem* FileMenu() const;

    void Event_Open();
    void Event_DropObject(fw::DragItem const& item, int action);
    void Event_Resizing();

private:
    void Layout();
    void CreateControls();
};
