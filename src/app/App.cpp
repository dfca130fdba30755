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
    // A refused amount in the cell editor would stop the open and lose the handed-over
    // document; it waits until the person has mended or dropped the text.
    onDocumentsWait = [] { return MainWindowInstance().Listbox1.holdsRefusedEdit(); };
}

App::~App() = default;

App& AppInstance()
{
    return static_cast<App&>(*fw::Application::instance());
}
