/*
 * Exercises fw::writeFileAtomically against real files and folders. It checks creating and
 * replacing a file, including with shorter and empty content, and keeping the mode of a file
 * reached through a symlink. It also checks refusing targets that cannot be written, and keeping
 * the old file on an unwritable folder or a full disk. The full-disk tests need a small tmpfs
 * mounted by test::SmallTmpfs and are skipped without root. They also check that
 * fw::TextOutputStream::close reports the failure. Each test compares the folder's names
 * afterwards to show that no temporary file was left.
 */
#include "files/FullDisk.h"
#include "framework/files/AtomicWrite.h"
#include "framework/files/TextStream.h"
#include "support/TempDir.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test::contentOf;
using test::namesIn;

// Returns the permission bits, including setuid, setgid and sticky. If stat fails, the
// zero-initialised struct gives 0.
mode_t permissionsOf(std::string const& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(AtomicWrite, CreatesAndReplaces)
{
    test::TempDir dir;
    fw::FolderItem const file(dir.file("doc.csv"));
    // The length argument keeps the embedded NUL; built from the literal alone the string would
    // stop after "one\ntwo", at 7 bytes.
    std::string const bytes("one\ntwo\0three", 13);
    ASSERT_TRUE(fw::writeFileAtomically(file, bytes));
    EXPECT_EQ(contentOf(file.nativePath()), bytes);
    // umask can only be read by setting it, so it is set to 0 and put straight back. A new file is
    // expected to get 0666 less the mask, e.g. 0644 for a mask of 022.
    mode_t const mask = umask(0);
    umask(mask);
    EXPECT_EQ(permissionsOf(file.nativePath()), 0666 & ~mask);

    // "short" replaces 13 bytes and "" replaces "short", so the old file must be replaced rather
    // than overwritten in place, or old bytes would remain after the new ones.
    ASSERT_TRUE(fw::writeFileAtomically(file, "short"));
    EXPECT_EQ(contentOf(file.nativePath()), "short");
    ASSERT_TRUE(fw::writeFileAtomically(file, ""));
    EXPECT_EQ(contentOf(file.nativePath()), "");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"doc.csv"});
}

TEST(AtomicWrite, KeepsPermissionsAndLinks)
{
    test::TempDir dir;
    std::string const real = dir.file("real.csv");
    std::ofstream(real) << "old";
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The save goes through link.csv: the link must stay a link and the file it points to must get
    // the new bytes with its 0640 mode.
    ASSERT_EQ(symlink(real.c_str(), dir.file("link.csv").c_str()), 0);

    ASSERT_TRUE(fw::writeFileAtomically(fw::FolderItem(dir.file("link.csv")), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.csv")));
    EXPECT_EQ(contentOf(real), "new");
    EXPECT_EQ(permissionsOf(real), 0640u);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"link.csv", "real.csv"}));
}

TEST(AtomicWrite, FailuresLeaveEverythingAsItWas)
{
    test::TempDir dir;
    std::ofstream(dir.file("plain")) << "a file, not a folder";
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    std::ofstream(dir.file("folder/inside")) << "kept";
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);

    // A null item, a missing parent folder, a parent that is a plain file, a folder as the target
    // and a named pipe are all refused.
    EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(), "x"));
    EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(dir.file("missing/doc.csv")), "x"));
    EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(dir.file("plain/doc.csv")), "x"));
    EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(dir.file("folder")), "x")) << "the rename fails";
    EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(dir.file("pipe")), "x"));

    // No refused save may leave a file behind, in the folder or in the subfolder it was aimed at.
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"folder", "pipe", "plain"}));
    EXPECT_EQ(namesIn(dir.file("folder")), std::set<std::string>{"inside"});
    EXPECT_EQ(contentOf(dir.file("plain")), "a file, not a folder");
}

TEST(AtomicWrite, UnwritableFolder)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    test::TempDir dir;
    std::string const folder = dir.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::ofstream(folder + "/doc.csv") << "old";
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(folder + "/doc.csv"), "new"));
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(contentOf(folder + "/doc.csv"), "old");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"doc.csv"});
}

// On a full disk a naive save opens the file, truncates it and then fails to write,
// leaving an empty file while reporting success.
TEST(AtomicWrite, FullDiskKeepsTheOldFile)
{
    // A tmpfs small enough to fill; fill() adds the file named filler until no space is left.
    test::SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    std::string const old = "old content\n";
    std::ofstream(disk.file("doc.csv")) << old;
    ASSERT_TRUE(disk.fill());

    struct Case {
        char const* what;
        std::string bytes;
    } const cases[] = {
        {"a few bytes", "new\n"},
        {"one byte", "n"},
        {"larger than the disk", std::string(1024 * 1024, 'n')},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each payload, even one byte, must fail on the full disk with the old content and both
        // names unchanged.
        EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(disk.file("doc.csv")), c.bytes));
        EXPECT_EQ(contentOf(disk.file("doc.csv")), old);
        EXPECT_EQ(namesIn(disk.path()), (std::set<std::string>{"doc.csv", "filler"}));

        // Saving through a TextOutputStream must also report the failure at close and keep the old
        // file.
        fw::TextOutputStream out = fw::TextOutputStream::create(fw::FolderItem(disk.file("doc.csv")));
        out.write(c.bytes);
        EXPECT_FALSE(out.close());
        EXPECT_EQ(contentOf(disk.file("doc.csv")), old);
        EXPECT_EQ(namesIn(disk.path()), (std::set<std::string>{"doc.csv", "filler"}));
    }

    // A new file on the full disk is refused and no partial file remains.
    EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(disk.file("new.csv")), "x"));
    EXPECT_EQ(namesIn(disk.path()), (std::set<std::string>{"doc.csv", "filler"}));

    // Once there is room again, the same write goes through.
    ASSERT_EQ(unlink(disk.file("filler").c_str()), 0);
    // Removing the filler frees the space, after which the same save succeeds.
    EXPECT_TRUE(fw::writeFileAtomically(fw::FolderItem(disk.file("doc.csv")), "new\n"));
    EXPECT_EQ(contentOf(disk.file("doc.csv")), "new\n");
}

TEST(AtomicWrite, LargerThanAnEmptySmallDisk)
{
    test::SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    std::ofstream(disk.file("doc.csv")) << "old";
    // 1 MiB does not fit on the small disk even when it is empty, so the save fails and the old
    // three bytes stay.
    EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(disk.file("doc.csv")), std::string(1024 * 1024, 'n')));
    EXPECT_EQ(contentOf(disk.file("doc.csv")), "old");
    EXPECT_EQ(namesIn(disk.path()), std::set<std::string>{"doc.csv"});
}

} // namespace
