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
#include <deque>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

constexpr char Header[] = "larkspan-open 1\n";
constexpr qsizetype HeaderSize = sizeof Header - 1;
constexpr qsizetype MaxMessageBytes = MaxDocumentMessageBytes;
// How often a message that waits for a modal window to close looks again.
constexpr int ModalRetryMs = 100;
// Connecting to a local socket is immediate unless the listener's queue is full.
constexpr int ConnectWaitMs = 30000;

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
    DocumentServer(int lock, std::function<bool(std::vector<FolderItem> const&)> received, std::function<bool()> wait)
        : m_lock(lock), m_received(std::move(received)), m_wait(std::move(wait))
    {
        m_retry.setSingleShot(true);
        m_retry.setInterval(ModalRetryMs);
        connect(&m_retry, &QTimer::timeout, this, [this] { deliver(); });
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
        if (m_lock >= 0)
            ::close(m_lock);
    }

private:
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

    int m_lock;
    std::function<bool(std::vector<FolderItem> const&)> m_received;
    std::function<bool()> m_wait;
    std::deque<Pending> m_pending;
    bool m_delivering = false;
    QTimer m_retry;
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
    auto server = std::make_unique<DocumentServer>(lock, std::move(received), std::move(wait));
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QString const name = toQt(path);
    // Whoever holds the lock serves, so a socket found there was left behind by a program
    // that ended without closing it.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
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
