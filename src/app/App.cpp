#include "app/App.h"
#include "document/Task.h"
#include "preferences/PreferencesINI.h"

App::App()
{
    onOpen = [this] { Event_Open(); };
    onActivate = [this] { Event_Activate(); };
    onCancelClose = [this] { return Event_CancelClose(); };
}

App::~App() = default;

App& AppInstance()
{
    return static_cast<App&>(*fw::Application::instance());
}

// Dropped files and the Open Recent submenu come with the document files; until then a
// drop opens nothing and the submenu stays empty.
void App::DroppedFile(fw::DragItem const&, int) {}

void App::RefreshRecentFilesMenu() {}
