#include "framework/ui/DocumentChannel.h"
#include "framework/ui/Application.h"
#include "framework/ui/QtText.h"
#include <QApplication>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fw {

namespace {

constexpr char Header[] = "larkspan-open 1\n";
constexpr qsizetype HeaderSize = sizeof Header - 1;
constexpr qsizetype MaxMessageBytes = MaxDocumentMessageBytes;
// How often a message that waits for a modal window to close looks again.
constexpr int ModalRetryMs = 100;
// Connecting to a local socket is immediate unless the listener's queue is full; a start
// that waits longer has not reached the program, and tries again.
constexpr int ConnectWaitMs = 1000;

// The other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
    if (descriptor < 0)
        return false;
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// Takes the serving lock beside the socket; the descriptor holds it until it is closed.
// A lock file that is not this user's own plain file is not trusted.
ServerStart takeServingLock(std::string const& path, int& descriptor)
{
    std::string const lockPath = path + ".lock";
    descriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return ServerStart::Failed;
    struct stat info {};
    ServerStart result = ServerStart::Serving;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
        result = ServerStart::Failed;
    else if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        result = errno == EWOULDBLOCK ? ServerStart::OtherServes : ServerStart::Failed;
    if (result != ServerStart::Serving) {
        ::close(descriptor);
        descriptor = -1;
    }
    return result;
}

// Which file a path named when it was looked at, to tell the socket a server made from
// whatever else may be at its path later.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
};

bool isSocketMade(struct stat const& info, FileId const& made)
{
    return S_ISSOCK(info.st_mode) && info.st_dev == made.device && info.st_ino == made.inode;
}

// Puts the bound socket at the path: over what is there when told to replace it, else only
// while the place is free.
bool placeSocket(std::string const& bound, std::string const& path, bool replace)
{
    if (replace)
        return ::rename(bound.c_str(), path.c_str()) == 0;
    if (::link(bound.c_str(), path.c_str()) == 0)
        return true;
    // A file system that gives no second names: the place is taken if it is still free.
    struct stat info {};
    return errno != EEXIST && ::lstat(path.c_str(), &info) != 0 && errno == ENOENT &&
        ::rename(bound.c_str(), path.c_str()) == 0;
}

// A socket listening at the path that only this user can reach. It is bound in a private
// folder beside the path and put in place once it is the user's alone, so nobody else can
// reach it meanwhile; it is not known to Qt by the path, so Qt never removes what is there.
// Gives the listening descriptor, or -1.
int makeListeningSocket(std::string const& path, bool replace, FileId& made)
{
    std::size_t const slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    folder += ".larkspan-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return -1;
    std::string const bound = folder + "/s";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    int descriptor = -1;
    if (bound.size() < sizeof address.sun_path && path.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, bound.c_str(), bound.size() + 1);
        descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    }
    struct stat info {};
    bool const placed = descriptor >= 0 &&
        ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(descriptor, SOMAXCONN) == 0 && ::chmod(bound.c_str(), 0700) == 0 &&
        ::lstat(bound.c_str(), &info) == 0 && placeSocket(bound, path, replace);
    ::unlink(bound.c_str());
    ::rmdir(folder.c_str());
    if (!placed) {
        if (descriptor >= 0)
            ::close(descriptor);
        return -1;
    }
    made = {info.st_dev, info.st_ino};
    return descriptor;
}

// The paths of a whole message; nothing while it is incomplete. Sets refused for bytes
// that cannot be the start of a message.
std::optional<std::vector<FolderItem>> parseMessage(QByteArray const& bytes, bool& refused)
{
    QByteArray const header = QByteArray::fromRawData(Header, HeaderSize);
    if (bytes.size() < HeaderSize) {
        refused = !header.startsWith(bytes);
        return std::nullopt;
    }
    if (!bytes.startsWith(header)) {
        refused = true;
        return std::nullopt;
    }
    std::vector<FolderItem> files;
    qsizetype position = HeaderSize;
    while (true) {
        qsizetype const end = bytes.indexOf('\0', position);
        if (end < 0)
            return std::nullopt;
        if (end == position)
            return files;
        std::string const path(bytes.constData() + position, static_cast<std::size_t>(end - position));
        // Only absolute paths: the sender's current folder means nothing here.
        if (path.front() == '/')
            files.emplace_back(path);
        position = end + 1;
    }
}

