/*
 * Presents the row store of ListCore to Qt as a flat table: row and column counts come from
 * shownRows and columns, and cell text and alignment are read straight from the core's vectors.
 * Structural changes wrap the core's storage calls in the matching begin and end notifications, so
 * the view and the store move in step. A drag carries only this model's address and one row
 * number, and a drop is taken only when both match this list. moveRows then shifts the storage and
 * raises the row-dragged hook, and showRows announces rows the store already holds.
 */
#include "framework/ui/listbox/ListModel.h"
#include "framework/ui/QtText.h"
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace fw::listbox {

QVariant ListModel::data(QModelIndex const& index, int role) const
{
    // Checking with IndexIsValid also refuses an index from another model or out of range, so the
    // vector lookups below stay in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return toQt(m_core.texts[m_core.at(index.row(), index.column())]);
    case Qt::TextAlignmentRole:
        // The column's horizontal alignment gets vertical centring added, so text sits in the
        // middle of the row.
        return QVariant::fromValue(Qt::Alignment(toQtAlignment(m_core.alignments[index.column()]) | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A column with no heading shows an empty title instead of the section number the base class
    // would give.
    if (static_cast<std::size_t>(section) >= m_core.headings.size())
        return QString();
    return toQt(m_core.headings[section]);
}

Qt::ItemFlags ListModel::flags(QModelIndex const& index) const
{
    Qt::ItemFlags const drag = m_core.dragReorder ? Qt::ItemIsDragEnabled : Qt::NoItemFlags;
    // The invalid index stands for the list itself, so with drag reorder on, a drop is allowed
    // between or below rows.
    if (!index.isValid())
        return m_core.dragReorder ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    // Every cell can hold the editor (the program opens it anywhere); which cells a click
    // opens is decided by the cell type, not by Qt's edit triggers.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren | drag;
}

QMimeData* ListModel::mimeData(QModelIndexList const& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The model's address marks which list the row came from, and only the first index's row is
    // written, since a drag carries a single row.
    stream << quint64(reinterpret_cast<quintptr>(this)) << qint32(indexes.first().row());
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kRowMimeType), bytes);
    return mime;
}

bool ListModel::canDropMimeData(QMimeData const* mime, Qt::DropAction action, int, int, QModelIndex const&) const
{
    return action == Qt::MoveAction && m_core.dragReorder && draggedRow(mime) >= 0;
}

int ListModel::draggedRow(QMimeData const* mime) const
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kRowMimeType)))
        return -1;
    QDataStream stream(mime->data(QString::fromLatin1(kRowMimeType)));
    quint64 source = 0;
    qint32 row = -1;
    stream >> source >> row;
    if (stream.status() != QDataStream::Ok || source != quint64(reinterpret_cast<quintptr>(this)))
        return -1;
    // A row that is stored but not yet shown to the view is refused, as is one out of range.
    return m_core.validRow(row) && row < m_core.shownRows ? row : -1;
}

bool ListModel::moveRows(QModelIndex const& sourceParent, int sourceRow, int count,
                         QModelIndex const& destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || sourceRow < 0
        || sourceRow >= m_core.shownRows || destinationChild < 0 || destinationChild > m_core.shownRows)
        return false;
    // A drop just above or just below the row itself would leave it in place, so nothing changes
    // and false is returned: row 2 dropped at 2 or 3.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1)
        return false;
    // destinationChild counts positions before the move, and taking the source out shifts later
    // rows up one: source 1 with destination 4 ends at row 3.
    int const movedTo = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
    m_core.beginStructuralChange();
    beginMoveRows({}, sourceRow, sourceRow, {}, destinationChild);
    m_core.moveStorage(sourceRow, movedTo);
    endMoveRows();
    m_core.endStructuralChange();
    // The hook gets the row's final index, movedTo, not Qt's destinationChild.
    if (!m_core.quiet && m_core.q.onRowDragged)
        m_core.q.onRowDragged(sourceRow, movedTo);
    return true;
}

void ListModel::insertRowAt(int row)
{
    beginInsertRows({}, row, row);
    m_core.insertStorage(row);
    ++m_core.shownRows;
    endInsertRows();
}

void ListModel::removeRowAt(int row)
{
    beginRemoveRows({}, row, row);
    m_core.eraseStorage(row);
    --m_core.shownRows;
    endRemoveRows();
}

void ListModel::showRows(int count)
{
    // The rows are already in the store, so only their appearance is announced, from the first
    // unshown row to count - 1: shownRows 5 and count 8 announce rows 5 to 7.
    beginInsertRows({}, m_core.shownRows, count - 1);
    m_core.shownRows = count;
    endInsertRows();
}

} // namespace fw::listbox
