/*
 * Tests the local-socket channel through which a running program takes documents from later starts
 * of itself. Each test starts the application active, opens the channel under the key of its data
 * folder and writes two small task files into a temporary folder. Clients are either in-process
 * sockets from Connect or real second processes from Launch, run offscreen with that folder as
 * working directory. The checks cover the message format and its reply, dropping of malformed
 * clients, the channel's path and permissions, and how handed-over documents wait for the
 * save-changes question or a refused cell amount before they open.
 */
#include "AppFixture.h"
#include "ModalDriver.h"
#include "app/StartUp.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>

namespace {

// Writes the bytes unchanged; the temporary stream is flushed and closed at the end of the
// statement.
void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the event loop until the condition holds or five seconds have passed.
template <typename Condition>
bool Within(Condition condition)
{
    // qWaitFor keeps processing events while it polls, so socket and process signals are delivered
    // during the wait; the result is false on timeout.
    return QTest::qWaitFor(condition, 5000);
}

} // namespace

class DocumentChannelTest : public AppTest {
protected:
    void SetUp() override
    {
        StartActive();
        // Every test here talks to this channel, so a failure to listen stops the test before its
        // body runs.
        ASSERT_TRUE(app().listenForDocuments(DocumentChannelKey()));
        // Rows read as depth|name|estimated|remaining|completed|notes, so plan.csv loads as two
        // rows, which the first test counts.
        WriteFile(files.file("plan.csv"), "0|Plan|0|0|0|\n1|Write|3|0|0|\n");
        WriteFile(files.file("other.csv"), "0|Other|1|1|0|\n");
    }

    // The socket path comes from the same key the server listens on, so clients reach that server.
    QString Channel() const { return QString::fromStdString(fw::Application::documentChannelPath(DocumentChannelKey())); }

