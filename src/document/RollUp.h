#pragma once
#include <array>
#include <cfloat>
#include <cmath>
#include <map>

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

// One pass of the hour roll-up. Feed it every task from the last row to the first: a task
// that is shallower than the one visited before is a parent and receives the sums of the
// level just below it. Sums that no parent collects wait in their own level for a parent
// further up. A negative depth counts as depth 0.
class RollUp {
public:
    void visit(Task& task);

    // Depths as the roll-up reads them; shared with the row display so that a row shown
    // as a parent is exactly a row whose amounts the roll-up replaces.
    static int effectiveDepth(int depth) { return depth < 0 ? 0 : depth; }

private:
    // Shallow levels live in a fixed array; deeper ones, rare and possibly huge (a file
    // may hold any 32-bit depth), in a map that only holds the levels actually seen.
    static constexpr int NearLevels = 64;
    HourSums& sumsAt(int depth);
    HourSums takeSumsAt(int depth);

    std::array<HourSums, NearLevels> m_near {};
    std::map<int, HourSums> m_far;
    int m_previousDepth = 0;
};
