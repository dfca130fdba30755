#pragma once
#include "framework/files/FolderItem.h"
#include <string_view>

namespace fw {

// Replaces the file's content with the bytes, or leaves the file exactly as it was.
// The bytes go to a temporary file in the same folder, which is flushed and synced and
// then renamed over the target; a symbolic link is followed and the file it names is
// replaced. An existing file keeps its permission bits; a new one gets 0666 less the umask.
// False when any step fails (a null item, a missing folder, a full disk, no permission):
// the old file is then untouched and no temporary file is left behind, and errno tells why
// (EINVAL: something other than a regular file or a folder is in the file's place).
bool writeFileAtomically(FolderItem const& file, std::string_view bytes);

} // namespace fw
