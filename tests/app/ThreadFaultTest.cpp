#include "AppFixture.h"
#include "ModalDriver.h"
#include "app/MenuBarMain.h"
#include "app/StartUp.h"
#include "document/CSVDocument.h"
#include "document/ZipCSVDocument.h"
#include "framework/files/FileFaults.h"
#include "framework/ui/MenuItem.h"
#include <QProcess>
#include <QTest>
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

class MemoryFaults : public AppTest {
protected:
    void SetUp() override { StartActive(); }

    // Opens a file through File > Open.
    void Open(std::string const& path, ModalDriver& driver)
    {
        driver.then(ModalDriver::choose(path));
        ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());
    }

    // A real second start of the program hands the file to this one; true when that start
    // got its answer and ended well.
    static bool HandOver(std::string const& path)
    {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(environment);
        second.start(LARKSPAN_BINARY, {QString::fromStdString(path)});
        if (!second.waitForStarted())
            return false;
        bool const ended = QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000);
        if (!ended) {
            second.kill();
            second.waitForFinished();
        }
        return ended && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
    }

    std::vector<std::string> RecentPaths() const
    {
        std::vector<std::string> lines;
        std::ifstream in(DataFolder() + "/recentfiles");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static std::vector<std::string> RecentMenu()
    {
        std::vector<std::string> paths;
        fw::MenuItem& submenu = FileOpenRecentMenuItem();
        for (int i = 0; i < submenu.count(); ++i)
            paths.push_back(submenu.item(i)->tag());
        return paths;
    }

    // Nothing of the document before, nor of the one that did not open, is left.
    void ExpectAnEmptyUntitledDocument() const
    {
        EXPECT_EQ(window().Listbox1.listCount(), 0);
        EXPECT_EQ(window().NotesArea.text(), "");
        EXPECT_EQ(app().CurrentFilename, "");
        EXPECT_FALSE(app().FileModified);
        EXPECT_EQ(window().title(), "Larkspan");
        EXPECT_EQ(window().StatusBar.text(), "Ready.");
    }

    test::TempDir docs;
};

class ThreadFaults : public MemoryFaults {
protected:
    void SetUp() override
    {
        if (std::thread::hardware_concurrency() < 2)
            GTEST_SKIP() << "one processor: the work is never shared among threads";
        MemoryFaults::SetUp();
    }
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
    ExpectAnEmptyUntitledDocument();
    EXPECT_EQ(RecentPaths(), std::vector<std::string>{}) << "a document that did not open is no recent one";
    EXPECT_EQ(RecentMenu(), std::vector<std::string>{});

    driver.then(ModalDriver::choose(path));
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());
    EXPECT_EQ(window().Listbox1.listCount(), Tasks) << "the file itself is fine";
}

// The rows an open has read go into the list once the document before has been emptied:
// memory running out there cannot bring that document back either, so the document starts
// empty and untitled and the recent documents stay as they were, whether the person opened
// the file or another start handed it over. That start still gets its answer.
TEST_F(MemoryFaults, MemoryRunningOutWhileTheOpenedRowsAreFilledInLeavesAnEmptyDocument)
{
    std::string const kept = docs.file("kept.csv");
    std::ofstream(kept, std::ios::binary) << "0|Plan|0|0|0|Kept notes\n1|Write|3|0|0|\n";
    std::string const path = docs.file("filled.csv");
    std::ofstream(path, std::ios::binary) << "0|Other|1|1|0|\n";
    ASSERT_TRUE(app().listenForDocuments(DocumentChannelKey()));

    for (bool const handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "handed over" : "File > Open");
        {
            ModalDriver driver;
            Open(kept, driver);
        }
        ASSERT_EQ(app().CurrentFilename, kept);
        window().Listbox1.setListIndex(0);
        ASSERT_EQ(window().NotesArea.text(), "Kept notes");
        app().AddItem();
        ASSERT_TRUE(app().FileModified);

        ModalDriver driver;
        driver.then(ModalDriver::press("Discard Changes"));
        {
            fw::faults::ScopedFault fault(Call::CellAllocation, ENOMEM);
            if (handedOver) {
                driver.then(ModalDriver::press("OK"));
                EXPECT_TRUE(HandOver(path)) << "the start that handed it over got no answer";
            } else {
                driver.then(ModalDriver::choose(path)).then(ModalDriver::press("OK"));
                ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());
            }
            EXPECT_GT(fw::faults::strikes(), 0) << "the list was never filled";
        }
        std::vector<std::string> const kinds = handedOver ? std::vector<std::string>{"prompt", "message"}
                                                          : std::vector<std::string>{"prompt", "open", "message"};
        ASSERT_EQ(Kinds(driver), kinds);
        EXPECT_EQ(driver.seen.back().text, "Unable to open file.");
        EXPECT_EQ(driver.seen.back().detail.toStdString(), "filled.csv: out of memory.");
        ExpectAnEmptyUntitledDocument();
        EXPECT_EQ(RecentPaths(), std::vector<std::string>{kept});
        EXPECT_EQ(RecentMenu(), std::vector<std::string>{kept});
    }

    ModalDriver driver;
    Open(path, driver);
    EXPECT_EQ(app().CurrentFilename, path) << "the file itself is fine";
    EXPECT_EQ(window().Listbox1.listCount(), 1);
}

} // namespace
