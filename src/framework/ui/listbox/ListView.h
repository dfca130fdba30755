#pragma once
#include "framework/ui/listbox/ListCore.h"
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace fw::listbox {

// Paints every cell through the list's hooks and makes the line editor for the cell being
// edited; what was typed is committed by the list itself.
class ListDelegate final : public QStyledItemDelegate {
public:
    ListDelegate(ListCore& core, QObject* parent) : QStyledItemDelegate(parent), m_core(core) {}

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;

    // Committing goes through the list itself, which also raises the cell-action hook.
    void setModelData(QWidget*, QAbstractItemModel*, QModelIndex const&) const override {}

    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_core.editorEvent(watched, event); }

private:
    ListCore& m_core;
};

// Remembers whether the person is dragging a section edge, so that only their resizes
// change the stored column widths.
class ListHeader final : public QHeaderView {
public:
    explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    bool pressed = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class ListView final : public QTableView {
public:
    explicit ListView(ListCore& core) : m_core(core) {}

    bool startEditing(QModelIndex const& index) { return edit(index, AllEditTriggers, nullptr); }
    void closeEditorNow(QWidget* editor) { QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint); }
    void keyboardSearch(QString const&) override {} // Typing in the list selects nothing.

protected:
    // Rows are what the person moves through: Home and End go to the first and last row, as
    // in any list, not to the first and last column of a row that is selected whole.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

    // Qt closes the editor by itself when the current cell moves (a key, a new selection);
    // that leaves the cell like a click elsewhere does, so what was typed is committed.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    // Qt selects a neighbour when the selected row goes; this list is left with none.
    void rowsAboutToBeRemoved(QModelIndex const& parent, int start, int end) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Qt gives a widget the second press of a double-click only as the double-click, so
    // the press that would find the row selected never comes: the double-click edits.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // Qt's own drag removes the dragged rows once the drop is done; here the drop moves
    // the row itself, so nothing may be removed afterwards.
    void startDrag(Qt::DropActions) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The area below the last row is offered to the background hook as further rows, so
    // that a pattern such as alternating shading can run on to the bottom of the list.
    void paintEvent(QPaintEvent* event) override;

private:
    ListCore& m_core;
};

} // namespace fw::listbox
