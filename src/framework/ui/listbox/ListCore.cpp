#include "framework/ui/listbox/ListCore.h"
#include "framework/ui/QtText.h"
#include "framework/ui/listbox/ListModel.h"
#include "framework/ui/listbox/ListView.h"
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace fw::listbox {

namespace {

std::string trimmed(std::string_view text)
{
    auto const first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto const last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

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

void ListCore::insertStorage(int row)
{
    ++rowsVersion;
    texts.insert(at(row, 0), static_cast<std::size_t>(columns));
    flags.insert(flags.begin() + static_cast<std::ptrdiff_t>(at(row, 0)), static_cast<std::size_t>(columns), std::uint8_t(0));
    tags.insert(tags.begin() + row, Listbox::Tag());
}

void ListCore::freeRowsAside()
{
    // Rows taken out before are freed first, so that no more than one list's worth waits;
    // they have nearly always been freed by the time the list is emptied again.
    freeing = std::jthread();
    try {
        freeing = std::jthread([texts = std::move(texts), tags = std::move(tags)]() mutable {
            tags = {};
            texts = {};
        });
    } catch (std::system_error const&) {
        // No thread to be had: the rows went with the task that could not start.
    }
}

void ListCore::eraseStorage(int row)
{
    ++rowsVersion;
    auto const first = static_cast<std::ptrdiff_t>(at(row, 0));
    texts.erase(at(row, 0), static_cast<std::size_t>(columns));
    flags.erase(flags.begin() + first, flags.begin() + first + columns);
    tags.erase(tags.begin() + row);
}

// Moves one row so that it ends up at index to (counted after the move).
void ListCore::moveStorage(int from, int to)
{
    if (from == to)
        return;
    ++rowsVersion;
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
    rotate(texts.cells(), static_cast<std::size_t>(columns));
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
    if (!view) {
        texts.compactIfWasteful();
        return;
    }
    if (updateQueued)
        return;
    updateQueued = true;
    QMetaObject::invokeMethod(
        view,
        [this] {
            updateQueued = false;
            // Back in the event loop nothing holds a view of a cell's text.
            texts.compactIfWasteful();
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

bool ListCore::cellClick(int row, int column, int x, int y)
{
    return !quiet && q.onCellClick && q.onCellClick(row, column, x, y);
}

void ListCore::moveRowByPerson(int from, int to)
{
    showPendingRows();
    if (!model || !validRow(from) || to < 0 || to > rowCount() || to == from || to == from + 1)
        return;
    model->moveRows({}, from, 1, {}, to);
}

} // namespace fw::listbox
