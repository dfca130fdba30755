/*
 * Drives saves through injected file-call failures and real disk conditions. After each failure,
 * the old file must be unchanged, no temporary file may be left, the document must stay changed
 * and one message must appear. The next save without the fault must then succeed. SaveFaults opens
 * a generated document in a temporary folder, and SaveThroughFault runs the failing save and then
 * the good one for a given command, format, call and error. The parameterized matrix repeats this
 * for Save and Save As in both formats, and further tests put the same faults on the recent
 * documents list and on prefs.ini.
 */
#include "support/TempDir.h"
#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/App.h"
#include "app/MenuBarMain.h"
#include "document/CSVDocument.h"
#include "document/ZipCSVDocument.h"
#include "framework/files/AtomicWrite.h"
#include "framework/files/FileFaults.h"
#include "files/FullDisk.h"
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

using test::contentOf;
using test::namesIn;

using fw::faults::Call;



enum class Command { Save, SaveAs };
enum class Format { Own, Rows };

struct Document {
    char const* what;
    int tasks;
};

// Depths cycle from 0 to 2 and hours from 0 to 6. Every fiftieth task, starting with task 0, gets
// notes with a line break, so the files exercise nesting, numbers and multi-line notes.
std::vector<Task> tasksOf(int count)
{
    std::vector<Task> tasks(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Task& task = tasks[static_cast<std::size_t>(i)];
        task.TaskName = "Task " + std::to_string(i);
        task.Depth = i % 3;
        task.HoursEstimated = i % 7;
        task.Notes = i % 50 == 0 ? "notes\nof " + std::to_string(i) : "";
    }
    return tasks;
}