class DocumentServer final : public QLocalServer {
public:
    DocumentServer(std::string path, int lock, std::function<bool(std::vector<FolderItem> const&)> received,
                   std::function<bool()> wait)
        : m_path(std::move(path)), m_lock(lock), m_received(std::move(received)), m_wait(std::move(wait))
    {
        m_retry.setSingleShot(true);
        m_retry.setInterval(ModalRetryMs);
        connect(&m_retry, &QTimer::timeout, this, [this] { deliver(); });
        m_check.setInterval(DocumentChannelCheckMs);
        connect(&m_check, &QTimer::timeout, this, [this] { keepInPlace(); });
        m_check.start();
        connect(this, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = nextPendingConnection())
                serve(client);
        });
    }

    ~DocumentServer() override
    {
        // Clients still waiting are hung up on with the server, unanswered, so their
        // senders know that their documents were not opened.
        close();
        // Only the socket this server made goes, and before the lock, so that it is never
        // the socket of a program that serves after it.
        struct stat info {};
        if (::lstat(m_path.c_str(), &info) == 0 && isSocketMade(info, m_socket))
            ::unlink(m_path.c_str());
        if (m_lock >= 0)
            ::close(m_lock);
    }

    // Listens at the path on a socket of its own, replacing what is there or only where the
    // place is free.
    bool listenAtPath(bool replace)
    {
        FileId made;
        int const descriptor = makeListeningSocket(m_path, replace, made);
        if (descriptor < 0)
            return false;
        // Starts that reached the socket this one takes the place of are served, not dropped.
        for (bool timedOut = false; isListening() && !timedOut;)
            waitForNewConnection(0, &timedOut);
        close();
        m_socket = made;
        if (listen(static_cast<qintptr>(descriptor)))
            return true;
        ::close(descriptor);
        return false;
    }

private:
    // A program that runs for long may find its files removed by a cleaner of the temporary
    // folder. Its socket is made again while it holds the lock, which makes the path its
    // own; a lock file that is gone is made again too, unless another program got there
    // first, which from then on serves. Nothing another program put there is touched.
    void keepInPlace()
    {
        if (!holdsLockFile())
            return;
        struct stat info {};
        if (::lstat(m_path.c_str(), &info) == 0) {
            if (isSocketMade(info, m_socket) && !isListening())
                listenAtPath(true); // Qt stops listening when accepting fails.
            return;
        }
        if (errno == ENOENT)
            listenAtPath(false);
    }

    bool holdsLockFile()
    {
        struct stat held {}, named {};
        if (::fstat(m_lock, &held) != 0)
            return false;
        if (::lstat((m_path + ".lock").c_str(), &named) == 0)
            return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
        if (errno != ENOENT)
            return false;
        int descriptor = -1;
        if (takeServingLock(m_path, descriptor) != ServerStart::Serving)
            return false;
        ::close(m_lock);
        m_lock = descriptor;
        return true;
    }

    struct Pending {
        std::vector<FolderItem> files;
        QPointer<QLocalSocket> client;
    };

    void serve(QLocalSocket* client)
    {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (!peerIsThisUser(client->socketDescriptor())) {
            drop(client);
            return;
        }
        // A client that says nothing for long is dropped; it never holds up anyone else,
        // since every client is read as its bytes arrive.
        auto* idle = new QTimer(client);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, client, [client] { drop(client); });
        idle->start(DocumentClientIdleMs);
        auto buffer = std::make_shared<QByteArray>();
        connect(client, &QLocalSocket::readyRead, client, [this, client, buffer, idle] {
            if (!idle->isActive())
                return; // Its message is whole and waits for its turn; nothing more is read.
            buffer->append(client->readAll());
            bool refused = buffer->size() > MaxMessageBytes;
            std::optional<std::vector<FolderItem>> files;
            if (!refused)
                files = parseMessage(*buffer, refused);
            if (refused) {
                drop(client);
                return;
            }
            if (!files)
                return;
            idle->stop();
            buffer->clear();
            if (files->empty()) {
                // Asking for the window needs no turn: it is answered even while a question is open.
                QTimer::singleShot(0, this, [this, client = QPointer<QLocalSocket>(client)] {
                    answer(client, m_received({}));
                });
                return;
            }
            m_pending.push_back({std::move(*files), client});
            // Opening may ask questions in modal windows; that waits for the event loop.
            QTimer::singleShot(0, this, [this] { deliver(); });
        });
    }

    // Hands the waiting messages over one by one. One whose files are being opened (and
    // may be asking about unsaved changes) finishes first; the next waits for it, and for
    // any other modal window to close, so nothing is asked while a question is open.
    void deliver()
    {
        if (m_delivering)
            return; // The loop below goes on when the message in hand is done.
        while (!m_pending.empty()) {
            if (QApplication::activeModalWidget() || (m_wait && m_wait())) {
                m_retry.start();
                return;
            }
            Pending next = std::move(m_pending.front());
            m_pending.pop_front();
            m_delivering = true;
            bool const handled = m_received(next.files);
            m_delivering = false;
            answer(next.client, handled);
        }
    }

    static void answer(QLocalSocket* client, bool handled)
    {
        if (!client)
            return; // The sender has hung up already.
        if (!handled) {
            drop(client);
            return;
        }
        client->write("ok\n");
        client->flush();
        client->disconnectFromServer();
    }

    static void drop(QLocalSocket* client)
    {
        client->abort();
        client->deleteLater();
    }

    std::string m_path;
    FileId m_socket;
    int m_lock;
    std::function<bool(std::vector<FolderItem> const&)> m_received;
    std::function<bool()> m_wait;
    std::deque<Pending> m_pending;
    bool m_delivering = false;
    QTimer m_retry;
    QTimer m_check;
};

} // namespace

