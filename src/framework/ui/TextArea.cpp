/*
 * Builds a multi-line plain-text control on a QPlainTextEdit subclass that routes keys, file drops
 * and clipboard inserts to the TextArea's callbacks. The API speaks UTF-8 and code-point
 * positions, converted on each call. m_programChange is raised around every change made from code,
 * so the textChanged connection reports only edits made by the person. The text size is kept as
 * set so it reads back exactly.
 */
#include "framework/ui/TextArea.h"
#include "framework/ui/QtText.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

namespace fw {

namespace {

std::vector<FolderItem> localFiles(QMimeData const* mime)
{
    std::vector<FolderItem> files;
    // Null or URL-less data gives an empty list; URLs that are not local files are skipped.
    if (!mime || !mime->hasUrls())
        return files;
    for (QUrl const& url : mime->urls())
        if (url.isLocalFile())
            files.emplace_back(toStd(url.toLocalFile()));
    return files;
}

class TextAreaWidget final : public QPlainTextEdit {
public:
    explicit TextAreaWidget(TextArea& owner) : m_owner(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // With no onKeyDown handler the key goes straight to the editor.
        if (m_owner.onKeyDown) {
            std::string key;
            if (event->key() == Qt::Key_Enter)
                key = "\x03";
            else if (event->key() == Qt::Key_Return)
                key = "\r";
            else if (event->key() == Qt::Key_Tab)
                key = "\t";
            else if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
                key = toStd(event->text());
            // A false result passes the key on to the editor's own handling.
            if (m_owner.onKeyDown(key)) {
                event->accept();
                return;
            }
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    // Files dropped on the text are handed to the program instead of being inserted as
    // their paths; text drops insert as usual.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Accepting here is what lets the file drop arrive; any other data falls to the editor.
        if (!localFiles(event->mimeData()).empty())
            event->acceptProposedAction();
        else
            QPlainTextEdit::dragEnterEvent(event);
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!localFiles(event->mimeData()).empty())
            event->acceptProposedAction();
        else
            QPlainTextEdit::dragMoveEvent(event);
    }

    void dropEvent(QDropEvent* event) override
    {
        std::vector<FolderItem> const files = localFiles(event->mimeData());
        if (files.empty()) {
            QPlainTextEdit::dropEvent(event);
            return;
        }
        event->acceptProposedAction();
        // Move gives 2, link 3, anything else 1, so unlike the window's codes an unknown action
        // counts as a copy.
        int const action = event->dropAction() == Qt::MoveAction ? 2 : event->dropAction() == Qt::LinkAction ? 3 : 1;
        // One drop is one event, whatever it carries: the first file stands for the drop.
        if (m_owner.onDropObject)
            m_owner.onDropObject(DragItem{true, files.front()}, action);
    }

    // Paste, a middle-click and a drop all insert through here; an empty clipboard or
    // primary selection inserts nothing rather than reaching Qt's text control.
    bool canInsertFromMimeData(QMimeData const* source) const override
    {
        return holdsAnyFormat(source) && QPlainTextEdit::canInsertFromMimeData(source);
    }

    void insertFromMimeData(QMimeData const* source) override
    {
        // Checked again here rather than relying on canInsertFromMimeData having been asked first.
        if (holdsAnyFormat(source))
            QPlainTextEdit::insertFromMimeData(source);
    }

private:
    TextArea& m_owner;
};

QPlainTextEdit& edit(QWidget* widget)
{
    // Every widget() of a TextArea is the TextAreaWidget made in its constructor, so the cast
    // holds.
    return *static_cast<QPlainTextEdit*>(widget);
}

} // namespace

TextArea::TextArea() : Control(new TextAreaWidget(*this))
{
    QPlainTextEdit& e = edit(widget());
    e.setTabChangesFocus(true);
    e.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    e.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The editor is the connection's context, so the lambda capturing this goes with the widget.
    QObject::connect(&e, &QPlainTextEdit::textChanged, &e, [this] {
        if (!m_programChange && onTextChange)
            onTextChange();
    });
}

std::string TextArea::text() const
{
    return toStd(edit(widget()).toPlainText());
}

void TextArea::setText(std::string const& text)
{
    m_programChange = true;
    edit(widget()).setPlainText(toQt(text));
    m_programChange = false;
}

int TextArea::selStart() const
{
    QPlainTextEdit const& e = edit(widget());
    // Qt's position is in UTF-16 units and is converted over the whole text.
    return codePointsBefore(e.toPlainText(), e.textCursor().selectionStart());
}

int TextArea::selLength() const
{
    QPlainTextEdit const& e = edit(widget());
    QString const text = e.toPlainText();
    QTextCursor const cursor = e.textCursor();
    // The length is the difference of the two converted ends, so a selected surrogate pair counts
    // as one.
    return codePointsBefore(text, cursor.selectionEnd()) - codePointsBefore(text, cursor.selectionStart());
}

void TextArea::setSelection(int start, int length)
{
    QPlainTextEdit& e = edit(widget());
    QString const text = e.toPlainText();
    // A negative start or length counts as 0; positions past the end clamp to the text's size.
    int const from = utf16IndexOf(text, std::max(0, start));
    int const to = utf16IndexOf(text, std::max(0, start) + std::max(0, length));
    QTextCursor cursor = e.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    e.setTextCursor(cursor);
}

void TextArea::cut()
{
    edit(widget()).cut();
}

void TextArea::paste()
{
    edit(widget()).paste();
}

double TextArea::textSize() const
{
    // Before any setTextSize the size is read back from the font, so it may not be a round number.
    return m_textSize > 0 ? m_textSize : designTextSize(edit(widget()).font());
}

void TextArea::setTextSize(double points)
{
    QFont font = edit(widget()).font();
    setDesignTextSize(font, points);
    // A size of 0 or less stores 0, so textSize goes back to reading the font.
    m_textSize = points > 0 ? points : 0;
    m_programChange = true;
    edit(widget()).setFont(font);
    m_programChange = false;
}

void TextArea::setTextFont(std::string const& family)
{
    QFont font = edit(widget()).font();
    if (family.empty() || family == "System") {
        font.setFamily(QFont().family());
    } else {
        font.setFamily(toQt(family));
        // A missing programmer's font falls back to the system's fixed-width font.
        bool const fixedWidth = family.find("Code") != std::string::npos || family.find("Mono") != std::string::npos;
        if (fixedWidth && !QFontInfo(font).exactMatch())
            font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    m_programChange = true;
    edit(widget()).setFont(font);
    m_programChange = false;
}

void TextArea::setAcceptTabs(bool accept)
{
    edit(widget()).setTabChangesFocus(!accept);
}

} // namespace fw
