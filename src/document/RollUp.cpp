#include "document/RollUp.h"
#include "document/Task.h"
#include "document/TimeText.h"
#include <algorithm>
#include <cstring>
#include <set>

bool RollUp::visit(Task& task)
{
    int const depth = effectiveDepth(task.Depth);
    // depth < m_previousDepth keeps depth + 1 within range.
    bool const parent = depth < m_previousDepth;
    if (parent) {
        HourSums const children = takeSumsAt(depth + 1);
        task.HoursEstimated = children.estimated;
        task.HoursCompleted = children.completed;
        task.HoursRemaining = children.remaining;
    }
    HourSums& level = sumsAt(depth);
    level.estimated = SumOfHours(level.estimated, task.HoursEstimated);
    level.completed = SumOfHours(level.completed, task.HoursCompleted);
    level.remaining = SumOfHours(level.remaining, task.HoursRemaining);
    m_previousDepth = depth;
    return parent;
}

HourSums& RollUp::sumsAt(int depth)
{
    if (depth < NearLevels)
        return m_near[static_cast<std::size_t>(depth)];
    return m_far[depth];
}

HourSums RollUp::takeSumsAt(int depth)
{
    if (depth < NearLevels) {
        HourSums taken = m_near[static_cast<std::size_t>(depth)];
        m_near[static_cast<std::size_t>(depth)] = {};
        return taken;
    }
    auto const found = m_far.find(depth);
    if (found == m_far.end())
        return {};
    HourSums taken = found->second;
    m_far.erase(found);
    return taken;
}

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

// A parent at depth p collects the rows at depth p + 1 below it, up to the next parent at
// depth p: rows deeper than the level just below wait there for that parent, also across
// shallower rows. A change can therefore only alter the sums of the parents that collect
// the rows around it, at the depths those rows had or have, and the ancestors of those.
std::vector<int> OutlineRollUp::rollUp(OutlineRows const& rows)
{
    int const count = rows.count();
    auto depthOf = [&](int row) -> long long { return RollUp::effectiveDepth(rows.task(row).Depth); };
    auto isParent = [&](int row) { return row + 1 < count && depthOf(row + 1) > depthOf(row); };
    // The parent that collects the amounts of a row at depth `level` standing below `from`.
    auto collectorAbove = [&](int from, long long level) {
        for (int row = std::min(from, count - 1); row >= 0; --row)
            if (depthOf(row) == level - 1 && isParent(row))
                return row;
        return -1;
    };

    std::set<int, std::greater<>> parents; // Bottom-up, so a parent's rows are final first.
    std::vector<int> shown;
    for (Change const& change : m_changes) {
        long long depths[4];
        int known = 0;
        for (int row = change.row - 1; row <= change.row + 1; ++row)
            if (row >= 0 && row < count)
                depths[known++] = depthOf(row);
        if (change.formerDepth >= 0)
            depths[known++] = change.formerDepth;
        for (int row = change.row - 1; row <= change.row; ++row) {
            if (row < 0 || row >= count)
                continue;
            shown.push_back(row);
            if (isParent(row))
                parents.insert(row);
        }
        // Each depth near the change: the rows at it go to a collector above, and a row at it
        // that is or was a parent takes or gave back the rows one level deeper.
        for (int i = 0; i < known; ++i) {
            bool deeperNear = false;
            for (int j = 0; j < known; ++j)
                deeperNear = deeperNear || depths[j] > depths[i];
            for (long long level = depths[i]; level <= depths[i] + (deeperNear ? 1 : 0); ++level) {
                if (level < 1)
                    continue;
                int const collector = collectorAbove(change.row - 2, level);
                if (collector >= 0)
                    parents.insert(collector);
            }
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
        children.clear();
        for (int row = parent + 1; row < count; ++row) {
            long long const d = depthOf(row);
            if (d == depth && isParent(row))
                break;
            if (d == depth + 1)
                children.push_back(row);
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
        if (depth >= 1) {
            int const collector = collectorAbove(parent - 1, depth);
            if (collector >= 0)
                parents.insert(collector);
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
