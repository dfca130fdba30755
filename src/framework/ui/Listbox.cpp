/*
 * Keeps a list's cells in an Impl that is a ListCore. Texts and flags sit in flat row-major arrays
 * of columns cells per row, and each row has one tag. A ListView and a ListModel show that
 * storage. Changes to shape, such as the column count, inserts, removals and clearing, run between
 * beginStructuralChange and endStructuralChange, and go through the model when a view exists so
 * that the view is told. Appends and cell writes change only the storage and schedule an update
 * for later. rowsVersion counts changes to rows and tags. rewriteRows spreads its writes over
 * threads, each thread with a text room of its own.
 */
#include "framework/ui/Listbox.h"
#include "framework/files/Workers.h"
#include "framework/ui/QtText.h"
#include "framework/ui/listbox/ListCore.h"
#include "framework/ui/listbox/ListModel.h"
#include "framework/ui/listbox/ListView.h"
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <new>
#include <thread>
#include <vector>

namespace fw {

using namespace listbox;

namespace {

// Caps the threads inParallel starts and also sizes the per-part slots in rewriteRows, which are
// indexed by part, so the two must agree.
constexpr unsigned MostThreads = 8;

// Runs work(first, end, part) over ranges of the rows [0, rows), at most MostThreads of them,
// on several threads at once when the rows are many, and returns when every range is done.
// The ranges are in row order; the first runs on the calling thread. When work throws on any
// thread, the first failure is thrown here once every range has ended.
template <class Work>
void inParallel(int rows, Work const& work)
{
    // Below this many rows per thread the work is done before threads would have started.
    constexpr int RowsPerThread = 8192;
    // hardware_concurrency may report 0, so the result is clamped to between 1 and MostThreads.
    int const most = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, MostThreads));
    // For example, 30000 rows give 3 threads and 5000 rows give 1, so all of the work then runs on
    // the caller.
    int const threads = std::clamp(rows / RowsPerThread, 1, most);
    auto range = [&](int part) {
        // The bounds are worked out as rows*part/threads in 64 bits so the product cannot
        // overflow. With 30000 rows and 3 threads the ranges are [0,10000), [10000,20000) and
        // [20000,30000). Each range ends where the next begins, so every row falls in exactly one
        // range.
        work(static_cast<int>(static_cast<long long>(rows) * part / threads),
             static_cast<int>(static_cast<long long>(rows) * (part + 1) / threads), part);
    };
    Workers helpers;
    for (int part = 1; part < threads; ++part)
        helpers.run([&range, part] { range(part); });
    // Part 0 runs here while the helpers run the other parts; wait() then gathers them.
    range(0);
    helpers.wait();
}

} // namespace

// Listbox's private state is ListCore itself. Impl adds only ListCore's constructors, so Listbox
// can name a type of its own.
struct Listbox::Impl : ListCore {
    using ListCore::ListCore;
};

Listbox::Listbox() : Listbox(std::make_unique<Impl>(*this)) {}

