#include "ui/MainWindow.h"
#include "app/App.h"
#include "app/MenuBarMain.h"
#include "document/DocumentFileTypes.h"
#include "document/Task.h"
#include "framework/text/Convert.h"
#include "framework/ui/Application.h"
#include "framework/ui/Services.h"
#include "preferences/PreferencesINI.h"
#include "ui/Pictures.h"
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The window being built or shown; the open sequence reaches its own window through
// MainWindowInstance, so it is known from the start of construction.
MainWindow* g_mainWindow = nullptr;
// Main windows made so far; a closed one is kept until the clean-up, because it may still
// be on the call stack when its successor is made. Only ReleaseMainWindowInstance destroys
// them: at exit Qt may already be gone.
std::vector<std::unique_ptr<MainWindow>>& MainWindows()
{
    static auto* windows = new std::vector<std::unique_ptr<MainWindow>>;
    return *windows;
}

constexpr int MinimumWidth = 600;
constexpr int MinimumHeight = 200;
constexpr int MaximumSize = 32000;

} // namespace

MainWindow& MainWindowInstance()
{
    // While the application quits its windows close one by one; none is made anew then.
    fw::Application const* application = fw::Application::instance();
    bool const quitting = application && application->isQuitting();
    if (g_mainWindow && (!g_mainWindow->closed() || quitting))
        return *g_mainWindow;
    MainWindows().push_back(std::make_unique<MainWindow>());
    return *g_mainWindow;
}

void ReleaseMainWindowInstance()
{
    std::vector<std::unique_ptr<MainWindow>> windows = std::move(MainWindows());
    MainWindows().clear();
    windows.clear();
    g_mainWindow = nullptr;
}

MainWindow::MainWindow()
{
    g_mainWindow = this;
    Layout();
    CreateControls();
    open();
}

