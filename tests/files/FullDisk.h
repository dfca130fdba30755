#pragma once
#include "support/TempDir.h"
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

// A small tmpfs mounted in a temporary folder, for writing on a really full disk. Mounting
// needs root; mounted() tells whether it worked, and tests skip when it did not.
class SmallTmpfs {
public:
    SmallTmpfs()
    {
        m_mountPoint = m_dir.file("mnt");
        if (::geteuid() != 0 || ::mkdir(m_mountPoint.c_str(), 0755) != 0)
            return;
        m_mounted = ::mount("tmpfs", m_mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") == 0;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
    }
    SmallTmpfs(SmallTmpfs const&) = delete;
    SmallTmpfs& operator=(SmallTmpfs const&) = delete;

    bool mounted() const { return m_mounted; }
    std::string file(std::string const& name) const { return m_mountPoint + "/" + name; }
    std::string const& path() const { return m_mountPoint; }

    // Writes a filler file until the file system refuses even one more byte.
    bool fill()
    {
        int const fd = ::open(file("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        std::string const block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, "x", 1) == 1) {
        }
        bool const full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    TempDir m_dir;
    std::string m_mountPoint;
    bool m_mounted = false;
};

} // namespace test
