#include "framework/ui/DocumentChannel.h"
#include "framework/ui/Application.h"
#include "framework/ui/QtText.h"
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace fw {

namespace {

constexpr char Header[] = "larkspan-open 1\n";
constexpr qsizetype HeaderSize = sizeof Header - 1;
// Far more than any list of paths a desktop hands over; a bigger message is not ours.
constexpr qsizetype MaxMessageBytes = 1 << 20;
constexpr int IdleClientMs = 5000;
constexpr int ClientWaitMs = 5000;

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
    explicit DocumentServer(std::function<void(std::vector<FolderItem> const&)> received)
        : m_received(std::move(received))
    {
        connect(this, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = nextPendingConnection())
                serve(client);
        });
    }

private:
    void serve(QLocalSocket* client)
    {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (!peerIsThisUser(client->socketDescriptor())) {
            drop(client);
            return;
        }
        // A client that says nothing for long is dropped; it never holds up anyone else,
        // since every client is read as its bytes arrive.
        QTimer::singleShot(IdleClientMs, client, [this, client] { drop(client); });
        auto buffer = std::make_shared<QByteArray>();
        connect(client, &QLocalSocket::readyRead, client, [this, client, buffer] {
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
            client->write("ok\n");
            client->flush();
            client->disconnectFromServer();
            // Opening may ask questions in modal windows; that waits for the event loop.
            QTimer::singleShot(0, this, [this, files = std::move(*files)] { m_received(files); });
        });
    }

    static void drop(QLocalSocket* client)
    {
        client->abort();
        client->deleteLater();
    }

    std::function<void(std::vector<FolderItem> const&)> m_received;
};

} // namespace

std::unique_ptr<QObject> startDocumentServer(std::string const& path,
                                             std::function<void(std::vector<FolderItem> const&)> received)
{
    auto server = std::make_unique<DocumentServer>(std::move(received));
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QString const name = toQt(path);
    if (!server->listen(name)) {
        // A socket left behind by a program that ended without closing it answers no one;
        // one that answers belongs to a running program.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return nullptr;
        QLocalServer::removeServer(name);
        if (!server->listen(name))
            return nullptr;
    }
    return server;
}

bool sendDocuments(std::string const& path, std::vector<FolderItem> const& files)
{
    QByteArray message(Header, HeaderSize);
    for (FolderItem const& file : files) {
        if (file.isNull())
            continue;
        message.append(file.nativePath().data(), static_cast<qsizetype>(file.nativePath().size()));
        message.append('\0');
    }
    message.append('\0');
    if (message.size() > MaxMessageBytes)
        return false;
    QLocalSocket socket;
    socket.connectToServer(toQt(path));
    if (!socket.waitForConnected(ClientWaitMs) || !peerIsThisUser(socket.socketDescriptor()))
        return false;
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(ClientWaitMs))
            return false;
    QByteArray answer;
    while (answer.size() < 3) {
        if (!socket.waitForReadyRead(ClientWaitMs))
            break;
        answer.append(socket.readAll());
    }
    answer.append(socket.readAll());
    return answer.startsWith("ok\n");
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
