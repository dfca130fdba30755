/*
 * Tests the document commands of the started application: open, new, save, save as, quit, Open
 * Recent, drops and handed-over documents, with the save-changes question, the recent-documents
 * file and its submenu, and how commands treat an amount being typed in a cell. Each test starts
 * the program active in a temporary data folder and writes its task files into a second temporary
 * folder. Modal windows are steered through ModalDriver: the steps given to then() answer the
 * windows in order, and Kinds, seen and unexpected let a test check which windows appeared. Files
 * are read back raw to check exactly what a save wrote.
 */
#include "AppFixture.h"
#include "ModalDriver.h"
#include "app/MenuBarMain.h"
#include "document/Task.h"
#include "files/FullDisk.h"
#include "framework/zip/Zip.h"
#include "ui/SaveChangesDialog.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QPlainTextEdit>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file as bytes; a missing file yields an empty string, since nothing can be
// copied from a stream that failed to open.
std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A parent with two subtasks, the second with notes.
constexpr char const* PlanRows = "0|Plan|0|0|0|\n"
                                 "1|Write|3|2|1|first draft\n"
                                 "1|Review|2|2|0|\n";

// The sibling planner's package with one task.
std::string MakeOlvertonPackage()
{
    // The package is a zip archive holding a single project.xml member.
    std::string const xml = "<?xml version=\"1.0\"?>\n<project>"
                            "<task name=\"Imported\" depth=\"0\" estimated-days=\"1d\"/></project>\n";
    fw::ZipMemberToWrite member;
    member.name = "project.xml";
    member.content = xml;
    // value_or turns a failed archive write into empty bytes.
    return fw::writeZipArchive(member).value_or("");
}

} // namespace

class DocumentTest : public AppTest {
protected:
    // Each test starts with the main window active, as keyboard and focus checks need.
    void SetUp() override { StartActive(); }

    std::string Path(std::string const& name) const { return files.file(name); }

    std::string WritePlan(std::string const& name = "plan.csv") const
    {
        WriteFile(Path(name), PlanRows);
        return Path(name);
    }

    // Each row's tag holds its Task; static_cast relies on every row being tagged with one.
    Task& TaskAt(int row) const { return *static_cast<Task*>(window().Listbox1.rowTag(row).get()); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Names come from the Task objects, not the cells, so the indentation shown in the first
        // column is not part of them.
        for (int row = 0; row < window().Listbox1.listCount(); ++row)
            names.push_back(TaskAt(row).TaskName);
        return names;
    }

    // Opens a file as the desktop would hand it over, with a clean document.
    void OpenClean(std::string const& path)
    {
        // With a clean document Event_OpenDocument opens at once without the question; the ASSERT
        // confirms the path became current.
        ASSERT_FALSE(app().FileModified);
        app().Event_OpenDocument(fw::FolderItem(path));
        ASSERT_EQ(app().CurrentFilename, path);
    }

    // An editing command that leaves the document modified.
    void Modify()
    {
        // Selects the last row, or -1 when the list is empty, so the new row goes after it: the
        // three rows of PlanRows become four, an empty document gets one.
        window().Listbox1.setListIndex(window().Listbox1.listCount() - 1);
        app().AddItem();
        ASSERT_TRUE(app().FileModified);
    }