// The Impl is made in the delegating constructor before this one runs, so the ListView can be
// handed the Impl while the Control base is still being built, before d is set.
Listbox::Listbox(std::unique_ptr<Impl> impl) : Control(new ListView(*impl)), d(std::move(impl))
{
    auto* view = static_cast<ListView*>(widget());
    d->view = view;
    d->model = new ListModel(*d, view);
    auto* header = new ListHeader(view);
    view->setHorizontalHeader(header);
    view->setModel(d->model);
    view->setItemDelegate(new ListDelegate(*d, view));

    // Selection is a single whole row, and the view's own editing triggers are off; cells are
    // edited through editCell. Drag and drop stays off until setDragReorder turns it on.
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
    // Rows keep a fixed height, and a minimum of 1 stops the header from raising small row
    // heights.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(kMinColumnWidth);
    // Columns start out fixed; setColumnsResizable switches them to Interactive.
    header->setSectionResizeMode(QHeaderView::Fixed);
    // A double click on a section edge would size the column to its contents behind the
    // back of the width text.
    QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, view, nullptr);

    Impl* core = d.get();
    // quiet silences the hook, for example while the destructor runs.
    QObject::connect(header, &QHeaderView::sectionClicked, view, [core](int column) {
        if (!core->quiet && core->q.onHeaderPressed)
            core->q.onHeaderPressed(column); // Headings never sort, whatever the answer.
    });
    QObject::connect(header, &QHeaderView::sectionResized, view, [core, header](int column, int oldSize, int newSize) {
        // Only resizes made while the header is pressed, and not during layoutColumns, reach
        // userResizedColumn, so the program's own width changes are not taken for the user's.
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
    // An open editor is cancelled here rather than committed before the view goes.
    d->cancelEdit();
    delete d->view.data();
}

void Listbox::setColumnCount(int count)
{
    // Clamped to 1..kMaxColumns, so 0 gives one column. A count that is already in place returns
    // at once.
    count = std::clamp(count, 1, kMaxColumns);
    if (count == d->columns)
        return;
    d->cancelEdit();
    // A model reset clears the view's selection, so the selected row is remembered here and
    // selected again afterwards.
    int const selected = d->selectedRow();
    auto relayout = [this, count] {
        int const rows = d->rowCount();
        // Builds a new row-major grid of count columns, with cell (row, column) at
        // row*count+column. Columns past the old count start empty, and columns past the new count
        // are dropped. With count 2, for example, row 1 column 1 lands at 3.
        std::vector<std::string_view> texts(static_cast<std::size_t>(rows) * static_cast<std::size_t>(count));
        std::vector<std::uint8_t> flags(texts.size(), 0);
        int const kept = std::min(count, d->columns);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < kept; ++column) {
                std::size_t const to = static_cast<std::size_t>(row) * static_cast<std::size_t>(count) + static_cast<std::size_t>(column);
                // Only string_view entries move; the texts they point at stay in the store.
                texts[to] = d->texts[d->at(row, column)];
                flags[to] = d->flags[d->at(row, column)];
            }
        }
        d->texts.cells() = std::move(texts);
        d->flags = std::move(flags);
        d->columns = count;
        // Alignments and widths grow with defaults or shrink to match.
        d->alignments.resize(static_cast<std::size_t>(count), Align::Left);
        d->widths.resize(static_cast<std::size_t>(count), ColumnWidth{});
    };
    d->beginStructuralChange();
    // With a view, the storage changes inside the model's reset, so the view sees only the shape
    // before and the shape after.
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
    // Every tab starts a new heading, so "a\t\tb" gives three headings with an empty middle one
    // and "" gives one empty heading. The number of headings is not matched to the number of
    // columns.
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
    // The text is kept as given for columnWidths(). Each column takes its width from its
    // comma-separated part in order, so "100,50" with three columns parses "100" and "50" and
    // leaves the third at its default.
    d->widthsText = text;
    // All widths are reset first, because the loop stops at the last part and leaves later columns
    // untouched.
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
    // NaN and infinities become 0; other values are clamped to 0..1000.
    d->textSize = std::isfinite(points) ? std::clamp(points, 0.0f, 1000.0f) : 0.0f;
    d->applyFont();
}

float Listbox::textSize() const
{
    return d->textSize;
}

void Listbox::setDefaultRowHeight(int pixels)
{
    // Zero or negative values become -1; larger values are capped at 10000.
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
    // -1 clears the selection. When asserts are off, a row that validRow rejects also just clears
    // it.
    Q_ASSERT(row >= -1 && row < d->rowCount());
    // Rows appended by addRow and addRows reach the view later; they are shown first so the index
    // below exists in the model.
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
    // Single-row selection mode leaves only 0 or 1.
    return d->selectedRow() >= 0 ? 1 : 0;
}

bool Listbox::selected(int row) const
{
    return row >= 0 && row == d->selectedRow();
}

void Listbox::addRow()
{
    // Appends one row of empty cells to storage only, without telling the model, so appending many
    // rows costs little; lastIndex then names the new row.
    d->texts.resize(d->texts.size() + static_cast<std::size_t>(d->columns));
    d->flags.resize(d->flags.size() + static_cast<std::size_t>(d->columns), 0);
    d->tags.emplace_back();
    ++d->rowsVersion;
    d->lastIndex = d->rowCount() - 1;
    // The view learns about appended rows in one step, later (a reader appends every row).
    d->scheduleUpdate();
}

