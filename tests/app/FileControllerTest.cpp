/*
 * Tests FileController's open and save methods against the main window's listbox and notes area.
 * SetUp fills Listbox1 with three sample tasks, selects row 1 and types into NotesArea, so each
 * test can see whether an open replaced the rows and emptied the notes or left tags, selection and
 * notes as they were. Readers get documents made by CSVDocument, ZipCSVDocument and a hand-built
 * zip holding project.xml. Writers are checked by saving, emptying the list and reopening, and by
 * failing in a missing folder or on a full small file system.
 */
#include "AppFixture.h"
#include "app/FileController.h"
#include "document/CSVDocument.h"
#include "document/ZipCSVDocument.h"
#include "files/FullDisk.h"
#include "framework/files/AtomicWrite.h"
#include "support/ZipBuilder.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Binary mode keeps every byte, such as a carriage return, so comparisons with the old contents
// are exact.
std::string fileBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Opening without append truncates any file already there, so the file holds exactly these bytes.
void storeFile(std::string const& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Task makeTask(int depth, std::string name, double estimated, std::string notes)
{
    Task task;
    task.Depth = depth;
    task.TaskName = std::move(name);
    task.HoursEstimated = estimated;
    task.Notes = std::move(notes);
    return task;
}

std::vector<Task> sampleTasks()
{
    // The names and notes hold a pipe, a newline, backslashes, accented letters, a lone \xff byte
    // and a typed backslash-n, all of which the writers must carry through unchanged for
    // ExpectSame to pass.
    return { makeTask(0, "Plan | review", 1.5, "first\nsecond"), makeTask(1, "C:\\work\\", 2, ""),
             makeTask(1, "Ünïcødé \xff", 0.25, "\\n typed") };
}

} // namespace

class FileControllerTest : public AppTest {
protected:
    void SetUp() override
    {
        Start();
        FillList(sampleTasks());
        // Row 1 selected and this notes text are the state that RefusedFilesChangeNothing expects
        // a refused open to leave alone.
        window().Listbox1.setListIndex(1);
        window().NotesArea.setText("notes being edited");
    }

    void FillList(std::vector<Task> const& tasks)
    {
        fw::Listbox& list = window().Listbox1;
        list.deleteAllRows();
        for (Task const& task : tasks) {
            list.addRow();
            // Each row gets a fresh shared_ptr, so its address identifies this row; TagsOfList
            // relies on that to tell a kept row from a replaced one.
            list.setRowTag(list.lastIndex(), std::make_shared<Task>(task));
            app().RefreshRowDisplay(list.lastIndex());
        }
    }

    std::vector<Task> TasksOfList() const
    {
        std::vector<Task> tasks;
        for (int row = 0; row < window().Listbox1.listCount(); ++row)
            tasks.push_back(*static_cast<Task const*>(window().Listbox1.rowTag(row).get()));
        return tasks;
    }

    // Compares rows by identity, not by content, so an open that rebuilt equal rows still counts
    // as a change.
    std::vector<void*> TagsOfList() const
    {
        std::vector<void*> tags;
        for (int row = 0; row < window().Listbox1.listCount(); ++row)
            tags.push_back(window().Listbox1.rowTag(row).get());
        return tags;
    }

    static void ExpectSame(std::vector<Task> const& a, std::vector<Task> const& b)
    {
        // A size mismatch ends the comparison here, before any index could run past the shorter
        // vector.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a[i].Depth, b[i].Depth);
            EXPECT_EQ(a[i].TaskName, b[i].TaskName);
            // The hours are compared exactly, so a writer must keep values such as 0.25 and 1.5
            // without rounding.
            EXPECT_EQ(a[i].HoursEstimated, b[i].HoursEstimated);
            EXPECT_EQ(a[i].HoursRemaining, b[i].HoursRemaining);
            EXPECT_EQ(a[i].HoursCompleted, b[i].HoursCompleted);
            EXPECT_EQ(a[i].Notes, b[i].Notes);
        }
    }

    test::TempDir dir;
};