    std::vector<std::string> RecentPaths() const
    {
        std::vector<std::string> lines;
        // A missing file reads as empty, giving no paths.
        std::istringstream in(ReadFile(DataFolder() + "/recentfiles"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::vector<std::string> RecentMenu() const
    {
        std::vector<std::string> captions;
        fw::MenuItem& submenu = FileOpenRecentMenuItem();
        // Captions in submenu order, newest first, the reverse of the file's order.
        for (int i = 0; i < submenu.count(); ++i)
            captions.push_back(submenu.item(i)->text());
        return captions;
    }

    // Double-clicks a cell of the task list, selects what the editor that opens shows and
    // types over it, as a person does; the editor stays open.
    QLineEdit* TypeInCell(int row, int column, QString const& text) const
    {
        auto* view = qobject_cast<QAbstractItemView*>(window().Listbox1.widget());
        QApplication::processEvents(); // The list shows new rows once control returns to the loop.
        QModelIndex const index = view->model()->index(row, column);
        // A double-click at the cell's centre starts the editor, which takes the focus; that is
        // how it is found.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // Null when no line editor opened, so callers can ASSERT on the result.
        if (!window().Listbox1.isEditing() || !editor)
            return nullptr;
        // Ctrl+A selects the editor's whole text so the typed text replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        return editor;
    }

    void FocusNotes()
    {
        // The notes area may be hidden, and focus can only go to a visible widget.
        if (!window().NotesArea.visible())
            app().ViewShowNotes();
        window().NotesArea.setFocus();
        ASSERT_TRUE(window().NotesArea.hasFocus());
    }

    test::TempDir files;
};

TEST_F(DocumentTest, ASuccessfulOpenTitlesCleansRollsUpAndFocusesTheList)
{
    std::string const path = WritePlan();
    Modify();
    window().NotesArea.setFocus();
    ModalDriver driver;
    driver.then(ModalDriver::press("Discard Changes")).then(ModalDriver::choose(path));
    // Open from the menu: the question comes first, then the open dialog.
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileOpen")->trigger());

    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt", "open"}));
    // All readable types together first, then each type on its own.
    EXPECT_EQ(driver.seen.at(1).filters,
              (QStringList {"All Documents (*.csv *.larkspan *.olverton)", "Comma-Separated Values (*.csv)",
                            "Larkspan Format (*.larkspan)", "Mr Olverton Format (*.olverton)"}));
    EXPECT_EQ(Names(), (std::vector<std::string> {"Plan", "Write", "Review"}));
    EXPECT_EQ(window().title(), "plan.csv - Larkspan");
    EXPECT_EQ(app().CurrentFilename, path);
    EXPECT_FALSE(app().FileModified);
    // Write 3 plus Review 2 gives the parent's 5 hours estimated; likewise remaining 2+2 is 4 and
    // completed 1+0 is 1.
    EXPECT_EQ(TaskAt(0).HoursEstimated, 5) << "the parent shows the sum of its subtasks";
    // Every row is drawn with the sums, once the roll-up has run.
    fw::Listbox const& list = window().Listbox1;
    // Subtasks are indented by spaces in the name column; the parent row is bold and only its name
    // is editable, since its numbers are sums.
    std::vector<std::vector<std::string>> const cells = {
        {"Plan", "5", "4", "1"}, {"       Write", "3", "2", "1"}, {"       Review", "2", "2", "0"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(list.cell(row, column), cells[row][column]) << row << "," << column;
            EXPECT_EQ(list.cellBold(row, column), row == 0) << row << "," << column;
            EXPECT_EQ(list.cellType(row, column) == fw::Listbox::CellType::Editable, row > 0 || column == 0);
        }
    }
    // The parent's totals: 5 estimated, 1 done, 4 remaining; 1 of 5 hours is the 20% completed.
    EXPECT_EQ(window().StatusBar.text(), "Estimated: 2.5d   Done: 1h   Remaining: 2d (20% completed)");
    EXPECT_EQ(RecentPaths(), (std::vector<std::string> {path}));
    EXPECT_EQ(RecentMenu(), (std::vector<std::string> {"plan.csv"}));
    // The list has the focus although the notes had it before the open.
    EXPECT_TRUE(window().Listbox1.hasFocus());
}

TEST_F(DocumentTest, CancelInThePromptStopsOpenNewAndTheDesktopsRequest)
{
    std::string const path = WritePlan();
    struct Case { char const* name; std::function<void(App&)> command; };
    Case const cases[] = {
        {"open", [](App& app) { app.OpenFile(); }},
        {"new", [](App& app) { app.NewFile(); }},
        {"desktop", [&path](App& app) { app.Event_OpenDocument(fw::FolderItem(path)); }},
    };
    // Modify on the empty document gives one row; every case must leave that same document
    // untouched.
    Modify();
    std::vector<std::string> const before = Names();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ModalDriver driver;
        driver.then(ModalDriver::press("Cancel"));
        // For each command, Cancel stops it before any further window, so the untitled document
        // stays modified.
        c.command(app());
        EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"})) << "no dialog after Cancel";
        EXPECT_EQ(driver.unexpected, 0);
        EXPECT_EQ(Names(), before);
        EXPECT_TRUE(app().FileModified);
        EXPECT_EQ(app().CurrentFilename, "");
        EXPECT_EQ(window().title(), "Larkspan");
    }
}

TEST_F(DocumentTest, DiscardThenCancelledOpenDialogKeepsTheModifiedDocument)
{
    Modify();
    window().NotesArea.setFocus();
    ModalDriver driver;
    driver.then(ModalDriver::press("Discard Changes")).then(ModalDriver::cancel());
    // Discarding and then cancelling the open dialog discards nothing: the added row and the
    // modified state remain, and the focus still moves to the list.
    app().OpenFile();
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt", "open"}));
    EXPECT_EQ(window().Listbox1.listCount(), 1);
    EXPECT_TRUE(app().FileModified);
    EXPECT_TRUE(window().Listbox1.hasFocus());
}

TEST_F(DocumentTest, NewEmptiesTheDocumentAndKeepsTheTaskClipboard)
{
    OpenClean(WritePlan());
    window().Listbox1.setListIndex(1);
    // Copies row 1, Write; pasting it after New shows the task clipboard outlives the document.
    app().CopyItem();
    window().NotesArea.setText("some notes");
    Modify();
    ModalDriver driver;
    driver.then(ModalDriver::press("Discard Changes"));
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileNew")->trigger());

    EXPECT_EQ(window().Listbox1.listCount(), 0);
    EXPECT_EQ(window().NotesArea.text(), "");
    EXPECT_EQ(window().StatusBar.text(), "Ready.");
    EXPECT_EQ(window().title(), "Larkspan");
    EXPECT_EQ(app().CurrentFilename, "");
    EXPECT_FALSE(app().FileModified);
    EXPECT_TRUE(window().Listbox1.hasFocus());
    app().PasteItem();
    EXPECT_EQ(Names(), (std::vector<std::string> {"Write"}));
}

TEST_F(DocumentTest, SaveInThePromptOfAnUntitledDocumentRunsSaveAsAfterThePrompt)
{
    Modify();
    // Renaming the first row marks what must come back from the saved file.
    TaskAt(0).TaskName = "Kept";
    ModalDriver driver;
    // The chosen name has no extension; the save dialog proposes SaveFile.larkspan and the file
    // written is kept.larkspan.
    driver.then(ModalDriver::press("Save")).then(ModalDriver::choose(Path("kept")));
    app().NewFile();

    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt", "save"}));
    EXPECT_EQ(driver.seen.at(1).text, "SaveFile.larkspan");
    // The question of an untitled document names no document.
    EXPECT_EQ(SaveChangesDialogInstance().Label1.text(),
              "Do you want to save the changes to the document before closing?");
    EXPECT_EQ(window().Listbox1.listCount(), 0) << "New went on after the save";
    ASSERT_TRUE(std::filesystem::exists(Path("kept.larkspan"))) << "the dialog adds the extension";
    OpenClean(Path("kept.larkspan"));
    EXPECT_EQ(Names(), (std::vector<std::string> {"Kept"}));
}

TEST_F(DocumentTest, SaveInThePromptThatSavesNothingDoesNotDiscard)
{
    Modify();
    ModalDriver driver;
    // Cancelling the save dialog after Save means nothing was saved, so New must stop instead of
    // discarding.
    driver.then(ModalDriver::press("Save")).then(ModalDriver::cancel());
    app().NewFile();
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt", "save"}));
    EXPECT_EQ(window().Listbox1.listCount(), 1) << "the changes are still there";
    EXPECT_TRUE(app().FileModified);
}

TEST_F(DocumentTest, ReturnSavesATitledDocumentInPlaceAndEscapeCancels)
{
    std::string const path = WritePlan();
    OpenClean(path);
    Modify();
    {
        ModalDriver driver;
        // Escape in the question acts as Cancel.
        driver.then(ModalDriver::key(Qt::Key_Escape));
        app().NewFile();
        EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"}));
        // Four rows: the three of PlanRows and the one added by Modify.
        EXPECT_EQ(window().Listbox1.listCount(), 4);
        EXPECT_TRUE(app().FileModified);
    }
    // The question names a titled document by its file name.
    EXPECT_EQ(SaveChangesDialogInstance().Label1.text(),
              "Do you want to save the changes to the document \"plan.csv\" before closing?");
    {
        ModalDriver driver;
        // Return acts as Save, the focused button; a titled document saves without a dialog.
        driver.then(ModalDriver::key(Qt::Key_Return));
        app().NewFile();
        EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"})) << "a titled document saves in place";
        EXPECT_EQ(window().Listbox1.listCount(), 0);
    }
    std::string const saved = ReadFile(path);
    // Four lines in the saved file: the added row was written with the others.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 4) << saved;
}

TEST_F(DocumentTest, ThePromptIsOneFixedModalDialogReusedHidden)
{
    Modify();
    SaveChangesDialog* first = nullptr;
    bool focusOnSave = false;
    ModalDriver driver;
    // Checks run inside the handler, while the dialog is shown.
    driver.then([&](QWidget* w) {
        first = &SaveChangesDialogInstance();
        focusOnSave = first->SaveButton.hasFocus();
        EXPECT_EQ(w, first->widget());
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        // A fixed size of 450 by 142, application-modal and without title-bar buttons, so only its
        // own buttons answer it.
        EXPECT_EQ(first->width(), 450);
        EXPECT_EQ(first->height(), 142);
        EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
        EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(first->Label2.text(), "If you don't save, your changes will be lost.");
        ModalDriver::press("Cancel")(w);
    });
    app().NewFile();
    EXPECT_TRUE(focusOnSave);
    EXPECT_FALSE(SaveChangesDialogInstance().visible());
    // A second question on the same object: Discard Changes must act whatever the first answer
    // was.
    driver.then(ModalDriver::press("Discard Changes"));
    app().NewFile();
    // The same object as before, so the dialog is reused, not rebuilt.
    EXPECT_EQ(&SaveChangesDialogInstance(), first);
    EXPECT_EQ(window().Listbox1.listCount(), 0) << "the earlier Cancel has no effect on this answer";
}

TEST_F(DocumentTest, SaveAsInBothFormatsReopensTheSameOutline)
{
    // Saves the same outline as CSV and in the own format, the latter with an upper-case
    // extension, and reopens each.
    for (char const* name : {"copy.csv", "copy.LARKSPAN"}) {
        SCOPED_TRACE(name);
        // The document is clean at the start of each pass, fresh or just saved, so New asks
        // nothing.
        app().NewFile();
        OpenClean(WritePlan());
        // A note with a line break must survive both formats.
        TaskAt(2).Notes = "line one\nline two";
        Modify();
        ModalDriver driver;
        driver.then(ModalDriver::choose(Path(name)));
        ASSERT_TRUE(MenuBarMainInstance().lookup("FileSaveAs")->trigger());
        EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"save"}));
        EXPECT_EQ(window().title(), std::string(name) + " - Larkspan");
        EXPECT_EQ(app().CurrentFilename, Path(name));
        EXPECT_FALSE(app().FileModified);
        EXPECT_EQ(RecentPaths().back(), Path(name));
        // The menu shows the file name as chosen, newest first.
        EXPECT_EQ(RecentMenu().front(), name);