void Listbox::addRows(std::vector<Tag>&& tags)
{
    if (tags.empty())
        return;
    std::size_t const cells = tags.size() * static_cast<std::size_t>(d->columns);
    d->texts.resize(d->texts.size() + cells);
    d->flags.resize(d->flags.size() + cells, 0);
    // Into an empty list the vector is moved in whole; otherwise its tags are moved onto the end.
    // Each tag adds one row of empty cells.
    if (d->tags.empty())
        d->tags = std::move(tags);
    else
        d->tags.insert(d->tags.end(), std::make_move_iterator(tags.begin()), std::make_move_iterator(tags.end()));
    ++d->rowsVersion;
    d->lastIndex = d->rowCount() - 1;
    d->scheduleUpdate();
}

int Listbox::lastIndex() const
{
    return d->lastIndex;
}

void Listbox::insertRow(int row)
{
    d->commitBeforeChange(-1);
    // row may equal rowCount, which appends. When asserts are off, the check below returns for any
    // other bad row.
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
    // This step may change the rows, so the row is checked again before it is removed.
    d->commitBeforeChange(row);
    if (!d->validRow(row))
        return;
    d->showPendingRows();
    d->beginStructuralChange();
    if (d->view)
        d->model->removeRowAt(row);
    else
        d->eraseStorage(row);
    // lastIndex follows the removal. With lastIndex 5, removing row 2 gives 4, and removing row 5
    // gives -1.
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
        // Freeing the cells and tags of a long list costs more than everything else here,
        // and nothing waits for it: a thread of its own frees them.
        constexpr int RowsFreedAside = 8192;
        // Lists of 8192 rows or more hand their storage to freeRowsAside before the arrays are
        // cleared.
        if (d->rowCount() >= RowsFreedAside)
            d->freeRowsAside();
        d->texts.clear();
        d->flags.clear();
        d->tags.clear();
        ++d->rowsVersion;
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
    // Returned for a bad row when asserts are off, so callers always get a reference.
    static Tag const none;
    Q_ASSERT(d->validRow(row));
    return d->validRow(row) ? d->tags[row] : none;
}

void Listbox::setRowTag(int row, Tag tag)
{
    d->commitBeforeChange(-1);
    Q_ASSERT(d->validRow(row));
    if (d->validRow(row)) {
        d->tags[row] = std::move(tag);
        // Tags count toward rowsVersion even though changing one redraws nothing.
        ++d->rowsVersion;
    }
}

unsigned long long Listbox::rowsVersion() const
{
    return d->rowsVersion;
}

std::string Listbox::cell(int row, int column) const
{
    Q_ASSERT(d->validCell(row, column));
    return d->validCell(row, column) ? std::string(d->texts[d->at(row, column)]) : std::string();
}

void Listbox::setCell(int row, int column, std::string const& text)
{
    Q_ASSERT(d->validCell(row, column));
    // Goes through rewriteRow, so an update is scheduled only if the text really changed.
    if (d->validCell(row, column))
        rewriteRow(row, [&](RowCells& cells) { cells.setCell(column, text); });
}

bool Listbox::cellBold(int row, int column) const
{
    Q_ASSERT(d->validCell(row, column));
    return d->validCell(row, column) && (d->flags[d->at(row, column)] & kBold);
}

void Listbox::setCellBold(int row, int column, bool bold)
{
    Q_ASSERT(d->validCell(row, column));
    if (d->validCell(row, column))
        rewriteRow(row, [&](RowCells& cells) { cells.setCellBold(column, bold); });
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
    if (d->validCell(row, column))
        rewriteRow(row, [&](RowCells& cells) { cells.setCellType(column, type); });
}

std::string_view Listbox::RowCells::cell(int column) const
{
    Q_ASSERT(m_core.validCell(m_row, column));
    return m_core.texts[m_core.at(m_row, column)];
}

void Listbox::RowCells::setCell(int column, std::string_view text)
{
    Q_ASSERT(m_core.validCell(m_row, column));
    std::size_t const cell = m_core.at(m_row, column);
    // Redisplaying every row mostly writes what is already there.
    if (m_core.texts[cell] == text)
        return;
    // Inside rewriteRows each thread stores its texts in its own room; elsewhere the store's own
    // space is used.
    if (m_room)
        m_core.texts.set(cell, text, *m_room);
    else
        m_core.texts.set(cell, text);
    m_changed = true;
}

