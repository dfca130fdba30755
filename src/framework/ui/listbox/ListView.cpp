// The view of the list: how the person moves through it, clicks, drags rows and sees the
// cells painted through the list's hooks.
#include "framework/ui/listbox/ListView.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/QtText.h"
#include "framework/ui/listbox/ListModel.h"
#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <algorithm>

namespace fw::listbox {

void ListDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    m_core.paintCell(*painter, option, index.row(), index.column());
}

// The editor and its index are stored in the core, which commitEdit, closeEditor and editorEvent
// read from then on; its font follows the cell's bold flag and its alignment the column's.
QWidget* ListDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    bool const bold = m_core.flags[m_core.at(index.row(), index.column())] & kBold;
    editor->setFont(bold ? m_core.boldFont : m_core.font);
    editor->setAlignment(toQtAlignment(m_core.alignments[index.column()]) | Qt::AlignVCenter);
    m_core.editor = editor;
    m_core.editIndex = index;
    return editor;
}

void ListDelegate::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !m_core.validCell(index.row(), index.column()))
        return;
    // Leading blanks indent the cell's text; the editor keeps them as its margin, so what
    // the person selects, copies and types is the text alone.
    QString const text = toQt(m_core.texts[m_core.at(index.row(), index.column())]);
    // Counts the leading spaces: for "  abc" blanks is 2, the indent is "  " and the editor shows
    // "abc", and commitEdit puts the indent back in front.
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks] == u' ')
        ++blanks;
    m_core.editIndent = text.left(blanks);
    // The margin is as wide as the indent in the editor's own font, so the text stays where the
    // painted cell had it.
    line->setTextMargins(QFontMetrics(line->font()).horizontalAdvance(m_core.editIndent), 0, 0, 0);
    line->setText(text.mid(blanks));
}

void ListDelegate::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const
{
    // The editor covers the whole cell rectangle, padding included.
    editor->setGeometry(option.rect);
}

void ListHeader::mousePressEvent(QMouseEvent* event)
{
    // Set before the base handler, so a resize the press starts already counts as the person's.
    pressed = true;
    QHeaderView::mousePressEvent(event);
}

void ListHeader::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    // Cleared only after the base handler, so a resize made during the release still counts as the
    // person's.
    pressed = false;
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End keep the current column, or use column 0 when there is no current index and its
    // column is -1.
    if ((action == MoveHome || action == MoveEnd) && model()->rowCount() > 0) {
        int const row = action == MoveHome ? 0 : model()->rowCount() - 1;
        return model()->index(row, std::max(0, currentIndex().column()));
    }
    return QTableView::moveCursor(action, modifiers);
}

void ListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Qt's closing of the list's own editor goes through commitEdit, which may refuse the text and
    // keep the editor open; any other editor closes as usual.
    if (editor && editor == m_core.editor.data())
        m_core.commitEdit();
    else
        QTableView::closeEditor(editor, hint);
}

void ListView::rowsAboutToBeRemoved(QModelIndex const& parent, int start, int end)
{
    QModelIndex const current = currentIndex();
    // With no current index, Qt has no neighbour to move to once the rows go; NoUpdate leaves the
    // selection untouched.
    if (current.isValid() && current.row() >= start && current.row() <= end)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void ListView::mousePressEvent(QMouseEvent* event)
{
    QPoint const pos = event->position().toPoint();
    QPersistentModelIndex const index = indexAt(pos);
    m_core.pressOnSelectedRow = false;
    m_core.pressIndex = QPersistentModelIndex();
    if (index.isValid()) {
        QRect const cell = visualRect(index);
        // cellClick gets the point relative to the cell's top-left; when it returns true the press
        // is taken here and Qt never selects.
        if (m_core.cellClick(index.row(), index.column(), pos.x() - cell.x(), pos.y() - cell.y())) {
            event->accept();
            return;
        }
        // The click hook may remove the row, which turns the persistent index invalid and drops
        // the press.
        if (!index.isValid())
            return;
        m_core.pressIndex = index;
        // Only a plain left press on the row already selected can open the editor; the release
        // decides.
        m_core.pressOnSelectedRow = event->button() == Qt::LeftButton
                                    && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                                    && index.row() == m_core.selectedRow();
    }
    QTableView::mousePressEvent(event);
}

void ListView::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the base handler runs, since that may change the selection.
    bool const onSelected = m_core.pressOnSelectedRow;
    QPersistentModelIndex const pressed = m_core.pressIndex;
    m_core.pressOnSelectedRow = false;
    QTableView::mouseReleaseEvent(event);
    if (!onSelected || event->button() != Qt::LeftButton || !pressed.isValid())
        return;
    QModelIndex const index = indexAt(event->position().toPoint());
    int const row = index.row(), column = index.column();
    // A click on a cell of the row that was already selected opens the editor there.
    if (index != pressed || m_core.selectedRow() != row
        || !(m_core.flags[m_core.at(row, column)] & kEditable))
        return;
    // Opening goes through the Listbox itself, as when the program asks for an edit.
    m_core.q.editCell(row, column);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        || m_core.q.isEditing())
        return;
    QModelIndex const index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    int const row = index.row(), column = index.column();
    // The first click selected the row, whether or not it was selected before.
    if (m_core.selectedRow() != row || !(m_core.flags[m_core.at(row, column)] & kEditable))
        return;
    // Cleared so that the release after the double-click does not try to open the editor a second
    // time.
    m_core.pressOnSelectedRow = false;
    m_core.q.editCell(row, column);
}

