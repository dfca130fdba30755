#include "document/RollUp.h"
#include "document/Task.h"
#include "document/TimeText.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <set>

namespace {

HourSums AmountsOf(Task const& task) { return { task.HoursEstimated, task.HoursCompleted, task.HoursRemaining }; }

bool SameBits(HourSums const& a, HourSums const& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The running totals after one more task, added as the full pass adds it.
HourSums Plus(HourSums sums, HourSums const& amounts)
{
    sums.estimated = SumOfHours(sums.estimated, amounts.estimated);
    sums.completed = SumOfHours(sums.completed, amounts.completed);
    sums.remaining = SumOfHours(sums.remaining, amounts.remaining);
    return sums;
}

// Whole steps of 2^-16 up to 2^16: at most 2^21 of them sum to a multiple of 2^-16 below 2^37,
// which a double holds exactly, so every partial sum of the fold is exact.
bool AddsExactly(double amount)
{
    constexpr double Steps = 65536;
    return std::fabs(amount) <= Steps && amount * Steps == std::trunc(amount * Steps);
}

bool AddsExactly(HourSums const& amounts)
{
    return AddsExactly(amounts.estimated) && AddsExactly(amounts.completed) && AddsExactly(amounts.remaining);
}

} // namespace

bool RollUp::visit(Task& task)
{
    int const depth = effectiveDepth(task.Depth);
    // The rows waiting deeper than this task stand under it: it is the nearest row above
    // them that is less deep.
    std::size_t first = m_waiting.size();
    while (first > 0 && m_waiting[first - 1].depth > depth)
        --first;
    bool const parent = first < m_waiting.size();
    if (parent) {
        HourSums sums {};
        for (std::size_t i = first; i < m_waiting.size(); ++i)
            sums = Plus(sums, m_waiting[i].amounts);
        m_waiting.resize(first);
        task.HoursEstimated = sums.estimated;
        task.HoursCompleted = sums.completed;
        task.HoursRemaining = sums.remaining;
    }
    // Added to nothing first, as every sum starts: a row waiting on its own then adds to its
    // parent's sums as a run's sum does.
    HourSums const amounts = Plus({}, AmountsOf(task));
    // Nothing is less deep than depth 0: rows waiting just above it, or at the bottom, go to
    // their parent with none of the rows below them, so a run of them at one depth is one sum.
    std::size_t const count = m_waiting.size();
    bool const onItsOwn = count < 2 || m_waiting[count - 2].depth == 0;
    if (count > 0 && m_waiting.back().depth == depth && onItsOwn)
        m_waiting.back().amounts = Plus(m_waiting.back().amounts, amounts);
    else
        m_waiting.push_back({ depth, amounts });
    return parent;
}

void OutlineRollUp::counted(HourSums const& amounts)
{
    if (!AddsExactly(amounts)) {
        ++m_inexact;
        return;
    }
    m_exactSum.estimated += amounts.estimated;
    m_exactSum.completed += amounts.completed;
    m_exactSum.remaining += amounts.remaining;
}

void OutlineRollUp::uncounted(HourSums const& amounts)
{
    if (!AddsExactly(amounts)) {
        --m_inexact;
        return;
    }
    m_exactSum.estimated -= amounts.estimated;
    m_exactSum.completed -= amounts.completed;
    m_exactSum.remaining -= amounts.remaining;
}

void OutlineRollUp::setAmounts(CountedRow& entry, HourSums const& amounts)
{
    uncounted(entry.amounts);
    entry.amounts = amounts;
    counted(amounts);
}

void OutlineRollUp::startFullPass()
{
    m_changes.clear();
    m_counted.clear();
    m_exactSum = {};
    m_inexact = 0;
    m_staleTop = -1;
    m_building = {};
    m_valid = false;
}

void OutlineRollUp::fullPassVisited(int row, Task const& task, bool parent)
{
    if (parent)
        return;
    m_building = Plus(m_building, AmountsOf(task));
    m_counted.push_back({ row, AmountsOf(task), m_building });
    counted(AmountsOf(task));
}

void OutlineRollUp::finishFullPass()
{
    std::reverse(m_counted.begin(), m_counted.end());
    m_valid = true;
}

void OutlineRollUp::invalidate()
{
    m_valid = false;
    m_changes.clear();
}

void OutlineRollUp::shiftRows(int from, int by)
{
    for (auto entry = m_counted.begin() + static_cast<std::ptrdiff_t>(entryAt(from)); entry != m_counted.end(); ++entry)
        entry->row += by;
    for (Change& change : m_changes)
        if (change.row >= from)
            change.row += by;
}

std::size_t OutlineRollUp::entryAt(int row) const
{
    auto const found = std::lower_bound(m_counted.begin(), m_counted.end(), row,
        [](CountedRow const& entry, int value) { return entry.row < value; });
    return static_cast<std::size_t>(found - m_counted.begin());
}

void OutlineRollUp::markStale(long long index)
{
    m_staleTop = std::max(m_staleTop, std::min(index, static_cast<long long>(m_counted.size()) - 1));
}

void OutlineRollUp::insertEntry(std::size_t index, int row, HourSums const& amounts)
{
    if (m_staleTop >= static_cast<long long>(index))
        ++m_staleTop;
    m_counted.insert(m_counted.begin() + static_cast<std::ptrdiff_t>(index), { row, amounts, {} });
    counted(amounts);
    markStale(static_cast<long long>(index));
}

void OutlineRollUp::eraseEntry(std::size_t index)
{
    uncounted(m_counted[index].amounts);
    m_counted.erase(m_counted.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_staleTop > static_cast<long long>(index))
        --m_staleTop;
    m_staleTop = std::min(m_staleTop, static_cast<long long>(m_counted.size()) - 1);
    markStale(static_cast<long long>(index) - 1);
}

void OutlineRollUp::recount(int row, bool parent, HourSums const& amounts)
{
    std::size_t const index = entryAt(row);
    bool const present = index < m_counted.size() && m_counted[index].row == row;
    if (parent) {
        if (present)
            eraseEntry(index);
    } else if (!present) {
        insertEntry(index, row, amounts);
    } else if (!SameBits(m_counted[index].amounts, amounts)) {
        setAmounts(m_counted[index], amounts);
        markStale(static_cast<long long>(index));
    }
}

void OutlineRollUp::rowInserted(int row)
{
    if (!m_valid)
        return;
    shiftRows(row, 1);
    m_changes.push_back({ row, -1 });
}

void OutlineRollUp::rowRemoved(int row, int depth)
{
    if (!m_valid)
        return;
    std::size_t const index = entryAt(row);
    if (index < m_counted.size() && m_counted[index].row == row)
        eraseEntry(index);
    shiftRows(row + 1, -1);
    m_changes.push_back({ row, RollUp::effectiveDepth(depth) });
}

void OutlineRollUp::depthChanged(int row, int oldDepth)
{
    if (m_valid)
        m_changes.push_back({ row, RollUp::effectiveDepth(oldDepth) });
}

void OutlineRollUp::amountsChanged(int row)
{
    if (m_valid)
        m_changes.push_back({ row, -1 });
}

void OutlineRollUp::rowsSwapped(int upperRow)
{
    if (m_valid)
        m_changes.push_back({ upperRow + 1, -1 });
}

// A row's amounts go to the nearest row above it that is less deep, so a change between two
// rows can only move rows to or from: the rows either side of it, where they are parents; the
// rows that the rows either side, or a task that stood there before, stand under; and, for
// each row further down that nothing shallower keeps from the change, the row above the
// change that it stands under now or stood under before. A parent whose sums then differ
// passes the change on to the row it stands under.
std::vector<int> OutlineRollUp::rollUp(OutlineRows const& rows)
{
    int const count = rows.count();
    auto depthOf = [&](int row) -> long long { return RollUp::effectiveDepth(rows.task(row).Depth); };
    auto isParent = [&](int row) { return row + 1 < count && depthOf(row + 1) > depthOf(row); };

    std::set<int, std::greater<>> parents; // Bottom-up, so a parent's rows are final first.
    std::vector<int> shown;
    std::vector<long long> levels; // Depths of rows whose parent above the change may differ.
    for (Change const& change : m_changes) {
        levels.clear();
        long long shallowest = LLONG_MAX; // The least depth at the change, before or after it.
        if (change.formerDepth >= 0) {
            levels.push_back(change.formerDepth);
            shallowest = change.formerDepth;
        }
        for (int row = change.row - 1; row <= change.row; ++row) {
            if (row < 0 || row >= count)
                continue;
            shown.push_back(row);
            if (isParent(row))
                parents.insert(row);
            levels.push_back(depthOf(row));
            shallowest = std::min(shallowest, depthOf(row));
        }
        // A row further down reaches the change when every row between is at least as deep
        // as it, and only one deeper than something at the change can have gone to or come
        // from a row there. Each such row that is shallower than the ones before adds a
        // level; none can follow the level just below the shallowest depth at the change.
        long long lowest = LLONG_MAX;
        for (int row = change.row + 1; row < count && lowest - 1 > shallowest; ++row) {
            long long const d = depthOf(row);
            if (d <= shallowest)
                break;
            if (d < lowest) {
                levels.push_back(d);
                lowest = d;
            }
        }
        // One walk up finds the row each level stands under, the deepest level first. Rows at
        // depth 0 stand under none, so the walk never goes looking for one.
        std::sort(levels.begin(), levels.end(), std::greater<>());
        int row = std::min(change.row, count) - 2;
        for (long long const level : levels) {
            if (level <= 0)
                break;
            while (row >= 0 && depthOf(row) >= level)
                --row;
            if (row < 0)
                break;
            parents.insert(row);
        }
    }
    m_changes.clear();

    std::vector<int> children;
    while (!parents.empty()) {
        int const parent = *parents.begin();
        parents.erase(parents.begin());
        if (!isParent(parent))
            continue;
        long long const depth = depthOf(parent);
        // The rows it stands above: those that no row between them and it is shallower than.
        children.clear();
        long long lowest = LLONG_MAX;
        for (int row = parent + 1; row < count; ++row) {
            long long const d = depthOf(row);
            if (d <= depth)
                break;
            if (d <= lowest) {
                children.push_back(row);
                lowest = d;
            }
        }
        HourSums sums {};
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            sums = Plus(sums, AmountsOf(rows.task(*child)));
        Task& task = rows.task(parent);
        shown.push_back(parent);
        if (SameBits(sums, AmountsOf(task)))
            continue;
        task.HoursEstimated = sums.estimated;
        task.HoursCompleted = sums.completed;
        task.HoursRemaining = sums.remaining;
        for (int row = depth > 0 ? parent - 1 : -1; row >= 0; --row) {
            if (depthOf(row) < depth) {
                parents.insert(row);
                break;
            }
        }
    }

    // Whether a row is counted in the totals changes only where it is shown again: around a
    // change, where its follower may be another, and at a parent whose sums were recomputed.
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    for (int row : shown)
        recount(row, isParent(row), AmountsOf(rows.task(row)));
    return shown;
}

HourTotals OutlineRollUp::totals()
{
    HourTotals totals;
    if (m_counted.empty())
        return totals;
    // The fold's totals stay out of date until they are needed.
    if (m_inexact == 0 && m_counted.size() <= ExactTerms) {
        totals.add(m_exactSum.estimated, m_exactSum.completed, m_exactSum.remaining);
        return totals;
    }
    if (m_staleTop >= 0) {
        auto const top = static_cast<std::size_t>(m_staleTop);
        // Carried in registers: an edit low in a long outline refolds every row above it.
        HourSums running = top + 1 < m_counted.size() ? m_counted[top + 1].fromBottom : HourSums {};
        for (std::size_t i = top + 1; i-- > 0;) {
            running = Plus(running, m_counted[i].amounts);
            m_counted[i].fromBottom = running;
        }
    }
    m_staleTop = -1;
    HourSums const& all = m_counted.front().fromBottom;
    totals.add(all.estimated, all.completed, all.remaining);
    return totals;
}
