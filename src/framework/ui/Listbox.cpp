#include "framework/ui/Listbox.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/QtText.h"
#include <QAbstractTableModel>
#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIODevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace fw {

namespace {

constexpr char kRowMimeType[] = "application/x-larkspan-listbox-row";
constexpr int kTextPadding = 4;
constexpr int kMaxColumns = 256;
constexpr int kMinColumnWidth = 8;
constexpr double kMaxColumnWidth = 100000;

enum CellFlag : std::uint8_t { kBold = 1, kEditable = 2 };

struct ColumnWidth {
    bool star = true;
    double pixels = 0;
};

std::string trimmed(std::string_view text)
{
    auto const first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto const last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Anything that is not a number reads as "*", so a malformed width never hides a column.
ColumnWidth parseWidth(std::string_view text)
{
    std::string const part = trimmed(text);
    double value = 0;
    auto const [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || !std::isfinite(value))
        return {};
    return {false, std::clamp(value, 0.0, kMaxColumnWidth)};
}

std::string widthText(ColumnWidth const& width)
{
    if (width.star)
        return "*";
    char buffer[32];
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, width.pixels);
    return std::string(buffer, result.ptr);
}

Qt::Alignment toQtAlignment(Align align)
{
    switch (align) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Default:
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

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

class ListModel;
class ListView;

// Everything behind a Listbox. The storage is plain vectors indexed by row, so the list
// works the same whether or not its view is alive; the Qt model is only an adapter over it.
struct ListCore {
    explicit ListCore(Listbox& owner) : q(owner) {}

    Listbox& q;
    QPointer<ListView> view;
    QPointer<ListModel> model; // Child of the view: gone when a window deletes the view.

    int columns = 1;
    std::vector<std::string> texts;    // rows x columns
    std::vector<std::uint8_t> flags;   // rows x columns, CellFlag bits
    std::vector<Listbox::Tag> tags;    // one per row; its size is the row count
    int shownRows = 0;                 // Rows the view has been told about.
    int lastIndex = -1;

    std::vector<std::string> headings;
    std::vector<Align> alignments{Align::Left};
    std::vector<ColumnWidth> widths{ColumnWidth{}};
    std::string widthsText = "*";
    bool layingOutColumns = false;

    std::string fontFamily = "System";
    float textSize = 0;
    int rowHeight = -1;
    QFont font, boldFont;

    bool dragReorder = false;

    QPointer<QLineEdit> editor;
    QPersistentModelIndex editIndex;

    QPersistentModelIndex pressIndex;
    bool pressOnSelectedRow = false;

    mutable int selectedRowCache = -1;
    mutable bool selectedRowValid = false;
    int structuralChange = 0;
    bool selectedBeforeChange = false;
    QPersistentModelIndex selectedRowBeforeChange;

    bool updateQueued = false;
    bool quiet = false; // Set while the list is destroyed: no hook runs any more.

    int rowCount() const { return static_cast<int>(tags.size()); }
    bool validRow(int row) const { return row >= 0 && row < rowCount(); }
    bool validCell(int row, int column) const { return validRow(row) && column >= 0 && column < columns; }
    std::size_t at(int row, int column) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    }

    void insertStorage(int row);
    void eraseStorage(int row);
    void moveStorage(int from, int to);

    int selectedRow() const;
    void selectionChanged();
    void raiseChange();
    void beginStructuralChange();
    void endStructuralChange(bool sameSelection = false);

    void showPendingRows();
    void scheduleUpdate();
    void layoutColumns();
    void userResizedColumn(int column, int oldSize, int newSize);
    void applyFont();

    bool openEditor(int row, int column);
    void commitEdit();
    void cancelEdit();
    void closeEditor();
    void commitBeforeChange(int row);
    bool editorEvent(QObject* watched, QEvent* event);

    bool cellClick(int row, int column, int x, int y);
    void paintCell(QPainter&, QStyleOptionViewItem const&, int row, int column);
    void paintBackground(QPainter&, QRect const&, int row, int column);
    void moveRowByPerson(int from, int to);
};

class ListModel final : public QAbstractTableModel {
public:
    ListModel(ListCore& core, QObject* parent) : QAbstractTableModel(parent), m_core(core) {}

