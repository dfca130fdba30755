#pragma once
#include "framework/files/FolderItem.h"
#include "framework/ui/Application.h"
#include "framework/ui/Types.h"
#include <memory>
#include <string>

class MainWindow;
class PreferencesINI;
class Task;

// The application object: the open document's state, the task clipboard and the
// preference store, plus the commands that menus, toolbar and window events run.
// Declared here; each group of methods is defined in its own file in src/app
// (AppOutline.cpp, AppView.cpp, ...).
class App final : public fw::Application {
public:
    App();
    ~App() override;

    std::string CurrentFilename;
    bool FileModified = false;
    std::shared_ptr<Task> ClipboardTask;
    // Whether ClipboardTask is a parent, whose amounts are sums of subtasks a paste does not
    // bring along: kept by every roll-up while the task is in the list, and what it was when
    // the task left (a deleted parent keeps no sums).
    bool ClipboardTaskHeldSums = false;
    std::string AppName = "Larkspan";
    std::shared_ptr<PreferencesINI> Preferences;
    fw::FolderItem AppDataFolder;

    // Application events.
    void Event_Activate();
    bool Event_CancelClose(); // True cancels the quit.
    void Event_Open();
    void Event_OpenDocument(fw::FolderItem const& item);

    // Menu handlers; each returns true when it handled the command.
    bool _FileNew_Action();
    bool _FileOpen_Action();
    bool _FileSave_Action();
    bool _FileSaveAs_Action();
    bool _EditIndent_Action();
    bool _EditOutdent_Action();
    bool _EditUp_Action();
    bool _EditDown_Action();
    bool _EditInsert_Action();
    bool _EditDelete_Action();
    bool _EditItem_Action();
    bool _ViewShowNotes_Action();
    bool _EditCut_Action();
    bool _EditPaste_Action();
    bool _EditCopySpecial_Action();
    bool _ViewShowToolbar_Action();
    bool _ViewShowStatusBar_Action();
    bool _ViewZoomIn_Action();
    bool _ViewZoomOut_Action();
    bool _ViewActualSize_Action();
    bool _HelpAbout_Action();
    bool _HelpEmailSupport_Action();
    bool _HelpSupportSite_Action();

    // Outline editing (src/app/AppOutline.cpp).
    void AddItem();
    void DeleteItem();
    void TaskIndent();
    void TaskOutdent();
    void ItemUp();
    void ItemDown();
    void ItemDragged(int from, int to); // After the person dragged the row at from to row to.
    void EditItem();

    // Rows and notes (src/app/AppRows.cpp).
    void RefreshRowDisplay(int row);
    void RefreshNotesPanel();
    // Commits an open cell editor, as leaving the cell does, so that a command sees what was
    // typed. False when the cell refused the text: the editor stays open with it selected,
    // and the command stops there.
    bool CommitCellEdit();

    // Roll-up and totals (src/app/AppRollUp.cpp).
    void SumTheHours();
    void RefreshSummary();
    // The roll-up after outline commands: what a full pass would show, reached by
    // recomputing only what the reported changes (app/OutlineChanges.h) can reach.
    void SumTheHoursOfChanges();
    void SumTheHoursAfterEdit(int row); // After a committed edit of one of the row's cells.
    std::string FormatHoursAsTimeString(double hours);

    // Task clipboard (src/app/AppClipboard.cpp).
    void CutItem();
    void CopyItem();
    void PasteItem();

    // Open, save and new (src/app/AppFiles.cpp).
    void OpenFile();
    bool OpenFileWithFolderItem(fw::FolderItem const& f);
    // Both give true when the document was written (and is no longer modified).
    bool SaveFile();
    bool SaveFileAs();
    void NewFile();
    // An empty, untitled document, whatever was open; asks nothing.
    void EmptyTheDocument();
    void DroppedFile(fw::DragItem const& item, int action);
    void RefreshTitleBar(fw::FolderItem const& f);
    // True when the pending command may go on: the changes were saved or discarded.
    bool AskToSaveChanges();

    // Recent documents (src/app/AppRecentFiles.cpp).
    void AddFileToRecentFiles(std::string const& path);
    void RemoveFileFromRecentFiles(std::string const& path);
    void RefreshRecentFilesMenu();
    bool RecentFileMenuClicked(fw::MenuItem& item);

    // View toggles and zoom (src/app/AppView.cpp).
    void ViewShowNotes();
    void ViewShowToolbar();
    void ViewShowStatusBar();
    void ZoomIn();
    void ZoomOut();
    void ZoomActual();

    // Help (src/app/AppHelp.cpp).
    void ShowAboutScreen();
    void OpenEmailSupportURL();
    void OpenSupportURL();

    fw::FolderItem CreateAppDataFolder(std::string const& maker, std::string const& product);

    // The support mailbox, shown in the Help menu and used by the mail command, and the
    // maker's web site, shown in the About window and the base of the support page.
    static constexpr char const* SupportMailAddress = "support@larkspan.example";
    static constexpr char const* MakerWebSite = "https://www.larkspan.example";
    static std::string EmailSupportURL();
    static std::string SupportURL();
};

// The application object; valid from start-up to the end of the program.
App& AppInstance();
// The single main window; the first call makes and opens it.
MainWindow& MainWindowInstance();
