#include "framework/files/AtomicWrite.h"
#include "framework/files/FileFaults.h"
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

using faults::Call;
using faults::inject;

namespace {

// The path to replace: the file a symbolic link names, so that saving through a link
// keeps the link.
std::string targetPath(std::string const& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return path;
    return resolved;
}

std::string folderOf(std::string const& path)
{
    std::size_t const slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A new, exclusively created temporary file beside the target. Opening it with mode 0666
// lets the umask decide the permissions of a new file, as for any file the user creates.
int createTemporary(std::string const& target, std::string& temporaryPath)
{
    static std::atomic<unsigned> counter{0};
    std::string const folder = folderOf(target);
    std::string const name = target.substr(target.rfind('/') + 1);
    auto const seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long const tag = seed ^ (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 2654435761ULL);
        temporaryPath = (folder == "/" ? "" : folder) + "/." + name + "." + std::to_string(tag % 1000000007ULL) + ".tmp";
        int const fd = inject(Call::OpenTemporary) ? -1 : ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t const written = inject(Call::Write) ? -1 : ::write(fd, bytes.data(), faults::writeCount(bytes.size()));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool writeFileAtomically(FolderItem const& file, std::string_view bytes)
{
    if (file.isNull()) {
        errno = ENOENT;
        return false;
    }
    std::string const target = targetPath(file.nativePath());
    faults::beginWrite(target);

    struct stat existing;
    bool const hasExisting = ::stat(target.c_str(), &existing) == 0;
    // A device, pipe or socket is never replaced by a regular file. (A folder in the file's
    // place makes the rename below fail.)
    if (hasExisting && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        errno = EINVAL;
        return false;
    }

    std::string temporary;
    int fd = createTemporary(target, temporary);
    if (fd < 0)
        return false;

    // The first failure's errno is the one reported.
    int error = 0;
    auto check = [&error](bool done) {
        if (!done && error == 0)
            error = errno != 0 ? errno : EIO;
        return done;
    };
    bool ok = true;
    if (hasExisting && S_ISREG(existing.st_mode))
        ok = check(!inject(Call::Chmod) && ::fchmod(fd, existing.st_mode & 07777) == 0);
    ok = ok && check(writeAll(fd, bytes));
    ok = ok && check(!inject(Call::Sync) && ::fsync(fd) == 0);
    // close() can report a failed deferred write (network file systems do that).
    if (!check(::close(fd) == 0 && !inject(Call::Close)))
        ok = false;
    ok = ok && check(!inject(Call::Rename) && ::rename(temporary.c_str(), target.c_str()) == 0);
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }

    // Makes the rename itself durable. The new content is already in place whatever this
    // answers, so a folder that cannot be synced does not turn the save into a failure.
    int const folderFd = inject(Call::OpenFolder) ? -1 : ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        if (!inject(Call::SyncFolder))
            ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

} // namespace fw