    int rowCount(QModelIndex const& parent = {}) const override { return parent.isValid() ? 0 : m_core.shownRows; }
    int columnCount(QModelIndex const& parent = {}) const override { return parent.isValid() ? 0 : m_core.columns; }

    QVariant data(QModelIndex const& index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return toQt(m_core.texts[m_core.at(index.row(), index.column())]);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(toQtAlignment(m_core.alignments[index.column()]) | Qt::AlignVCenter));
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (static_cast<std::size_t>(section) >= m_core.headings.size())
            return QString();
        return toQt(m_core.headings[section]);
    }

    Qt::ItemFlags flags(QModelIndex const& index) const override
    {
        Qt::ItemFlags const drag = m_core.dragReorder ? Qt::ItemIsDragEnabled : Qt::NoItemFlags;
        if (!index.isValid())
            return m_core.dragReorder ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
        // Every cell can hold the editor (the program opens it anywhere); which cells a click
        // opens is decided by the cell type, not by Qt's edit triggers.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren | drag;
    }

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {QString::fromLatin1(kRowMimeType)}; }

    QMimeData* mimeData(QModelIndexList const& indexes) const override
    {
        if (indexes.isEmpty())
            return nullptr;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << quint64(reinterpret_cast<quintptr>(this)) << qint32(indexes.first().row());
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kRowMimeType), bytes);
        return mime;
    }

    // Only a row of this very list may be dropped on it.
    bool canDropMimeData(QMimeData const* mime, Qt::DropAction action, int, int, QModelIndex const&) const override
    {
        return action == Qt::MoveAction && m_core.dragReorder && draggedRow(mime) >= 0;
    }

    // The row a drag from this model carries, or -1 for anything else.
    int draggedRow(QMimeData const* mime) const
    {
        if (!mime || !mime->hasFormat(QString::fromLatin1(kRowMimeType)))
            return -1;
        QDataStream stream(mime->data(QString::fromLatin1(kRowMimeType)));
        quint64 source = 0;
        qint32 row = -1;
        stream >> source >> row;
        if (stream.status() != QDataStream::Ok || source != quint64(reinterpret_cast<quintptr>(this)))
            return -1;
        return m_core.validRow(row) && row < m_core.shownRows ? row : -1;
    }

    bool moveRows(QModelIndex const& sourceParent, int sourceRow, int count, QModelIndex const& destinationParent,
                  int destinationChild) override
    {
        if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || sourceRow < 0
            || sourceRow >= m_core.shownRows || destinationChild < 0 || destinationChild > m_core.shownRows)
            return false;
        if (destinationChild == sourceRow || destinationChild == sourceRow + 1)
            return false;
        m_core.beginStructuralChange();
        beginMoveRows({}, sourceRow, sourceRow, {}, destinationChild);
        m_core.moveStorage(sourceRow, destinationChild > sourceRow ? destinationChild - 1 : destinationChild);
        endMoveRows();
        m_core.endStructuralChange();
        return true;
    }

    void insertRowAt(int row)
    {
        beginInsertRows({}, row, row);
        m_core.insertStorage(row);
        ++m_core.shownRows;
        endInsertRows();
    }

    void removeRowAt(int row)
    {
        beginRemoveRows({}, row, row);
        m_core.eraseStorage(row);
        --m_core.shownRows;
        endRemoveRows();
    }

    void showRows(int count)
    {
        beginInsertRows({}, m_core.shownRows, count - 1);
        m_core.shownRows = count;
        endInsertRows();
    }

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

