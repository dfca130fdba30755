/*
 * Tests that a document which cannot be opened or saved is refused with a message box naming the
 * file and a plain reason, and that the open document survives each refusal. The Refusals fixture
 * opens a two-row file and adds a row, so every test starts with a changed document. Each case
 * scripts a ModalDriver for the windows it expects, runs a menu command and compares the order of
 * window kinds and the message. It then checks that the name, changed flag, title and row count
 * are still those of the kept file.
 */
#include "AppFixture.h"
#include "ModalDriver.h"
#include "app/MenuBarMain.h"
#include "framework/files/FileFaults.h"
#include "support/ZipBuilder.h"
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Two rows in the pipe-separated text form; with the row that SetUp adds, the list shows three.
constexpr char const* PlanRows = "0|Plan|0|0|0|\n1|Write|3|2|1|\n";

void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A member stored with a compression method the archive names but that cannot be inflated
// here; its bytes are never looked at.
test::RawMember MemberCompressedWith(std::string name, std::uint16_t method)
{
    test::RawMember member = test::storedMember(std::move(name), "0|Plan|0|0|0|");
    member.method = method;
    return member;
}

class Refusals : public AppTest {
protected:
    void SetUp() override
    {
        StartActive();
        WriteFile(kept, PlanRows);
        // A driver with no steps: any modal window during this open is cancelled and counted
        // instead of blocking SetUp.
        ModalDriver driver;
        ASSERT_TRUE(app().OpenFileWithFolderItem(fw::FolderItem(kept)));
        // Adding a row marks the document changed, so every later open first raises the
        // save-changes prompt.
        app().AddItem();
        ASSERT_TRUE(app().FileModified);
    }

    // Nothing of the open document changed.
    void ExpectTheDocumentKept() const
    {
        EXPECT_EQ(app().CurrentFilename, kept);
        EXPECT_TRUE(app().FileModified);
        EXPECT_EQ(window().title(), "kept.csv - Larkspan");
        EXPECT_EQ(window().Listbox1.listCount(), 3);
    }

    test::TempDir docs;
    std::string const kept = docs.file("kept.csv");
};

