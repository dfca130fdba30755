// The in-place editor: opening it on a cell, committing or dropping what was typed, and
// the keys it keeps for itself.
#include "framework/ui/QtText.h"
#include "framework/ui/listbox/ListCore.h"
#include "framework/ui/listbox/ListModel.h"
#include "framework/ui/listbox/ListView.h"
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace fw::listbox {

namespace {

// The text a key gives the cell-key hook: the character typed, or the control code the
// list has always passed for the editing keys.
std::string keyText(QKeyEvent const& event)
{
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return "\t";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "\r";
    case Qt::Key_Escape:
        return "\x1b";
    case Qt::Key_Backspace:
        return "\b";
    case Qt::Key_Delete:
        return "\x7f";
    case Qt::Key_Left:
        return "\x1c";
    case Qt::Key_Right:
        return "\x1d";
    case Qt::Key_Up:
        return "\x1e";
    case Qt::Key_Down:
        return "\x1f";
    default:
        return toStd(event.text());
    }
}

} // namespace

bool ListCore::openEditor(int row, int column)
{
    showPendingRows();
    if (!view || !model || !validCell(row, column))
        return false;
    QModelIndex const index = model->index(row, column);
    view->scrollTo(index);
    if (!view->startEditing(index) || !editor)
        return false;
    if (!quiet && q.onCellGotFocus)
        q.onCellGotFocus(row, column);
    return true;
}

void ListCore::closeEditor()
{
    QPointer<QLineEdit> const open = editor;
    editor = nullptr;
    editIndex = QPersistentModelIndex();
    editIndent.clear();
    if (open && view)
        view->closeEditorNow(open);
}

bool ListCore::commitEdit()
{
    if (!editor)
        return true;
    std::string const value = toStd(editIndent + editor->text());
    QPersistentModelIndex const index = editIndex;
    bool const valid = index.isValid() && validCell(index.row(), index.column());
    if (valid && !quiet && q.onCellValidate && !q.onCellValidate(index.row(), index.column(), value)) {
        refuseEdit();
        return false;
    }
    closeEditor();
    if (!valid)
        return true;
    int const row = index.row(), column = index.column();
    texts.set(at(row, column), value);
    scheduleUpdate();
    if (!quiet && q.onCellAction)
        q.onCellAction(row, column);
    return true;
}

// The editor stays open with the refused text selected, so the person sees what was not
// taken. Refusal may come while the focus leaves for another control; the editor takes it
// back once that change is over.
void ListCore::refuseEdit()
{
    editor->selectAll();
    if (editor->hasFocus())
        return;
    QTimer::singleShot(0, editor.data(), [this, refused = editor] {
        if (!refused || refused != editor || refused->hasFocus())
            return;
        refused->setFocus(Qt::OtherFocusReason);
        refused->selectAll(); // Losing the focus took the selection away.
    });
}

// A change of rows, tags or the selection from code first commits an open editor, so
// that the text goes to the task it was typed for; an editor on a row that goes is dropped.
// A refused text stays in its editor, which moves with its row.
void ListCore::commitBeforeChange(int row)
{
    if (!editor)
        return;
    if (editIndex.row() == row)
        cancelEdit();
    else
        commitEdit();
}

void ListCore::cancelEdit()
{
    if (editor)
        closeEditor();
}

bool ListCore::editorEvent(QObject* watched, QEvent* event)
{
    if (!editor || watched != editor.data())
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The editor keeps the keys it acts on, whatever shortcuts the window has; Ctrl+Return
        // stays the window's (a command run while editing commits the edit first).
        auto const* keyEvent = static_cast<QKeyEvent*>(event);
        int const key = keyEvent->key();
        bool const plainReturn = (key == Qt::Key_Return || key == Qt::Key_Enter)
                                 && !(keyEvent->modifiers() & Qt::ControlModifier);
        if (key == Qt::Key_Escape || plainReturn || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto const* key = static_cast<QKeyEvent*>(event);
        // As in the notes: pasting from a clipboard nobody owns changes nothing, where the
        // line editor would replace the selected text with nothing.
        if (key->matches(QKeySequence::Paste) && !holdsAnyFormat(QGuiApplication::clipboard()->mimeData()))
            return true;
        std::string const text = keyText(*key);
        bool consumed = false;
        if (!text.empty() && !quiet && q.onCellKeyDown) {
            QPointer<QLineEdit> const before = editor;
            consumed = q.onCellKeyDown(editIndex.row(), editIndex.column(), text);
            if (!before || editor != before)
                return true; // The handler moved or closed the editor.
        }
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true; // Only the handler moves the editor.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!consumed)
                commitEdit();
            return true;
        case Qt::Key_Escape:
            if (!consumed)
                cancelEdit();
            return true;
        default:
            return consumed;
        }
    }
    case QEvent::FocusOut: {
        auto const reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason)
            return false; // The editor's own context menu.
        QWidget const* focus = QApplication::focusWidget();
        if (focus && (focus == editor || editor->isAncestorOf(focus)))
            return false;
        commitEdit();
        return false;
    }
    default:
        return false;
    }
}

} // namespace fw::listbox
