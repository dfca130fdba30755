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

    // One program per user and key serves the documents of later starts; programs started
    // with different keys never meet. Each start either becomes that program or hands its
    // files over (none: it asks for the running program's window) and waits until they are
    // opened, however long the serving program is busy. A program that holds the key but
    // cannot be reached is tried for a while (onHandOverDelayed tells after a few seconds),
    // and then left to itself.
    enum class Launch {
        Serving,    // This program serves: see listenForDocuments.
        HandedOver, // The serving program has taken the files; this start is done.
        Unanswered, // The serving program went away without answering.
        Alone,      // Nobody can serve under the key here; this program runs on its own.
        Unreached,  // The program that serves could not be reached; this one runs on its own.
    };
    Launch serveOrHandOver(std::string const& key, std::vector<FolderItem> const& files);
    // Serves under the key: documents that arrive raise onOpenDocument, one by one, in order,
    // once no modal window runs; a start without documents brings the window forward.
    // False when another program serves under the key, or the channel cannot be made.
    bool listenForDocuments(std::string const& key);
    // Where the channel of a key lives: in $XDG_RUNTIME_DIR, else in the temporary folder.
    static std::string documentChannelPath(std::string const& key);

    int majorVersion() const;
    int minorVersion() const;
    int stageCode() const; // 0 development, 1 alpha, 2 beta, 3 final.

    std::function<void()> onOpen;                 // Raised by run() before the event loop.
    std::function<void()> onActivate;             // The application became active.
    std::function<bool()> onCancelClose;          // True cancels the quit.
    std::function<void(FolderItem const&)> onOpenDocument; // A document handed over by the system.
    // Raised once by serveOrHandOver when the serving program has not been reached for a few
    // seconds; it goes on trying.
    std::function<void()> onHandOverDelayed;
    // True holds documents handed over by another start back, as a modal window does, until
    // it gives false; they are neither opened nor answered meanwhile.
    std::function<bool()> onDocumentsWait;

private:
    bool receiveDocuments(std::vector<FolderItem> const&);
    MenuItem* m_menuBar = nullptr;
    std::map<std::string, std::function<bool()>> m_menuHandlers;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fw
