/*
 * Builds the application, runs it and takes it down again. StartUp first sets up the file types,
 * the App object in g_app with its menu bar and icon, and the menu handlers. It then asks
 * serveOrHandOver whether a running instance takes the documents, and returns early when one does.
 * Otherwise it wraps onOpen so that the main window and the command-line documents open after the
 * existing Open handler, runs the event loop, and calls ShutDown, which releases the windows and
 * pictures before the application and the menu bar.
 */
#include "app/StartUp.h"
#include "app/App.h"
#include "app/MenuBarMain.h"
#include "document/DocumentFileTypes.h"
#include "ui/AboutWindow.h"
#include "ui/MainWindow.h"
#include "ui/Pictures.h"
#include "ui/SaveChangesDialog.h"
#include <cstdio>
#include <memory>

namespace {

// The single application object; ShutDown resets it, so a later StartUp builds a fresh one.
std::unique_ptr<App> g_app;

} // namespace

void InitFileTypeSets()
{
    CreateAnyFileTypes();
    CreateDocumentFileTypes();
}

void CreateAppObject()
{
    g_app = std::make_unique<App>();
    // The first call to MenuBarMainInstance builds the shared bar; ShutDown detaches it again
    // before g_app goes.
    g_app->setMenuBar(&MenuBarMainInstance());
    g_app->setIcon(AppIconImage());
}

void InitApplication()
{
    InitFileTypeSets();
    CreateAppObject();
    InstallAppMenuHandlers();
}

void OpenDefaultWindow()
{
    MainWindowInstance();
}

void DefaultWindowCallback()
{
    OpenDefaultWindow();
}

std::string DocumentChannelKey()
{
    return fw::applicationDataFolder().child("tollerwick").child("Larkspan").nativePath();
}

void OpenDocumentsFromCommandLine(std::vector<std::string> const& documents)
{
    // Empty strings are skipped, so an empty argument opens nothing.
    for (std::string const& document : documents)
        if (!document.empty())
            AppInstance().Event_OpenDocument(fw::FolderItem(document));
}

int StartUp(std::vector<std::string> const& documents)
{
    InitApplication();
    // Only the hand-over uses these; the onOpen wrapper below takes the original strings.
    std::vector<fw::FolderItem> files;
    for (std::string const& document : documents)
        if (!document.empty())
            files.emplace_back(document); // Made absolute from this program's folder.
    g_app->onHandOverDelayed = [] {
        std::fprintf(stderr, "larkspan: the running Larkspan does not answer; still trying to reach it\n");
    };
    // Only Serving, Alone and Unreached go on to run an event loop here.
    switch (g_app->serveOrHandOver(DocumentChannelKey(), files)) {
    case fw::Application::Launch::HandedOver:
        // The other instance took the documents, so this one ends with exit code 0 without
        // running.
        ShutDown();
        return 0;
    case fw::Application::Launch::Unanswered:
        std::fprintf(stderr, "larkspan: the running Larkspan ended before it answered\n");
        ShutDown();
        return 1;
    case fw::Application::Launch::Unreached:
        std::fprintf(stderr, "larkspan: the running Larkspan could not be reached; opening %s instead\n",
                     files.empty() ? "a new window" : "the files in a new window");
        break;
    case fw::Application::Launch::Serving:
    case fw::Application::Launch::Alone:
        break;
    }
    // The application's Open event comes first: the main window reads the preferences it loads.
    g_app->onOpen = [open = g_app->onOpen, documents] {
        if (open)
            open();
        DefaultWindowCallback();
        OpenDocumentsFromCommandLine(documents);
    };
    int const exitCode = g_app->run();
    ShutDown();
    return exitCode;
}

void ShutDown()
{
    ReleaseSaveChangesDialogInstance();
    ReleaseAboutWindowInstance();
    ReleaseMainWindowInstance();
    ReleasePictures();
    // The app drops its pointer to the bar before it is destroyed, and the bar is released last,
    // so the app never points at a released bar.
    if (g_app)
        g_app->setMenuBar(nullptr);
    g_app.reset();
    ReleaseMenuBarMainInstance();
}
