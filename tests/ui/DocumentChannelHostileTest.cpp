#include "framework/ui/DocumentChannel.h"
#include "support/TempDir.h"
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A client written with plain sockets, so it can misbehave as no well-behaved sender does.
int connectTo(std::string const& path)
{
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes what it can; a server that hangs up ends the writing.
void sendRaw(int fd, std::string const& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t const n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// What the server answers before it hangs up (waits at most `seconds`).
std::string answerOf(int fd, int seconds)
{
    timeval timeout{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    char buffer[64];
    for (;;) {
        ssize_t const n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return answer;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
}

// Runs the event loop until the work, done on another thread, has finished.
template <typename Work>
auto whileServing(Work work)
{
    auto result = std::async(std::launch::async, std::move(work));
    QElapsedTimer clock;
    clock.start();
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// What the server answers a client that sends these bytes and then waits.
std::string answerToRaw(std::string const& socketPath, std::string const& bytes)
{
    return whileServing([&] {
        int const fd = connectTo(socketPath);
        sendRaw(fd, bytes);
        std::string const reply = answerOf(fd, 10);
        ::close(fd);
        return reply;
    });
}

class DocumentChannelHostile : public testing::Test {
protected:
    test::TempDir dir;
    std::string const path = dir.file("channel");
    std::vector<std::vector<std::string>> received;
    std::unique_ptr<QObject> server = fw::startDocumentServer(path, [this](std::vector<fw::FolderItem> const& files) {
        std::vector<std::string> paths;
        for (fw::FolderItem const& file : files)
            paths.push_back(file.nativePath());
        received.push_back(paths);
        return true;
    });

    // A well-behaved sender still gets through, and promptly.
    void ExpectAnswered()
    {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(whileServing([this] { return fw::sendDocuments(path, {fw::FolderItem("/tmp/a.larkspan")}); }),
                  fw::Delivery::Answered);
        EXPECT_LT(clock.elapsed(), 3000);
        QTest::qWait(20);
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back(), std::vector<std::string>{"/tmp/a.larkspan"});
    }
};

TEST_F(DocumentChannelHostile, OnlyItsUserMayConnect)
{
    ASSERT_TRUE(server);
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "others may reach the socket";
}

// Even with the socket opened to everyone, a process of another user is turned away by
// its credentials. Changing users needs root.
TEST_F(DocumentChannelHostile, AnotherUserIsTurnedAway)
{
    ASSERT_TRUE(server);
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    std::string const message = std::string("larkspan-open 1\n/tmp/b.larkspan", 31) + std::string(2, '\0');

    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        int const fd = connectTo(path);
        if (fd < 0)
            _exit(3);
        sendRaw(fd, message);
        _exit(answerOf(fd, 10).empty() ? 0 : 1);
    }
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    while (::waitpid(child, &status, WNOHANG) == 0 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: no other user, 3: could not connect";
    QTest::qWait(20);
    EXPECT_TRUE(received.empty());
    ExpectAnswered();
}

TEST_F(DocumentChannelHostile, GarbageIsDropped)
{
    ASSERT_TRUE(server);
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 7919) & 0xff);
    for (std::string const& bytes : {garbage, std::string("larkspan-open 2\n/x\0\0", 21), std::string(64, '\0')})
        EXPECT_EQ(answerToRaw(path, bytes), "");
    EXPECT_TRUE(received.empty());
    ExpectAnswered();
}

TEST_F(DocumentChannelHostile, AHugeMessageIsDropped)
{
    ASSERT_TRUE(server);
    std::string const huge = "larkspan-open 1\n/" + std::string(8 << 20, 'a');
    EXPECT_EQ(answerToRaw(path, huge), "");
    EXPECT_TRUE(received.empty());
    ExpectAnswered();
}

// The cap holds to the byte: a well-formed message of exactly its size is opened, one a
// byte longer is hung up on as soon as it is over, without an answer.
TEST_F(DocumentChannelHostile, TheMessageCapHoldsToTheByte)
{
    ASSERT_TRUE(server);
    auto const messageOf = [](std::size_t size) {
        std::string const header = "larkspan-open 1\n";
        std::size_t const pathSize = size - header.size() - 2;
        return header + "/" + std::string(pathSize - 1, 'a') + std::string(2, '\0');
    };
    std::size_t const cap = static_cast<std::size_t>(fw::MaxDocumentMessageBytes);
    ASSERT_EQ(messageOf(cap).size(), cap);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(answerToRaw(path, messageOf(cap + 1)), "");
    EXPECT_LT(clock.elapsed(), fw::DocumentClientIdleMs) << "dropped by the idle timer, not by the cap";
    EXPECT_TRUE(received.empty());

    EXPECT_EQ(answerToRaw(path, messageOf(cap)), "ok\n");
    QTest::qWait(20);
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0].size(), 1u);
    EXPECT_EQ(received[0][0].size(), cap - 18);
}

