#include "AppFixture.h"
#include "ModalDriver.h"
#include "app/MenuBarMain.h"
#include "document/CSVDocument.h"
#include "document/ZipCSVDocument.h"
#include "framework/files/FileFaults.h"
#include <cerrno>
#include <fstream>
#include <thread>

namespace {

using fw::faults::Call;

// Enough rows, and enough text in them, that reading, drawing, writing and compressing each
// share their work among threads.
constexpr int LargeDocumentTasks = 60'000;

std::vector<Task> TasksOf(int count)
{
    std::vector<Task> tasks(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Task& task = tasks[static_cast<std::size_t>(i)];
        task.TaskName = "Task " + std::to_string(i);
        task.Depth = i % 4;
        task.HoursEstimated = i % 9;
        task.Notes = "Notes of task " + std::to_string(i) + ", long enough to make the member several megabytes";
    }
    return tasks;
}

std::string FileOf(bool ownFormat)
{
    std::vector<Task> const tasks = TasksOf(LargeDocumentTasks);
    TaskRefs refs;
    for (Task const& task : tasks)
        refs.push_back(&task);
    return ownFormat ? ZipCSVDocument::Write(refs, 1'600'000'000).value() : CSVDocument::Write(refs);
}

class ThreadFaults : public AppTest {
protected:
    void SetUp() override
    {
        if (std::thread::hardware_concurrency() < 2)
            GTEST_SKIP() << "one processor: the work is never shared among threads";
        StartActive();
    }

    // Opens a file through File > Open.
    void Open(std::string const& path, ModalDriver& driver)
    {
        driver.then(ModalDriver::choose(path));
        ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());
    }

    test::TempDir docs;
};

// A thread that cannot start leaves its work to the thread that asked for it: large
// documents still open whole, draw every row and save in both formats.
TEST_F(ThreadFaults, ThreadsThatCannotStartLeaveTheirWorkToTheCaller)
{
    for (bool const ownFormat : {false, true}) {
        SCOPED_TRACE(ownFormat ? "own format" : "text rows");
        std::string const path = docs.file(ownFormat ? "large.larkspan" : "large.csv");
        std::string const bytes = FileOf(ownFormat);
        std::ofstream(path, std::ios::binary) << bytes;
        ModalDriver driver;
        {
            fw::faults::ScopedFault fault(Call::StartThread, EAGAIN);
            Open(path, driver);
            EXPECT_GT(fw::faults::strikes(), 0) << "no thread was asked for";
        }
        EXPECT_TRUE(driver.seen.size() == 1 && driver.unexpected == 0) << "a message came";
        ASSERT_EQ(app().CurrentFilename, path);
        ASSERT_EQ(window().Listbox1.listCount(), LargeDocumentTasks);
        EXPECT_NE(window().Listbox1.cell(LargeDocumentTasks - 1, 0).find("Task 59999"), std::string::npos);

        app().FileModified = true;
        {
            fw::faults::ScopedFault fault(Call::StartThread, EAGAIN);
            ASSERT_TRUE(MenuBarMainInstance().lookup("FileSave")->trigger());
            EXPECT_GT(fw::faults::strikes(), 0) << "no thread was asked for";
        }
        EXPECT_FALSE(app().FileModified);
        std::optional<TaskList> const saved
            = ownFormat ? ZipCSVDocument::Read(test::contentOf(path)) : CSVDocument::Read(test::contentOf(path));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->size(), static_cast<std::size_t>(LargeDocumentTasks));
    }
}