        app().NewFile();
        OpenClean(Path(name));
        // The fourth, nameless row is the one Modify added.
        EXPECT_EQ(Names(), (std::vector<std::string> {"Plan", "Write", "Review", ""}));
        EXPECT_EQ(TaskAt(1).Notes, "first draft");
        EXPECT_EQ(TaskAt(2).Notes, "line one\nline two");
        EXPECT_EQ(TaskAt(1).Depth, 1);
        EXPECT_EQ(TaskAt(1).HoursRemaining, 2);
        EXPECT_EQ(TaskAt(1).HoursCompleted, 1);
    }
    std::string const own = ReadFile(Path("copy.LARKSPAN"));
    // The zip signature identifies the own format whatever the case of its extension.
    EXPECT_EQ(own.substr(0, 2), "PK") << "the own format is a zip archive";
}

TEST_F(DocumentTest, SaveAsOverAnExistingFileAsksBeforeReplacingIt)
{
    WriteFile(Path("old.csv"), "0|Old|0|0|0|\n");
    Modify();
    ModalDriver driver;
    // Choosing an existing file asks to replace it; No returns to the save dialog, here cancelled,
    // and the old file stays untouched.
    driver.then(ModalDriver::choose(Path("old.csv"))).then(ModalDriver::press("No")).then(ModalDriver::cancel());
    app().SaveFileAs();
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"save", "message", "save"}));
    EXPECT_EQ(ReadFile(Path("old.csv")), "0|Old|0|0|0|\n");
    EXPECT_TRUE(app().FileModified);

    // Yes overwrites: the file now holds only the one empty row Modify added to the empty
    // document.
    driver.then(ModalDriver::choose(Path("old.csv"))).then(ModalDriver::press("Yes"));
    app().SaveFileAs();
    EXPECT_EQ(ReadFile(Path("old.csv")), "0||0|0|0|\n");
    EXPECT_FALSE(app().FileModified);
}