void ListView::startDrag(Qt::DropActions)
{
    m_core.pressOnSelectedRow = false;
    // The selected row is dragged, whichever cell the drag began on.
    int const row = m_core.selectedRow();
    if (row < 0 || row >= model()->rowCount())
        return;
    QMimeData* mime = model()->mimeData({model()->index(row, 0)});
    if (!mime)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drag image is the visible part of the whole row, from the first column to the last.
    QRect rowRect = visualRect(model()->index(row, 0)).united(visualRect(model()->index(row, model()->columnCount() - 1)));
    rowRect = rowRect.intersected(viewport()->rect());
    if (!rowRect.isEmpty()) {
        drag->setPixmap(viewport()->grab(rowRect));
        // The hot spot keeps the cursor at the same place on the image as on the row.
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rowRect.topLeft());
    }
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void ListView::dropEvent(QDropEvent* event)
{
    auto* listModel = static_cast<ListModel*>(model());
    int const from = m_core.dragReorder ? listModel->draggedRow(event->mimeData()) : -1;
    if (from < 0) {
        event->ignore();
        return;
    }
    QPoint const pos = event->position().toPoint();
    QModelIndex const over = indexAt(pos);
    int to = listModel->rowCount();
    if (over.isValid())
        to = pos.y() < visualRect(over).center().y() ? over.row() : over.row() + 1;
    m_core.moveRowByPerson(from, to);
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The base drop handler is not run, so its auto-scroll and drag state are ended here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void ListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Columns are laid out after the base resize, so the new viewport width is used.
    m_core.layoutColumns();
}

void ListView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // Rows below the last one take the default row height.
    int const step = verticalHeader()->defaultSectionSize();
    int const rows = model()->rowCount();
    if (!m_core.q.onCellBackgroundPaint || step <= 0)
        return;
    // Painting starts at the bottom of the last row, or at the top when there are none.
    int y = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    int const bottom = viewport()->height();
    // Nothing is left to paint when the rows reach the bottom of the viewport.
    if (y < 0 || y >= bottom)
        return;
    // One pixel is left on the right and at the bottom for the grid line, as real cells have.
    int const grid = showGrid() ? 1 : 0;
    QPainter painter(viewport());
    // Row numbers run on past the last real row, so the hook sees rows from rowCount upward.
    for (int row = rows; y < bottom; ++row, y += step) {
        for (int column = 0; column < model()->columnCount(); ++column) {
            QRect const cell(columnViewportPosition(column), y, columnWidth(column) - grid, step - grid);
            if (cell.width() > 0 && cell.height() > 0 && cell.intersects(event->rect()))
                m_core.paintBackground(painter, cell, row, column);
        }
    }
}

void ListCore::paintBackground(QPainter& painter, QRect const& rect, int row, int column)
{
    // Saving and restoring keep the clip and translation from reaching the next cell; the hook
    // draws from 0,0 in the cell's own coordinates.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    Graphics g(painter, rect.width(), rect.height());
    if (!quiet && q.onCellBackgroundPaint)
        q.onCellBackgroundPaint(g, row, column);
    painter.restore();
}

void ListCore::paintCell(QPainter& painter, QStyleOptionViewItem const& option, int row, int column)
{
    if (!validCell(row, column))
        return;
    QRect const rect = option.rect;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    Graphics g(painter, rect.width(), rect.height());

    // A background hook that returns true has painted the background itself, so the selection
    // highlight is left out.
    bool const painted = !quiet && q.onCellBackgroundPaint && q.onCellBackgroundPaint(g, row, column);
    bool const highlight = !painted && (option.state & QStyle::State_Selected);
    if (highlight)
        painter.fillRect(QRect(0, 0, rect.width(), rect.height()), option.palette.brush(QPalette::Highlight));

    bool const bold = flags[at(row, column)] & kBold;
    // The text colour follows the highlight, so selected text stays readable.
    g.setForeColor(fromQt(option.palette.color(highlight ? QPalette::HighlightedText : QPalette::Text)));
    g.setBold(bold);
    QFontMetrics const metrics(bold ? boldFont : font);
    int const x = kTextPadding;
    int const y = (rect.height() - metrics.height()) / 2 + metrics.ascent();
    // A text hook that returns true has drawn the text itself; otherwise the default drawing
    // follows.
    if (!(!quiet && q.onCellTextPaint && q.onCellTextPaint(g, row, column, x, y))) {
        // Boldness is read back from g, so a change the hook made still applies.
        QFont const& textFont = g.bold() ? boldFont : font;
        QFontMetrics const textMetrics(textFont);
        int const available = rect.width() - 2 * kTextPadding;
        // Eliding shapes the whole text, at a cost in memory many times its length; a text
        // of megabytes would take gigabytes. Every character is at least a pixel wide, so a
        // prefix of a few more characters than there are pixels elides the same way.
        std::string_view const cellText = texts[at(row, column)];
        // The limit counts bytes, four for each character of room: 100 pixels keep the first 408
        // bytes.
        std::size_t const shown = (static_cast<std::size_t>(std::max(0, available)) + 2) * 4;
        QString const text = textMetrics.elidedText(toQt(cellText.substr(0, shown)), Qt::ElideRight,
                                                    std::max(0, available));
        painter.setFont(textFont);
        painter.setPen(toQt(g.foreColor()));
        // The text stays on one line inside the padding on both sides, with the column's
        // alignment.
        painter.drawText(QRect(kTextPadding, 0, std::max(0, available), rect.height()),
                         int(toQtAlignment(alignments[column]) | Qt::AlignVCenter | Qt::TextSingleLine), text);
    }
    painter.restore();
}


} // namespace fw::listbox