TEST_F(FileControllerTest, ReadersFillTheListAndEmptyTheNotes)
{
    std::vector<Task> const tasks = { makeTask(0, "Opened", 3, "kept notes"), makeTask(1, "Child", 1, "") };
    TaskRefs refs = { &tasks[0], &tasks[1] };
    // value() throws if the writer produced nothing, which fails the test before any case runs.
    storeFile(dir.file("a.larkspan"), ZipCSVDocument::Write(refs, 0).value());
    storeFile(dir.file("a.csv"), CSVDocument::Write(refs));
    // The estimate is written as "3h" here yet must show as "3" in column 1, and the notes
    // paragraph comes back as "kept notes\r".
    storeFile(dir.file("a.olverton"),
              test::zipArchive({ test::deflatedMember(
                  "project.xml", "<project><task depth=\"0\" name=\"Opened\" estimated-days=\"3h\">"
                                 "<notes><p>kept notes</p></notes></task>"
                                 "<task depth=\"1\" name=\"Child\" estimated-days=\"1\"/></project>") }));

    struct Case {
        char const* file;
        // std::function accepts the member pointers, so each case calls its own open method on the
        // controller.
        std::function<bool(FileController&, fw::FolderItem const&, FileController::RowDisplay)> open;
        char const* firstNotes;
    };
    Case const cases[] = {
        { "a.larkspan", &FileController::OpenZipCSVFile, "kept notes" },
        { "a.csv", &FileController::OpenCSVFile, "kept notes" },
        { "a.olverton", &FileController::OpenMrOlvertonFile, "kept notes\r" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case refills the list and notes, because the previous case's open replaced them.
        FillList(sampleTasks());
        window().NotesArea.setText("notes being edited");
        FileController controller;
        ASSERT_TRUE(c.open(controller, fw::FolderItem(dir.file(c.file)), FileController::RowDisplay::EachRow));
        fw::Listbox const& list = window().Listbox1;
        ASSERT_EQ(list.listCount(), 2);
        EXPECT_EQ(window().NotesArea.text(), "");
        EXPECT_EQ(list.cell(0, 0), "Opened");
        EXPECT_EQ(list.cell(0, 1), "3");
        // A task at depth 1 is shown with seven leading spaces before its name.
        EXPECT_EQ(list.cell(1, 0), "       Child");
        EXPECT_EQ(TasksOfList()[0].Notes, c.firstNotes);
    }
}

TEST_F(FileControllerTest, RefusedFilesChangeNothing)
{
    // Refused inputs: plain text under a zip extension, a zip whose only member has another name,
    // malformed XML, and an Olverton zip without project.xml; missing files and an empty
    // FolderItem follow in the table.
    storeFile(dir.file("text.larkspan"), "0|not an archive\n");
    storeFile(dir.file("other.larkspan"), test::zipArchive({ test::storedMember("other.csv", "0|x") }));
    storeFile(dir.file("bad.olverton"), test::zipArchive({ test::storedMember("project.xml", "<r><t></r>") }));
    storeFile(dir.file("nomember.olverton"), test::zipArchive({ test::storedMember("tallysheet.csv", "0|x") }));
    // Taken once: every refused open must leave the very same row objects in place.
    std::vector<void*> const tags = TagsOfList();

    using Open = bool (FileController::*)(fw::FolderItem const&, FileController::RowDisplay);
    struct Case {
        char const* file;
        Open open;
    };
    Case const cases[] = {
        { "text.larkspan", &FileController::OpenZipCSVFile },
        { "other.larkspan", &FileController::OpenZipCSVFile },
        { "missing.larkspan", &FileController::OpenZipCSVFile },
        { "missing.csv", &FileController::OpenCSVFile },
        { "", &FileController::OpenCSVFile },
        { "bad.olverton", &FileController::OpenMrOlvertonFile },
        { "nomember.olverton", &FileController::OpenMrOlvertonFile },
        { "", &FileController::OpenMrOlvertonFile },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        // An empty name stands for a default-constructed FolderItem, which names no file.
        fw::FolderItem const file = *c.file ? fw::FolderItem(dir.file(c.file)) : fw::FolderItem();
        FileController controller;
        EXPECT_FALSE((controller.*c.open)(file, FileController::RowDisplay::EachRow));
        EXPECT_EQ(TagsOfList(), tags);
        EXPECT_EQ(window().Listbox1.listIndex(), 1);
        EXPECT_EQ(window().NotesArea.text(), "notes being edited");
    }
}

TEST_F(FileControllerTest, WritersSaveFilesThatReopenEqual)
{
    std::vector<Task> const saved = TasksOfList();
    using Save = bool (FileController::*)(fw::FolderItem const&);
    using Open = bool (FileController::*)(fw::FolderItem const&, FileController::RowDisplay);
    struct Case {
        char const* file;
        Save save;
        Open open;
    };
    Case const cases[] = {
        { "saved.larkspan", &FileController::SaveZipCSVFile, &FileController::OpenZipCSVFile },
        { "saved.csv", &FileController::SaveCSVFile, &FileController::OpenCSVFile },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        FillList(saved);
        fw::FolderItem const file(dir.file(c.file));
        // Unrelated old contents make the reopen prove that the save replaced the file whole
        // rather than writing into it.
        storeFile(file.nativePath(), "an older document, replaced whole");
        EXPECT_TRUE((FileController().*c.save)(file));
        // With the list empty, the rows compared afterwards can only come from the file.
        FillList({});
        EXPECT_TRUE((FileController().*c.open)(file, FileController::RowDisplay::EachRow));
        ExpectSame(TasksOfList(), saved);
    }
    EXPECT_FALSE(FileController().SaveZipCSVFile(fw::FolderItem()));
    EXPECT_FALSE(FileController().SaveCSVFile(fw::FolderItem()));
}

TEST_F(FileControllerTest, FailedWritesReturnFalseAndKeepTheOldFile)
{
    fw::FolderItem const missingFolder(dir.file("missing/saved.larkspan"));
    // The parent folder does not exist, so both saves must fail and leave nothing behind.
    EXPECT_FALSE(FileController().SaveZipCSVFile(missingFolder));
    EXPECT_FALSE(FileController().SaveCSVFile(fw::FolderItem(dir.file("missing/saved.csv"))));
    EXPECT_FALSE(missingFolder.exists());

    test::SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "needs a small file system of its own";
    std::string const old = "0|the document as it was|1|2|3|\n";
    storeFile(disk.file("full.csv"), old);
    storeFile(disk.file("full.larkspan"), old);
    // The disk is filled after the old files are stored, so no save can find room.
    ASSERT_TRUE(disk.fill());
    std::vector<Task> large;
    // Twenty thousand rows with names and notes that differ per row make a document too large for
    // any space left on the disk.
    for (int i = 0; i < 20'000; ++i)
        large.push_back(makeTask(i % 3, "Task " + std::to_string(i * 7919), i, std::to_string(i * 104729)));
    FillList(large);
    EXPECT_FALSE(FileController().SaveCSVFile(fw::FolderItem(disk.file("full.csv"))));
    EXPECT_FALSE(FileController().SaveZipCSVFile(fw::FolderItem(disk.file("full.larkspan"))));
    // Byte-for-byte equality shows that a failed save neither truncated nor partly overwrote the
    // old file.
    EXPECT_EQ(fileBytes(disk.file("full.csv")), old);
    EXPECT_EQ(fileBytes(disk.file("full.larkspan")), old);
}