TEST_F(DocumentTest, SaveWritesInPlaceAndChangesNeitherTitleNorRecentDocuments)
{
    std::string const path = WritePlan();
    std::string const other = WritePlan("other.csv");
    OpenClean(path);
    OpenClean(other);
    app().NewFile();
    OpenClean(path);
    // Makes other.csv the newest entry, so re-adding plan.csv on Save would change the order.
    app().AddFileToRecentFiles(other);
    std::vector<std::string> const recent = RecentPaths();
    Modify();
    ModalDriver driver;
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileSave")->trigger());
    // Save of a titled document opens no window.
    EXPECT_TRUE(driver.seen.empty());
    EXPECT_FALSE(app().FileModified);
    EXPECT_EQ(window().title(), "plan.csv - Larkspan");
    EXPECT_EQ(RecentPaths(), recent);
    // The parent row is written with its sums 5, 4 and 1, and the added row follows at depth 1.
    EXPECT_EQ(ReadFile(path), "0|Plan|5|4|1|\n"
                              "1|Write|3|2|1|first draft\n"
                              "1|Review|2|2|0|\n"
                              "1||0|0|0|\n");
}

// A parent outdented past the parent above keeps its subtask's hours, and the save writes
// each parent's sums of the rows it stands above, as opening the file again shows them.
TEST_F(DocumentTest, SaveWritesTheSumsOfTheRowsEachParentStandsAbove)
{
    std::string const path = Path("move.csv");
    WriteFile(path, "0|Move house|0|0|0|\n"
                    "1|Pack|0|0|0|\n"
                    "2|Boxes|1|1|0|\n"
                    "1|Drive|0|0|0|\n"
                    "2|Van|5|2|3|\n");
    OpenClean(path);
    // Before the move Move house sums Boxes 1 and Van 5, giving 6.
    ASSERT_EQ(TaskAt(0).HoursEstimated, 6);
    window().Listbox1.setListIndex(3);
    // Row 3, Drive, goes to depth 0; Van stays at depth 2.
    app().TaskOutdent();
    ModalDriver driver;
    ASSERT_TRUE(MenuBarMainInstance().lookup("FileSave")->trigger());
    // Move house now stands only above Pack and Boxes, so 1; Drive takes Van's 5, 2 and 3; leaf
    // rows keep their own hours.
    std::string const saved = "0|Move house|1|1|0|\n"
                              "1|Pack|1|1|0|\n"
                              "2|Boxes|1|1|0|\n"
                              "0|Drive|5|2|3|\n"
                              "2|Van|5|2|3|\n";
    EXPECT_EQ(ReadFile(path), saved);

    // The file now holds a level skipped below Drive: opened again, it rolls up the same.
    app().NewFile();
    OpenClean(path);
    std::vector<double> estimates;
    for (int row = 0; row < window().Listbox1.listCount(); ++row)
        estimates.push_back(TaskAt(row).HoursEstimated);
    // Read back, each parent again sums only the rows below it: 1, 1, 1, 5, 5.
    EXPECT_EQ(estimates, (std::vector<double> { 1, 1, 1, 5, 5 }));
}

TEST_F(DocumentTest, SaveOfAnUntitledDocumentIsSaveAsAndCancellingKeepsItUntitled)
{
    Modify();
    ModalDriver driver;
    driver.then(ModalDriver::cancel());
    // Save of an untitled document is Save As; cancelling its dialog returns false and leaves the
    // document untitled and modified.
    EXPECT_FALSE(app().SaveFile());
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"save"}));
    EXPECT_EQ(app().CurrentFilename, "");
    EXPECT_TRUE(app().FileModified);
    EXPECT_EQ(window().title(), "Larkspan");
}

TEST_F(DocumentTest, SaveWhoseFolderHasGoneReportsAndKeepsTheDocumentModified)
{
    std::filesystem::create_directories(Path("gone"));
    std::string const path = Path("gone/plan.csv");
    WriteFile(path, PlanRows);
    OpenClean(path);
    Modify();
    // The document's folder is removed after opening, so the write has nowhere to go.
    std::filesystem::remove_all(Path("gone"));
    ModalDriver driver;
    driver.then(ModalDriver::press("OK"));
    EXPECT_FALSE(app().SaveFile());
    ASSERT_EQ(Kinds(driver), (std::vector<std::string> {"message"}));
    EXPECT_EQ(driver.seen[0].text, "Unable to save file");
    EXPECT_TRUE(app().FileModified);
    EXPECT_EQ(app().CurrentFilename, path);
    EXPECT_EQ(window().title(), "plan.csv - Larkspan");
    // The failed save recreates neither the folder nor the file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A writer that fails (no permission, a full disk) is reported, and the document, its
// path, title and recent documents, and the file on disk all stay as they were.
TEST_F(DocumentTest, AFailedWriteIsReportedAndChangesNothing)
{
    std::string folder;
    std::unique_ptr<test::SmallTmpfs> disk;
    // Not root: a folder without write permission makes the write fail. Root passes permission
    // checks, so a small file system that is filled up is used instead.
    if (::geteuid() != 0) {
        folder = Path("locked");
        std::filesystem::create_directories(folder);
    } else {
        disk = std::make_unique<test::SmallTmpfs>();
        if (!disk->mounted())
            GTEST_SKIP() << "root, and no small file system could be mounted";
        folder = disk->path();
    }
    std::string const path = folder + "/plan.csv";
    WriteFile(path, PlanRows);
    OpenClean(path);
    // Taken after the open, so the check below shows the failures added nothing.
    std::vector<std::string> const recent = RecentPaths();
    if (disk)
        ASSERT_TRUE(disk->fill());
    else
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    for (int i = 0; i < 50; ++i) // Enough text that it cannot fit in what a full disk has left.
        Modify();

    ModalDriver driver;
    driver.then(ModalDriver::press("OK"));
    EXPECT_FALSE(app().SaveFile());
    // Save As into the same folder fails the same way and leaves no copy.
    driver.then(ModalDriver::choose(folder + "/copy.csv")).then(ModalDriver::press("OK"));
    EXPECT_FALSE(app().SaveFileAs());
    // Write permission comes back before any ASSERT can end the test, so the temporary folder can
    // still be removed.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);

    ASSERT_EQ(Kinds(driver), (std::vector<std::string> {"message", "save", "message"}));
    EXPECT_EQ(driver.seen[0].text, "Unable to save file");
    EXPECT_EQ(driver.seen[2].text, "Unable to save file");
    EXPECT_TRUE(app().FileModified);
    EXPECT_EQ(app().CurrentFilename, path);
    EXPECT_EQ(window().title(), "plan.csv - Larkspan");
    EXPECT_EQ(RecentPaths(), recent);
    EXPECT_EQ(ReadFile(path), PlanRows);
    EXPECT_FALSE(std::filesystem::exists(folder + "/copy.csv"));
}

TEST_F(DocumentTest, SaveOfAnImportedPackageContinuesWithSaveAs)
{
    std::string const olverton = Path("imported.olverton");
    WriteFile(olverton, MakeOlvertonPackage());
    // A package imported from the sibling planner's format opens as its one task.
    OpenClean(olverton);
    EXPECT_EQ(Names(), (std::vector<std::string> {"Imported"}));
    std::string const bytes = ReadFile(olverton);
    Modify();

    ModalDriver driver;
    driver.then(ModalDriver::choose(Path("mine")));
    // Save does not write over the package but goes to Save As; the chosen name gets .larkspan and
    // the save succeeds.
    EXPECT_TRUE(app().SaveFile());
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"save"}));
    EXPECT_EQ(ReadFile(olverton), bytes) << "the package is never written";
    EXPECT_EQ(app().CurrentFilename, Path("mine.larkspan"));
    EXPECT_FALSE(app().FileModified);
}

