#include "app/StartUp.h"
#include "app/App.h"
#include "app/MenuBarMain.h"
#include "document/DocumentFileTypes.h"
#include "ui/AboutWindow.h"
#include "ui/MainWindow.h"
#include "ui/Pictures.h"
#include "ui/SaveChangesDialog.h"
#include <memory>

namespace {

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

int StartUp()
{
    InitApplication();
    // The application's Open event comes first: the main window reads the preferences it loads.
    g_app->onOpen = [open = g_app->onOpen] {
        if (open)
            open();
        DefaultWindowCallback();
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
    if (g_app)
        g_app->setMenuBar(nullptr);
    g_app.reset();
    ReleaseMenuBarMainInstance();
}
