#include "app/FileController.h"
#include "app/App.h"
#include "document/CSVDocument.h"
#include "document/DocumentFileTypes.h"
#include "document/DocumentLimits.h"
#include "document/MrOlvertonPackage.h"
#include "document/ZipCSVDocument.h"
#include "framework/files/AtomicWrite.h"
#include "framework/text/Convert.h"
#include "framework/ui/Services.h"
#include "ui/MainWindow.h"
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>

namespace {

constexpr char const* OutOfMemory = "out of memory";

// The document limits in words: "more than 2,000,000 tasks or 256 MiB".
std::string TooLarge()
{
    std::string tasks = std::to_string(MaxDocumentTasks);
    for (std::size_t at = tasks.size(); at > 3; at -= 3)
        tasks.insert(at - 3, ",");
    return "more than " + tasks + " tasks or " + std::to_string(MaxDocumentBytes >> 20) + " MiB";
}

// A failed system call's errno in plain words.
std::string ReasonOfError(int error, bool writing)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return writing ? "the folder no longer exists" : "the file no longer exists";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EROFS:
        return "the disk is read-only";
    case EISDIR:
        return "it is a folder";
    case EINVAL:
        return "it is not a regular file";
    case EFBIG:
        return writing ? "the file is too large for the disk" : TooLarge();
    case ENOMEM:
        return OutOfMemory;
    case EIO:
        return writing ? "the disk could not be written" : "the disk could not be read";
    default: {
        std::string words = std::strerror(error);
        if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z')
            words[0] = static_cast<char>(words[0] - 'A' + 'a');
        return words;
    }
    }
}

std::string ReasonOfRefusal(ReadRefusal const& refusal, char const* notADocument)
{
    switch (refusal.reason) {
    case ReadRefusal::Reason::NotADocument:
        return notADocument;
    case ReadRefusal::Reason::Damaged:
        return "damaged";
    case ReadRefusal::Reason::UnreadableMethod:
        return "compressed with a method Larkspan cannot read (" + fw::compressionMethodName(refusal.method) + ")";
    case ReadRefusal::Reason::Encrypted:
        return "protected with a password";
    case ReadRefusal::Reason::TooLarge:
        return TooLarge();
    case ReadRefusal::Reason::UnknownEncoding: {
        // The name is the file's own text, which may be of any length.
        constexpr std::ptrdiff_t Shown = 40;
        std::string const name = fw::len(refusal.encoding) > Shown ? fw::left(refusal.encoding, Shown) + "…" : refusal.encoding;
        return "written in an encoding Larkspan cannot read (" + name + ")";
    }
    }
    return "damaged";
}

// Replaces the open document with tasks that have been read whole: the list is emptied and
// filled in one go, then every row is drawn. Memory running out here, with the document
// before already gone, is no refusal: std::bad_alloc goes on to the caller.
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

// Reads the file whole, has read() turn it into tasks and fills the list with them. Memory
// running out anywhere in the reading, on this thread or one of the reader's, refuses the
// file like any other failure; in the filling it is thrown on.
template <typename Reader>
bool OpenWith(fw::FolderItem const& f, FileController::RowDisplay display, std::string& error,
              char const* notADocument, Reader read)
{
    if (f.isNull())
        return false;
    std::optional<TaskList> tasks;
    try {
        errno = 0;
        std::optional<std::string> const bytes = fw::readFileBytes(f, MaxDocumentBytes);
        if (!bytes) {
            error = ReasonOfError(errno, false);
            return false;
        }
        ReadRefusal refusal;
        tasks = read(*bytes, &refusal);
        if (!tasks) {
            error = ReasonOfRefusal(refusal, notADocument);
            return false;
        }
    } catch (std::bad_alloc const&) {
        error = OutOfMemory;
        return false;
    }
    FillTaskList(std::move(*tasks), display);
    return true;
}

// Writes what make() gives, which may run out of memory on any of its threads.
template <typename Maker>
bool SaveWith(fw::FolderItem const& f, std::string& error, Maker make)
{
    if (f.isNull())
        return false;
    try {
        std::optional<std::string> const bytes = make();
        if (!bytes) {
            error = "the document could not be compressed";
            return false;
        }
        errno = 0;
        if (!fw::writeFileAtomically(f, *bytes)) {
            error = ReasonOfError(errno, true);
            return false;
        }
    } catch (std::bad_alloc const&) {
        error = OutOfMemory;
        return false;
    }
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
    m_errorString.clear();
    return OpenWith(f, display, m_errorString, "not a text file of tasks",
                    [](std::string const& bytes, ReadRefusal* refusal) { return CSVDocument::Read(bytes, refusal); });
}

bool FileController::OpenZipCSVFile(fw::FolderItem const& f, RowDisplay display)
{
    m_errorString.clear();
    return OpenWith(f, display, m_errorString, "not a Larkspan document",
                    [](std::string const& bytes, ReadRefusal* refusal) { return ZipCSVDocument::Read(bytes, refusal); });
}

bool FileController::OpenMrOlvertonFile(fw::FolderItem const& f, RowDisplay display)
{
    m_errorString.clear();
    return OpenWith(f, display, m_errorString, "not a Mr Olverton package",
                    [](std::string const& bytes, ReadRefusal* refusal) { return MrOlvertonPackage::Read(bytes, refusal); });
}

bool FileController::SaveCSVFile(fw::FolderItem const& f)
{
    m_errorString.clear();
    return SaveWith(f, m_errorString, [] { return std::optional(CSVDocument::Write(TasksOfTheList())); });
}

bool FileController::SaveZipCSVFile(fw::FolderItem const& f)
{
    m_errorString.clear();
    std::time_t const saveStarted = std::time(nullptr);
    return SaveWith(f, m_errorString, [saveStarted] { return ZipCSVDocument::Write(TasksOfTheList(), saveStarted); });
}

double FileController::MrOlvertonTimeToInt(std::string const& s)
{
    return MrOlvertonPackage::TimeToHours(s);
}
