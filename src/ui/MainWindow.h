#pragma once
#include "controls/splitter/Splitter.h"
#include "framework/ui/Label.h"
#include "framework/ui/Listbox.h"
#include "framework/ui/TextArea.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/Window.h"
#include "ui/MainToolbar.h"
#include <string>

namespace fw {
class Graphics;
}

// The document window: the task list, the splitter bar, the notes area, the toolbar and
// the status line. The task list handlers are defined with the document code
// (src/ui/MainWindowList.cpp); the rest in src/ui/MainWindow.cpp.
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
    bool Listbox1_CellValidate(int row, int column, std::string const& text);
    void Listbox1_CellAction(int row, int column);
    void Listbox1_RowDragged(int from, int to);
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

    // Menu items by name, found in the window's menu bar (MenuBarMainInstance).
    fw::MenuItem* HelpMenu() const { return MenuItemNamed("HelpMenu"); }
    fw::MenuItem* HelpAbout() const { return MenuItemNamed("HelpAbout"); }
    fw::MenuItem* UntitledSeparator() const { return MenuItemNamed("UntitledSeparator"); }
    fw::MenuItem* HelpSupportSite() const { return MenuItemNamed("HelpSupportSite"); }
    fw::MenuItem* HelpEmailSupport() const { return MenuItemNamed("HelpEmailSupport"); }
    fw::MenuItem* ViewMenu() const { return MenuItemNamed("ViewMenu"); }
    fw::MenuItem* ViewShowStatusBar() const { return MenuItemNamed("ViewShowStatusBar"); }
    fw::MenuItem* ViewShowNotes() const { return MenuItemNamed("ViewShowNotes"); }
    fw::MenuItem* ViewShowToolbar() const { return MenuItemNamed("ViewShowToolbar"); }
    fw::MenuItem* UntitledSeparator0() const { return MenuItemNamed("UntitledSeparator0"); }
    fw::MenuItem* ViewActualSize() const { return MenuItemNamed("ViewActualSize"); }
    fw::MenuItem* ViewZoomOut() const { return MenuItemNamed("ViewZoomOut"); }
    fw::MenuItem* ViewZoomIn() const { return MenuItemNamed("ViewZoomIn"); }
    fw::MenuItem* EditMenu() const { return MenuItemNamed("EditMenu"); }
    fw::MenuItem* EditDown() const { return MenuItemNamed("EditDown"); }
    fw::MenuItem* EditUp() const { return MenuItemNamed("EditUp"); }
    fw::MenuItem* EditOutdent() const { return MenuItemNamed("EditOutdent"); }
    fw::MenuItem* EditIndent() const { return MenuItemNamed("EditIndent"); }
    fw::MenuItem* EditDelete() const { return MenuItemNamed("EditDelete"); }
    fw::MenuItem* EditInsert() const { return MenuItemNamed("EditInsert"); }
    fw::MenuItem* EditItem() const { return MenuItemNamed("EditItem"); }
    fw::MenuItem* EditSeparator3() const { return MenuItemNamed("EditSeparator3"); }
    fw::MenuItem* EditSelectAll() const { return MenuItemNamed("EditSelectAll"); }
    fw::MenuItem* EditSeparator2() const { return MenuItemNamed("EditSeparator2"); }
    fw::MenuItem* EditClear() const { return MenuItemNamed("EditClear"); }
    fw::MenuItem* EditPaste() const { return MenuItemNamed("EditPaste"); }
    fw::MenuItem* EditCopy() const { return MenuItemNamed("EditCopy"); }
    fw::MenuItem* EditCopySpecial() const { return MenuItemNamed("EditCopySpecial"); }
    fw::MenuItem* EditCut() const { return MenuItemNamed("EditCut"); }
    fw::MenuItem* EditSeparator1() const { return MenuItemNamed("EditSeparator1"); }
    fw::MenuItem* EditUndo() const { return MenuItemNamed("EditUndo"); }
    fw::MenuItem* FileMenu() const { return MenuItemNamed("FileMenu"); }
    fw::MenuItem* FileQuit() const { return MenuItemNamed("FileQuit"); }
    fw::MenuItem* WindowsSeparator() const { return MenuItemNamed("WindowsSeparator"); }
    fw::MenuItem* FileSaveAs() const { return MenuItemNamed("FileSaveAs"); }
    fw::MenuItem* FileSave() const { return MenuItemNamed("FileSave"); }
    fw::MenuItem* FileOpenRecent() const { return MenuItemNamed("FileOpenRecent"); }
    fw::MenuItem* FileOpen() const { return MenuItemNamed("FileOpen"); }
    fw::MenuItem* FileNew() const { return MenuItemNamed("FileNew"); }

    void Event_Open();
    void Event_DropObject(fw::DragItem const& item, int action);
    void Event_Resizing();

    // The status line's height, which the controls above it give up while it shows.
    static constexpr int StatusBarHeight = 20;
    // Makes the controls above the status line taller (or shorter) by the same amount.
    void ChangeHeightAboveStatusBar(int change);
    // With the notes shown: the bar within its limits, the list up to the bar and the notes
    // from the bar to the window's right edge.
    void FitNotesBesideList();

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    fw::MenuItem* MenuItemNamed(char const* name) const;
};

// Destroys every main window made so far; the next MainWindowInstance makes a new one.
void ReleaseMainWindowInstance();