std::string fileOf(int count, Format format)
{
    std::vector<Task> const tasks = tasksOf(count);
    TaskRefs refs;
    for (Task const& task : tasks)
        refs.push_back(&task);
    return format == Format::Own ? ZipCSVDocument::Write(refs, 1'600'000'000).value() : CSVDocument::Write(refs);
}

std::size_t tasksIn(std::string const& bytes, Format format)
{
    std::optional<TaskList> const tasks = format == Format::Own ? ZipCSVDocument::Read(bytes) : CSVDocument::Read(bytes);
    // A file that fails to read gives SIZE_MAX, which never equals an expected task count.
    return tasks ? tasks->size() : SIZE_MAX;
}

class SaveFaults : public AppTest {
protected:
    test::TempDir docs;

    // Opens a document of `count` tasks stored in `name` and marks it changed.
    void OpenChanged(std::string const& name, int count, Format format)
    {
        std::ofstream(docs.file(name), std::ios::binary) << fileOf(count, format);
        test::ModalAnswerer answerer;
        ASSERT_TRUE(app().OpenFileWithFolderItem(fw::FolderItem(docs.file(name))));
        ASSERT_EQ(window().Listbox1.listCount(), count);
        // Forced changed so that the save commands have work to do.
        app().FileModified = true;
    }

    // One failing save with the fault, then one that succeeds without it.
    void SaveThroughFault(Command command, Format format, int count, Call call, int error)
    {
        std::string const name = format == Format::Own ? "doc.larkspan" : "doc.csv";
        std::string const path = docs.file(name);
        // Taken before the fault, so that the old content, the folder's names and the title can be
        // compared once the failed save is over.
        std::string const old = contentOf(path);
        auto const before = namesIn(docs.path());
        std::string const title = window().title();
        {
            // For Save As the answerer is given the document's own path, so the save goes back to
            // the same file; Save passes an empty one.
            test::ModalAnswerer answerer(command == Command::SaveAs ? path : "");
            fw::faults::ScopedFault fault(call, error, "/" + name);
            bool const saved = command == Command::Save ? app().SaveFile() : app().SaveFileAs();
            EXPECT_FALSE(saved);
            // A positive strike count shows the injected call was reached; without it the test
            // could pass without exercising the fault.
            EXPECT_GT(fw::faults::strikes(), 0) << "the fault was not reached";
            EXPECT_EQ(answerer.messages, std::vector<std::string>{"Unable to save file"});
        }
        EXPECT_EQ(contentOf(path), old) << "the old file changed";
        // Comparing every name in the folder catches a temporary file left behind by the failed
        // write.
        EXPECT_EQ(namesIn(docs.path()), before) << "a temporary file was left";
        EXPECT_TRUE(app().FileModified);
        EXPECT_EQ(window().title(), title);

        test::ModalAnswerer answerer(command == Command::SaveAs ? path : "");
        EXPECT_TRUE(command == Command::Save ? app().SaveFile() : app().SaveFileAs());
        EXPECT_TRUE(answerer.messages.empty());
        EXPECT_FALSE(app().FileModified);
        EXPECT_EQ(app().CurrentFilename, path);
        EXPECT_EQ(tasksIn(contentOf(path), format), static_cast<std::size_t>(count));
        // Marked changed again, so the next fault in the loop meets a document that needs saving.
        app().FileModified = true;
    }
};

// The file calls a save makes, from the temporary file through to the rename that replaces the
// document; each one is failed in turn.
constexpr Call beforeTheRename[] = {Call::OpenTemporary, Call::Chmod, Call::Write, Call::Sync, Call::Close, Call::Rename};
constexpr int errors[] = {ENOSPC, EIO, EACCES};

struct Case {
    Command command;
    Format format;
};

class SaveFaultMatrix : public SaveFaults, public testing::WithParamInterface<Case> {};

// Every call of the save failing with every error, for an empty and a one-task document.
TEST_P(SaveFaultMatrix, SmallDocuments)
{
    Start();
    Case const c = GetParam();
    // Two documents times six calls times three errors give 36 faulted saves per case, or 33 for
    // text rows, where the empty document skips Write.
    for (Document const document : {Document{"empty", 0}, Document{"one task", 1}}) {
        OpenChanged(c.format == Format::Own ? "doc.larkspan" : "doc.csv", document.tasks, c.format);
        for (Call const call : beforeTheRename) {
            // An empty text file is made without a single write call.
            if (call == Call::Write && c.format == Format::Rows && document.tasks == 0)
                continue;
            for (int const error : errors) {
                SCOPED_TRACE(std::string(document.what) + ", " + fw::faults::nameOf(call) + ", " + std::strerror(error));
                SaveThroughFault(c.command, c.format, document.tasks, call, error);
            }
        }
    }
}

// The large document meets each call once, the errors taking turns, to keep the suite quick.
TEST_P(SaveFaultMatrix, HundredThousandTasks)
{
    Start();
    Case const c = GetParam();
    constexpr int count = 100'000;
    OpenChanged(c.format == Format::Own ? "doc.larkspan" : "doc.csv", count, c.format);
    // turn starts at 0, so Write meets ENOSPC and Rename meets EIO; EACCES is not used here.
    int turn = 0;
    for (Call const call : {Call::Write, Call::Rename}) {
        int const error = errors[turn++ % 3];
        SCOPED_TRACE(std::string(fw::faults::nameOf(call)) + ", " + std::strerror(error));
        SaveThroughFault(c.command, c.format, count, call, error);
    }
}

// Four cases, each command with each format; the name generator gives names such as SaveOwnFormat
// and SaveAsTextRows.
INSTANTIATE_TEST_SUITE_P(Commands, SaveFaultMatrix,
                         testing::Values(Case{Command::Save, Format::Own}, Case{Command::Save, Format::Rows},
                                         Case{Command::SaveAs, Format::Own}, Case{Command::SaveAs, Format::Rows}),
                         [](testing::TestParamInfo<Case> const& info) {
                             return std::string(info.param.command == Command::Save ? "Save" : "SaveAs")
                                 + (info.param.format == Format::Own ? "OwnFormat" : "TextRows");
                         });

// The recent documents list is rewritten on every open and Save As; a fault there keeps
// the old list and does not stop the document from opening.
TEST_F(SaveFaults, RecentDocumentsFileKeepsItsOldContent)
{
    Start();
    std::ofstream(docs.file("a.csv"), std::ios::binary) << fileOf(1, Format::Rows);
    std::ofstream(docs.file("b.csv"), std::ios::binary) << fileOf(2, Format::Rows);
    {
        test::ModalAnswerer answerer;
        ASSERT_TRUE(app().OpenFileWithFolderItem(fw::FolderItem(docs.file("a.csv"))));
    }
    std::string const list = DataFolder() + "/recentfiles";
    std::string const old = contentOf(list);
    ASSERT_EQ(old, docs.file("a.csv") + "\n");

    for (Call const call : beforeTheRename) {
        for (int const error : errors) {
            SCOPED_TRACE(std::string(fw::faults::nameOf(call)) + ", " + std::strerror(error));
            {
                test::ModalAnswerer answerer;
                // The fault is aimed only at the recent list, so the document itself still opens,
                // and no message may appear.
                fw::faults::ScopedFault fault(call, error, "/recentfiles");
                EXPECT_TRUE(app().OpenFileWithFolderItem(fw::FolderItem(docs.file("b.csv"))));
                EXPECT_GT(fw::faults::strikes(), 0);
                EXPECT_TRUE(answerer.messages.empty());
            }
            EXPECT_EQ(window().Listbox1.listCount(), 2);
            EXPECT_EQ(contentOf(list), old);
            // Exactly one recentfiles after the failure: the old list was neither deleted nor
            // replaced.
            EXPECT_EQ(namesIn(DataFolder()).count("recentfiles"), 1u);
            for (std::string const& name : namesIn(DataFolder()))
                EXPECT_FALSE(name.ends_with(".tmp")) << name;
        }
    }
    test::ModalAnswerer answerer;
    ASSERT_TRUE(app().OpenFileWithFolderItem(fw::FolderItem(docs.file("b.csv"))));
    EXPECT_EQ(contentOf(list), docs.file("a.csv") + "\n" + docs.file("b.csv") + "\n");
}

// Quitting writes "prefs.ini"; a fault there keeps the old file and does not stop the quit,
// and the next quit writes it.
TEST_F(SaveFaults, PreferenceFileKeepsItsOldContentOnQuit)
{
    std::string const old = "\n[UI]\nshownotes=True\n";
    for (Call const call : beforeTheRename) {
        for (int const error : errors) {
            SCOPED_TRACE(std::string(fw::faults::nameOf(call)) + ", " + std::strerror(error));
            // Each pass starts the program afresh from the same stored preferences and ends with
            // TearDown, so every fault meets the same old file.
            StorePreferences(old);
            Start();
            {
                fw::faults::ScopedFault fault(call, error, "/prefs.ini");
                EXPECT_TRUE(MenuBarMainInstance().lookup("FileQuit")->trigger());
                EXPECT_GT(fw::faults::strikes(), 0);
            }
            EXPECT_TRUE(app().isQuitting());
            EXPECT_EQ(PreferenceFile(), old);
            for (std::string const& name : namesIn(DataFolder()))
                EXPECT_FALSE(name.ends_with(".tmp")) << name;
            TearDown();
        }
    }
    Start();
    EXPECT_TRUE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    // value_or(old) turns a missing file into a failure. Any file written by a full quit differs
    // from old because it also holds the window state.
    EXPECT_NE(PreferenceFile().value_or(old), old);
}

// Real conditions rather than injected ones.
TEST_F(SaveFaults, RealConditions)
{
    Start();
    OpenChanged("doc.larkspan", 3, Format::Own);
    std::string const path = docs.file("doc.larkspan");
    std::string const old = contentOf(path);

    auto expectRefused = [&](std::function<bool()> const& save, char const* what) {
        SCOPED_TRACE(what);
        test::ModalAnswerer answerer;
        EXPECT_FALSE(save());
        EXPECT_EQ(answerer.messages, std::vector<std::string>{"Unable to save file"});
        EXPECT_TRUE(app().FileModified);
    };

    // The folder the document came from vanished after it was opened.
    std::string const moved = docs.path() + "-moved";
    // Renaming the document's folder away makes its path vanish while the document stays open.
    std::filesystem::rename(docs.path(), moved);
    expectRefused([&] { return app().SaveFile(); }, "a vanished folder");
    std::filesystem::rename(moved, docs.path());
    EXPECT_EQ(contentOf(path), old);

    // A folder stands where the document was.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    // A file inside lets the test check that the folder's content survives the refused save.
    std::ofstream(path + "/inside") << "kept";
    expectRefused([&] { return app().SaveFile(); }, "a folder in the file's place");
    EXPECT_EQ(contentOf(path + "/inside"), "kept");
    std::filesystem::remove_all(path);

    // Folder permissions of 0555 stop a normal user from creating the temporary file; root ignores
    // them, so the case is skipped for root.
    if (::geteuid() != 0) {
        ::chmod(docs.path().c_str(), 0555);
        expectRefused([&] { return app().SaveFile(); }, "a folder the user may not write");
        ::chmod(docs.path().c_str(), 0755);
        // The document was removed above, so nothing may have been created in its place.
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    test::SmallTmpfs disk;
    // Mounting a small tmpfs needs root; when the mount fails, the test ends as skipped after the
    // checks above have run.
    if (!disk.mounted())
        GTEST_SKIP() << "the full-disk case needs root to mount a small tmpfs";
    std::ofstream(disk.file("full.larkspan"), std::ios::binary) << old;
    ASSERT_TRUE(disk.fill());
    // Points the open document at the copy on the full disk, so the next save targets it.
    app().CurrentFilename = disk.file("full.larkspan");
    expectRefused([&] { return app().SaveFile(); }, "a full disk");
    EXPECT_EQ(contentOf(disk.file("full.larkspan")), old);
    // Only the filler and the old document remain: the temporary file of the failed save is gone.
    EXPECT_EQ(namesIn(disk.path()), (std::set<std::string>{"filler", "full.larkspan"}));
    // Freeing the filler's space lets the same save succeed.
    std::filesystem::remove(disk.file("filler"));
    test::ModalAnswerer answerer;
    EXPECT_TRUE(app().SaveFile());
    EXPECT_FALSE(app().FileModified);
}

} // namespace