TEST_F(DocumentTest, SaveAsToAnUnknownExtensionWritesNothing)
{
    Modify();
    ModalDriver driver;
    driver.then(ModalDriver::choose(Path("notes.txt"))).then(ModalDriver::press("OK"));
    // .txt is no format the program writes: Save As reports it, writes no file and leaves the
    // document untitled.
    EXPECT_FALSE(app().SaveFileAs());
    ASSERT_EQ(Kinds(driver), (std::vector<std::string> {"save", "message"}));
    EXPECT_EQ(driver.seen[1].text, "Unable to save file");
    EXPECT_FALSE(std::filesystem::exists(Path("notes.txt")));
    EXPECT_TRUE(app().FileModified);
    EXPECT_EQ(app().CurrentFilename, "");
}

TEST_F(DocumentTest, AFileThatCannotBeOpenedIsReportedAndLeavesTheRecentDocuments)
{
    struct Case { char const* name; char const* bytes; };
    Case const cases[] = {
        {"notes.txt", "0|Plan|0|0|0|\n"},   // a type no reader knows
        {"broken.larkspan", "not a zip"},   // a reader's refusal
        {"missing.csv", nullptr},           // no file at all
    };
    std::string const kept = WritePlan();
    OpenClean(kept);
    Modify();
    // Each failing open reports once, asks nothing despite the modified document, removes the path
    // from the recent list and keeps the document, title and focus.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes)
            WriteFile(Path(c.name), c.bytes);
        // Listed first, so the check below shows the failed open removed it again.
        app().AddFileToRecentFiles(Path(c.name));
        ModalDriver driver;
        driver.then(ModalDriver::press("OK"));
        FocusNotes();
        // Only the drop's file is passed on.
        fw::DragItem drop {true, fw::FolderItem(Path(c.name))};
        EXPECT_FALSE(app().OpenFileWithFolderItem(drop.file));
        ASSERT_EQ(Kinds(driver), (std::vector<std::string> {"message"}));
        EXPECT_EQ(driver.seen[0].text, "Unable to open file.");
        EXPECT_EQ(RecentPaths(), (std::vector<std::string> {kept}));
        EXPECT_EQ(app().CurrentFilename, kept);
        EXPECT_TRUE(app().FileModified);
        EXPECT_EQ(window().title(), "plan.csv - Larkspan");
        EXPECT_EQ(window().Listbox1.listCount(), 4);
        EXPECT_TRUE(window().NotesArea.hasFocus()) << "the focus stays";
    }
}

TEST_F(DocumentTest, ARecentEntryWhoseFileWasDeletedIsReportedAndRemoved)
{
    std::string const first = WritePlan("first.csv");
    std::string const second = WritePlan("second.csv");
    OpenClean(first);
    OpenClean(second);
    // Newest first, so item 1 below is first.csv, whose file is then deleted.
    EXPECT_EQ(RecentMenu(), (std::vector<std::string> {"second.csv", "first.csv"}));
    std::filesystem::remove(first);
    Modify();

    ModalDriver driver;
    driver.then(ModalDriver::press("Discard Changes")).then(ModalDriver::press("OK"));
    FileOpenRecentMenuItem().item(1)->trigger();
    // The question comes before the file is found missing; although Discard was answered, the
    // document was not replaced and stays modified.
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt", "message"}));
    EXPECT_EQ(RecentPaths(), (std::vector<std::string> {second}));
    // The missing entry leaves both the file and the menu.
    EXPECT_EQ(RecentMenu(), (std::vector<std::string> {"second.csv"}));
    EXPECT_EQ(app().CurrentFilename, second);
    EXPECT_TRUE(app().FileModified);
}

// Open Recent replaces the document as Open does, so it asks about unsaved changes first.
TEST_F(DocumentTest, ARecentEntryAsksFirstWhenModified)
{
    std::string const first = WritePlan("first.csv");
    OpenClean(first);
    // New clears the document but not the recent list, whose only entry is first.csv.
    app().NewFile();
    Modify();
    ModalDriver driver;
    driver.then(ModalDriver::press("Cancel"));
    // Cancel in the question keeps the document; the second trigger below, with Discard, opens the
    // entry.
    ASSERT_TRUE(FileOpenRecentMenuItem().item(0)->trigger());
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"}));
    EXPECT_EQ(app().CurrentFilename, "") << "Cancel leaves the document as it was";
    EXPECT_EQ(window().Listbox1.listCount(), 1);
    EXPECT_TRUE(app().FileModified);
    EXPECT_EQ(RecentPaths(), (std::vector<std::string> {first}));

    driver.then(ModalDriver::press("Discard Changes"));
    ASSERT_TRUE(FileOpenRecentMenuItem().item(0)->trigger());
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt", "prompt"}));
    EXPECT_EQ(app().CurrentFilename, first);
    EXPECT_EQ(Names(), (std::vector<std::string> {"Plan", "Write", "Review"}));
    EXPECT_FALSE(app().FileModified);
    EXPECT_EQ(driver.unexpected, 0);
}