class ListDelegate final : public QStyledItemDelegate {
public:
    ListDelegate(ListCore& core, QObject* parent) : QStyledItemDelegate(parent), m_core(core) {}

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override
    {
        m_core.paintCell(*painter, option, index.row(), index.column());
    }

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const& index) const override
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

    void setEditorData(QWidget* editor, QModelIndex const& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && m_core.validCell(index.row(), index.column()))
            line->setText(toQt(m_core.texts[m_core.at(index.row(), index.column())]));
    }

    // Committing goes through the list itself, which also raises the cell-action hook.
    void setModelData(QWidget*, QAbstractItemModel*, QModelIndex const&) const override {}

    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const override
    {
        editor->setGeometry(option.rect);
    }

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
    void mousePressEvent(QMouseEvent* event) override
    {
        pressed = true;
        QHeaderView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QHeaderView::mouseReleaseEvent(event);
        pressed = false;
    }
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
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if ((action == MoveHome || action == MoveEnd) && model()->rowCount() > 0) {
            int const row = action == MoveHome ? 0 : model()->rowCount() - 1;
            return model()->index(row, std::max(0, currentIndex().column()));
        }
        return QTableView::moveCursor(action, modifiers);
    }

    // Qt closes the editor by itself when the current cell moves (a key, a new selection);
    // that leaves the cell like a click elsewhere does, so what was typed is committed.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (editor && editor == m_core.editor.data())
            m_core.commitEdit();
        else
            QTableView::closeEditor(editor, hint);
    }

    // Qt selects a neighbour when the selected row goes; this list is left with none.
    void rowsAboutToBeRemoved(QModelIndex const& parent, int start, int end) override
    {
        QModelIndex const current = currentIndex();
        if (current.isValid() && current.row() >= start && current.row() <= end)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        QTableView::rowsAboutToBeRemoved(parent, start, end);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        QPoint const pos = event->position().toPoint();
        QPersistentModelIndex const index = indexAt(pos);
        m_core.pressOnSelectedRow = false;
        m_core.pressIndex = QPersistentModelIndex();
        if (index.isValid()) {
            QRect const cell = visualRect(index);
            if (m_core.cellClick(index.row(), index.column(), pos.x() - cell.x(), pos.y() - cell.y())) {
                event->accept();
                return;
            }
            if (!index.isValid())
                return;
            m_core.pressIndex = index;
            m_core.pressOnSelectedRow = event->button() == Qt::LeftButton
                                        && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                                        && index.row() == m_core.selectedRow();
        }
        QTableView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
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
        m_core.q.editCell(row, column);
    }

    // Qt's own drag removes the dragged rows once the drop is done; here the drop moves
    // the row itself, so nothing may be removed afterwards.
    void startDrag(Qt::DropActions) override
    {
        m_core.pressOnSelectedRow = false;
        int const row = m_core.selectedRow();
        if (row < 0 || row >= model()->rowCount())
            return;
        QMimeData* mime = model()->mimeData({model()->index(row, 0)});
        if (!mime)
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        QRect rowRect = visualRect(model()->index(row, 0)).united(visualRect(model()->index(row, model()->columnCount() - 1)));
        rowRect = rowRect.intersected(viewport()->rect());
        if (!rowRect.isEmpty()) {
            drag->setPixmap(viewport()->grab(rowRect));
            drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rowRect.topLeft());
        }
        drag->exec(Qt::MoveAction, Qt::MoveAction);
    }

    void dropEvent(QDropEvent* event) override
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
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QTableView::resizeEvent(event);
        m_core.layoutColumns();
    }

    // The area below the last row is offered to the background hook as further rows, so
    // that a pattern such as alternating shading can run on to the bottom of the list.
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        int const step = verticalHeader()->defaultSectionSize();
        int const rows = model()->rowCount();
        if (!m_core.q.onCellBackgroundPaint || step <= 0)
            return;
        int y = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
        int const bottom = viewport()->height();
        if (y < 0 || y >= bottom)
            return;
        int const grid = showGrid() ? 1 : 0;
        QPainter painter(viewport());
        for (int row = rows; y < bottom; ++row, y += step) {
            for (int column = 0; column < model()->columnCount(); ++column) {
                QRect const cell(columnViewportPosition(column), y, columnWidth(column) - grid, step - grid);
                if (cell.width() > 0 && cell.height() > 0 && cell.intersects(event->rect()))
                    m_core.paintBackground(painter, cell, row, column);
            }
        }
    }

private:
    ListCore& m_core;
};

