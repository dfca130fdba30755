#include "app/App.h"
#include "document/Task.h"
#include "preferences/PreferencesINI.h"
#include "ui/MainWindow.h"

App::App()
{
    onOpen = [this] { Event_Open(); };
    onActivate = [this] { Event_Activate(); };
    onCancelClose = [this] { return Event_CancelClose(); };
    // A document handed over while the program runs brings its window forward first.
    onOpenDocument = [this](fw::FolderItem const& item) {
        if (!isQuitting())
            MainWindowInstance().show();
        Event_OpenDocument(item);
    };
}

App::~App() = default;

App& AppInstance()
{
    return static_cast<App&>(*fw::Application::instance());
}
