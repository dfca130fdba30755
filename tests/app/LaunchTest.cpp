#include "framework/ui/Application.h"
#include "framework/ui/DocumentChannel.h"
#include "support/TempDir.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Generous: a launch under the sanitizers on a busy machine may take seconds to start.
constexpr int PatienceMs = 30000;

std::vector<std::string> LinesOf(std::string const& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs the real program as a person's launches would, in folders of the test's own, so
// that tests running side by side never meet: the data folder (and so the channel's key),
// the runtime folder that holds the channel, the settings and the desktop.
class Launches : public testing::Test {
protected:
    void SetUp() override
    {
        for (char const* name : {"data", "run", "config", "Desktop"})
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root.file(name))));
        ::chmod(root.file("run").c_str(), 0700);
        std::ofstream(root.file("plan.csv")) << "0|Plan|0|0|0|\n1|Write|3|0|0|\n";
        std::ofstream(root.file("other.csv")) << "0|Other|1|1|0|\n";
    }

    void TearDown() override
    {
        for (auto const& process : processes)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(PatienceMs);
            }
    }

    QProcess& Launch(QStringList const& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_DATA_HOME", QString::fromStdString(root.file("data")));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(root.file("run")));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(root.file("config")));
        environment.insert("XDG_DESKTOP_DIR", QString::fromStdString(root.file("Desktop")));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(QString::fromStdString(root.path()));
        process->start(LARKSPAN_BINARY, arguments);
        EXPECT_TRUE(process->waitForStarted(PatienceMs));
        processes.push_back(std::move(process));
        return *processes.back();
    }

    int Running() const
    {
        return static_cast<int>(std::count_if(processes.begin(), processes.end(), [](auto const& process) {
            return process->state() != QProcess::NotRunning;
        }));
    }

    // Waits until exactly one launch is left running and every other has ended as a
    // launch that handed over ends; true when that came about.
    bool OneProgramLeft()
    {
        bool const settled = QTest::qWaitFor([this] { return Running() <= 1; }, PatienceMs);
        for (auto const& process : processes)
            if (process->state() == QProcess::NotRunning) {
                EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
            }
        return settled && Running() == 1;
    }

    // The documents the program opened, oldest first.
    std::vector<std::string> Recent() const { return LinesOf(root.file("data/tollerwick/Larkspan/recentfiles")); }

    bool Opened(std::vector<std::string> const& paths)
    {
        return QTest::qWaitFor([&] {
            std::vector<std::string> recent = Recent();
            std::sort(recent.begin(), recent.end());
            std::vector<std::string> expected = paths;
            std::sort(expected.begin(), expected.end());
            return recent == expected;
        }, PatienceMs);
    }

    // The channel is there once the serving program listens.
    bool Served() const
    {
        return QTest::qWaitFor([this] {
            for (QString const& name : QDir(QString::fromStdString(root.file("run"))).entryList(QDir::System))
                if (name.startsWith("larkspan-") && !name.endsWith(".lock"))
                    return true;
            return false;
        }, PatienceMs);
    }

    // Where the launches' channel lives: its lock file is this with ".lock" added.
    std::string Channel() const
    {
        std::string const key = root.file("data/tollerwick/Larkspan");
        return root.file("run") + "/" +
            QString::fromStdString(fw::Application::documentChannelPath(key)).section('/', -1).toStdString();
    }

    test::TempDir root;
    std::vector<std::unique_ptr<QProcess>> processes;
};

// However the starts overlap, one of them serves and every other hands over, with or
// without documents of its own.
TEST_F(Launches, StartsAtTheSameInstantLeaveOneProgram)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Launch();
        Launch({"plan.csv"});
        Launch();
        Launch({"other.csv"});
        EXPECT_TRUE(OneProgramLeft());
        EXPECT_TRUE(Opened({root.file("plan.csv"), root.file("other.csv")}));
        TearDown();
        processes.clear();
        std::remove(root.file("data/tollerwick/Larkspan/recentfiles").c_str());
    }
}