// Memory running out on a thread that reads, writes or compresses refuses the open or the
// save, saying so, and changes nothing.
TEST_F(ThreadFaults, MemoryRunningOutOnAWorkerRefusesTheOpenOrTheSave)
{
    std::string const kept = docs.file("kept.csv");
    std::ofstream(kept, std::ios::binary) << "0|Plan|0|0|0|\n";
    {
        ModalDriver driver;
        Open(kept, driver);
    }
    app().AddItem();
    ASSERT_TRUE(app().FileModified);

    for (bool const ownFormat : {false, true}) {
        SCOPED_TRACE(ownFormat ? "own format" : "text rows");
        std::string const name = ownFormat ? "large.larkspan" : "large.csv";
        std::string const path = docs.file(name);
        std::ofstream(path, std::ios::binary) << FileOf(ownFormat);
        ModalDriver driver;
        driver.then(ModalDriver::press("Discard Changes"));
        {
            fw::faults::ScopedFault fault(Call::WorkerAllocation, ENOMEM);
            driver.then(ModalDriver::choose(path)).then(ModalDriver::press("OK"));
            ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());
            EXPECT_GT(fw::faults::strikes(), 0) << "no thread did any work";
        }
        ASSERT_EQ(Kinds(driver), (std::vector<std::string>{"prompt", "open", "message"}));
        EXPECT_EQ(driver.seen[2].text, "Unable to open file.");
        EXPECT_EQ(driver.seen[2].detail.toStdString(), name + ": out of memory.");
        EXPECT_EQ(app().CurrentFilename, kept);
        EXPECT_TRUE(app().FileModified);
        EXPECT_EQ(window().Listbox1.listCount(), 2);
    }

    // Saving a large document in either format.
    for (bool const ownFormat : {false, true}) {
        SCOPED_TRACE(ownFormat ? "own format" : "text rows");
        std::string const name = ownFormat ? "large.larkspan" : "large.csv";
        std::string const path = docs.file(name);
        app().FileModified = false;
        {
            ModalDriver driver;
            Open(path, driver);
        }
        ASSERT_EQ(app().CurrentFilename, path);
        std::string const before = test::contentOf(path);
        app().FileModified = true;
        ModalDriver driver;
        driver.then(ModalDriver::press("OK"));
        {
            fw::faults::ScopedFault fault(Call::WorkerAllocation, ENOMEM);
            ASSERT_TRUE(MenuBarMainInstance().lookup("FileSave")->trigger());
            EXPECT_GT(fw::faults::strikes(), 0) << "no thread did any work";
        }
        ASSERT_EQ(Kinds(driver), (std::vector<std::string>{"message"}));
        EXPECT_EQ(driver.seen[0].text, "Unable to save file");
        EXPECT_EQ(driver.seen[0].detail.toStdString(), name + ": out of memory.");
        EXPECT_TRUE(app().FileModified);
        EXPECT_TRUE(test::contentOf(path) == before) << "the file changed";
    }
}

// A document read on one thread but drawn on several: memory running out while its rows are
// drawn cannot bring the document before back, which the reader has replaced, so the
// document starts empty and untitled instead of showing rows half drawn.
TEST_F(ThreadFaults, MemoryRunningOutWhileTheOpenedRowsAreDrawnLeavesAnEmptyDocument)
{
    constexpr int Tasks = 20'000; // Fewer than are read on two threads, more than are drawn on one.
    std::vector<Task> const tasks = TasksOf(Tasks);
    TaskRefs refs;
    for (Task const& task : tasks)
        refs.push_back(&task);
    std::string const path = docs.file("drawn.csv");
    std::ofstream(path, std::ios::binary) << CSVDocument::Write(refs);
    ModalDriver driver;
    driver.then(ModalDriver::choose(path)).then(ModalDriver::press("OK"));
    {
        fw::faults::ScopedFault fault(Call::WorkerAllocation, ENOMEM);
        ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());
        EXPECT_GT(fw::faults::strikes(), 0) << "no thread drew any rows";
    }
    ASSERT_EQ(Kinds(driver), (std::vector<std::string>{"open", "message"}));
    EXPECT_EQ(driver.seen[1].text, "Unable to open file.");
    EXPECT_EQ(driver.seen[1].detail.toStdString(), "drawn.csv: out of memory.");
    EXPECT_EQ(window().Listbox1.listCount(), 0);
    EXPECT_EQ(app().CurrentFilename, "");
    EXPECT_FALSE(app().FileModified);
    EXPECT_EQ(window().title(), "Larkspan");
    EXPECT_EQ(window().StatusBar.text(), "Ready.");

    driver.then(ModalDriver::choose(path));
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());
    EXPECT_EQ(window().Listbox1.listCount(), Tasks) << "the file itself is fine";
}

} // namespace