// Paths beyond what one message holds go in several messages, each opened in turn, all of
// them in order; none is left out and the start is not kept trying for ever.
TEST_F(DocumentChannelHostile, MorePathsThanOneMessageHoldsAllArrive)
{
    ASSERT_TRUE(server);
    std::vector<fw::FolderItem> files;
    std::size_t bytes = 0;
    for (int i = 0; bytes <= 2 * static_cast<std::size_t>(fw::MaxDocumentMessageBytes); ++i) {
        files.emplace_back("/" + std::to_string(i) + std::string(4000, 'p'));
        bytes += files.back().nativePath().size() + 1;
    }
    EXPECT_EQ(whileServing([&] { return fw::sendDocuments(path, files); }), fw::Delivery::Answered);
    EXPECT_GE(received.size(), 3u);
    std::vector<std::string> arrived;
    for (auto const& message : received)
        for (auto const& file : message)
            arrived.push_back(file);
    ASSERT_EQ(arrived.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(arrived[i], files[i].nativePath());
}

// The sender splits where the receiver's cap lies, to the byte: paths that make a message of
// exactly the cap go in one, a byte more and they go in two; all are opened, in order.
TEST_F(DocumentChannelHostile, TheSenderSplitsAtTheCapToTheByte)
{
    ASSERT_TRUE(server);
    std::size_t const header = std::string("larkspan-open 1\n").size();
    // Paths that, in one message, make one of the size: the header, each path with its NUL,
    // and the empty path that ends the message.
    auto const pathsFor = [header](std::size_t messageSize) {
        std::vector<fw::FolderItem> files;
        std::size_t size = header + 1;
        while (messageSize - size > 2 * 4001) {
            std::string const name = "/" + std::to_string(files.size()) + "-";
            files.emplace_back(name + std::string(4000 - name.size(), 'p'));
            size += 4001;
        }
        files.emplace_back("/last-" + std::string(messageSize - size - 7, 'z'));
        return files;
    };
    struct Case { std::size_t messageSize; std::size_t messages; };
    std::size_t const cap = static_cast<std::size_t>(fw::MaxDocumentMessageBytes);
    for (Case const c : {Case{cap, 1}, Case{cap + 1, 2}}) {
        SCOPED_TRACE(c.messageSize);
        received.clear();
        std::vector<fw::FolderItem> const files = pathsFor(c.messageSize);
        std::size_t size = header + 1;
        for (fw::FolderItem const& file : files)
            size += file.nativePath().size() + 1;
        ASSERT_EQ(size, c.messageSize);

        EXPECT_EQ(whileServing([&] { return fw::sendDocuments(path, files); }), fw::Delivery::Answered);
        EXPECT_EQ(received.size(), c.messages);
        std::vector<std::string> arrived;
        for (auto const& message : received)
            arrived.insert(arrived.end(), message.begin(), message.end());
        ASSERT_EQ(arrived.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(arrived[i], files[i].nativePath());
    }
}

// Whoever holds the lock beside the socket serves; a second server at the same path does
// not take the channel over, and the place is free again once the first has gone.
TEST_F(DocumentChannelHostile, OneServerPerPath)
{
    ASSERT_TRUE(server);
    fw::ServerStart start = fw::ServerStart::Serving;
    auto second = fw::startDocumentServer(path, [](std::vector<fw::FolderItem> const&) { return true; }, &start);
    EXPECT_FALSE(second);
    EXPECT_EQ(start, fw::ServerStart::OtherServes);
    ExpectAnswered();

    server.reset();
    auto third = fw::startDocumentServer(path, [](std::vector<fw::FolderItem> const&) { return true; }, &start);
    EXPECT_TRUE(third);
    EXPECT_EQ(start, fw::ServerStart::Serving);
}

bool IsSocket(std::string const& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool IsPlainFile(std::string const& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A cleaner of the temporary folder may remove the socket or the lock file of a server that
// has run for long; the server makes them again, so later starts still reach it and no
// second program serves.
TEST_F(DocumentChannelHostile, TheChannelsFilesAreMadeAgainWhenRemoved)
{
    ASSERT_TRUE(server);
    std::string const lock = path + ".lock";
    struct Case { char const* name; std::vector<std::string> removed; };
    Case const cases[] = {
        {"socket", {path}},
        {"lock", {lock}},
        {"both", {path, lock}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::string const& file : c.removed)
            ASSERT_EQ(::unlink(file.c_str()), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return IsSocket(path) && IsPlainFile(lock); }, 30000));
        fw::ServerStart start = fw::ServerStart::Serving;
        EXPECT_FALSE(fw::startDocumentServer(path, [](std::vector<fw::FolderItem> const&) { return true; }, &start));
        EXPECT_EQ(start, fw::ServerStart::OtherServes);
        ExpectAnswered();
    }
}

// What another program puts in the socket's place is neither replaced nor removed, not
// even when the server goes; once the place is free again, the server listens there.
TEST_F(DocumentChannelHostile, AFileInTheSocketsPlaceIsLeftAlone)
{
    ASSERT_TRUE(server);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    std::ofstream(path) << "not ours";
    QTest::qWait(3 * fw::DocumentChannelCheckMs);
    EXPECT_EQ(test::contentOf(path), "not ours");

    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsSocket(path); }, 30000));
    ExpectAnswered();

    ASSERT_EQ(::unlink(path.c_str()), 0);
    std::ofstream(path) << "not ours";
    server.reset();
    EXPECT_EQ(test::contentOf(path), "not ours");
}

