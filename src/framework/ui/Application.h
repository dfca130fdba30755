#pragma once
#include "framework/files/FolderItem.h"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {

class MenuItem;
class Picture;

// The running application: Qt's application object, the menu handlers bound by item
// name, and the application-level events. Exactly one exists while the program runs;
// tests make one around their QApplication.
class Application {
public:
    Application();
    virtual ~Application();
    Application(Application const&) = delete;
    Application& operator=(Application const&) = delete;

    static Application* instance();

    void setMenuBar(MenuItem* bar) { m_menuBar = bar; }
    // The icon the desktop shows for every window of the application; null keeps the default.
    void setIcon(std::shared_ptr<Picture> const&);
    MenuItem* menuBar() const { return m_menuBar; }

    // From now on choosing the item of that name, from its menu or by its shortcut,
    // calls the handler; its result says whether the command was handled.
    void addMenuHandler(std::string const& itemName, std::function<bool()> handler);
    // Calls the handler bound to the name; false when none is bound.
    bool handleMenu(std::string const& itemName);

    // Runs the event loop until quit() succeeds; returns the exit code.
    int run();
    // Asks onCancelClose; when it does not cancel, closes every window and ends the loop.
    // Returns true when the application is quitting.
    bool quit();
    bool isQuitting() const; // True while quit() closes the windows, and after.

    // A second start of the program for the same user hands its documents to the one that
    // runs. The key names the channel: programs started with different keys never meet.
    // Starts listening; documents that arrive raise onOpenDocument, one by one, in order.
    // False when another program already listens under the key, or the channel cannot be made.
    bool listenForDocuments(std::string const& key);
    // Hands the files to the program listening under the key; true when it took them.
    static bool handDocumentsOver(std::string const& key, std::vector<FolderItem> const& files);
    // Where the channel of a key lives: in $XDG_RUNTIME_DIR, else in the temporary folder.
    static std::string documentChannelPath(std::string const& key);

    int majorVersion() const;
    int minorVersion() const;
    int stageCode() const; // 0 development, 1 alpha, 2 beta, 3 final.

    std::function<void()> onOpen;                 // Raised by run() before the event loop.
    std::function<void()> onActivate;             // The application became active.
    std::function<bool()> onCancelClose;          // True cancels the quit.
    std::function<void(FolderItem const&)> onOpenDocument; // A document handed over by the system.

private:
    MenuItem* m_menuBar = nullptr;
    std::map<std::string, std::function<bool()>> m_menuHandlers;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fw