void ListCore::insertStorage(int row)
{
    texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(at(row, 0)), static_cast<std::size_t>(columns), std::string());
    flags.insert(flags.begin() + static_cast<std::ptrdiff_t>(at(row, 0)), static_cast<std::size_t>(columns), std::uint8_t(0));
    tags.insert(tags.begin() + row, Listbox::Tag());
}

void ListCore::eraseStorage(int row)
{
    auto const first = static_cast<std::ptrdiff_t>(at(row, 0));
    texts.erase(texts.begin() + first, texts.begin() + first + columns);
    flags.erase(flags.begin() + first, flags.begin() + first + columns);
    tags.erase(tags.begin() + row);
}

// Moves one row so that it ends up at index to (counted after the move).
void ListCore::moveStorage(int from, int to)
{
    if (from == to)
        return;
    auto rotate = [&](auto& vector, std::size_t width) {
        auto const begin = vector.begin();
        auto const f = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(from) * width);
        auto const t = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(to) * width);
        auto const w = static_cast<std::ptrdiff_t>(width);
        if (from < to)
            std::rotate(begin + f, begin + f + w, begin + t + w);
        else
            std::rotate(begin + t, begin + f, begin + f + w);
    };
    rotate(texts, static_cast<std::size_t>(columns));
    rotate(flags, static_cast<std::size_t>(columns));
    rotate(tags, 1);
    if (lastIndex == from)
        lastIndex = to;
    else if (from < lastIndex && lastIndex <= to)
        --lastIndex;
    else if (to <= lastIndex && lastIndex < from)
        ++lastIndex;
}

int ListCore::selectedRow() const
{
    if (!view)
        return -1;
    if (!selectedRowValid) {
        QModelIndexList const rows = view->selectionModel()->selectedRows();
        selectedRowCache = rows.isEmpty() ? -1 : rows.first().row();
        selectedRowValid = true;
    }
    return selectedRowCache;
}

void ListCore::selectionChanged()
{
    selectedRowValid = false;
    if (structuralChange == 0)
        raiseChange();
}

void ListCore::raiseChange()
{
    if (!quiet && q.onChange)
        q.onChange();
}

// While rows come, go or move, the selection model reports shifts of the selected row that
// are no new selection, and reports them half-way through. The change hook runs afterwards,
// and only when another row (or none) is selected than before.
void ListCore::beginStructuralChange()
{
    if (structuralChange++ > 0)
        return;
    int const row = selectedRow();
    selectedBeforeChange = row >= 0;
    selectedRowBeforeChange = row >= 0 && model ? QPersistentModelIndex(model->index(row, 0)) : QPersistentModelIndex();
}

void ListCore::endStructuralChange(bool sameSelection)
{
    selectedRowValid = false;
    if (--structuralChange > 0)
        return;
    int const now = selectedRow();
    bool const same = sameSelection
                      || (selectedBeforeChange ? selectedRowBeforeChange.isValid() && selectedRowBeforeChange.row() == now
                                               : now == -1);
    selectedRowBeforeChange = QPersistentModelIndex();
    if (!same)
        raiseChange();
}

void ListCore::showPendingRows()
{
    if (view && model && shownRows < rowCount()) {
        beginStructuralChange();
        model->showRows(rowCount());
        endStructuralChange();
    }
}

// Cell writes only mark the view out of date; the repaint and the notice of appended rows
// happen once, when control is back in the event loop.
void ListCore::scheduleUpdate()
{
    if (!view || updateQueued)
        return;
    updateQueued = true;
    QMetaObject::invokeMethod(
        view,
        [this] {
            updateQueued = false;
            showPendingRows();
            if (view)
                view->viewport()->update();
        },
        Qt::QueuedConnection);
}