// Each refused file is named in the message box with the reason in plain words, through
// the open dialog of File > Open.
TEST_F(Refusals, OpenNamesTheFileAndWhyItWasRefused)
{
    // One more newline than the 2,000,000 tasks the reason names, so the file crosses the task
    // limit while staying small in bytes.
    std::string const tooManyTasks(2'000'001, '\n');
    struct Case {
        char const* name;
        std::string bytes;
        char const* reason;
    } const cases[] = {
        {"text.larkspan", "0|Plan|0|0|0|\n", "not a Larkspan document"},
        {"other.larkspan", test::zipArchive({test::storedMember("notes.txt", "x")}), "not a Larkspan document"},
        {"lzma.larkspan", test::zipArchive({MemberCompressedWith("tallysheet.csv", 14)}),
         "compressed with a method Larkspan cannot read (LZMA)"},
        {"deflate64.larkspan", test::zipArchive({MemberCompressedWith("tallysheet.csv", 9)}),
         "compressed with a method Larkspan cannot read (Deflate64)"},
        {"ppmd.olverton", test::zipArchive({MemberCompressedWith("project.xml", 98)}),
         "compressed with a method Larkspan cannot read (PPMd)"},
        {"unnamed.larkspan", test::zipArchive({MemberCompressedWith("tallysheet.csv", 77)}),
         "compressed with a method Larkspan cannot read (method 77)"},
        {"crc.larkspan",
         [] {
             test::RawMember member = test::storedMember("tallysheet.csv", "0|Plan|0|0|0|");
             // Flipping the lowest bit makes the stored checksum disagree with the content, which
             // must be reported as damage.
             member.crc ^= 1;
             return test::zipArchive({member});
         }(),
         "damaged"},
        {"locked.larkspan",
         [] {
             test::RawMember member = test::storedMember("tallysheet.csv", "0|Plan|0|0|0|");
             // Setting bit 0 of the member's general-purpose flags marks it encrypted, which the
             // case expects to hear as password protection.
             member.flags |= 1;
             return test::zipArchive({member});
         }(),
         "protected with a password"},
        {"broken.olverton", test::zipArchive({test::storedMember("project.xml", "<project><task")}), "damaged"},
        {"klingon.olverton",
         test::zipArchive({test::storedMember("project.xml", "<?xml version='1.0' encoding='x-klingon'?><project><task name='\xe9'/></project>")}),
         "written in an encoding Larkspan cannot read (x-klingon)"},
        {"nul.csv", std::string("0|Plan\0|0|0|0|\n", 15), "not a text file of tasks"},
        {"nul.larkspan", test::zipArchive({test::storedMember("tallysheet.csv", std::string("0|Plan\0|0|0|0|", 14))}),
         "not a Larkspan document"},
        {"many.csv", tooManyTasks, "more than 2,000,000 tasks or 256 MiB"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = docs.file(c.name);
        WriteFile(path, c.bytes);
        ModalDriver driver;
        // Three steps for the three windows in order: discard at the save-changes prompt, the
        // file's path in the open dialog, and OK on the message box.
        driver.then(ModalDriver::press("Discard Changes")).then(ModalDriver::choose(path)).then(ModalDriver::press("OK"));
        ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());
        // The exact sequence shows that the prompt came first and that the refusal came only after
        // the dialog.
        ASSERT_EQ(Kinds(driver), (std::vector<std::string>{"prompt", "open", "message"}));
        EXPECT_EQ(driver.seen[2].text, "Unable to open file.");
        EXPECT_EQ(driver.seen[2].detail.toStdString(), std::string(c.name) + ": " + c.reason + ".");
        // Although Discard Changes was pressed, the refused open leaves the changed document as it
        // was.
        ExpectTheDocumentKept();
    }
}

// What the open dialog cannot choose (a file deleted since it was listed, a folder, a file
// beyond the size limit, an unknown type, one that may not be read) comes through Open Recent.
TEST_F(Refusals, OpenRecentNamesTheFileAndWhyItWasRefused)
{
    // Created here and deleted after it is added to the recent list, so the entry points at a file
    // that has gone.
    WriteFile(docs.file("gone.larkspan"), "");
    std::filesystem::create_directories(docs.file("folder.csv"));
    WriteFile(docs.file("notes.txt"), PlanRows);
    WriteFile(docs.file("unreadable.csv"), PlanRows);
    // With no permission bits, the file exists but cannot be read by a normal user.
    std::filesystem::permissions(docs.file("unreadable.csv"), std::filesystem::perms::none);
    {
        std::ofstream(docs.file("huge.csv"));
        // 256 shifted left by 20 is 256 MiB, or 268,435,456 bytes; one byte more crosses the size
        // limit named in the reason.
        std::filesystem::resize_file(docs.file("huge.csv"), (std::uintmax_t{256} << 20) + 1); // Sparse.
    }
    struct Case {
        char const* name;
        char const* reason;
    };
    std::vector<Case> cases = {
        {"gone.larkspan", "the file no longer exists"},
        {"folder.csv", "it is a folder"},
        {"huge.csv", "more than 2,000,000 tasks or 256 MiB"},
        {"notes.txt", "not a Larkspan document"},
    };
    if (::geteuid() != 0) // Root reads any file.
        cases.push_back({"unreadable.csv", "permission denied"});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's file is added and the menu rebuilt; the test expects the file just added as
        // the first menu item.
        app().AddFileToRecentFiles(docs.file(c.name));
        app().RefreshRecentFilesMenu();
        // After the first pass the file is already gone, and this remove does nothing.
        std::filesystem::remove(docs.file("gone.larkspan"));
        ModalDriver driver;
        // No open step: a recent item goes straight from the prompt to the refusal.
        driver.then(ModalDriver::press("Discard Changes")).then(ModalDriver::press("OK"));
        FileOpenRecentMenuItem().item(0)->trigger();
        ASSERT_EQ(Kinds(driver), (std::vector<std::string>{"prompt", "message"}));
        EXPECT_EQ(driver.seen[1].text, "Unable to open file.");
        EXPECT_EQ(driver.seen[1].detail.toStdString(), std::string(c.name) + ": " + c.reason + ".");
        ExpectTheDocumentKept();
    }
}