void Listbox::RowCells::setCellBold(int column, bool bold)
{
    Q_ASSERT(m_core.validCell(m_row, column));
    std::uint8_t& flags = m_core.flags[m_core.at(m_row, column)];
    std::uint8_t const changed = bold ? (flags | kBold) : (flags & ~kBold);
    if (changed == flags)
        return;
    flags = changed;
    m_changed = true;
}

void Listbox::RowCells::setCellType(int column, CellType type)
{
    Q_ASSERT(m_core.validCell(m_row, column));
    std::uint8_t& flags = m_core.flags[m_core.at(m_row, column)];
    flags = type == CellType::Editable ? (flags | kEditable) : (flags & ~kEditable);
}

// Hands write a RowCells for the row and schedules one update only when a text or bold flag
// actually changed.
void Listbox::rewriteRow(int row, std::function<void(RowCells&)> const& write)
{
    Q_ASSERT(d->validRow(row));
    if (!d->validRow(row))
        return;
    RowCells cells(*d, row);
    write(cells);
    if (cells.m_changed)
        d->scheduleUpdate();
}

void Listbox::rewriteRows(std::function<void(RowCells&)> const& write)
{
    // Each range's own flag, written once: a shared one would be written by all threads at once.
    std::vector<char> changed(MostThreads, 0);
    // One room per part; parts run from 0 to at most MostThreads-1, matching the cap in
    // inParallel.
    std::vector<TextRoom> rooms(MostThreads);
    // The cells written so far point into the rooms, also when a write failed.
    auto keepTheRooms = [&] {
        for (TextRoom& room : rooms) {
            try {
                // adopt takes each room's texts into the store, so the cells that point into them
                // stay valid.
                d->texts.adopt(std::move(room));
            } catch (std::bad_alloc const&) {
                room.leak(); // Better than freeing texts that cells still show.
            }
        }
        if (std::find(changed.begin(), changed.end(), 1) != changed.end())
            d->scheduleUpdate();
    };
    try {
        // write is called from several threads at once, each with its own rows, so it must touch
        // nothing shared except its own row's cells.
        inParallel(d->rowCount(), [&](int first, int end, int part) {
            // Each thread writes texts into room of its own, kept apart from the others' until
            // it is done: rooms side by side would share cache lines that every write updates.
            TextRoom room;
            bool any = false;
            auto keep = [&] {
                rooms[static_cast<std::size_t>(part)] = std::move(room);
                changed[static_cast<std::size_t>(part)] = any;
            };
            try {
                for (int row = first; row < end; ++row) {
                    RowCells cells(*d, row, &room);
                    write(cells);
                    any = any || cells.m_changed;
                }
            } catch (...) {
                any = true; // The failed write may have changed its row part way.
                keep();
                throw;
            }
            keep();
        });
    } catch (...) {
        keepTheRooms();
        throw;
    }
    keepTheRooms();
}

void Listbox::editCell(int row, int column)
{
    if (!d->validCell(row, column))
        return;
    if (d->editor) {
        // Asking again for the cell already open only gives the editor focus back.
        if (d->editIndex.row() == row && d->editIndex.column() == column) {
            d->editor->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Moving on commits the cell being left, as if the person had pressed Return.
        d->commitEdit();
        if (d->editor || !d->validCell(row, column))
            return; // Refused, or the cell-action hook opened an editor itself or took the cell away.
    }
    d->openEditor(row, column);
}

bool Listbox::isEditing() const
{
    return d->editor != nullptr;
}

bool Listbox::commitEdit()
{
    // When the commit is refused the editor stays open, and focus returns to it so the text can be
    // corrected.
    if (d->commitEdit())
        return true;
    if (d->editor)
        d->editor->setFocus(Qt::OtherFocusReason);
    return false;
}

bool Listbox::holdsRefusedEdit() const
{
    // Returns false when nothing is being edited or no validator is set.
    if (!d->editor || !onCellValidate)
        return false;
    // A persistent index follows moved rows and becomes invalid when its cell is removed, which
    // the check below catches.
    QPersistentModelIndex const index = d->editIndex;
    if (!index.isValid() || !d->validCell(index.row(), index.column()))
        return false;
    // The validator sees the text as it would be committed, with editIndent in front of what the
    // editor holds.
    return !onCellValidate(index.row(), index.column(), toStd(d->editIndent + d->editor->text()));
}

void Listbox::copyEditorText()
{
    if (d->editor)
        d->editor->copy();
}

} // namespace fw