// A lock file that is not a plain file of this user is not trusted with deciding who serves.
TEST_F(DocumentChannelHostile, AForeignLockFileServesNoOne)
{
    test::TempDir other;
    std::string const trap = other.file("channel");
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), (trap + ".lock").c_str()), 0);
    fw::ServerStart start = fw::ServerStart::Serving;
    EXPECT_FALSE(fw::startDocumentServer(trap, [](std::vector<fw::FolderItem> const&) { return true; }, &start));
    EXPECT_EQ(start, fw::ServerStart::Failed);
    EXPECT_FALSE(std::ifstream(dir.file("elsewhere")).good());
}

// Documents wait while a modal window is open, and their sender waits for them; a start
// that only asks for the window is answered at once.
TEST_F(DocumentChannelHostile, DocumentsWaitForTheModalWindowToClose)
{
    ASSERT_TRUE(server);
    QWidget question;
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &question; }));

    auto sender = std::async(std::launch::async, [this] {
        return fw::sendDocuments(path, {fw::FolderItem("/tmp/a.larkspan")});
    });
    EXPECT_EQ(whileServing([this] { return fw::sendDocuments(path, {}); }), fw::Delivery::Answered);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].empty());
    QTest::qWait(500);
    EXPECT_EQ(sender.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered before it was opened";
    EXPECT_EQ(received.size(), 1u);

    question.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                30000));
    EXPECT_EQ(sender.get(), fw::Delivery::Answered);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], std::vector<std::string>{"/tmp/a.larkspan"});
}

// A client that connects and says nothing, or stops halfway, holds up no one.
TEST_F(DocumentChannelHostile, SilentClientsBlockNoOne)
{
    ASSERT_TRUE(server);
    int const silent = connectTo(path);
    ASSERT_GE(silent, 0);
    int const halfway = connectTo(path);
    ASSERT_GE(halfway, 0);
    sendRaw(halfway, "larkspan-open 1\n/tmp/half");
    QTest::qWait(50);
    ExpectAnswered();
    // Both are hung up on in the end.
    EXPECT_EQ(whileServing([&] { return answerOf(silent, 15) + answerOf(halfway, 15); }), "");
    ::close(silent);
    ::close(halfway);
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
