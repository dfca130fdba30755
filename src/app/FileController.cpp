#include "app/FileController.h"
#include "app/App.h"
#include "document/CSVDocument.h"
#include "document/DocumentFileTypes.h"
#include "document/DocumentLimits.h"
#include "document/MrOlvertonPackage.h"
#include "document/ZipCSVDocument.h"
#include "framework/files/AtomicWrite.h"
#include "framework/ui/Services.h"
#include "ui/MainWindow.h"
#include <ctime>
#include <optional>

namespace {

// The file's bytes, or nothing when it cannot be read or is larger than any document.
std::optional<std::string> ReadDocumentBytes(fw::FolderItem const& f)
{
    return fw::readFileBytes(f, MaxDocumentBytes);
}

// Replaces the open document with tasks that have been read whole: the list is emptied and
// filled in one go, then every row is drawn.
void FillTaskList(TaskList&& tasks, FileController::RowDisplay display)
{
    MainWindow& window = MainWindowInstance();
    fw::Listbox& list = window.Listbox1;
    list.deleteAllRows();
    window.NotesArea.setText("");
    list.addRows({ std::make_move_iterator(tasks.begin()), std::make_move_iterator(tasks.end()) });
    if (display == FileController::RowDisplay::LeftToRollUp)
        return;
    App& app = AppInstance();
    for (int row = 0; row <= list.listCount() - 1; ++row)
        app.RefreshRowDisplay(row);
}

TaskRefs TasksOfTheList()
{
    fw::Listbox const& list = MainWindowInstance().Listbox1;
    TaskRefs tasks;
    tasks.reserve(static_cast<std::size_t>(list.listCount()));
    for (int row = 0; row < list.listCount(); ++row)
        tasks.push_back(static_cast<Task const*>(list.rowTag(row).get()));
    return tasks;
}

template <typename Reader>
bool OpenWith(fw::FolderItem const& f, FileController::RowDisplay display, Reader read)
{
    if (f.isNull())
        return false;
    std::optional<std::string> const bytes = ReadDocumentBytes(f);
    if (!bytes)
        return false;
    std::optional<TaskList> tasks = read(*bytes);
    if (!tasks)
        return false;
    FillTaskList(std::move(*tasks), display);
    return true;
}

} // namespace

fw::FolderItem FileController::GetOpenFileHandle()
{
    return fw::openFileDialog(DocumentFileTypesAll());
}

fw::FolderItem FileController::GetSaveFileHandle()
{
    fw::FolderItem const current = fw::folderItemFromPath(AppInstance().CurrentFilename);
    if (!current)
        return fw::saveFileDialog(LarkspanFormatFileType().name, "SaveFile.larkspan");
    // A document proposes its own file again. An imported package is never written over,
    // so it proposes a document of our own beside it, under the package's name.
    std::string name = current.displayName();
    if (current.type() == MrOlvertonFormatFileType().name) {
        std::size_t const dot = name.rfind('.');
        name = name.substr(0, dot == 0 ? std::string::npos : dot) + LarkspanFormatFileType().extensions.front();
    }
    return fw::saveFileDialog(LarkspanFormatFileType().name, name, current.parent());
}

bool FileController::OpenCSVFile(fw::FolderItem const& f, RowDisplay display)
{
    return OpenWith(f, display, [](std::string const& bytes) { return CSVDocument::Read(bytes); });
}

bool FileController::OpenZipCSVFile(fw::FolderItem const& f, RowDisplay display)
{
    return OpenWith(f, display, [](std::string const& bytes) { return ZipCSVDocument::Read(bytes); });
}

bool FileController::OpenMrOlvertonFile(fw::FolderItem const& f, RowDisplay display)
{
    return OpenWith(f, display, [](std::string const& bytes) { return MrOlvertonPackage::Read(bytes); });
}

bool FileController::SaveCSVFile(fw::FolderItem const& f)
{
    if (f.isNull())
        return false;
    return fw::writeFileAtomically(f, CSVDocument::Write(TasksOfTheList()));
}

bool FileController::SaveZipCSVFile(fw::FolderItem const& f)
{
    if (f.isNull())
        return false;
    std::time_t const saveStarted = std::time(nullptr);
    std::optional<std::string> const archive = ZipCSVDocument::Write(TasksOfTheList(), saveStarted);
    return archive && fw::writeFileAtomically(f, *archive);
}

double FileController::MrOlvertonTimeToInt(std::string const& s)
{
    return MrOlvertonPackage::TimeToHours(s);
}