void ListCore::layoutColumns()
{
    if (!view)
        return;
    int fixed = 0, stars = 0;
    for (int column = 0; column < columns; ++column) {
        if (widths[column].star)
            ++stars;
        else
            fixed += static_cast<int>(std::lround(widths[column].pixels));
    }
    int const rest = std::max(0, view->viewport()->width() - fixed);
    int const share = stars > 0 ? rest / stars : 0;
    int extra = stars > 0 ? rest % stars : 0;
    layingOutColumns = true;
    for (int column = 0; column < columns; ++column) {
        int width = static_cast<int>(std::lround(widths[column].pixels));
        if (widths[column].star) {
            width = share + extra;
            extra = 0;
        }
        view->horizontalHeader()->resizeSection(column, width);
    }
    layingOutColumns = false;
}

// The person drags the right edge of a column: the column to its right gives or takes the
// difference, so the columns keep filling the list; a "*" column stays "*".
void ListCore::userResizedColumn(int column, int oldSize, int newSize)
{
    if (column < 0 || column >= columns)
        return;
    int delta = newSize - oldSize;
    int const next = column + 1;
    if (next < columns && !widths[next].star) {
        double const room = widths[next].pixels - kMinColumnWidth;
        delta = static_cast<int>(std::min<double>(delta, std::max(0.0, room)));
        widths[next].pixels = std::max(0.0, widths[next].pixels - delta);
    } else if (widths[column].star) {
        delta = 0; // Nothing to the right can give way.
    }
    if (!widths[column].star)
        widths[column].pixels = std::clamp(static_cast<double>(oldSize + delta), 0.0, kMaxColumnWidth);
    std::string text;
    for (int i = 0; i < columns; ++i)
        text += (i ? "," : "") + widthText(widths[i]);
    widthsText = text;
    layoutColumns();
}

void ListCore::applyFont()
{
    QFont chosen = QApplication::font();
    QString const family = toQt(fontFamily);
    if (!family.isEmpty() && family != QLatin1String("System") && QFontDatabase::hasFamily(family))
        chosen.setFamilies({family});
    if (textSize > 0)
        setDesignTextSize(chosen, textSize);
    font = chosen;
    boldFont = chosen;
    boldFont.setBold(true);
    if (!view)
        return;
    int height = rowHeight;
    if (height <= 0)
        height = QFontMetrics(font).height() + 2 * kTextPadding;
    view->verticalHeader()->setDefaultSectionSize(height);
    view->viewport()->update();
}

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
    if (open && view)
        view->closeEditorNow(open);
}

void ListCore::commitEdit()
{
    if (!editor)
        return;
    QString const value = editor->text();
    QPersistentModelIndex const index = editIndex;
    closeEditor();
    if (!index.isValid() || !validCell(index.row(), index.column()))
        return;
    int const row = index.row(), column = index.column();
    texts[at(row, column)] = toStd(value);
    scheduleUpdate();
    if (!quiet && q.onCellAction)
        q.onCellAction(row, column);
}

// A change of rows, tags or the selection from code first commits an open editor, so
// that the text goes to the task it was typed for; an editor on a row that goes is dropped.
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

bool ListCore::cellClick(int row, int column, int x, int y)
{
    return !quiet && q.onCellClick && q.onCellClick(row, column, x, y);
}

void ListCore::paintBackground(QPainter& painter, QRect const& rect, int row, int column)
{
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

    bool const painted = !quiet && q.onCellBackgroundPaint && q.onCellBackgroundPaint(g, row, column);
    bool const highlight = !painted && (option.state & QStyle::State_Selected);
    if (highlight)
        painter.fillRect(QRect(0, 0, rect.width(), rect.height()), option.palette.brush(QPalette::Highlight));

    bool const bold = flags[at(row, column)] & kBold;
    g.setForeColor(fromQt(option.palette.color(highlight ? QPalette::HighlightedText : QPalette::Text)));
    g.setBold(bold);
    QFontMetrics const metrics(bold ? boldFont : font);
    int const x = kTextPadding;
    int const y = (rect.height() - metrics.height()) / 2 + metrics.ascent();
    if (!(!quiet && q.onCellTextPaint && q.onCellTextPaint(g, row, column, x, y))) {
        QFont const& textFont = g.bold() ? boldFont : font;
        QFontMetrics const textMetrics(textFont);
        int const available = rect.width() - 2 * kTextPadding;
        // Eliding shapes the whole text, at a cost in memory many times its length; a text
        // of megabytes would take gigabytes. Every character is at least a pixel wide, so a
        // prefix of a few more characters than there are pixels elides the same way.
        std::string const& cellText = texts[at(row, column)];
        std::size_t const shown = (static_cast<std::size_t>(std::max(0, available)) + 2) * 4;
        QString const text = textMetrics.elidedText(toQt(std::string_view(cellText).substr(0, shown)), Qt::ElideRight,
                                                    std::max(0, available));
        painter.setFont(textFont);
        painter.setPen(toQt(g.foreColor()));
        painter.drawText(QRect(kTextPadding, 0, std::max(0, available), rect.height()),
                         int(toQtAlignment(alignments[column]) | Qt::AlignVCenter | Qt::TextSingleLine), text);
    }
    painter.restore();
}

