#include "app/App.h"
#include "app/FileController.h"
#include "document/DocumentFileTypes.h"
#include "framework/ui/Services.h"
#include "ui/MainWindow.h"
#include "ui/SaveChangesDialog.h"
#include <new>

namespace {

using Reader = bool (FileController::*)(fw::FolderItem const&, FileController::RowDisplay);
using Writer = bool (FileController::*)(fw::FolderItem const&);

// The document types by name, with their reader and their writer; the package is import-only.
struct DocumentKind {
    fw::FileType const& (*type)();
    Reader read;
    Writer write;
};

DocumentKind const* KindFor(std::string const& typeName)
{
    static DocumentKind const kinds[] = {
        { CommaSeparatedValuesFileType, &FileController::OpenCSVFile, &FileController::SaveCSVFile },
        { LarkspanFormatFileType, &FileController::OpenZipCSVFile, &FileController::SaveZipCSVFile },
        { MrOlvertonFormatFileType, &FileController::OpenMrOlvertonFile, nullptr },
    };
    if (typeName.empty())
        return nullptr;
    for (DocumentKind const& kind : kinds)
        if (typeName == kind.type().name)
            return &kind;
    return nullptr;
}

// Null for a type the program cannot read.
Reader ReaderFor(std::string const& typeName)
{
    DocumentKind const* kind = KindFor(typeName);
    return kind ? kind->read : nullptr;
}

// Null for a type the program never writes.
Writer WriterFor(std::string const& typeName)
{
    DocumentKind const* kind = KindFor(typeName);
    return kind ? kind->write : nullptr;
}

constexpr char const* UnableToOpen = "Unable to open file.";
constexpr char const* UnableToSave = "Unable to save file";

// The refusal's secondary text: which file, and why, so that a missing file, a damaged one
// and one beyond the limits can be told apart.
std::string FileAndReason(fw::FolderItem const& f, std::string const& reason)
{
    return f.displayName() + ": " + reason + ".";
}

} // namespace

void App::OpenFile()
{
    if (!CommitCellEdit())
        return;
    if (FileModified && !AskToSaveChanges())
        return;
    fw::FolderItem const f = FileController().GetOpenFileHandle();
    OpenFileWithFolderItem(f);
}

void App::Event_OpenDocument(fw::FolderItem const& item)
{
    if (!CommitCellEdit())
        return;
    if (FileModified && !AskToSaveChanges())
        return;
    OpenFileWithFolderItem(item);
}

void App::DroppedFile(fw::DragItem const& item, int)
{
    if (!item.hasFile)
        return;
    if (!CommitCellEdit())
        return;
    if (FileModified && !AskToSaveChanges())
        return;
    OpenFileWithFolderItem(item.file);
    MainWindowInstance().Listbox1.setFocus();
}

bool App::OpenFileWithFolderItem(fw::FolderItem const& f)
{
    if (f) {
        bool opened = false;
        std::string reason;
        // A file of a type no reader knows is refused like an unreadable one, so nothing
        // pretends to have opened it.
        if (!f.exists()) {
            reason = "the file no longer exists";
        } else if (f.isFolder()) {
            reason = "it is a folder";
        } else if (Reader const read = ReaderFor(f.type())) {
            FileController controller;
            try {
                // The roll-up draws every row, so the reader leaves them to it.
                opened = (controller.*read)(f, FileController::RowDisplay::LeftToRollUp);
                if (opened)
                    SumTheHours();
            } catch (std::bad_alloc const&) {
                // Memory ran out while the rows read were put in the list or drawn. The
                // document before was gone by then and cannot come back; rather than leave
                // rows half filled or half drawn, the document starts empty. The file was
                // read whole, so the recent documents neither gain nor lose it.
                EmptyTheDocument();
                fw::messageBox(UnableToOpen, FileAndReason(f, "out of memory"));
                return false;
            }
            reason = controller.errorString();
        } else {
            reason = "not a Larkspan document";
        }
        if (!opened) {
            fw::messageBox(UnableToOpen, FileAndReason(f, reason));
            RemoveFileFromRecentFiles(f.nativePath());
            RefreshRecentFilesMenu();
            return false;
        }
        CurrentFilename = f.nativePath();
        AddFileToRecentFiles(CurrentFilename);
        RefreshRecentFilesMenu();
        RefreshTitleBar(f);
        FileModified = false;
    }
    MainWindowInstance().Listbox1.setFocus();
    return true;
}

bool App::SaveFile()
{
    if (!CommitCellEdit())
        return false;
    if (CurrentFilename.empty())
        return SaveFileAs();
    fw::FolderItem const f = fw::folderItemFromPath(CurrentFilename);
    if (!f) {
        fw::messageBox(UnableToSave, FileAndReason(fw::FolderItem(CurrentFilename), "the folder no longer exists"));
        return false;
    }
    // An imported package is never written over: its changes go to a file of our own.
    Writer const write = WriterFor(f.type());
    if (!write)
        return SaveFileAs();
    FileController controller;
    if (!(controller.*write)(f)) {
        fw::messageBox(UnableToSave, FileAndReason(f, controller.errorString()));
        return false;
    }
    FileModified = false;
    return true;
}

bool App::SaveFileAs()
{
    if (!CommitCellEdit())
        return false;
    fw::FolderItem const f = FileController().GetSaveFileHandle();
    if (!f)
        return false;
    Writer const write = WriterFor(f.type());
    if (!write) {
        fw::messageBox(UnableToSave, FileAndReason(f, "Larkspan saves only .larkspan and .csv files"));
        return false;
    }
    FileController controller;
    if (!(controller.*write)(f)) {
        fw::messageBox(UnableToSave, FileAndReason(f, controller.errorString()));
        return false;
    }
    CurrentFilename = f.nativePath();
    AddFileToRecentFiles(CurrentFilename);
    RefreshRecentFilesMenu();
    RefreshTitleBar(f);
    FileModified = false;
    return true;
}

void App::NewFile()
{
    if (!CommitCellEdit())
        return;
    if (FileModified && !AskToSaveChanges())
        return;
    EmptyTheDocument();
    MainWindowInstance().Listbox1.setFocus();
}

void App::EmptyTheDocument()
{
    MainWindow& window = MainWindowInstance();
    window.Listbox1.deleteAllRows();
    window.NotesArea.setText("");
    CurrentFilename.clear();
    RefreshTitleBar({});
    RefreshSummary();
    FileModified = false;
}

void App::RefreshTitleBar(fw::FolderItem const& f)
{
    if (f && f.exists())
        MainWindowInstance().setTitle(f.displayName() + " - " + AppName);
    else
        MainWindowInstance().setTitle(AppName);
}

bool App::AskToSaveChanges()
{
    return SaveChangesDialogInstance().AskToSaveChanges(MainWindowInstance());
}
