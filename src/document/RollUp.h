#pragma once
#include <cfloat>
#include <cmath>
#include <vector>

class Task;

// The three amounts of a task, as the roll-up carries them between outline levels.
struct HourSums {
    double estimated = 0;
    double completed = 0;
    double remaining = 0;
};

// Amounts are always finite: a sum beyond the largest double stays at the largest double, so
// what is shown and saved for it reads back as the same amount.
inline double SumOfHours(double a, double b)
{
    double const sum = a + b;
    return std::isinf(sum) ? std::copysign(DBL_MAX, sum) : sum;
}

// One pass of the hour roll-up. Feed it every task from the last row to the first. A task's
// amounts go to the row it stands under: the nearest row above it that is less deep, however
// many levels lie between them. A task that is shallower than the one visited before is
// therefore a parent, and its amounts become the sums of the rows it stands above, added up
// from the last of them to the first. A negative depth counts as depth 0.
class RollUp {
public:
    // Returns whether the task is a parent, whose amounts are now the sums of its subtasks.
    bool visit(Task& task);

    // Depths as the roll-up reads them; shared with the row display so that a row shown
    // as a parent is exactly a row whose amounts the roll-up replaces.
    static int effectiveDepth(int depth) { return depth < 0 ? 0 : depth; }

private:
    // The rows visited whose parent is still to come, the lowest first. Their depths never
    // fall from one to the next, so the task visited next stands above exactly the last ones
    // that are deeper than it, and adds them up one at a time in row order. Whether rows at
    // one depth go to the same parent as shallower rows below them is only known when that
    // parent comes, so each row waits on its own; only a run at the bottom, or just above
    // depth 0, where no parent can take what lies below it as well, waits as one sum. What
    // waits thus grows with the rows, never with their depths.
    struct Waiting {
        int depth;
        HourSums amounts;
    };
    std::vector<Waiting> m_waiting;
};

class HourTotals;

// The rows of an outline, top to bottom, as the incremental roll-up reads them.
class OutlineRows {
public:
    virtual int count() const = 0;
    virtual Task& task(int row) const = 0;

protected:
    ~OutlineRows() = default;
};

// Keeps an outline's parents' sums and its totals current between full passes, so that a
// command costs what it changes. Commands report what they did to the rows; rollUp then
// recomputes exactly the parents those changes can reach. It reads the rows only then, so it
// judges where each change's rows went from the rows as they end up: a roll-up may follow one
// change of which rows there are or how deep they stand (a move reported as its removal and
// its insertion) besides any changes of amounts, as every command makes. Every sum is folded in the order of
// the full pass (from the last row up), so the results are bit for bit the ones a full pass
// gives: floating-point addition is not associative, and no sum is ever patched by
// subtracting an old amount.
//
// The totals are those of the tasks that are not parents, at whatever depth: a parent's
// amounts are sums of amounts counted already, so leaving parents out counts each hour once.
class OutlineRollUp {
public:
    // A full pass rebuilds everything: start it, report each task from the last row to the
    // first once its amounts are final, with whether it is a parent, and finish it.
    void startFullPass();
    void fullPassVisited(int row, Task const& task, bool parent);
    void finishFullPass();
    bool valid() const { return m_valid; }
    void invalidate();

    // Changes to the rows, reported right after each one happens.
    void rowInserted(int row);
    void rowRemoved(int row, int depth);
    void depthChanged(int row, int oldDepth);
    void amountsChanged(int row);
    void rowsSwapped(int upperRow);

    // Recomputes the parents the changes since the last roll-up can affect and returns
    // the rows whose display may differ from what they show, in no particular order.
    std::vector<int> rollUp(OutlineRows const& rows);

    // The status line's totals as the rows stood at the last roll-up.
    HourTotals totals();

private:
    struct Change {
        int row; // The change lies between this row and the one above it.
        long long formerDepth; // -1 when no task left the row or changed its depth there.
    };
    // A task that is not a parent, with the amounts it adds to the totals.
    struct CountedRow {
        int row;
        HourSums amounts;
        HourSums fromBottom; // The totals of this and every later counted row.
    };

    // The counted amounts enter and leave the totals through these.
    void counted(HourSums const& amounts);
    void uncounted(HourSums const& amounts);
    void setAmounts(CountedRow& entry, HourSums const& amounts);

    void shiftRows(int from, int by);
    std::size_t entryAt(int row) const;
    void insertEntry(std::size_t index, int row, HourSums const& amounts);
    void eraseEntry(std::size_t index);
    // Brings the row's entry in line with whether it is a parent and what it holds.
    void recount(int row, bool parent, HourSums const& amounts);
    void markStale(long long index);

    std::vector<Change> m_changes;
    std::vector<CountedRow> m_counted; // By row, top to bottom.
    long long m_staleTop = -1; // Entries from here up have out-of-date totals.
    // Amounts in whole steps of 1/65536 hour up to 65536 hours add up without rounding in any
    // order, as long as there are no more than ExactTerms of them: their sum is then the fold's,
    // kept here by adding and taking away. Amounts of any other kind are only counted.
    static constexpr std::size_t ExactTerms = std::size_t { 1 } << 21;
    HourSums m_exactSum {};
    std::size_t m_inexact = 0;
    HourSums m_building {};
    bool m_valid = false;
};