void ListCore::moveRowByPerson(int from, int to)
{
    showPendingRows();
    if (!model || !validRow(from) || to < 0 || to > rowCount() || to == from || to == from + 1)
        return;
    model->moveRows({}, from, 1, {}, to);
}

} // namespace

struct Listbox::Impl : ListCore {
    using ListCore::ListCore;
};

Listbox::Listbox() : Listbox(std::make_unique<Impl>(*this)) {}

Listbox::Listbox(std::unique_ptr<Impl> impl) : Control(new ListView(*impl)), d(std::move(impl))
{
    auto* view = static_cast<ListView*>(widget());
    d->view = view;
    d->model = new ListModel(*d, view);
    auto* header = new ListHeader(view);
    view->setHorizontalHeader(header);
    view->setModel(d->model);
    view->setItemDelegate(new ListDelegate(*d, view));

    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->setShowGrid(false);
    view->setSortingEnabled(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setDragDropMode(QAbstractItemView::NoDragDrop);
    view->setDragDropOverwriteMode(false);
    view->setDefaultDropAction(Qt::MoveAction);
    view->setDropIndicatorShown(true);

    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(kMinColumnWidth);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // A double click on a section edge would size the column to its contents behind the
    // back of the width text.
    QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, view, nullptr);

    Impl* core = d.get();
    QObject::connect(header, &QHeaderView::sectionClicked, view, [core](int column) {
        if (!core->quiet && core->q.onHeaderPressed)
            core->q.onHeaderPressed(column); // Headings never sort, whatever the answer.
    });
    QObject::connect(header, &QHeaderView::sectionResized, view, [core, header](int column, int oldSize, int newSize) {
        if (!core->layingOutColumns && header->pressed)
            core->userResizedColumn(column, oldSize, newSize);
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [core] { core->selectionChanged(); });
    d->applyFont();
    d->layoutColumns();
}

Listbox::~Listbox()
{
    // The view goes first, while everything its callbacks reach is still here; no hook
    // runs for what its destruction does.
    d->quiet = true;
    d->cancelEdit();
    delete d->view.data();
}

void Listbox::setColumnCount(int count)
{
    count = std::clamp(count, 1, kMaxColumns);
    if (count == d->columns)
        return;
    d->cancelEdit();
    int const selected = d->selectedRow();
    auto relayout = [this, count] {
        int const rows = d->rowCount();
        std::vector<std::string> texts(static_cast<std::size_t>(rows) * static_cast<std::size_t>(count));
        std::vector<std::uint8_t> flags(texts.size(), 0);
        int const kept = std::min(count, d->columns);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < kept; ++column) {
                std::size_t const to = static_cast<std::size_t>(row) * static_cast<std::size_t>(count) + static_cast<std::size_t>(column);
                texts[to] = std::move(d->texts[d->at(row, column)]);
                flags[to] = d->flags[d->at(row, column)];
            }
        }
        d->texts = std::move(texts);
        d->flags = std::move(flags);
        d->columns = count;
        d->alignments.resize(static_cast<std::size_t>(count), Align::Left);
        d->widths.resize(static_cast<std::size_t>(count), ColumnWidth{});
    };
    d->beginStructuralChange();
    if (d->view)
        d->model->reset(relayout);
    else
        relayout();
    if (d->view && selected >= 0)
        d->view->selectionModel()->setCurrentIndex(d->model->index(selected, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->endStructuralChange(true);
    d->layoutColumns();
}

int Listbox::columnCount() const
{
    return d->columns;
}

void Listbox::setHeadings(std::string const& tabSeparated)
{
    d->headings.clear();
    std::size_t start = 0;
    while (true) {
        std::size_t const tab = tabSeparated.find('\t', start);
        d->headings.push_back(tabSeparated.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (d->model && d->columns > 0)
        emit d->model->headerDataChanged(Qt::Horizontal, 0, d->columns - 1);
}

void Listbox::setColumnWidths(std::string const& text)
{
    d->widthsText = text;
    std::fill(d->widths.begin(), d->widths.end(), ColumnWidth{});
    std::size_t start = 0;
    for (int column = 0; column < d->columns; ++column) {
        std::size_t const comma = text.find(',', start);
        d->widths[column] = parseWidth(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    d->layoutColumns();
}

std::string Listbox::columnWidths() const
{
    return d->widthsText;
}

void Listbox::setColumnsResizable(bool resizable)
{
    if (d->view)
        d->view->horizontalHeader()->setSectionResizeMode(resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    d->layoutColumns();
}

void Listbox::setColumnAlignment(int column, Align align)
{
    if (column < 0 || column >= d->columns)
        return;
    d->alignments[column] = align;
    d->scheduleUpdate();
}

Align Listbox::columnAlignment(int column) const
{
    return column >= 0 && column < d->columns ? d->alignments[column] : Align::Default;
}

void Listbox::setColumnSortDirection(int, int) {}

void Listbox::setDragReorder(bool on)
{
    d->dragReorder = on;
    if (!d->view)
        return;
    d->view->setDragEnabled(on);
    d->view->setAcceptDrops(on);
    d->view->viewport()->setAcceptDrops(on);
    // Not InternalMove: that mode asks the drag manager for the drag's source, which leaves
    // out drops the list did not start through Qt. The model accepts its own rows only.
    d->view->setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void Listbox::setGridLines(bool on)
{
    if (d->view)
        d->view->setShowGrid(on);
}

void Listbox::setTextFont(std::string const& family)
{
    d->fontFamily = family;
    d->applyFont();
}

std::string Listbox::textFont() const
{
    return d->fontFamily;
}

void Listbox::setTextSize(float points)
{
    d->textSize = std::isfinite(points) ? std::clamp(points, 0.0f, 1000.0f) : 0.0f;
    d->applyFont();
}

float Listbox::textSize() const
{
    return d->textSize;
}

void Listbox::setDefaultRowHeight(int pixels)
{
    d->rowHeight = pixels > 0 ? std::min(pixels, 10000) : -1;
    d->applyFont();
}

int Listbox::defaultRowHeight() const
{
    return d->rowHeight;
}

int Listbox::listCount() const
{
    return d->rowCount();
}

int Listbox::listIndex() const
{
    return d->selectedRow();
}

void Listbox::setListIndex(int row)
{
    d->commitBeforeChange(-1);
    Q_ASSERT(row >= -1 && row < d->rowCount());
    d->showPendingRows();
    if (!d->view)
        return;
    QItemSelectionModel* selection = d->view->selectionModel();
    if (!d->validRow(row)) {
        selection->clear();
        return;
    }
    QModelIndex const index = d->model->index(row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->view->scrollTo(index);
}

int Listbox::selCount() const
{
    return d->selectedRow() >= 0 ? 1 : 0;
}

bool Listbox::selected(int row) const
{
    return row >= 0 && row == d->selectedRow();
}

void Listbox::addRow()
{
    d->texts.resize(d->texts.size() + static_cast<std::size_t>(d->columns));
    d->flags.resize(d->flags.size() + static_cast<std::size_t>(d->columns), 0);
    d->tags.emplace_back();
    d->lastIndex = d->rowCount() - 1;
    // The view learns about appended rows in one step, later (a reader appends every row).
    d->scheduleUpdate();
}

int Listbox::lastIndex() const
{
    return d->lastIndex;
}

void Listbox::insertRow(int row)
{
    d->commitBeforeChange(-1);
    Q_ASSERT(row >= 0 && row <= d->rowCount());
    if (row < 0 || row > d->rowCount())
        return;
    d->showPendingRows();
    d->beginStructuralChange();
    if (d->view)
        d->model->insertRowAt(row);
    else
        d->insertStorage(row);
    d->lastIndex = row;
    d->endStructuralChange();
}

void Listbox::removeRow(int row)
{
    Q_ASSERT(d->validRow(row));
    if (!d->validRow(row))
        return;
    d->commitBeforeChange(row);
    if (!d->validRow(row))
        return;
    d->showPendingRows();
    d->beginStructuralChange();
    if (d->view)
        d->model->removeRowAt(row);
    else
        d->eraseStorage(row);
    if (d->lastIndex == row)
        d->lastIndex = -1;
    else if (d->lastIndex > row)
        --d->lastIndex;
    d->endStructuralChange();
}

void Listbox::deleteAllRows()
{
    d->cancelEdit();
    auto clear = [this] {
        d->texts.clear();
        d->flags.clear();
        d->tags.clear();
    };
    d->beginStructuralChange();
    if (d->view)
        d->model->reset(clear);
    else
        clear();
    d->lastIndex = -1;
    d->endStructuralChange();
}

Listbox::Tag const& Listbox::rowTag(int row) const
{
    static Tag const none;
    Q_ASSERT(d->validRow(row));
    return d->validRow(row) ? d->tags[row] : none;
}

void Listbox::setRowTag(int row, Tag tag)
{
    d->commitBeforeChange(-1);
    Q_ASSERT(d->validRow(row));
    if (d->validRow(row))
        d->tags[row] = std::move(tag);
}

std::string Listbox::cell(int row, int column) const
{
    Q_ASSERT(d->validCell(row, column));
    return d->validCell(row, column) ? d->texts[d->at(row, column)] : std::string();
}

void Listbox::setCell(int row, int column, std::string const& text)
{
    Q_ASSERT(d->validCell(row, column));
    if (!d->validCell(row, column))
        return;
    // Redisplaying every row mostly writes what is already there.
    std::string& cell = d->texts[d->at(row, column)];
    if (cell == text)
        return;
    cell = text;
    d->scheduleUpdate();
}

bool Listbox::cellBold(int row, int column) const
{
    Q_ASSERT(d->validCell(row, column));
    return d->validCell(row, column) && (d->flags[d->at(row, column)] & kBold);
}

void Listbox::setCellBold(int row, int column, bool bold)
{
    Q_ASSERT(d->validCell(row, column));
    if (!d->validCell(row, column))
        return;
    std::uint8_t& flags = d->flags[d->at(row, column)];
    std::uint8_t const changed = bold ? (flags | kBold) : (flags & ~kBold);
    if (changed == flags)
        return;
    flags = changed;
    d->scheduleUpdate();
}

Listbox::CellType Listbox::cellType(int row, int column) const
{
    Q_ASSERT(d->validCell(row, column));
    return d->validCell(row, column) && (d->flags[d->at(row, column)] & kEditable) ? CellType::Editable
                                                                                   : CellType::Default;
}

void Listbox::setCellType(int row, int column, CellType type)
{
    Q_ASSERT(d->validCell(row, column));
    if (!d->validCell(row, column))
        return;
    std::uint8_t& flags = d->flags[d->at(row, column)];
    flags = type == CellType::Editable ? (flags | kEditable) : (flags & ~kEditable);
}

void Listbox::editCell(int row, int column)
{
    if (!d->validCell(row, column))
        return;
    if (d->editor) {
        if (d->editIndex.row() == row && d->editIndex.column() == column) {
            d->editor->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Moving on commits the cell being left, as if the person had pressed Return.
        d->commitEdit();
        if (d->editor || !d->validCell(row, column))
            return; // The cell-action hook opened an editor itself, or took the cell away.
    }
    d->openEditor(row, column);
}

bool Listbox::isEditing() const
{
    return d->editor != nullptr;
}

} // namespace fw
