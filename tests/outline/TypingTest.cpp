#include "OutlineFixture.h"
#include "framework/ui/Services.h"
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <functional>

using Typing = OutlineTest;

namespace {

void ReplaceText(QLineEdit* editor, QString const& text)
{
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
}

} // namespace

// Whatever changes what a save would write marks the document modified; looking at it,
// and committing what a cell already showed, does no
TEST_F(Typing, EveryChangeMarksTheDocumentModifiedAndNothingElseDoes)
{
    struct Case {
        char const* what;
        std::function<void()> act;
        bool modified;
    };
    auto typeInto = [this](int row, int column, char const* text) {
        return [=, this] {
            QLineEdit* editor = DoubleClickCell(row, column);
            ASSERT_NE(editor, nullptr);
            ReplaceText(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            ASSERT_FALSE(list.isEditing());
        };
    };
    Case const cases[] = {
        { "renaming a task", typeInto(1, 0, "Renamed"), true },
        { "an estimate", typeInto(1, 1, "3"), true },
        { "hours remaining", typeInto(1, 2, "0.5"), true },
        { "hours done", typeInto(1, 3, "1"), true },
        { "the same name again", typeInto(1, 0, "Build"), false },
        { "the same amount in other words", typeInto(1, 1, " 2.0"), false },
        { "typing notes",
            [this] {
                list.setListIndex(1);
                window.NotesArea.setFocus();
                QTest::keyClicks(NotesWidget(), "call Ann");
            },
            true },
        { "indenting", [this] { list.setListIndex(2); ChooseFromMenu("EditIndent"); }, true },
        { "outdenting", [this] { list.setListIndex(1); ChooseFromMenu("EditOutdent"); }, true },
        { "an indent that changes no depth",
            [this] { list.setListIndex(1); ChooseFromMenu("EditIndent"); }, false },
        { "selecting, zooming and the view toggles",
            [this] {
                list.setListIndex(2);
                ChooseFromMenu("ViewZoomIn");
                ChooseFromMenu("ViewActualSize");
                ChooseFromMenu("ViewShowStatusBar");
                ChooseFromMenu("ViewShowStatusBar");
            },
            false },
        { "moving the editor along a row",
            [this] {
                QLineEdit* editor = DoubleClickCell(1, 0);
                ASSERT_NE(editor, nullptr);
                QTest::keyClick(editor, Qt::Key_Tab);
                QTest::keyClick(FocusWidget(), Qt::Key_Tab);
                QTest::keyClick(FocusWidget(), Qt::Key_Return);
            },
            false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        list.deleteAllRows();
        Load({ { "Plan", 0 }, { "Build", 1, 2, 2, 0, "notes" }, { "Ship", 0, 1, 1, 0 } });
        app.FileModified = false;
        list.setListIndex(1);
        list.setFocus();
        c.act();
        EXPECT_EQ(app.FileModified, c.modified);
    }
}

// An amount is taken only when the whole text reads as one; otherwise the cell keeps its
// amount and the editor stays open with the text selected, however the person leaves i
TEST_F(Typing, AnAmountThatIsNotWhollyANumberIsRefused)
{
    for (char const* typed : { "30m", "2h 30m", "1:30", "1,5", "abc", "3e", "- 5" }) {
        SCOPED_TRACE(typed);
        list.deleteAllRows();
        Load({ { "Plan", 0, 4, 4, 0 }, { "Ship", 0, 1, 1, 0 } });
        app.FileModified = false;
        QLineEdit* editor = DoubleClickCell(0, 2);
        ASSERT_NE(editor, nullptr);
        ReplaceText(editor, typed);

        auto expectRefused = [&](char const* how) {
            SCOPED_TRACE(how);
            ASSERT_TRUE(list.isEditing());
            EXPECT_EQ(FocusWidget(), editor);
            EXPECT_EQ(editor->text().toStdString(), typed);
            EXPECT_EQ(editor->selectedText().toStdString(), typed);
            EXPECT_EQ(TaskOf(0).HoursRemaining, 4);
            EXPECT_EQ(list.cell(0, 2), "4");
            EXPECT_FALSE(app.FileModified);
        };
        QTest::keyClick(editor, Qt::Key_Return);
        expectRefused("Return");
        QTest::keyClick(editor, Qt::Key_Tab);
        expectRefused("Tab");
        window.NotesArea.setFocus(); // as a click into the notes does
        QApplication::processEvents();
        expectRefused("leaving for the notes");
        ChooseFromMenu("EditDown");
        expectRefused("moving the task");
        EXPECT_EQ(Names(), (std::vector<std::string> { "Plan", "Ship" }));

        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_FALSE(list.isEditing());
        EXPECT_EQ(TaskOf(0).HoursRemaining, 4);
        EXPECT_FALSE(app.FileModified);
    }
}

// The name cell shows the indent as blanks before the name; the editor shows only the
// name, at the same place, so what is selected, copied and typed is the name.
TEST_F(Typing, TheNameEditorHoldsTheNameAlone)
{
    Load({ { "Plan", 0 }, { "Build", 1 }, { "Remove old units", 2 } });
    ASSERT_EQ(list.cell(2, 0), std::string(14, ' ') + "Remove old units");
    QLineEdit* editor = DoubleClickCell(2, 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "Remove old units");
    EXPECT_EQ(editor->textMargins().left(), QFontMetrics(editor->font()).horizontalAdvance(QString(14, u' ')));

    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(fw::clipboardText(), "Remove old units");

    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClicks(editor, "X");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(TaskOf(2).TaskName, "XRemove old units");
    EXPECT_EQ(TaskOf(2).Depth, 2);
    EXPECT_EQ(list.cell(2, 0), std::string(14, ' ') + "XRemove old units");
}

// Edit > Copy acts where Cut and Paste act: on the editor's selected text while a cell is
// edited, on the notes' selected text when they have the focus, and on the task otherwise.
TEST_F(Typing, CopyFromTheMenuCopiesWhatCutWouldCut)
{
    Load({ { "A", 0 }, { "Bee", 0, 0, 0, 0, "one two" } });
    QLineEdit* editor = DoubleClickCell(1, 0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    ChooseFromMenu("EditCopySpecial");
    EXPECT_EQ(fw::clipboardText(), "ee");
    EXPECT_FALSE(app.ClipboardTask);
    EXPECT_TRUE(list.isEditing());
    EXPECT_EQ(editor->text().toStdString(), "Bee");
    QTest::keyClick(editor, Qt::Key_Escape);

    window.NotesArea.setFocus();
    window.NotesArea.setSelection(4, 3);
    ChooseFromMenu("EditCopySpecial");
    EXPECT_EQ(fw::clipboardText(), "two");
    EXPECT_FALSE(app.ClipboardTask);

    list.setFocus();
    ChooseFromMenu("EditCopySpecial");
    ASSERT_TRUE(app.ClipboardTask);
    EXPECT_EQ(app.ClipboardTask->TaskName, "Bee");
    EXPECT_FALSE(app.FileModified);
}
