#pragma once
#include "framework/files/FolderItem.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

// The framework's side of handing documents from a second start of the program to the one
// that runs: a local socket that only the same user can reach. One message holds a header
// line and the absolute paths, each ended by a NUL byte, then an empty path; a message
// without paths asks for the running program's window. The receiver answers "ok\n" once it
// has handled the whole message, and hangs up without answering when it will not.
namespace fw {

// Far more than any list of paths a desktop hands over; a bigger message is not ours.
constexpr long long MaxDocumentMessageBytes = 1 << 20;
// A client that has not sent a whole message by then is hung up on.
constexpr int DocumentClientIdleMs = 5000;
// How often the server looks whether its socket and lock files are still in place.
constexpr int DocumentChannelCheckMs = 2000;

// Which program serves is decided by an advisory lock on the file beside the socket (its
// path with ".lock" added), taken before listening and held while the server lives, so
// however starts overlap only one of them serves.
enum class ServerStart {
    Serving,
    OtherServes, // Another program holds the lock: it serves, or is about to.
    Failed,      // The lock or the socket cannot be made; nobody can serve here.
};

// Serves at the path. Messages are handled one at a time, in the order they came, from the
// event loop and only while no modal window runs and wait (when set) gives false; received
// gives whether it handled the files, and the sender is answered after that. Null unless the
// result is Serving. While it serves, a socket or lock file that was removed is made again
// within a few seconds; what another program put in their place is never touched.
std::unique_ptr<QObject> startDocumentServer(std::string const& path,
                                             std::function<bool(std::vector<FolderItem> const&)> received,
                                             ServerStart* result = nullptr, std::function<bool()> wait = {});

enum class Delivery {
    Answered,     // The serving program has handled the files.
    NotDelivered, // No program took the message: none listens there (yet), or it takes no one in.
    Unanswered,   // The message went out and the program went away without answering.
};
// Sends the files to the program listening at the path and waits, however long it takes,
// for its answer or for it to go away.
Delivery sendDocuments(std::string const& path, std::vector<FolderItem> const& files);

} // namespace fw
