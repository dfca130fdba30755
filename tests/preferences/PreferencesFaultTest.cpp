/*
 * Injects one error at a time into a file-system call used by PreferencesINI::Save or Load through
 * fw::faults::ScopedFault, then inspects the folder. A save that fails at any step up to the
 * rename must leave the old file's bytes and no extra file, and the next save must succeed. Errors
 * opening or syncing the folder still give a saved file. Load refuses a file larger than
 * MaxFileBytes.
 */
#include "framework/files/FileFaults.h"
#include "preferences/PreferencesINI.h"
#include "support/TempDir.h"
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using test::contentOf;
using test::namesIn;

using fw::faults::Call;



TEST(PreferencesFaults, AFailedSaveKeepsTheOldFileAndTheNextOneWorks)
{
    // Open, fchmod, write, fsync, close and rename come before the new file replaces the
    // old one; the folder's own sync comes after and cannot undo it.
    constexpr Call calls[] = {Call::OpenTemporary, Call::Chmod, Call::Write, Call::Sync, Call::Close, Call::Rename};
    for (Call const call : calls) {
        // Each call is tried with three errno values, so the outcome cannot depend on which error
        // is reported.
        for (int const error : {ENOSPC, EIO, EACCES}) {
            SCOPED_TRACE(std::string(fw::faults::nameOf(call)) + ", " + std::strerror(error));
            test::TempDir dir;
            std::string const path = dir.file("prefs.ini");
            std::string const old = "\n[UI]\nwidth=5\n";
            std::ofstream(path, std::ios::binary) << old;
            PreferencesINI prefs{fw::FolderItem(path)};
            ASSERT_TRUE(prefs.Load());
            prefs.Put("UI", "Width", 9);
            prefs.Put("UI", "Height", 600);
            {
                fw::faults::ScopedFault fault(call, error, "/prefs.ini");
                EXPECT_FALSE(prefs.Save());
                EXPECT_GT(fw::faults::strikes(), 0);
            }
            // The old text is byte for byte intact and the folder holds only prefs.ini, so no
            // temporary file was left behind.
            EXPECT_EQ(contentOf(path), old);
            EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"prefs.ini"});

            // The fault has ended with its block; this save must write the values the failed one
            // could not, and a fresh store must read back the same map.
            ASSERT_TRUE(prefs.Save());
            PreferencesINI reread{fw::FolderItem(path)};
            ASSERT_TRUE(reread.Load());
            EXPECT_EQ(reread.INI_Data, prefs.INI_Data);
            EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"prefs.ini"});
        }
    }
}

TEST(PreferencesFaults, AFolderSyncFailureStillSaves)
{
    test::TempDir dir;
    std::string const path = dir.file("prefs.ini");
    PreferencesINI prefs{fw::FolderItem(path)};
    prefs.Put("UI", "Width", 9);
    for (Call const call : {Call::OpenFolder, Call::SyncFolder}) {
        fw::faults::ScopedFault fault(call, EIO);
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(fw::faults::strikes(), 1);
        EXPECT_EQ(contentOf(path), "\n[UI]\nwidth=9\n");
    }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"prefs.ini"});
}

// A preference file far beyond any the program writes is not read into memory.
TEST(PreferencesFaults, AHugeFileIsNotRead)
{
    test::TempDir dir;
    std::string const path = dir.file("prefs.ini");
    std::ofstream(path, std::ios::binary) << "\n[UI]\nwidth=5\n";
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(PreferencesINI::MaxFileBytes + 1)), 0);
    PreferencesINI prefs{fw::FolderItem(path)};
    prefs.Put("UI", "Width", 9);
    EXPECT_FALSE(prefs.Load());
    EXPECT_TRUE(prefs.INI_Data.empty());

    // The limit is inclusive: a file of exactly MaxFileBytes, the original text followed by the
    // zero bytes truncate appended, loads and still yields width 5.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(PreferencesINI::MaxFileBytes)), 0);
    EXPECT_TRUE(prefs.Load());
    EXPECT_EQ(prefs.Get("UI", "width", 0), 5);
}

} // namespace
