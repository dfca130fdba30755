#include "framework/ui/Application.h"
#include "framework/ui/DocumentChannel.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/Picture.h"
#include "framework/ui/QtText.h"
#include "framework/ui/Window.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <algorithm>

namespace fw {

namespace {

Application* g_instance = nullptr;

// Qt wants argc to outlive the application object.
int g_argc = 1;
char g_arg0[] = "larkspan";
char* g_argv[] = {g_arg0, nullptr};

class FileOpenFilter final : public QObject {
public:
    explicit FileOpenFilter(Application& app) : m_app(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FileOpen) {
            auto* open = static_cast<QFileOpenEvent*>(event);
            if (m_app.onOpenDocument && !open->file().isEmpty())
                m_app.onOpenDocument(FolderItem(toStd(open->file())));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Application& m_app;
};

// A start without documents asks for this program: the open question when one is up,
// else the first window shown, restored if it was minimised.
void bringWindowForward()
{
    QWidget* target = QApplication::activeModalWidget();
    for (Window* window : Window::allWindows()) {
        if (target)
            break;
        if (window->isOpen() && window->visible() && !window->closed())
            target = window->widget();
    }
    if (!target)
        return;
    target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
    target->show();
    target->raise();
    target->activateWindow();
}

constexpr unsigned long HandOverRetryMs = 50;
// A serving program makes its socket again within seconds when it is removed; one not reached
// for longer does not serve, or is stuck.
constexpr qint64 HandOverDelayedMs = 3000;
constexpr qint64 HandOverGiveUpMs = 15000;

} // namespace

struct Application::Impl {
    std::unique_ptr<QApplication> ownApp;
    std::unique_ptr<QObject> documentServer; // Goes before the QApplication it needs.
    std::unique_ptr<FileOpenFilter> filter;
    QMetaObject::Connection stateConnection;
    bool quitting = false;
};

Application::Application() : d(std::make_unique<Impl>())
{
    Q_ASSERT(!g_instance);
    g_instance = this;
    if (!QApplication::instance())
        d->ownApp = std::make_unique<QApplication>(g_argc, g_argv);
    // Quitting goes through quit(), which asks onCancelClose; Qt must not end the loop by
    // itself when the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    d->filter = std::make_unique<FileOpenFilter>(*this);
    qApp->installEventFilter(d->filter.get());
    d->stateConnection = QObject::connect(
        qApp, &QGuiApplication::applicationStateChanged, d->filter.get(), [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && onActivate)
                onActivate();
        });
}

void Application::setIcon(std::shared_ptr<Picture> const& picture)
{
    if (picture)
        QApplication::setWindowIcon(QIcon(picture->pixmap()));
}

Application::~Application()
{
    if (qApp && d->filter)
        qApp->removeEventFilter(d->filter.get());
    d->filter.reset();
    QApplication::setQuitOnLastWindowClosed(true);
    g_instance = nullptr;
}

Application* Application::instance()
{
    return g_instance;
}

void Application::addMenuHandler(std::string const& itemName, std::function<bool()> handler)
{
    m_menuHandlers[itemName] = std::move(handler);
}

bool Application::handleMenu(std::string const& itemName)
{
    auto const it = m_menuHandlers.find(itemName);
    if (it == m_menuHandlers.end() || !it->second)
        return false;
    return it->second();
}

int Application::run()
{
    d->quitting = false;
    if (onOpen)
        onOpen();
    if (d->quitting)
        return 0;
    return QApplication::exec();
}

bool Application::quit()
{
    if (d->quitting)
        return true;
    if (onCancelClose && onCancelClose())
        return false;
    d->quitting = true;
    for (Window* window : std::vector<Window*>(Window::allWindows())) {
        auto const& windows = Window::allWindows();
        // A handler run by an earlier close may have destroyed this window.
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            continue;
        if (!window->isOpen() || window->closed())
            continue;
        if (!window->close()) {
            d->quitting = false;
            return false;
        }
    }
    QCoreApplication::quit();
    return true;
}

bool Application::isQuitting() const
{
    return d->quitting;
}

Application::Launch Application::serveOrHandOver(std::string const& key, std::vector<FolderItem> const& files)
{
    std::string const path = documentChannelPath(key);
    QElapsedTimer unreached;
    unreached.start();
    bool toldDelay = false;
    while (true) {
        ServerStart start = ServerStart::Failed;
        d->documentServer = startDocumentServer(path, [this](std::vector<FolderItem> const& files) {
            return receiveDocuments(files);
        }, &start, [this] { return onDocumentsWait && onDocumentsWait(); });
        if (start == ServerStart::Serving)
            return Launch::Serving;
        if (start == ServerStart::Failed)
            return Launch::Alone;
        switch (sendDocuments(path, files)) {
        case Delivery::Answered:
            return Launch::HandedOver;
        case Delivery::Unanswered:
            return Launch::Unanswered;
        case Delivery::NotDelivered:
            // The program holding the lock is not listening yet, is ending, or makes its
            // socket again: ask again, and serve once it has gone. The lock stays with it
            // even when it is given up on.
            if (unreached.elapsed() >= HandOverGiveUpMs)
                return Launch::Unreached;
            if (!toldDelay && unreached.elapsed() >= HandOverDelayedMs) {
                toldDelay = true;
                if (onHandOverDelayed)
                    onHandOverDelayed();
            }
            QThread::msleep(HandOverRetryMs);
            break;
        }
    }
}

bool Application::listenForDocuments(std::string const& key)
{
    if (d->documentServer)
        return true;
    d->documentServer = startDocumentServer(documentChannelPath(key), [this](std::vector<FolderItem> const& files) {
        return receiveDocuments(files);
    }, nullptr, [this] { return onDocumentsWait && onDocumentsWait(); });
    return d->documentServer != nullptr;
}

bool Application::receiveDocuments(std::vector<FolderItem> const& files)
{
    // Documents arriving while the program quits would never be opened; their sender
    // must not be told otherwise.
    if (d->quitting)
        return false;
    if (files.empty()) {
        bringWindowForward();
        return true;
    }
    for (FolderItem const& file : files)
        if (onOpenDocument)
            onOpenDocument(file);
    return true;
}

int Application::majorVersion() const
{
    return LARKSPAN_VERSION_MAJOR;
}

int Application::minorVersion() const
{
    return LARKSPAN_VERSION_MINOR;
}

int Application::stageCode() const
{
    return LARKSPAN_STAGE_CODE;
}

} // namespace fw