MainWindow::~MainWindow()
{
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

void MainWindow::Layout()
{
    setMenuBar(&MenuBarMainInstance());
    setWidth(640);
    setHeight(480);
    setMinimumSize(540, 200);
    setMaximumSize(MaximumSize, MaximumSize);
    setTitle("No Title");
    setCloseButton(true);
    setResizable(true);
    setMaximizeButton(true);
    setMinimizeButton(true);
    setVisible(true);
    setBackColor({0xFF, 0xFF, 0xFF});
    // Closing the document window means quitting, as the application decides.
    setQuitOnClose(true);
    onOpen = [this] { Event_Open(); };
    onDropObject = [this](fw::DragItem const& item, int action) { Event_DropObject(item, action); };
    onResizing = [this] { Event_Resizing(); };
}

void MainWindow::CreateControls()
{
    _CreateControls0();
}

void MainWindow::_CreateControls0()
{
    StatusBar.setGeometry(0, 460, 640, 20);
    StatusBar.setLocks(true, false, true, true);
    addControl(StatusBar, "StatusBar");
    StatusBar.setText("Ready.");
    StatusBar.setTextColor({0x51, 0x51, 0x51});
    StatusBar.setTextSize(0);
    StatusBar.setBold(false);
    StatusBar.setAlignment(fw::Align::Left);
    StatusBar.setMultiline(false);

    Listbox1.setGeometry(0, 0, 500, 460);
    Listbox1.setLocks(true, true, false, true);
    addControl(Listbox1, "Listbox1");
    Listbox1.setColumnCount(4);
    Listbox1.setHeadings("Task\tEst\tRem\tDone");
    Listbox1.setColumnWidths("*,69,69,69");
    Listbox1.setColumnsResizable(true);
    Listbox1.setDragReorder(true);
    Listbox1.setGridLines(true);
    Listbox1.onOpen = [this] { Listbox1_Open(); };
    Listbox1.onHeaderPressed = [this](int column) { return Listbox1_HeaderPressed(column); };
    Listbox1.onChange = [this] { Listbox1_Change(); };
    Listbox1.onCellValidate = [this](int row, int column, std::string const& text) {
        return Listbox1_CellValidate(row, column, text);
    };
    Listbox1.onCellAction = [this](int row, int column) { Listbox1_CellAction(row, column); };
    Listbox1.onRowDragged = [this](int from, int to) { Listbox1_RowDragged(from, to); };
    Listbox1.onCellGotFocus = [this](int row, int column) { Listbox1_CellGotFocus(row, column); };
    Listbox1.onCellKeyDown = [this](int row, int column, std::string const& key) {
        return Listbox1_CellKeyDown(row, column, key);
    };
    Listbox1.onCellBackgroundPaint = [this](fw::Graphics& g, int row, int column) {
        return Listbox1_CellBackgroundPaint(g, row, column);
    };
    Listbox1.onCellTextPaint = [this](fw::Graphics& g, int row, int column, int x, int y) {
        return Listbox1_CellTextPaint(g, row, column, x, y);
    };
    Listbox1.onCellClick = [this](int row, int column, int x, int y) { return Listbox1_CellClick(row, column, x, y); };

    Splitter1.setGeometry(500, 0, 12, 460);
    Splitter1.setLocks(true, true, false, true);
    addControl(Splitter1, "Splitter1");
    Splitter1.MinBeforeArea = 400;
    Splitter1.MinAfterArea = 200;
    Splitter1.DockBeforeSize = 40;
    Splitter1.DockAfterSize = 40;
    Splitter1.DockBefore = false;
    Splitter1.DockAfter = true;
    Splitter1.DoubleClickAction = 2;
    Splitter1.HasBackColor = false;
    Splitter1.setBackColor({0, 0, 0});
    Splitter1.Open = [this] { Splitter1_Open(); };

    NotesArea.setGeometry(512, 0, 128, 460);
    NotesArea.setLocks(true, true, true, true);
    addControl(NotesArea, "NotesArea");
    NotesArea.setTextFont("Office Code Pro");
    NotesArea.setTextSize(14);
    NotesArea.setAcceptTabs(false);
    NotesArea.setText("");
    NotesArea.onTextChange = [this] { NotesArea_TextChange(); };
    NotesArea.onKeyDown = [this](std::string const& key) { return NotesArea_KeyDown(key); };
    NotesArea.onDropObject = [this](fw::DragItem const& item, int action) { NotesArea_DropObject(item, action); };
    NotesArea.onOpen = [this] { NotesArea_Open(); };

    setToolbar(MainToolbarHandler);
    MainToolbarHandler.setEnabled(true);
    MainToolbarHandler.setVisible(true);
    MainToolbarHandler.onAction = [this](fw::ToolButton& item) { MainToolbarHandler_Action(item); };
    MainToolbarHandler.onOpen = [this] { MainToolbarHandler_Open(); };
}

void MainWindow::Splitter1_Open()
{
    Splitter1.AddControl(Listbox1, true);
    Splitter1.AddControl(NotesArea, false);
}

void MainWindow::NotesArea_TextChange()
{
    fw::Listbox& list = MainWindowInstance().Listbox1;
    int const row = list.listIndex();
    if (row == -1)
        return;
    std::shared_ptr<Task> const task = std::static_pointer_cast<Task>(list.rowTag(row));
    if (!task)
        return;
    // The area keeps what was typed; the task keeps it without surrounding blanks.
    std::string notes = fw::trim(NotesArea.text());
    if (notes == task->Notes)
        return;
    task->Notes = std::move(notes);
    list.setRowTag(row, task);
    AppInstance().FileModified = true;
}

bool MainWindow::NotesArea_KeyDown(std::string const& key)
{
    // Enter would end the field and "|" separates the fields of a stored row.
    return key == fw::chr(3) || key == "|";
}

void MainWindow::NotesArea_DropObject(fw::DragItem const& item, int action)
{
    AppInstance().DroppedFile(item, action);
}

// The framework's text area makes no automatic quote, dash or word substitutions, so there
// is nothing to switch off here. The area opens before any task is selected.
void MainWindow::NotesArea_Open()
{
    NotesArea.setEnabled(Listbox1.listIndex() != -1);
}

void MainWindow::MainToolbarHandler_Open()
{
    MainToolbarHandler.ToolAddItem->setIcon(CirclePlus2xImage());
    MainToolbarHandler.ToolDeleteItem->setIcon(CircleMinus2xImage());
    MainToolbarHandler.ToolDown->setIcon(CircleSouth2xImage());
    MainToolbarHandler.ToolLeft->setIcon(CircleWest2xImage());
    MainToolbarHandler.ToolNotes->setIcon(Info2xImage());
    MainToolbarHandler.ToolRight->setIcon(CircleEast2xImage());
    MainToolbarHandler.ToolUp->setIcon(CircleNorth2xImage());
}

void MainWindow::MainToolbarHandler_Action(fw::ToolButton& item)
{
    App& app = AppInstance();
    std::string const& name = item.name();
    if (name == "ToolAddItem")
        app.AddItem();
    else if (name == "ToolDeleteItem")
        app.DeleteItem();
    else if (name == "ToolUp")
        app.ItemUp();
    else if (name == "ToolDown")
        app.ItemDown();
    else if (name == "ToolLeft")
        app.TaskOutdent();
    else if (name == "ToolRight")
        app.TaskIndent();
    else if (name == "ToolNotes")
        app.ViewShowNotes();
}

fw::MenuItem* MainWindow::MenuItemNamed(char const* name) const
{
    fw::MenuItem* bar = menuBar();
    return bar ? bar->lookup(name) : nullptr;
}

void MainWindow::Event_Open()
{
    App& app = AppInstance();
    // Normally the application's Open event has made the store; without it the window
    // still opens, with settings that last for this run.
    if (!app.Preferences)
        app.Preferences = std::make_shared<PreferencesINI>(fw::FolderItem());
    PreferencesINI& prefs = *app.Preferences;
    setTitle(app.AppName);
    acceptFileDrop(AnyFileTypesAll());

    // A hidden toolbar leaves its room to the content area, whose size was stored in that
    // state; so the toolbar is settled first, and the stored size then applies as it was.
    MainToolbarHandler.setVisible(!prefs.Get("UI", "ShowToolbar", true));
    app.ViewShowToolbar();

    std::int32_t w = prefs.Get("UI", "Width", std::int32_t{MinimumWidth});
    std::int32_t h = prefs.Get("UI", "Height", std::int32_t{MinimumHeight});
    if (w < MinimumWidth)
        w = MinimumWidth;
    if (h < MinimumHeight)
        h = MinimumHeight;
    if (fw::screenCount() >= 1) {
        int const availableWidth = fw::screenAvailableWidth(0);
        int const availableHeight = fw::screenAvailableHeight(0);
        if (availableWidth < w) {
            setLeft(0);
            w = availableWidth;
        }
        if (availableHeight < h)
            h = fw::cvtReal64ToSInt32(0.9 * availableHeight);
    }
    // The window's own maximum also bounds a stored size where no screen could.
    setWidth(std::min(w, MaximumSize));
    setHeight(std::min(h, MaximumSize));

    NotesArea.setVisible(prefs.Get("UI", "ShowNotes", false));

    std::int32_t const split = prefs.Get("UI", "Split", std::int32_t{500});
    // A 0 would ask the bar to follow the mouse, so an unmoved bar is left alone.
    std::int64_t const distance = std::int64_t{split} - Splitter1.left();
    if (distance != 0)
        Splitter1.MoveSplitter(fw::cvtReal64ToSInt32(static_cast<double>(distance)), 0);

    app.ViewShowNotes();

    bool const showStatusBar = prefs.Get("UI", "ShowStatusBar", true);
    if (showStatusBar) {
        StatusBar.setVisible(false);
        // Laid out as the status line's own hiding does, so the toggle below can show it.
        ChangeHeightAboveStatusBar(StatusBarHeight);
    }
    app.ViewShowStatusBar();

    app.ViewShowNotes();

    auto separator = std::make_shared<fw::MenuItem>();
    separator->setText("-");
    if (fw::MenuItem* fileMenu = FileMenu())
        fileMenu->insert(3, separator);

    setMaximizeButton(false);

    app.RefreshRecentFilesMenu();
}

void MainWindow::Event_DropObject(fw::DragItem const& item, int action)
{
    AppInstance().DroppedFile(item, action);
}

void MainWindow::Event_Resizing()
{
    if (width() < MinimumWidth)
        setWidth(MinimumWidth);
    FitNotesBesideList();
}

void MainWindow::ChangeHeightAboveStatusBar(int change)
{
    for (fw::Control* control : std::initializer_list<fw::Control*> {&NotesArea, &Splitter1, &Listbox1})
        control->setHeight(control->height() + change);
}

// The list is not anchored to the right while the notes show, so a narrower window would
// otherwise leave the list, the bar and the notes past its right edge.
void MainWindow::FitNotesBesideList()
{
    if (!NotesArea.visible())
        return;
    int const bar = Splitter1.width();
    int const last = width() - Splitter1.MinAfterArea;
    int const position = std::max(0, std::min(std::max(Splitter1.left(), int{Splitter1.MinBeforeArea}), last));
    Splitter1.setLeft(position);
    Listbox1.setWidth(std::max(0, position - Listbox1.left()));
    NotesArea.setLeft(position + bar);
    NotesArea.setWidth(std::max(0, width() - position - bar));
}