    // A client of our own that says what it is given and stays connected.
    std::unique_ptr<QLocalSocket> Connect(QByteArray const& bytes)
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(Channel());
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; the caller still gets the socket when connecting failed.
        EXPECT_TRUE(Within([&] { return socket->state() == QLocalSocket::ConnectedState; }));
        // An empty payload leaves the client silent, which the first test uses to check that an
        // idle client holds up no one.
        if (!bytes.isEmpty())
            socket->write(bytes);
        return socket;
    }

    // A real second start of the program, in this test's data folder.
    std::unique_ptr<QProcess> Launch(QStringList const& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(QString::fromStdString(files.path()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The second program needs no display; offscreen lets it start without one.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(environment);
        // The working directory makes relative arguments resolve inside the test's folder.
        process->start(LARKSPAN_BINARY, arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    static bool Ended(QProcess& process)
    {
        // Thirty seconds, longer than Within's five, because a second start may wait for the
        // running program's answer. A process still running is killed so it does not outlive the
        // test.
        bool const ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000);
        if (!ended)
            process.kill();
        // Only a normal exit with code 0 counts, so a crash or an error exit fails the check.
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    std::vector<std::string> Recent() const
    {
        std::vector<std::string> lines;
        // One path per line, oldest first, as the expected vectors below show.
        std::ifstream in(DataFolder() + "/recentfiles");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    test::TempDir files;
};

TEST_F(DocumentChannelTest, ASecondLaunchHandsItsFileToTheRunningProgram)
{
    auto idle = Connect({}); // Says nothing: must not hold up anyone else.
    // Index -1 selects no row, so AddItem adds to the empty document and leaves it modified; the
    // handed-over document must then go through the save-changes question.
    window().Listbox1.setListIndex(-1);
    app().AddItem();
    ASSERT_TRUE(app().FileModified);

    // The driver answers the one question with Discard Changes; Kinds later confirms that exactly
    // one modal window appeared.
    ModalDriver driver;
    driver.then(ModalDriver::press("Discard Changes"));
    QProcess second;
    second.setWorkingDirectory(QString::fromStdString(files.path()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(LARKSPAN_BINARY, {"plan.csv"}); // Relative to the second program's folder.
    ASSERT_TRUE(second.waitForStarted());
    // Within runs the event loop, which lets the running program receive the file, ask its
    // question and answer the sender.
    EXPECT_TRUE(Within([&] { return second.state() == QProcess::NotRunning; })) << "the second program ends";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The relative argument arrives as the full path inside the test folder.
    EXPECT_TRUE(Within([&] { return app().CurrentFilename == files.file("plan.csv"); }));
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"})) << "handed documents are asked about";
    EXPECT_EQ(window().title(), "plan.csv - Larkspan");
    // The two rows of plan.csv replace the one row added above.
    EXPECT_EQ(window().Listbox1.listCount(), 2);
    // A second program still running after a failed check is killed so it cannot outlast the test.
    if (second.state() != QProcess::NotRunning)
        second.kill();
}

TEST_F(DocumentChannelTest, BadClientsAreDroppedAndOpenNothing)
{
    QByteArray huge("larkspan-open 1\n");
    // 2 << 20 is 2,097,152 bytes after a valid header, a message the receiver must refuse.
    huge.append(QByteArray(2 << 20, 'a'));
    struct Case { char const* name; QByteArray bytes; };
    Case const cases[] = {
        {"garbage", QByteArray("GET / HTTP/1.0\r\n\r\n")},
        {"huge", huge},
        {"binary", QByteArray("\0\0\0\xff\xfe", 5)},
    };
    // Each case uses a fresh connection; the receiver must close it and open nothing.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto socket = Connect(c.bytes);
        EXPECT_TRUE(Within([&] { return socket->state() == QLocalSocket::UnconnectedState; })) << "dropped";
        EXPECT_EQ(app().CurrentFilename, "");
    }
}

TEST_F(DocumentChannelTest, AWholeMessageOpensItsAbsolutePathsInOrder)
{
    QByteArray message("larkspan-open 1\n");
    // Each path is appended with the NUL that ends its c_str, so paths are NUL-separated; the
    // middle one is relative.
    for (std::string const& path : {files.file("plan.csv"), std::string("other.csv"), files.file("other.csv")})
        message.append(path.c_str(), static_cast<qsizetype>(path.size() + 1));
    // A further NUL after the last path's own one ends the list.
    message.append('\0');
    auto socket = Connect(message);
    // The reply "ok\n" is three bytes; waiting for all of them avoids reading part of it.
    EXPECT_TRUE(Within([&] { return socket->bytesAvailable() >= 3; }));
    EXPECT_EQ(socket->readAll(), "ok\n");
    // The paths open in the order sent, so the last absolute one ends as the current document.
    EXPECT_TRUE(Within([&] { return app().CurrentFilename == files.file("other.csv"); }));
    std::ifstream recent(DataFolder() + "/recentfiles");
    std::string first, second, third;
    std::getline(recent, first);
    std::getline(recent, second);
    // Only two lines: the relative path was skipped, and each opened file was added in turn,
    // oldest first.
    EXPECT_EQ(first, files.file("plan.csv")) << "a relative path means nothing to the receiver";
    EXPECT_EQ(second, files.file("other.csv"));
    EXPECT_FALSE(std::getline(recent, third));
}

TEST_F(DocumentChannelTest, TheChannelFollowsTheDataFolderAndIsOnlyForThisUser)
{
    // A different data folder must give a different channel, so two data folders never share one
    // running program.
    std::string const other = fw::Application::documentChannelPath("/some/other/data");
    EXPECT_NE(other, Channel().toStdString());
    // The socket file itself is checked: no group or other permission bit may be set.
    auto const perms = std::filesystem::status(Channel().toStdString()).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(DocumentChannelTest, DocumentsOnTheCommandLineOpenInOrder)
{
    // Both open one after another: the last becomes current, and the first is the oldest line of
    // the recent file.
    OpenDocumentsFromCommandLine({files.file("other.csv"), files.file("plan.csv")});
    EXPECT_EQ(app().CurrentFilename, files.file("plan.csv"));
    std::ifstream recent(DataFolder() + "/recentfiles");
    std::string first;
    std::getline(recent, first);
    EXPECT_EQ(first, files.file("other.csv"));
}

// A start without documents brings the running window forward instead of opening one of
// its own.
TEST_F(DocumentChannelTest, ASecondLaunchWithoutFilesBringsTheWindowForward)
{
    QWidget* widget = Widget();
    // Minimized first, so the checks below can see the window brought forward.
    widget->showMinimized();
    ASSERT_TRUE(Within([&] { return widget->isMinimized(); }));
    auto second = Launch({});
    EXPECT_TRUE(Ended(*second)) << "the second program ends";
    EXPECT_FALSE(widget->isMinimized());
    EXPECT_TRUE(widget->isVisible());
    // A start that names no document opens none.
    EXPECT_EQ(app().CurrentFilename, "");
}

// Documents that arrive while the save-changes question is open wait for it, and then
// open one after another; each sender is answered only once its documents are open.
TEST_F(DocumentChannelTest, DocumentsHandedOverDuringTheQuestionOpenInTurn)
{
    // No row selected, so AddItem leaves an empty untitled document modified and the first
    // handed-over document must ask.
    window().Listbox1.setListIndex(-1);
    app().AddItem();
    ASSERT_TRUE(app().FileModified);

    std::unique_ptr<QProcess> second, third, fourth;
    ModalDriver driver;
    // Runs while the question for plan.csv is open: the third start sends other.csv, and the
    // fourth, sending nothing, must be answered at once.
    driver.then([&](QWidget* prompt) {
        third = Launch({"other.csv"});
        // A start without documents is answered even while the question is open.
        fourth = Launch({});
        EXPECT_TRUE(Ended(*fourth));
        QTest::qWait(1000); // Time for the third start's document to arrive.
        // The third sender still waits, because its document cannot open before the question is
        // answered.
        EXPECT_NE(third->state(), QProcess::NotRunning) << "answered before its document was opened";
        ModalDriver::press("Discard Changes")(prompt);
    });
    second = Launch({"plan.csv"});
    // The second start ends once plan.csv has opened after Discard Changes; other.csv then opens
    // without a question, since the document is clean.
    ASSERT_TRUE(Ended(*second));
    ASSERT_TRUE(third);
    EXPECT_TRUE(Ended(*third));
    EXPECT_EQ(app().CurrentFilename, files.file("other.csv"));
    // Both were opened, plan.csv first, so queued documents open in the order they arrived.
    EXPECT_EQ(Recent(), (std::vector<std::string> {files.file("plan.csv"), files.file("other.csv")}));
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"}));
    EXPECT_EQ(driver.unexpected, 0);
}

// A document handed over while the cell editor holds an amount it refuses would stop at that
// editor; it waits, unanswered, until the person has mended the amount, and then opens.
TEST_F(DocumentChannelTest, ADocumentHandedOverWaitsForARefusedAmountToBeMended)
{
    // A clean document is open before the edit, so only the mended amount can make it modified
    // later.
    ASSERT_TRUE(app().OpenFileWithFolderItem(fw::FolderItem(files.file("other.csv"))));
    auto* view = qobject_cast<QAbstractItemView*>(window().Listbox1.widget());
    QApplication::processEvents();
    // Double-clicking the estimate cell of the first row opens the cell editor, which takes the
    // focus.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(window().Listbox1.isEditing() && editor);
    // Select all, then type an amount the editor refuses; Return does not close the editor.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "30m");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(window().Listbox1.isEditing());

    ModalDriver driver;
    driver.then(ModalDriver::press("Discard Changes"));
    std::unique_ptr<QProcess> second = Launch({"plan.csv"});
    QTest::qWait(1000); // Time for the document to arrive.
    EXPECT_NE(second->state(), QProcess::NotRunning) << "answered without opening its document";
    EXPECT_EQ(app().CurrentFilename, files.file("other.csv"));
    EXPECT_EQ(editor->text().toStdString(), "30m");
    // The whole text is still selected, so waiting neither committed, moved the cursor nor edited
    // the text.
    EXPECT_EQ(editor->selectedText().toStdString(), "30m") << "waiting moved nothing in the editor";

    // Replacing the amount with 2 and pressing Return commits it; the waiting document then goes
    // through the question, answered with Discard Changes.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(Ended(*second));
    EXPECT_EQ(app().CurrentFilename, files.file("plan.csv"));
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"})) << "the mended amount is asked about";
}
