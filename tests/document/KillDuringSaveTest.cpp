#include "document/SaveLoopDocument.h"
#include "framework/files/AtomicWrite.h"
#include "framework/files/FolderItem.h"
#include "support/TempDir.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// A process saving a large document over and over is killed at random moments; whatever
// moment it dies at, the file holds one complete version, the old or a newer one.
TEST(KillDuringSave, TheFileIsAlwaysOneCompleteVersion)
{
    test::TempDir dir;
    std::string const path = dir.file("doc.larkspan");
    fw::FolderItem const file(path);
    ASSERT_TRUE(fw::writeFileAtomically(file, test::saveLoopDocument(0)));

    // One save's duration sets the range of the random moments, so that kills land before,
    // during and after the rename.
    auto const started = std::chrono::steady_clock::now();
    ASSERT_TRUE(fw::writeFileAtomically(file, test::saveLoopDocument(1)));
    auto const oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    unsigned const seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, 3 * oneSave.count() + 1000);

    int version = 1;
    int advanced = 0;
    constexpr int kills = 24;
    for (int round = 0; round < kills; ++round) {
        std::string const start = std::to_string(version);
        char* const argv[] = {const_cast<char*>(LARKSPAN_SAVE_LOOP), const_cast<char*>(path.c_str()),
                              const_cast<char*>(start.c_str()), nullptr};
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        pid_t child = 0;
        int const spawned = posix_spawn(&child, LARKSPAN_SAVE_LOOP, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        ASSERT_EQ(spawned, 0);
        char line[6];
        EXPECT_EQ(read(ready[0], line, sizeof line), 6) << "the saving process did not start";
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself: " << status;

        std::optional<std::string> const bytes = fw::readFileBytes(file);
        ASSERT_TRUE(bytes) << "round " << round;
        int const now = test::saveLoopVersion(*bytes);
        ASSERT_GE(now, version) << "round " << round << ": the file is not a complete document";
        if (now > version)
            ++advanced;
        version = now;
    }
    // Some kills must have come after a completed save, or the test proved little.
    EXPECT_GT(advanced, 0);
    RecordProperty("versions_advanced", advanced);

    // Killed saves leave their temporary files; nothing else appears.
    for (auto const& entry : std::filesystem::directory_iterator(dir.path())) {
        std::string const name = entry.path().filename().string();
        if (name != "doc.larkspan") {
            EXPECT_TRUE(name.starts_with(".doc.larkspan.") && name.ends_with(".tmp")) << name;
        }
    }
}

} // namespace