// Choosing an entry rebuilds the submenu from inside the entry's own action, as a person's
// click does; the entry must outlive that.
TEST_F(DocumentTest, ARecentEntryChosenInTheMenuOpensItsDocument)
{
    std::string const first = WritePlan("first.csv");
    std::string const second = WritePlan("second.csv");
    OpenClean(first);
    OpenClean(second);
    QMenu* submenu = FileOpenRecentMenuItem().menu();
    ASSERT_TRUE(submenu);
    ASSERT_EQ(submenu->actions().size(), 2);
    submenu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
    // Clicks the second action, first.csv, on the shown submenu as a person would.
    QTest::mouseClick(submenu, Qt::LeftButton, {}, submenu->actionGeometry(submenu->actions().at(1)).center());
    QApplication::processEvents();
    EXPECT_EQ(app().CurrentFilename, first);
    // After the click the submenu was rebuilt: first.csv is now newest, and there are still two
    // entries.
    EXPECT_EQ(FileOpenRecentMenuItem().item(0)->tag(), first);
    EXPECT_EQ(submenu->actions().size(), 2);
}

TEST_F(DocumentTest, ARecentEntryShowsAnAmpersandInItsNameAsItIs)
{
    std::string const path = WritePlan("R&D & QA.csv");
    OpenClean(path);
    QMenu* submenu = FileOpenRecentMenuItem().menu();
    ASSERT_TRUE(submenu);
    ASSERT_EQ(submenu->actions().size(), 1);
    // The & characters appear literally, not as access-key markers.
    EXPECT_EQ(submenu->actions().at(0)->iconText().toStdString(), "R&D & QA.csv") << "no access key taken from the name";
    EXPECT_EQ(FileOpenRecentMenuItem().item(0)->tag(), path);
}

TEST_F(DocumentTest, ADropAsksFirstWhenModifiedAndFocusesTheList)
{
    std::string const path = WritePlan();
    std::string const other = WritePlan("other.csv");
    Modify();
    window().NotesArea.setFocus();
    ModalDriver driver;

    QMimeData mime;
    // Two files in one drop; only the first is to be opened.
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path)), QUrl::fromLocalFile(QString::fromStdString(other))});
    QPoint const at(10, 10);
    // Enter precedes drop, as in a real drag.
    auto dropOnWindow = [&] {
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &drop);
    };

    // Cancel in the question keeps the document; the next drop, with Discard, opens the first
    // file.
    driver.then(ModalDriver::press("Cancel"));
    dropOnWindow();
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"}));
    EXPECT_EQ(app().CurrentFilename, "") << "Cancel leaves the document as it was";
    EXPECT_EQ(window().Listbox1.listCount(), 1);
    EXPECT_TRUE(app().FileModified);

    driver.then(ModalDriver::press("Discard Changes"));
    dropOnWindow();
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt", "prompt"}));
    EXPECT_EQ(app().CurrentFilename, path) << "the first file of the drop";
    EXPECT_EQ(RecentPaths(), (std::vector<std::string> {path})) << "only one file opened";
    EXPECT_FALSE(app().FileModified);
    EXPECT_TRUE(window().Listbox1.hasFocus());

    // The notes area hands its file drops over the same way.
    app().NewFile();
    // The document was clean after the drop opened path, so the NewFile before asked nothing; the
    // notes area is shown so it can take the drop.
    auto* notes = static_cast<QPlainTextEdit*>(window().NotesArea.widget());
    window().NotesArea.setVisible(true);
    QDragEnterEvent notesEnter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A plain text edit receives drag events on its viewport.
    QApplication::sendEvent(notes->viewport(), &notesEnter);
    // The notes area must accept a drag of files rather than refuse it.
    EXPECT_TRUE(notesEnter.isAccepted());
    QDropEvent notesDrop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(notes->viewport(), &notesDrop);
    EXPECT_EQ(app().CurrentFilename, path);
    EXPECT_EQ(window().NotesArea.text(), "") << "no path inserted as text";
}

TEST_F(DocumentTest, ADropWithoutAFileDoesNothing)
{
    Modify();
    FocusNotes();
    // An empty drag item holds no file: nothing opens, no window appears and the focus stays in
    // the notes.
    app().DroppedFile(fw::DragItem {}, 1);
    EXPECT_TRUE(window().NotesArea.hasFocus());
    EXPECT_TRUE(app().FileModified);
}

TEST_F(DocumentTest, QuitWithChangesAsksAfterWritingPreferencesAndCancelKeepsRunning)
{
    Modify();
    std::optional<std::string> prefsWhenAsked;
    ModalDriver driver;
    driver.then([&](QWidget* w) {
        // Read while the question is shown, to see that the preferences were written before it.
        prefsWhenAsked = PreferenceFile();
        ModalDriver::press("Cancel")(w);
    });
    // Cancel stops the quit: the trigger reports failure and the program keeps running.
    EXPECT_FALSE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"}));
    EXPECT_TRUE(prefsWhenAsked.has_value()) << "the preference file is written before the question";
    EXPECT_FALSE(app().isQuitting());
    EXPECT_FALSE(window().closed());
    EXPECT_TRUE(app().FileModified);

    // Closing the window is a quit too, and a second quit asks again.
    std::filesystem::remove(DataFolder() + "/prefs.ini");
    // With the file removed, this check can only pass if closing the window writes the preferences
    // again.
    driver.then(ModalDriver::press("Cancel"));
    Widget()->close();
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt", "prompt"}));
    EXPECT_FALSE(window().closed());
    EXPECT_TRUE(PreferenceFile().has_value()) << "written again";

    driver.then(ModalDriver::press("Discard Changes"));
    // Discard lets the quit go on, and the trigger reports success.
    EXPECT_TRUE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    EXPECT_TRUE(app().isQuitting());
    EXPECT_EQ(driver.unexpected, 0);
}