// A later start that finds the program held up waits for it instead of opening the
// document itself.
TEST_F(Launches, AProgramHeldUpStillGetsTheDocumentOnce)
{
    QProcess& first = Launch();
    ASSERT_TRUE(Served());
    ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);
    QProcess& second = Launch({"plan.csv"});
    QTest::qWait(6000); // Longer than any wait for an answer that gives up.
    EXPECT_NE(second.state(), QProcess::NotRunning) << "the second start still waits";
    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, PatienceMs));
    EXPECT_TRUE(OneProgramLeft());
    EXPECT_NE(first.state(), QProcess::NotRunning);
    EXPECT_TRUE(Opened({root.file("plan.csv")}));
}

// A serving program that goes away without answering leaves the start to say so; it
// does not open the document itself.
TEST_F(Launches, AServingProgramThatNeverAnswersIsReported)
{
    bool asked = false;
    auto refusing = fw::startDocumentServer(Channel(), [&](std::vector<fw::FolderItem> const&) {
        asked = true;
        return false;
    });
    ASSERT_TRUE(refusing);
    QProcess& launch = Launch({"plan.csv"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return launch.state() == QProcess::NotRunning; }, PatienceMs));
    EXPECT_TRUE(asked);
    EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(launch.exitCode(), 0);
    EXPECT_FALSE(launch.readAllStandardError().isEmpty());
    EXPECT_TRUE(Recent().empty());
}

// A cleaner of the temporary folder removes the running program's socket, or its lock file
// too: it makes them again, and a later start still hands its document over to it.
TEST_F(Launches, ARunningProgramWhoseChannelFilesAreRemovedStillGetsTheDocuments)
{
    struct Case { char const* name; bool lockToo; };
    for (Case const c : {Case{"socket", false}, Case{"socket and lock", true}}) {
        SCOPED_TRACE(c.name);
        QProcess& first = Launch();
        ASSERT_TRUE(Served());
        ASSERT_EQ(::unlink(Channel().c_str()), 0);
        if (c.lockToo) {
            ASSERT_EQ(::unlink((Channel() + ".lock").c_str()), 0);
            // A start before the lock file is back would rightly serve on its own.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QString::fromStdString(Channel() + ".lock")); },
                                        PatienceMs));
        }
        Launch({"plan.csv"});
        EXPECT_TRUE(OneProgramLeft());
        EXPECT_NE(first.state(), QProcess::NotRunning);
        EXPECT_TRUE(Opened({root.file("plan.csv")}));
        TearDown();
        processes.clear();
        std::remove(root.file("data/tollerwick/Larkspan/recentfiles").c_str());
    }
}

// A program that holds the channel's lock but cannot be reached does not keep a start
// waiting in silence: the start says so after a few seconds, and in the end opens its
// files in a window of its own, which leaves the lock to its holder and serves no one.
TEST_F(Launches, AStartThatReachesNoOneSaysSoAndOpensItsOwnWindow)
{
    std::string const lock = Channel() + ".lock";
    int const held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    QProcess& launch = Launch({"plan.csv"});
    std::string said;
    auto const says = [&](char const* words) {
        return QTest::qWaitFor([&] {
            said += launch.readAllStandardError().toStdString();
            return said.find(words) != std::string::npos;
        }, 2 * PatienceMs);
    };
    EXPECT_TRUE(says("does not answer")) << said;
    EXPECT_TRUE(Recent().empty()) << "gave up without first saying that it waits";
    EXPECT_TRUE(says("could not be reached")) << said;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Recent().empty(); }, PatienceMs));
    EXPECT_EQ(Recent(), std::vector<std::string>{root.file("plan.csv")});
    EXPECT_NE(launch.state(), QProcess::NotRunning) << "its own window stays open";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Channel()))) << "it serves in the holder's place";
    struct stat ours{}, named{};
    ASSERT_EQ(::fstat(held, &ours), 0);
    EXPECT_TRUE(::stat(lock.c_str(), &named) == 0 && named.st_ino == ours.st_ino) << "the lock file was replaced";
    ::close(held);
}

} // namespace
