/*
 * Exercises fw::FolderItem and the place lookups built on it. It covers the null item and path
 * normalisation, creating and removing folders, and the type found from the extension. It also
 * covers readFileBytes with its size limit and the errno it leaves on failure. The place tests run
 * applicationDataFolder and desktopFolder under changed environment variables, using ScopedEnv to
 * put the environment back afterwards.
 */
#include "document/DocumentFileTypes.h"
#include "framework/files/FileTypes.h"
#include "framework/files/FolderItem.h"
#include "support/TempDir.h"
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or unsets environment variables for the life of the object.
class ScopedEnv {
public:
    // The earlier value, or that there was none, is saved before each change; a nullopt value
    // unsets the variable.
    void set(char const* name, std::optional<std::string> const& value)
    {
        char const* old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Restoring in reverse order gives a variable set twice its very first saved value. For
    // example, HOME set to "a" and then to "b" saves the original and then "a"; "a" is restored
    // first and then the original.
    ~ScopedEnv()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    // The name of each changed variable and its earlier value, where nullopt means it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

void writeFile(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FolderItem, NullItemAnswersNothing)
{
    fw::FolderItem const item;
    EXPECT_TRUE(item.isNull());
    EXPECT_FALSE(item);
    EXPECT_FALSE(item.exists());
    EXPECT_FALSE(item.isFolder());
    EXPECT_TRUE(item.child("a").isNull());
    EXPECT_TRUE(item.parent().isNull());
    EXPECT_FALSE(item.createAsFolder());
    EXPECT_FALSE(item.remove());
    EXPECT_EQ(item.displayName(), "");
    EXPECT_EQ(item.type(), "");
    EXPECT_FALSE(fw::readFileBytes(item));
}

TEST(FolderItem, PathsAreAbsoluteWithoutTrailingSeparator)
{
    EXPECT_EQ(fw::FolderItem("/tmp/x/").nativePath(), "/tmp/x");
    EXPECT_EQ(fw::FolderItem("/tmp/x/"), fw::FolderItem("/tmp/x"));
    // The root keeps its one separator and is its own display name; it has no parent.
    EXPECT_EQ(fw::FolderItem("/").nativePath(), "/");
    EXPECT_EQ(fw::FolderItem("/").displayName(), "/");
    EXPECT_TRUE(fw::FolderItem("/").parent().isNull());

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A relative path is made absolute against the current working directory when the item is
    // built.
    EXPECT_EQ(fw::FolderItem("rel/file.txt").nativePath(), std::string(cwd) + "/rel/file.txt");

    fw::FolderItem const file = fw::FolderItem("/home/ann").child("Plan für März.csv");
    EXPECT_EQ(file.nativePath(), "/home/ann/Plan für März.csv");
    EXPECT_EQ(file.displayName(), "Plan für März.csv");
    EXPECT_EQ(file.parent(), fw::FolderItem("/home/ann"));
    EXPECT_EQ(fw::FolderItem("/a").parent(), fw::FolderItem("/"));
    EXPECT_EQ(fw::FolderItem("/").child("etc").nativePath(), "/etc");
}

TEST(FolderItem, ExistsCreateAndRemove)
{
    test::TempDir dir;
    fw::FolderItem const base(dir.path());
    fw::FolderItem const folder = base.child("Larkspan");
    EXPECT_FALSE(folder.exists());
    EXPECT_TRUE(folder.createAsFolder());
    EXPECT_TRUE(folder.createAsFolder()) << "an existing folder counts as created";
    EXPECT_TRUE(folder.exists());
    EXPECT_TRUE(folder.isFolder());

    // Folders are created one level at a time, so a missing parent makes the call fail.
    EXPECT_FALSE(base.child("missing").child("deeper").createAsFolder()) << "the parent must exist";

    writeFile(dir.file("plain"), "x");
    fw::FolderItem const plain = base.child("plain");
    EXPECT_TRUE(plain.exists());
    EXPECT_FALSE(plain.isFolder());
    // A plain file already in the place makes createAsFolder fail rather than count as created.
    EXPECT_FALSE(plain.createAsFolder());
    EXPECT_TRUE(plain.remove());
    EXPECT_FALSE(plain.exists());
    // A second remove fails because there is nothing left to remove.
    EXPECT_FALSE(plain.remove());
    EXPECT_TRUE(folder.remove());
    EXPECT_FALSE(folder.exists());
}

TEST(FolderItem, TypeIsTheRegisteredTypeOfTheExtension)
{
    fw::clearFileTypes();
    CreateAnyFileTypes();
    CreateDocumentFileTypes();
    // Only a final extension after a nonempty name counts, matched without regard to case. A name
    // that is only ".csv", a trailing ".bak" and an extension on a parent folder give no type.
    struct Case {
        char const* path;
        char const* type;
    } const cases[] = {
        {"/d/plan.csv", "Comma-Separated Values"},
        {"/d/PLAN.CSV", "Comma-Separated Values"},
        {"/d/old.tar.csv", "Comma-Separated Values"},
        {"/d/Plan.LarkSpan", "Larkspan Format"},
        {"/d/package.olverton", "Mr Olverton Format"},
        {"/d/notes.txt", ""},
        {"/d/csv", ""},
        {"/d/plancsv", ""},
        {"/d/.csv", ""},
        {"/d/plan.csv.bak", ""},
        {"/d/folder.csv/inner", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(fw::FolderItem(c.path).type(), c.type) << c.path;
    fw::clearFileTypes();
}

TEST(FolderItem, ReadFileBytes)
{
    test::TempDir dir;
    // The bytes include a NUL, a CR LF and 0xff, and must come back unchanged, with no text-mode
    // translation.
    std::string const bytes("a\0b\r\n\xff", 6);
    writeFile(dir.file("data"), bytes);
    EXPECT_EQ(fw::readFileBytes(fw::FolderItem(dir.file("data"))), bytes);
    writeFile(dir.file("empty"), "");
    EXPECT_EQ(fw::readFileBytes(fw::FolderItem(dir.file("empty"))), std::string());

    EXPECT_FALSE(fw::readFileBytes(fw::FolderItem(dir.file("missing"))));
    EXPECT_FALSE(fw::readFileBytes(fw::FolderItem(dir.path())));
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(fw::readFileBytes(fw::FolderItem(dir.file("pipe")))) << "a pipe must neither hang nor be read";
}

// The refusal to open a document says why, from errno.
TEST(FolderItem, ReadFileBytesTellsWhyItFailed)
{
    test::TempDir dir;
    writeFile(dir.file("data"), "0123456789");
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    struct Case {
        char const* what;
        std::string path;
        std::size_t maxBytes;
        int error;
    } const cases[] = {
        {"missing", dir.file("missing"), SIZE_MAX, ENOENT},
        {"a folder", dir.path(), SIZE_MAX, EISDIR},
        {"a pipe", dir.file("pipe"), SIZE_MAX, EINVAL},
        {"larger than allowed", dir.file("data"), 9, EFBIG},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // errno is cleared first so that a value left by an earlier call cannot pass the check.
        errno = 0;
        EXPECT_FALSE(fw::readFileBytes(fw::FolderItem(c.path), c.maxBytes));
        EXPECT_EQ(errno, c.error);
    }
    // A limit equal to the file's size is allowed: 10 bytes read with a limit of 10, while a limit
    // of 9 fails with EFBIG.
    EXPECT_EQ(fw::readFileBytes(fw::FolderItem(dir.file("data")), 10), "0123456789");
}

TEST(Places, ApplicationDataFolder)
{
    ScopedEnv env;
    env.set("HOME", "/home/ann");
    env.set("XDG_DATA_HOME", "/srv/data/");
    // An absolute XDG_DATA_HOME is used with its trailing slash dropped. A relative, empty or
    // unset value falls back to HOME plus .local/share.
    EXPECT_EQ(fw::applicationDataFolder().nativePath(), "/srv/data");
    env.set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(fw::applicationDataFolder().nativePath(), "/home/ann/.local/share");
    env.set("XDG_DATA_HOME", "");
    EXPECT_EQ(fw::applicationDataFolder().nativePath(), "/home/ann/.local/share");
    env.set("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(fw::applicationDataFolder().nativePath(), "/home/ann/.local/share");
}

TEST(Places, DesktopFolder)
{
    test::TempDir dir;
    ScopedEnv env;
    env.set("HOME", "/home/ann");
    // XDG_CONFIG_HOME points at the temporary folder, where the cases below write user-dirs.dirs.
    env.set("XDG_CONFIG_HOME", dir.path());
    // XDG_DESKTOP_DIR in the environment is used first, and a leading $HOME in it is replaced by
    // HOME.
    env.set("XDG_DESKTOP_DIR", "/srv/desk");
    EXPECT_EQ(fw::desktopFolder().nativePath(), "/srv/desk");
    env.set("XDG_DESKTOP_DIR", "$HOME/Bureau");
    EXPECT_EQ(fw::desktopFolder().nativePath(), "/home/ann/Bureau");

    env.set("XDG_DESKTOP_DIR", std::nullopt);
    EXPECT_EQ(fw::desktopFolder().nativePath(), "/home/ann/Desktop") << "no user-dirs file";

    struct Case {
        char const* content;
        char const* desktop;
    } const cases[] = {
        {"# written by the user-dirs tool\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
         "/home/ann/Schreibtisch"},
        {"XDG_DESKTOP_DIR=\"/data/desk top\"\n", "/data/desk top"},
        {"XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"\n", "/home/ann/b"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/ann"},
        {"XDG_DESKTOP_DIR=\"$HOME\\\"s desk\"\n", "/home/ann/Desktop"},
        {"XDG_DESKTOP_DIR=\"relative\"\n", "/home/ann/Desktop"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/ann/Desktop"},
    };
    // In the file the last desktop line wins and a trailing slash is dropped. A value with an
    // escaped quote, a relative value or a file with no desktop line falls back to HOME/Desktop.
    for (Case const& c : cases) {
        writeFile(dir.file("user-dirs.dirs"), c.content);
        EXPECT_EQ(fw::desktopFolder().nativePath(), c.desktop) << c.content;
    }

    // With XDG_CONFIG_HOME unset, user-dirs.dirs is read from HOME/.config, and a folder name
    // outside ASCII is kept as written.
    test::TempDir home;
    env.set("HOME", home.path());
    env.set("XDG_CONFIG_HOME", std::nullopt);
    ASSERT_EQ(mkdir(home.file(".config").c_str(), 0700), 0);
    writeFile(home.file(".config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Työpöytä\"\n");
    EXPECT_EQ(fw::desktopFolder().nativePath(), home.path() + "/Työpöytä");
}

} // namespace
