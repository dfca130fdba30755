#include "app/App.h"
#include "framework/files/FolderItem.h"
#include "preferences/PreferencesINI.h"
#include "ui/MainWindow.h"
#include <vector>

namespace {

// A fresh account may not have its data folder yet; make it and the folders above it.
bool MakeFolderWithParents(fw::FolderItem const& folder)
{
    std::vector<fw::FolderItem> missing;
    for (fw::FolderItem item = folder; item && !item.exists(); item = item.parent())
        missing.push_back(item);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (!it->createAsFolder())
            return false;
    return folder.exists();
}

} // namespace

void App::Event_Open()
{
    AppDataFolder = CreateAppDataFolder("tollerwick", "Larkspan");
    // Without a data folder the settings still work, for this run only: a null file is
    // never read or written.
    Preferences = std::make_shared<PreferencesINI>(AppDataFolder.child("prefs.ini"));
    Preferences->Load();
}

void App::Event_Activate()
{
    // While quitting the main window may already be gone; activation must not make another.
    if (isQuitting())
        return;
    MainWindowInstance().Listbox1.setFocus();
}

bool App::Event_CancelClose()
{
    if (!CommitCellEdit())
        return true;
    MainWindow& window = MainWindowInstance();
    if (Preferences) {
        Preferences->Put("UI", "Width", static_cast<std::int32_t>(window.width()));
        Preferences->Put("UI", "Height", static_cast<std::int32_t>(window.height()));
        Preferences->Put("UI", "Split", static_cast<std::int32_t>(window.Splitter1.left()));
        // A settings file that cannot be written must not keep the person from quitting.
        Preferences->Save();
    }
    if (FileModified)
        return !AskToSaveChanges();
    return false;
}

fw::FolderItem App::CreateAppDataFolder(std::string const& maker, std::string const& product)
{
    fw::FolderItem folder = fw::applicationDataFolder();
    if (!folder || !MakeFolderWithParents(folder))
        return {};
    for (std::string const& name : {maker, product}) {
        fw::FolderItem const child = folder.child(name);
        if (!child.exists()) {
            child.createAsFolder();
            if (!child.exists())
                return {};
        }
        folder = child;
    }
    return folder;
}