TEST_F(DocumentTest, SaveWhileEditingACellSavesTheTypedAmount)
{
    std::string const path = WritePlan();
    OpenClean(path);
    QLineEdit* editor = TypeInCell(2, 1, "3.25");
    ASSERT_NE(editor, nullptr);
    ModalDriver driver;
    // Ctrl+S in the cell editor commits 3.25 before saving, so the file holds it and the document
    // is clean, with no window.
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(driver.seen.empty());
    EXPECT_FALSE(window().Listbox1.isEditing());
    EXPECT_EQ(TaskAt(2).HoursEstimated, 3.25);
    EXPECT_NE(ReadFile(path).find("1|Review|3.25|2|0|"), std::string::npos) << ReadFile(path);
    EXPECT_FALSE(app().FileModified);
}

// Every command that saves or replaces the document first takes what is being typed in a
// cell, so the document counts as modified and the person is asked about it.
TEST_F(DocumentTest, CommandsThatReplaceTheDocumentTakeTheTypedAmountFirst)
{
    std::string const path = WritePlan();
    std::string const other = WritePlan("other.csv");
    struct Case {
        char const* what;
        std::function<void()> run;
        char const* firstWindow;
    };
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
    Case const cases[] = {
        {"New", [] { MenuBarMainInstance().lookup("FileNew")->trigger(); }, "prompt"},
        {"Open", [] { MenuBarMainInstance().lookup("FileOpen")->trigger(); }, "prompt"},
        {"Open Recent", [] { FileOpenRecentMenuItem().item(0)->trigger(); }, "prompt"},
        {"a drop",
         [&] {
             QPoint const at(10, 10);
             QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(Widget(), &enter);
             QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(Widget(), &drop);
         },
         "prompt"},
        {"a document handed over", [&] { app().onOpenDocument(fw::FolderItem(other)); }, "prompt"},
        {"Quit", [] { MenuBarMainInstance().lookup("FileQuit")->trigger(); }, "prompt"},
        {"closing the window", [&] { Widget()->close(); }, "prompt"},
        {"Save As", [] { MenuBarMainInstance().lookup("FileSaveAs")->trigger(); }, "save"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The prompt of the case before has taken the activation away.
        Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Widget()));
        // Reopening the file each pass restores the original hours and a clean state.
        app().Event_OpenDocument(fw::FolderItem(path));
        ASSERT_FALSE(app().FileModified);
        ASSERT_EQ(app().CurrentFilename, path);
        // Typed but not committed: only the command under test can take the amount in.
        ASSERT_NE(TypeInCell(2, 1, "3.25"), nullptr);
        ModalDriver driver;
        // Each command's first window is cancelled, so the document stays as it is.
        driver.then(ModalDriver::cancel());
        c.run();
        EXPECT_EQ(Kinds(driver), (std::vector<std::string> {c.firstWindow}));
        EXPECT_FALSE(window().Listbox1.isEditing());
        // The amount was committed before the window appeared.
        EXPECT_EQ(TaskAt(2).HoursEstimated, 3.25);
        EXPECT_TRUE(app().FileModified);
        EXPECT_EQ(app().CurrentFilename, path);
        EXPECT_FALSE(app().isQuitting());
        EXPECT_EQ(driver.unexpected, 0);
        // Cleared by hand so the next pass's open asks nothing.
        app().FileModified = false;
    }
}

// An amount the cell refuses is not saved over, dropped or quit from: the command stops,
// and the editor stays open with the text selected until the person mends or cancels it.
TEST_F(DocumentTest, ARefusedAmountInTheEditorStopsSaveAndQuit)
{
    std::string const path = WritePlan();
    OpenClean(path);
    // 30m is an amount the cell refuses.
    QLineEdit* editor = TypeInCell(2, 1, "30m");
    ASSERT_NE(editor, nullptr);
    ModalDriver driver;
    // Ctrl+S cannot commit the refused amount, so nothing is saved.
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    // Each command stops before any window, leaving the editor focused with its text selected.
    for (char const* item : {"FileSave", "FileSaveAs", "FileNew", "FileOpen", "FileQuit"}) {
        SCOPED_TRACE(item);
        MenuBarMainInstance().lookup(item)->trigger();
        EXPECT_TRUE(driver.seen.empty());
        EXPECT_FALSE(app().isQuitting());
        ASSERT_TRUE(window().Listbox1.isEditing());
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->selectedText().toStdString(), "30m");
    }
    // Closing the window is a quit too and is refused the same way.
    Widget()->close();
    EXPECT_FALSE(window().closed());
    EXPECT_EQ(ReadFile(path), PlanRows);
    // The file and the row keep the original 2 hours.
    EXPECT_EQ(TaskAt(2).HoursEstimated, 2);

    // With 30m selected, typing replaces it with 0.5, which the cell accepts; Quit then asks, and
    // Save writes it.
    QTest::keyClicks(editor, "0.5");
    driver.then(ModalDriver::press("Save"));
    EXPECT_TRUE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"}));
    EXPECT_NE(ReadFile(path).find("1|Review|0.5|2|0|"), std::string::npos) << ReadFile(path);
}

TEST_F(DocumentTest, QuitWithSaveSavesOnceThenEnds)
{
    std::string const path = WritePlan();
    OpenClean(path);
    Modify();
    ModalDriver driver;
    driver.then(ModalDriver::press("Save"));
    // Save in the quit question saves in place once and quitting goes on.
    EXPECT_TRUE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt"}));
    EXPECT_TRUE(app().isQuitting());
    // The added empty row is in the file.
    EXPECT_NE(ReadFile(path).find("1||0|0|0|"), std::string::npos);
}

TEST_F(DocumentTest, AQuitWhoseSaveFailsDoesNotEnd)
{
    Modify();
    ModalDriver driver;
    driver.then(ModalDriver::press("Save")).then(ModalDriver::cancel());
    // The untitled document's Save leads to the save dialog; cancelling it stops the quit.
    EXPECT_FALSE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    EXPECT_EQ(Kinds(driver), (std::vector<std::string> {"prompt", "save"}));
    EXPECT_FALSE(app().isQuitting());
    EXPECT_TRUE(app().FileModified);
}