std::unique_ptr<QObject> startDocumentServer(std::string const& path,
                                             std::function<bool(std::vector<FolderItem> const&)> received,
                                             ServerStart* result, std::function<bool()> wait)
{
    ServerStart ignored;
    ServerStart& start = result ? *result : ignored;
    int lock = -1;
    start = takeServingLock(path, lock);
    if (start != ServerStart::Serving)
        return nullptr;
    auto server = std::make_unique<DocumentServer>(path, lock, std::move(received), std::move(wait));
    // Whoever holds the lock serves, so a socket found there was left behind by a program
    // that ended without closing it.
    if (!server->listenAtPath(true)) {
        start = ServerStart::Failed;
        return nullptr;
    }
    return server;
}

namespace {

Delivery sendMessage(std::string const& path, QByteArray const& message)
{
    QLocalSocket socket;
    socket.connectToServer(toQt(path));
    if (!socket.waitForConnected(ConnectWaitMs) || !peerIsThisUser(socket.socketDescriptor()))
        return Delivery::NotDelivered;
    // A busy program answers late, a stopped one only once it goes on: the only reason to
    // give up is the program going away, which ends the connection.
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(-1))
            return Delivery::Unanswered;
    QByteArray answer;
    while (answer.size() < 3) {
        if (!socket.waitForReadyRead(-1))
            break;
        answer.append(socket.readAll());
    }
    answer.append(socket.readAll());
    return answer.startsWith("ok\n") ? Delivery::Answered : Delivery::Unanswered;
}

} // namespace

// More paths than one message holds go in several, one after another. Only the first may
// find nobody listening, so a start that tries again never hands a document over twice.
Delivery sendDocuments(std::string const& path, std::vector<FolderItem> const& files)
{
    std::vector<QByteArray> messages(1, QByteArray(Header, HeaderSize));
    for (FolderItem const& file : files) {
        if (file.isNull())
            continue;
        std::string const& native = file.nativePath();
        QByteArray& last = messages.back();
        if (last.size() > HeaderSize && last.size() + static_cast<qsizetype>(native.size()) + 2 > MaxMessageBytes)
            messages.emplace_back(Header, HeaderSize);
        messages.back().append(native.data(), static_cast<qsizetype>(native.size()));
        messages.back().append('\0');
    }
    for (std::size_t i = 0; i < messages.size(); ++i) {
        messages[i].append('\0');
        Delivery const delivery = sendMessage(path, messages[i]);
        if (delivery != Delivery::Answered)
            return i == 0 ? delivery : Delivery::Unanswered;
    }
    return Delivery::Answered;
}

std::string Application::documentChannelPath(std::string const& key)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    QByteArray const digest = QCryptographicHash::hash(toQt(key).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return toStd(folder + QStringLiteral("/larkspan-") + QString::number(::getuid()) + QLatin1Char('-') +
                 QString::fromLatin1(digest));
}

} // namespace fw
