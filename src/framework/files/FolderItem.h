#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fw {

// A reference to a file or folder by its absolute native path. The item need not exist.
// A default-made item is null: it refers to nothing, and every query on it answers
// false or empty.
class FolderItem {
public:
    FolderItem() = default;
    // A relative path is taken from the current folder; a trailing "/" is dropped, so
    // equal paths give equal items.
    explicit FolderItem(std::string nativePath);

    bool isNull() const { return m_path.empty(); }
    explicit operator bool() const { return !isNull(); }

    bool exists() const;
    bool isFolder() const;
    // The item of that name inside this folder; null for a null item.
    FolderItem child(std::string const& name) const;
    FolderItem parent() const;
    // Creates this item as a folder (the parent must exist). True when it exists as a
    // folder afterwards.
    bool createAsFolder() const;
    // Removes a file or an empty folder; true when it did.
    bool remove() const;

    std::string const& nativePath() const { return m_path; }
    // The last component of the path, as a file manager shows it.
    std::string displayName() const;
    // The name of the registered file type whose extension matches the item's,
    // ignoring letter case; empty when none matches (see FileTypes.h).
    std::string type() const;

    friend bool operator==(FolderItem const&, FolderItem const&) = default;

private:
    std::string m_path;
};

// The item that a stored native path designates, or null when the path no longer yields
// one: it is empty, relative, or the folder that would hold the item is gone.
FolderItem folderItemFromPath(std::string const& nativePath);

// $XDG_DATA_HOME, else ~/.local/share; null when neither can be determined.
FolderItem applicationDataFolder();
// The XDG desktop folder ($XDG_DESKTOP_DIR, the user-dirs file, else ~/Desktop).
FolderItem desktopFolder();

// The whole content of a regular file; nothing when it cannot be read or holds more than
// maxBytes. errno then tells why: EFBIG for more than maxBytes, EISDIR for a folder and
// EINVAL for anything else that is not a regular file.
std::optional<std::string> readFileBytes(FolderItem const& file, std::size_t maxBytes = SIZE_MAX);

} // namespace fw
