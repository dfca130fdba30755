/*
 * Exercises fw::writeFileAtomically while one system call is made to fail. A
 * fw::faults::ScopedFault makes the named call fail with a chosen errno for as long as it lives,
 * and fw::faults::strikes() counts how often it fired. Each case checks that a failed save returns
 * false, keeps the old content and leaves no extra name in the folder. It also checks that the
 * same write then goes through. Further tests cover a write() that takes only part of its bytes, a
 * fault limited to one file's path, and a read-only folder tried by an unprivileged child process.
 */
#include "framework/files/AtomicWrite.h"
#include "framework/files/FileFaults.h"
#include "support/TempDir.h"
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test::contentOf;
using test::namesIn;

using fw::faults::Call;



// Every call the save is expected to make; the main test makes each of them fail in turn, with
// every error and every payload, over an existing file and into an empty folder.
constexpr Call allCalls[] = {Call::OpenTemporary, Call::Chmod, Call::Write, Call::Sync,
                             Call::Close, Call::Rename, Call::OpenFolder, Call::SyncFolder};
// No space left, an I/O error and permission denied: each call is failed with each of these.
constexpr int allErrors[] = {ENOSPC, EIO, EACCES};

// The rename has already put the new file in place when the folder is opened and synced,
// so a failure there cannot bring the old file back; the save stands.
bool afterTheRename(Call call)
{
    return call == Call::OpenFolder || call == Call::SyncFolder;
}

// About 3 MiB of numbered text rows. The loop stops at the first row that reaches the size, so the
// result is a little over 3 MiB.
std::string largePayload()
{
    std::string bytes;
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
        bytes += "row " + std::to_string(i) + "\n";
    return bytes;
}

TEST(AtomicWriteFaults, EveryCallFailingLeavesTheOldFile)
{
    std::string const large = largePayload();
    struct Payload {
        char const* what;
        std::string_view bytes;
    } const payloads[] = {{"empty", ""}, {"small", "new content\n"}, {"large", large}};

    for (bool const existing : {true, false}) {
        for (Call const call : allCalls) {
            for (int const error : allErrors) {
                for (Payload const& payload : payloads) {
                    SCOPED_TRACE(std::string(fw::faults::nameOf(call)) + ", " + std::strerror(error) + ", "
                                 + payload.what + (existing ? ", over a file" : ", a new file"));
                    test::TempDir dir;
                    std::string const path = dir.file("doc.larkspan");
                    std::string const old = "the old content\n";
                    if (existing)
                        std::ofstream(path, std::ios::binary) << old;
                    auto const before = namesIn(dir.path());

                    // Both results are taken while the fault is still in force, so strikes
                    // reflects this one write.
                    bool written;
                    int strikes;
                    {
                        fw::faults::ScopedFault fault(call, error);
                        written = fw::writeFileAtomically(fw::FolderItem(path), payload.bytes);
                        strikes = fw::faults::strikes();
                    }
                    // The test expects no chmod when there is no old file and no write() for an
                    // empty payload. For example, Chmod with existing false gives reached false,
                    // so the fault never fires and the save must succeed like any other.
                    bool const reached = !(call == Call::Chmod && !existing) && !(call == Call::Write && payload.bytes.empty());
                    EXPECT_EQ(strikes > 0, reached) << "the fault was not reached";
                    // When the fault was not reached, or it struck after the rename, the new bytes
                    // must be in place and the target must be the only name in the folder.
                    if (!reached || afterTheRename(call)) {
                        EXPECT_TRUE(written);
                        EXPECT_EQ(contentOf(path), payload.bytes);
                        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"doc.larkspan"});
                        continue;
                    }
                    EXPECT_FALSE(written);
                    // Comparing with the listing from before the save shows any temporary file
                    // left behind. It also shows that no target was created when there was no old
                    // file.
                    EXPECT_EQ(namesIn(dir.path()), before) << "a temporary file was left";
                    if (existing) {
                        EXPECT_EQ(contentOf(path), old);
                    }

                    // The same write goes through once the fault is gone.
                    EXPECT_TRUE(fw::writeFileAtomically(fw::FolderItem(path), payload.bytes));
                    EXPECT_EQ(contentOf(path), payload.bytes);
                    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"doc.larkspan"});
                }
            }
        }
    }
}

// write() may take part of what it is given (a signal, a pipe-like file system); the rest
// must follow, or a cut-off file would replace the old one.
TEST(AtomicWriteFaults, AShortWriteIsCarriedOnToTheEnd)
{
    std::string const large = largePayload();
    struct Payload {
        char const* what;
        std::string_view bytes;
    } const payloads[] = {{"two bytes", "ab"}, {"small", "new content\n"}, {"large", large}};
    for (Payload const& payload : payloads) {
        SCOPED_TRACE(payload.what);
        test::TempDir dir;
        std::string const path = dir.file("doc.larkspan");
        // The old content is longer than every payload but the large one, so a replacement that
        // only overwrote the start of the file would leave an old tail and fail the content check.
        std::ofstream(path, std::ios::binary) << "the old content, longer than two bytes\n";
        bool written;
        {
            // The short write strikes once, taking only part of the bytes; writeFileAtomically
            // must write the remainder itself.
            fw::faults::ScopedShortWrite shortWrite;
            written = fw::writeFileAtomically(fw::FolderItem(path), payload.bytes);
            EXPECT_EQ(fw::faults::strikes(), 1) << "the short write was not reached";
        }
        EXPECT_TRUE(written);
        EXPECT_EQ(contentOf(path), payload.bytes);
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"doc.larkspan"});
    }
}

TEST(AtomicWriteFaults, AFaultForOneFileLeavesOthersAlone)
{
    test::TempDir dir;
    // The third argument ties the fault to the prefs.ini path. The doc.csv save must pass
    // untouched, and strikes counts only the failed rename of prefs.ini.
    fw::faults::ScopedFault fault(Call::Rename, EIO, "/prefs.ini");
    EXPECT_TRUE(fw::writeFileAtomically(fw::FolderItem(dir.file("doc.csv")), "doc"));
    EXPECT_FALSE(fw::writeFileAtomically(fw::FolderItem(dir.file("prefs.ini")), "prefs"));
    EXPECT_EQ(fw::faults::strikes(), 1);
    // The failed prefs.ini save leaves neither a temporary file nor a prefs.ini behind.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"doc.csv"});
}

// Root may write anywhere, so for root the folder is tried by another user, in a child
// process that drops to the unprivileged "nobody".
TEST(AtomicWriteFaults, AFolderTheUserMayNotWrite)
{
    test::TempDir dir;
    std::string const folder = dir.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::ofstream(folder + "/doc.larkspan") << "old";
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // The parent folder must be searchable by others so that the child, once it runs as another
    // user, can reach the locked folder.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);

    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed before the user, because after setuid drops root the process may no
        // longer change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        bool const written = fw::writeFileAtomically(fw::FolderItem(folder + "/doc.larkspan"), "new");
        // _exit leaves at once without running the test framework's exit handlers in the child.
        // The parent reads the result from the exit status alone.
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write went through, 2: could not drop privileges";
    // The folder was left at 0555; write permission is given back before its listing is checked.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(contentOf(folder + "/doc.larkspan"), "old");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"doc.larkspan"});
}

} // namespace
