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