TEST_F(DocumentTest, AQuitWithoutChangesAsksNothing)
{
    OpenClean(WritePlan());
    ModalDriver driver;
    // A clean document quits without any window.
    EXPECT_TRUE(MenuBarMainInstance().lookup("FileQuit")->trigger());
    EXPECT_TRUE(driver.seen.empty());
}

// The list keeps at most twelve paths, drops the oldest first and then the duplicate.
TEST_F(DocumentTest, RecentDocumentsCapAndDuplicateRules)
{
    // A full list of twelve, A1 oldest and A12 newest, in file order.
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back("/docs/A" + std::to_string(i));
    auto without = [&](std::vector<std::string> paths, std::vector<std::string> const& gone) {
        for (std::string const& path : gone)
            paths.erase(std::find(paths.begin(), paths.end(), path));
        return paths;
    };
    auto plus = [](std::vector<std::string> paths, std::string const& path) {
        paths.push_back(path);
        return paths;
    };
    struct Case { char const* name; std::vector<std::string> before; std::string added; std::vector<std::string> after; };
    std::vector<std::string> fourteen = twelve;
    fourteen.insert(fourteen.begin(), {"/docs/old1", "/docs/old2"});
    // Trace for twelve entries: the oldest goes first, leaving eleven; then any listed copy of the
    // new path goes, and the path is appended as newest. Adding A5 gives A2 to A4, A6 to A12, A5:
    // eleven lines. Adding A1 removes it as oldest, then appends it: twelve lines. Fourteen lines
    // trim to the newest eleven plus N. A path holding a line break is not added.
    Case const cases[] = {
        {"new path", twelve, "/docs/N", plus(without(twelve, {"/docs/A1"}), "/docs/N")},
        {"listed path", twelve, "/docs/A5", plus(without(twelve, {"/docs/A1", "/docs/A5"}), "/docs/A5")},
        {"oldest path", twelve, "/docs/A1", plus(without(twelve, {"/docs/A1"}), "/docs/A1")},
        {"newest path", twelve, "/docs/A12", plus(without(twelve, {"/docs/A1", "/docs/A12"}), "/docs/A12")},
        {"short list", {"/docs/x", "/docs/y"}, "/docs/x", {"/docs/y", "/docs/x"}},
        {"hand-made long list", fourteen, "/docs/N", plus(without(twelve, {"/docs/A1"}), "/docs/N")},
        {"line break", {"/docs/x"}, "/docs/a\nb", {"/docs/x"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (std::string const& path : c.before)
            text += path + "\n";
        // Each case writes the file directly, so it starts from exactly its before list.
        WriteFile(DataFolder() + "/recentfiles", text);
        app().AddFileToRecentFiles(c.added);
        EXPECT_EQ(RecentPaths(), c.after);
    }
}

// A list far beyond what the program writes is not read: it would fill the submenu.
TEST_F(DocumentTest, AnOversizedRecentDocumentsFileIsNotRead)
{
    std::string const path = WritePlan();
    std::string text;
    // Just over 1 MiB of one path repeated, far more than twelve lines.
    while (text.size() <= (std::size_t{1} << 20))
        text += path + "\n";
    WriteFile(DataFolder() + "/recentfiles", text);
    // The oversized file is ignored, leaving the submenu empty.
    app().RefreshRecentFilesMenu();
    EXPECT_EQ(FileOpenRecentMenuItem().count(), 0);
    // Adding afterwards rewrites the file with only the new path.
    app().AddFileToRecentFiles("/docs/N");
    EXPECT_EQ(RecentPaths(), (std::vector<std::string> {"/docs/N"}));
}

TEST_F(DocumentTest, RecentDocumentsFileIsMadeWithItsFoldersAndRemoveRewritesIt)
{
    // Removes this folder under the data home, which the check below shows takes DataFolder with
    // it.
    std::filesystem::remove_all(home.dataHome() + "/tollerwick");
    app().RemoveFileFromRecentFiles("/docs/x");
    EXPECT_FALSE(std::filesystem::exists(DataFolder())) << "a remove makes no folder";
    // Adding creates the missing folders and the file.
    app().AddFileToRecentFiles("/docs/x");
    EXPECT_EQ(ReadFile(DataFolder() + "/recentfiles"), "/docs/x\n");
    app().AddFileToRecentFiles("/docs/y");
    // Removing an unlisted path leaves the file as it was.
    app().RemoveFileFromRecentFiles("/docs/z");
    EXPECT_EQ(ReadFile(DataFolder() + "/recentfiles"), "/docs/x\n/docs/y\n");
    app().RemoveFileFromRecentFiles("/docs/x");
    EXPECT_EQ(ReadFile(DataFolder() + "/recentfiles"), "/docs/y\n");
    // Only the two known files may remain; a rewrite leaves no temporary file behind.
    for (auto const& entry : std::filesystem::directory_iterator(DataFolder()))
        EXPECT_TRUE(entry.path().filename() == "recentfiles" || entry.path().filename() == "prefs.ini")
            << "no temporary file left: " << entry.path();
}

TEST_F(DocumentTest, TheSubmenuListsNewestFirstAndLeavesMissingFilesOut)
{
    std::string const a = WritePlan("a.csv");
    std::string const c = WritePlan("c.larkspan");
    // b.csv is never written and an empty line sits before c; the menu leaves both out.
    WriteFile(DataFolder() + "/recentfiles", a + "\n" + Path("b.csv") + "\n\n" + c + "\n");
    app().RefreshRecentFilesMenu();
    // Newest first: c, the last line, then a.
    EXPECT_EQ(RecentMenu(), (std::vector<std::string> {"c.larkspan", "a.csv"}));
    EXPECT_EQ(FileOpenRecentMenuItem().item(0)->tag(), c);
    // The file keeps its four lines, the missing file and the empty line included.
    EXPECT_EQ(RecentPaths().size(), 4u) << "missing entries stay in the file";
}
