/*
 * Wraps an absolute path that is normalised once in the constructor. Each query calls stat, mkdir
 * or remove on that path anew, so its answer reflects the file system at the time of the call. The
 * free functions find XDG folders from environment variables, the user-dirs file and the password
 * entry, and they read a whole regular file up to a size limit.
 */
#include "framework/files/FolderItem.h"
#include "framework/files/FileTypes.h"
#include "framework/text/Convert.h"
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// Absolute, without a trailing separator (except for the root itself).
std::string normalisedPath(std::string const& given)
{
    // An empty path stays empty and gives a null item.
    if (given.empty())
        return {};
    std::string path = given;
    if (given[0] != '/') {
        std::error_code error;
        std::filesystem::path const absolute = std::filesystem::absolute(given, error);
        // When the current folder cannot be determined, the item is null.
        if (error)
            return {};
        path = absolute.string();
    }
    // "/a/b//" becomes "/a/b"; "/" and "///" both become "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string environment(char const* name)
{
    char const* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty() && home.front() == '/')
        return home;
    // A relative or empty HOME is passed over for the home folder in the password entry.
    if (passwd const* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

// A leading $HOME expanded; empty unless the result is an absolute path.
std::string expandHome(std::string const& value, std::string const& home)
{
    // The prefix must be followed by the end or by '/'. So "$HOME/Desktop" with home "/home/u"
    // gives "/home/u/Desktop", while "$HOMEWORK" is not expanded and, being relative, gives empty.
    for (std::string_view prefix : {std::string_view("${HOME}"), std::string_view("$HOME")}) {
        if (value.compare(0, prefix.size(), prefix) == 0
            && (value.size() == prefix.size() || value[prefix.size()] == '/')) {
            if (home.empty())
                return {};
            return home + value.substr(prefix.size());
        }
    }
    return value.empty() || value.front() != '/' ? std::string() : value;
}

// The value of a user-dirs file line such as XDG_DESKTOP_DIR="$HOME/Desktop".
std::string userDirsValue(std::string_view raw, std::string const& home)
{
    std::string value = trim(raw);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash keeps the character after it literally, so \" becomes "; a lone trailing
        // backslash is kept.
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        unescaped += value[i];
    }
    return expandHome(unescaped, home);
}

std::string desktopFromUserDirs(std::string const& home)
{
    std::string configHome = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    if (configHome.empty() || configHome.front() != '/') {
        if (home.empty())
            return {};
        configHome = home + "/.config";
    }
    std::ifstream in(configHome + "/user-dirs.dirs");
    if (!in)
        return {};
    std::string found;
    std::string line;
    constexpr std::string_view key = "XDG_DESKTOP_DIR=";
    while (std::getline(in, line)) {
        std::string const trimmed = trim(line);
        // A commented line starts with '#' after trimming and so never matches the key. A later
        // line whose value is relative clears an earlier one.
        if (trimmed.compare(0, key.size(), key) != 0)
            continue;
        // Like the shell that sources this file, the last assignment wins.
        found = userDirsValue(std::string_view(trimmed).substr(key.size()), home);
    }
    return found;
}

} // namespace

FolderItem::FolderItem(std::string nativePath) : m_path(normalisedPath(nativePath)) {}

bool FolderItem::exists() const
{
    struct stat info;
    return !isNull() && ::stat(m_path.c_str(), &info) == 0;
}

bool FolderItem::isFolder() const
{
    struct stat info;
    return !isNull() && ::stat(m_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FolderItem FolderItem::child(std::string const& name) const
{
    if (isNull())
        return {};
    // The root's child is "/name", not "//name".
    return FolderItem(m_path == "/" ? "/" + name : m_path + "/" + name);
}

FolderItem FolderItem::parent() const
{
    if (isNull() || m_path == "/")
        return {};
    std::size_t const slash = m_path.rfind('/');
    // The parent of "/a" is "/"; the root itself has no parent.
    return FolderItem(slash == 0 ? std::string("/") : m_path.substr(0, slash));
}

bool FolderItem::createAsFolder() const
{
    if (isNull())
        return false;
    // The folder is created with 0777 less the umask. EEXIST is tolerated, but isFolder() then
    // decides, so an existing regular file of that name gives false.
    if (::mkdir(m_path.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    return isFolder();
}

bool FolderItem::remove() const
{
    return !isNull() && std::remove(m_path.c_str()) == 0;
}

std::string FolderItem::displayName() const
{
    if (isNull())
        return {};
    if (m_path == "/")
        return m_path;
    return m_path.substr(m_path.rfind('/') + 1);
}

std::string FolderItem::type() const
{
    if (isNull())
        return {};
    return fileTypeNameFor(displayName());
}

FolderItem folderItemFromPath(std::string const& nativePath)
{
    // The path "/" has no parent and so gives a null item.
    if (nativePath.empty() || nativePath.front() != '/')
        return {};
    FolderItem const item(nativePath);
    FolderItem const folder = item.parent();
    if (!folder || !folder.isFolder())
        return {};
    return item;
}

FolderItem applicationDataFolder()
{
    std::string const dataHome = environment("XDG_DATA_HOME");
    // Relative values are invalid and ignored, as the base directory rules ask.
    if (!dataHome.empty() && dataHome.front() == '/')
        return FolderItem(dataHome);
    std::string const home = homeFolder();
    if (home.empty())
        return {};
    return FolderItem(home + "/.local/share");
}

FolderItem desktopFolder()
{
    std::string const home = homeFolder();
    // A value that expands to nothing (relative, or $HOME without a home folder) falls through to
    // the user-dirs file and then to ~/Desktop.
    std::string desktop = environment("XDG_DESKTOP_DIR");
    if (!desktop.empty())
        desktop = expandHome(desktop, home);
    if (desktop.empty())
        desktop = desktopFromUserDirs(home);
    if (desktop.empty() && !home.empty())
        desktop = home + "/Desktop";
    return desktop.empty() ? FolderItem() : FolderItem(desktop);
}

std::optional<std::string> readFileBytes(FolderItem const& file, std::size_t maxBytes)
{
    if (file.isNull()) {
        errno = ENOENT;
        return std::nullopt;
    }
    // Non-blocking, so that a named pipe in place of the file cannot hang the program;
    // it is refused below like any other file that is not a regular one.
    int const fd = ::open(file.nativePath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    auto refuse = [fd](int error) {
        ::close(fd);
        errno = error;
        return std::nullopt;
    };
    struct stat info;
    // fstat on the open descriptor checks the very file that is read, even if the path is replaced
    // meanwhile.
    if (::fstat(fd, &info) != 0)
        return refuse(errno);
    if (!S_ISREG(info.st_mode))
        return refuse(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    // An oversized file is refused before any byte is read.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return refuse(EFBIG);
    std::string bytes;
    // The size is a hint only: the file may grow or shrink while it is read.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t const got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refuse(errno);
        if (got == 0)
            break;
        // The check is written as a subtraction, so it cannot overflow when maxBytes is SIZE_MAX.
        // It also catches a file that grew past the limit: with a limit of 10 and 8 bytes held, a
        // read of 5 exceeds the 2 left and gives EFBIG.
        if (static_cast<std::size_t>(got) > maxBytes - bytes.size())
            return refuse(EFBIG);
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

} // namespace fw