// File > Save and Save As name the file and the reason, the disk's own included.
TEST_F(Refusals, SaveNamesTheFileAndWhyItWasNotSaved)
{
    using fw::faults::Call;
    struct Case {
        char const* what;
        Call call;
        int error;
        char const* reason;
    } const cases[] = {
        {"full disk", Call::Write, ENOSPC, "the disk is full"},
        {"no permission", Call::OpenTemporary, EACCES, "permission denied"},
        {"read-only disk", Call::Rename, EROFS, "the disk is read-only"},
        {"disk error", Call::Sync, EIO, "the disk could not be written"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ModalDriver driver;
        driver.then(ModalDriver::press("OK"));
        {
            // The fault makes the chosen call fail with the case's error for the kept document,
            // and it lasts only until this block ends.
            fw::faults::ScopedFault fault(c.call, c.error, "/kept.csv");
            ASSERT_TRUE(MenuBarMainInstance().lookup("FileSave")->trigger());
        }
        // Save writes to the file already named, so the message box is the only window.
        ASSERT_EQ(Kinds(driver), (std::vector<std::string>{"message"}));
        EXPECT_EQ(driver.seen[0].text, "Unable to save file");
        EXPECT_EQ(driver.seen[0].detail.toStdString(), std::string("kept.csv: ") + c.reason + ".");
        ExpectTheDocumentKept();
        // The file on disk still holds the two original rows, not the three shown in the list.
        EXPECT_EQ(test::contentOf(kept), PlanRows);
    }

    ModalDriver driver;
    // Save As shows the save dialog, which is answered with a .txt name that the program refuses
    // to save under.
    driver.then(ModalDriver::choose(docs.file("notes.txt"))).then(ModalDriver::press("OK"));
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileSaveAs")->trigger());
    ASSERT_EQ(Kinds(driver), (std::vector<std::string>{"save", "message"}));
    EXPECT_EQ(driver.seen[1].text, "Unable to save file");
    EXPECT_EQ(driver.seen[1].detail.toStdString(), "notes.txt: Larkspan saves only .larkspan and .csv files.");
    ExpectTheDocumentKept();
}

TEST_F(Refusals, SaveIntoAFolderThatHasGoneNamesTheFile)
{
    std::filesystem::create_directories(docs.file("gone"));
    std::string const path = docs.file("gone/plan.csv");
    WriteFile(path, PlanRows);
    {
        // Scoped so that this stepless driver ends before the one scripted for the save.
        ModalDriver driver;
        ASSERT_TRUE(app().OpenFileWithFolderItem(fw::FolderItem(path)));
    }
    app().AddItem();
    // Removing the document's folder after the open leaves the save with no folder to write into.
    std::filesystem::remove_all(docs.file("gone"));
    ModalDriver driver;
    driver.then(ModalDriver::press("OK"));
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileSave")->trigger());
    ASSERT_EQ(Kinds(driver), (std::vector<std::string>{"message"}));
    EXPECT_EQ(driver.seen[0].text, "Unable to save file");
    EXPECT_EQ(driver.seen[0].detail.toStdString(), "plan.csv: the folder no longer exists.");
    // The change stays unsaved, so it is not lost along with the folder.
    EXPECT_TRUE(app().FileModified);
}

} // namespace
