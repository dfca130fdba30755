#pragma once
#include "framework/files/FolderItem.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

// The framework's side of handing documents from a second start of the program to the one
// that runs: a local socket that only the same user can reach. One message holds a header
// line and the absolute paths, each ended by a NUL byte, then an empty path; the receiver
// answers "ok\n" once it has the whole message.
namespace fw {

// Listens at the path; null when another program listens there or the socket cannot be
// made. Each complete message raises received, from the event loop.
std::unique_ptr<QObject> startDocumentServer(std::string const& path,
                                             std::function<void(std::vector<FolderItem> const&)> received);
// Sends the files to the program listening at the path; true when it answered.
bool sendDocuments(std::string const& path, std::vector<FolderItem> const& files);

} // namespace fw
