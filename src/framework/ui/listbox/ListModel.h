#pragma once
#include "framework/ui/listbox/ListCore.h"
#include <QAbstractTableModel>

class QMimeData;

namespace fw::listbox {

// The Qt model is only an adapter over the row store of ListCore: it owns no data.
class ListModel final : public QAbstractTableModel {
public:
    ListModel(ListCore& core, QObject* parent) : QAbstractTableModel(parent), m_core(core) {}

    int rowCount(QModelIndex const& parent = {}) const override { return parent.isValid() ? 0 : m_core.shownRows; }
    int columnCount(QModelIndex const& parent = {}) const override { return parent.isValid() ? 0 : m_core.columns; }
    QVariant data(QModelIndex const& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {QString::fromLatin1(kRowMimeType)}; }
    QMimeData* mimeData(QModelIndexList const& indexes) const override;

    // Only a row of this very list may be dropped on it.
    bool canDropMimeData(QMimeData const* mime, Qt::DropAction action, int, int, QModelIndex const&) const override;

    // The row a drag from this model carries, or -1 for anything else.
    int draggedRow(QMimeData const* mime) const;
    bool moveRows(QModelIndex const& sourceParent, int sourceRow, int count, QModelIndex const& destinationParent,
                  int destinationChild) override;
    void insertRowAt(int row);
    void removeRowAt(int row);
    void showRows(int count);

    template <class Change> void reset(Change change)
    {
        beginResetModel();
        change();
        m_core.shownRows = m_core.rowCount();
        endResetModel();
    }

private:
    ListCore& m_core;
};

} // namespace fw::listbox
