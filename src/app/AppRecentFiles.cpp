#include "app/App.h"
#include "app/MenuBarMain.h"
#include "framework/files/TextStream.h"
#include "framework/ui/MenuItem.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t KeptBeforeAdd = 11;
// The list holds a dozen paths; a file far larger was not written by the program and is
// not read (it would fill the submenu with thousands of entries).
constexpr std::size_t MaxListBytes = std::size_t{1} << 20;

// "recentfiles" in the data folder; null when there is no application-data folder. The
// folders are looked up each time, and made only when asked to.
fw::FolderItem RecentFilesList(bool makeFolders)
{
    fw::FolderItem folder = fw::applicationDataFolder();
    if (!folder)
        return {};
    for (char const* name : {"tollerwick", "Larkspan"}) {
        folder = folder.child(name);
        if (!folder.exists()) {
            if (!makeFolders)
                return {};
            folder.createAsFolder();
            if (!folder.exists())
                return {};
        }
    }
    return folder.child("recentfiles");
}

std::optional<std::vector<std::string>> ReadPaths(fw::FolderItem const& file)
{
    std::optional<fw::TextInputStream> in = fw::TextInputStream::open(file, MaxListBytes);
    if (!in)
        return std::nullopt;
    std::vector<std::string> paths;
    while (!in->atEnd())
        paths.push_back(in->readLine());
    in->close();
    return paths;
}

// The file is replaced whole and atomically: a failed write keeps the old list.
void WritePaths(fw::FolderItem const& file, std::vector<std::string> const& paths)
{
    fw::TextOutputStream out = fw::TextOutputStream::create(file);
    for (std::string const& path : paths)
        out.writeLine(path);
    out.close();
}

void RemoveFirst(std::vector<std::string>& paths, std::string const& path)
{
    for (auto it = paths.begin(); it != paths.end(); ++it) {
        if (*it == path) {
            paths.erase(it);
            return;
        }
    }
}

} // namespace

void App::AddFileToRecentFiles(std::string const& path)
{
    // The list holds one path per line; a path with a line break would come back as two.
    if (path.find_first_of("\r\n") != std::string::npos)
        return;
    fw::FolderItem const file = RecentFilesList(true);
    if (!file)
        return;
    std::vector<std::string> paths;
    if (file.exists()) {
        paths = ReadPaths(file).value_or(std::vector<std::string> {});
        if (paths.size() > KeptBeforeAdd)
            paths.erase(paths.begin(), paths.end() - KeptBeforeAdd);
        RemoveFirst(paths, path);
    }
    paths.push_back(path);
    WritePaths(file, paths);
}

void App::RemoveFileFromRecentFiles(std::string const& path)
{
    fw::FolderItem const file = RecentFilesList(false);
    if (!file || !file.exists())
        return;
    std::optional<std::vector<std::string>> paths = ReadPaths(file);
    if (!paths)
        return;
    RemoveFirst(*paths, path);
    WritePaths(file, *paths);
}

void App::RefreshRecentFilesMenu()
{
    fw::FolderItem const file = RecentFilesList(false);
    if (!file || !file.exists())
        return;
    fw::MenuItem& submenu = FileOpenRecentMenuItem();
    while (submenu.count() > 0)
        submenu.remove(0);
    std::vector<std::string> const paths = ReadPaths(file).value_or(std::vector<std::string> {});
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        fw::FolderItem const document(*it);
        if (it->empty() || !document.exists())
            continue;
        auto item = std::make_shared<fw::MenuItem>();
        item->setTag(*it);
        item->setName(document.displayName());
        // A menu takes "&" to mark the access key; a file name shows its own "&" as it is.
        std::string text;
        for (char const c : document.displayName())
            text += c == '&' ? "&&" : std::string(1, c);
        item->setText(text);
        item->onAction = [this](fw::MenuItem& clicked) { return RecentFileMenuClicked(clicked); };
        item->setEnabled(true);
        submenu.append(std::move(item));
    }
}

bool App::RecentFileMenuClicked(fw::MenuItem& item)
{
    // The item is removed from the submenu while its document opens; keep the path.
    std::string const path = item.tag();
    if (!CommitCellEdit())
        return true;
    if (FileModified && !AskToSaveChanges())
        return true;
    return OpenFileWithFolderItem(fw::FolderItem(path));
}
