/*
 * Drives the app's Open and Save As dialogs through ModalDriver, which answers each modal dialog
 * in turn and records its kind, filters, proposed name and folder. Tests write documents into a
 * TempDir, trigger menu items by name, and check the filters and listing of the open dialog and
 * the name and folder that Save As proposes for untitled, CSV and imported Olverton documents.
 */
#include "AppFixture.h"
#include "ModalDriver.h"
#include "app/MenuBarMain.h"
#include "framework/zip/Zip.h"
#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <filesystem>
#include <fstream>

namespace {

void WriteFile(std::string const& path, std::string const& bytes)
{
    // The temporary stream truncates any existing file and is flushed and closed at the end of the
    // statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string OlvertonPackage()
{
    fw::ZipMemberToWrite member;
    member.name = "project.xml";
    member.content = "<?xml version=\"1.0\"?>\n<project><task name=\"Imported\" depth=\"0\"/></project>\n";
    // A failed archive write gives an empty file instead of throwing; the Open helper's check of
    // CurrentFilename would then catch it.
    return fw::writeZipArchive(member).value_or("");
}

std::string Canonical(std::string const& folder)
{
    // Resolves links and relative parts so the folder can be compared with the canonical path the
    // dialog reports.
    return QDir(QString::fromStdString(folder)).canonicalPath().toStdString();
}

} // namespace

class FileDialogTest : public AppTest {
protected:
    void SetUp() override { StartActive(); }

    std::string Path(std::string const& name) const { return files.file(name); }

    void Open(std::string const& path)
    {
        // Opens the way a document handed to the application is opened, then requires it to become
        // the current file; the ASSERT ends only this helper, not the test.
        app().Event_OpenDocument(fw::FolderItem(path));
        ASSERT_EQ(app().CurrentFilename, path);
    }

    // The file names the open dialog lists once it shows folder, as a person sees them.
    static QStringList Listed(QFileDialog& dialog, std::string const& folder)
    {
        dialog.setDirectory(QString::fromStdString(folder));
        // The dialog's own list view is found by object name; without it, or without a model,
        // nothing is listed.
        auto* view = dialog.findChild<QListView*>("listView");
        if (!view || !view->model())
            return {};
        auto names = [view] {
            QStringList shown;
            QAbstractItemModel const* model = view->model();
            // Only rows under the view's root index belong to the folder being shown.
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                shown << model->index(row, 0, view->rootIndex()).data().toString();
            shown.sort();
            return shown;
        };
        // The folder is read on a thread of its own; give it time to report every file.
        if (QTest::qWaitFor([&] { return names().size() >= 3; }, 5000))
            QTest::qWait(100); // A file that should not show would come in the same batch.
        return names();
    }

    test::TempDir files;
};

TEST_F(FileDialogTest, OpenStartsWithEveryDocumentTypeAndListsAFileJustSaved)
{
    WriteFile(Path("plan.csv"), "0|Plan|0|0|0|\n");
    WriteFile(Path("imported.olverton"), OlvertonPackage());
    WriteFile(Path("notes.txt"), "not a document\n");
    // The new item gives the document something to save before Save As runs.
    app().AddItem();
    {
        ModalDriver save;
        // The first Save As writes fresh.larkspan, so the open dialog shown later must list a file
        // saved while the program runs.
        save.then(ModalDriver::choose(Path("fresh.larkspan")));
        ASSERT_TRUE(MenuBarMainInstance().lookup("FileSaveAs")->trigger());
        ASSERT_EQ(app().CurrentFilename, Path("fresh.larkspan"));
    }

    QStringList listed;
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        listed = Listed(*dialog, files.path());
        // Rejecting the dialog after reading its list means the Open command opens nothing.
        dialog->reject();
    });
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());
    ASSERT_EQ(Kinds(driver), (std::vector<std::string> {"open"}));
    QStringList const filters {"All Documents (*.csv *.larkspan *.olverton)", "Comma-Separated Values (*.csv)",
                               "Larkspan Format (*.larkspan)", "Mr Olverton Format (*.olverton)"};
    EXPECT_EQ(driver.seen[0].filters.join(" | ").toStdString(), filters.join(" | ").toStdString());
    // The combined filter is preselected, so every document type shows at first.
    EXPECT_EQ(driver.seen[0].filter.toStdString(), filters.first().toStdString());
    // notes.txt is missing from the sorted list because no filter matches its extension.
    EXPECT_EQ(listed.join(" ").toStdString(), "fresh.larkspan imported.olverton plan.csv");
}

// Save As proposes the document's own file; an imported package, which is never written
// over, proposes a document of our own beside it; an untitled document the fixed name.
TEST_F(FileDialogTest, SaveAsProposesTheDocumentsOwnNameAndFolder)
{
    std::filesystem::create_directories(Path("deeper"));
    WriteFile(Path("plan.csv"), "0|Plan|0|0|0|\n");
    WriteFile(Path("deeper/imported.olverton"), OlvertonPackage());
    struct Case {
        char const* what;
        std::string path; // The document opened first; empty: untitled.
        std::string name;
        std::string folder;
    };
    Case const cases[] = {
        {"untitled", "", "SaveFile.larkspan", ""},
        {"text rows", Path("plan.csv"), "plan.csv", files.path()},
        {"package", Path("deeper/imported.olverton"), "imported.larkspan", Path("deeper")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // NewFile resets to an untitled document so each case starts from the same state.
        app().NewFile();
        if (!c.path.empty())
            Open(c.path);
        ModalDriver driver;
        driver.then(ModalDriver::cancel());
        ASSERT_TRUE(MenuBarMainInstance().lookup("FileSaveAs")->trigger());
        EXPECT_EQ(app().CurrentFilename, c.path) << "a cancelled Save As changes nothing";
        ASSERT_EQ(Kinds(driver), (std::vector<std::string> {"save"}));
        EXPECT_EQ(driver.seen[0].text.toStdString(), c.name);
        // The untitled case names no folder, so only the proposed name is checked.
        if (!c.folder.empty()) {
            EXPECT_EQ(driver.seen[0].folder.toStdString(), Canonical(c.folder));
        }
    }

    // Saved in its own format, the document proposes that file from then on.
    app().NewFile();
    Open(Path("deeper/imported.olverton"));
    ModalDriver driver;
    // The first dialog saves the package as imported.larkspan; the second is cancelled just to
    // read what it proposes.
    driver.then(ModalDriver::choose(Path("deeper/imported.larkspan"))).then(ModalDriver::cancel());
    app().SaveFileAs();
    ASSERT_EQ(app().CurrentFilename, Path("deeper/imported.larkspan"));
    app().SaveFileAs();
    // Two save dialogs were shown and nothing else.
    ASSERT_EQ(Kinds(driver), (std::vector<std::string> {"save", "save"}));
    EXPECT_EQ(driver.seen[1].text.toStdString(), "imported.larkspan");
    EXPECT_EQ(driver.seen[1].folder.toStdString(), Canonical(Path("deeper")));
}
