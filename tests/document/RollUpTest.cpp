#include "document/RollUp.h"
#include "document/Task.h"
#include "document/TimeText.h"
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct Row {
    int depth;
    double estimated = 0;
    double remaining = 0;
    double completed = 0;
};

std::vector<Task> MakeTasks(std::vector<Row> const& rows)
{
    std::vector<Task> tasks(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        tasks[i].Depth = rows[i].depth;
        tasks[i].HoursEstimated = rows[i].estimated;
        tasks[i].HoursRemaining = rows[i].remaining;
        tasks[i].HoursCompleted = rows[i].completed;
    }
    return tasks;
}

void RollUpAll(std::vector<Task>& tasks)
{
    RollUp rollUp;
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task)
        rollUp.visit(*task);
}

// The pass over eleven fixed levels, where a parent takes the sums of the level just below it
// and deeper sums wait for a parent further up; valid for depths 0 to 10.
void ElevenLevelRollUp(std::vector<Task>& tasks)
{
    double est[11] = {}, done[11] = {}, rem[11] = {};
    int previous = 0;
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) {
        int const d = task->Depth;
        if (d < previous) {
            task->HoursEstimated = est[d + 1];
            task->HoursCompleted = done[d + 1];
            task->HoursRemaining = rem[d + 1];
            est[d + 1] = done[d + 1] = rem[d + 1] = 0;
        }
        est[d] += task->HoursEstimated;
        done[d] += task->HoursCompleted;
        rem[d] += task->HoursRemaining;
        previous = d;
    }
}

std::vector<double> Estimates(std::vector<Task> const& tasks)
{
    std::vector<double> result;
    for (Task const& task : tasks)
        result.push_back(task.HoursEstimated);
    return result;
}

} // namespace

TEST(RollUp, ParentsGetTheSumsOfTheirSubtasks)
{
    struct Case {
        char const* what;
        std::vector<Row> rows;
        std::vector<double> estimates;
    };
    Case const cases[] = {
        { "two subtasks", { { 0, 99 }, { 1, 2 }, { 1, 3 } }, { 5, 2, 3 } },
        { "subtasks of zero replace a typed value", { { 0, 7, 7, 7 }, { 1 }, { 1 } }, { 0, 0, 0 } },
        { "nested parents bottom-up",
            { { 0 }, { 1 }, { 2, 1 }, { 2, 2 }, { 1, 4 }, { 0, 8 } }, { 7, 3, 1, 2, 4, 8 } },
        // A row's hours go to the nearest row above it that is less deep, whatever lies between.
        { "a row two levels below the row above stands under it",
            { { 0 }, { 1 }, { 2, 1 }, { 0, 5 }, { 2, 10 } }, { 1, 1, 1, 10, 10 } },
        { "rows at several depths under one parent", { { 0 }, { 3, 1 }, { 2, 2 }, { 1, 4 } }, { 7, 1, 2, 4 } },
        { "a shallower row ends a parent's rows", { { 1 }, { 3, 2 }, { 0 }, { 2, 5 } }, { 2, 2, 5, 5 } },
        { "rows with no less deep row above stand under none", { { 2, 3 }, { 1, 4 }, { 2, 5 } }, { 3, 5, 5 } },
        { "top-level tasks only", { { 0, 1 }, { 0, 2 } }, { 1, 2 } },
        { "a negative depth counts as depth 0", { { -1, 4 }, { 0, 2 }, { 0, 3 } }, { 4, 2, 3 } },
        { "a negative-depth row above a subtask is its parent", { { -5, 9 }, { 1, 6 } }, { 6, 6 } },
        { "levels past ten are summed", { { 10 }, { 11 }, { 12, 2 }, { 12, 3 } }, { 5, 5, 2, 3 } },
        { "the deepest depth",
            { { INT_MAX - 1 }, { INT_MAX, 2 }, { INT_MAX, 3 } }, { 5, 2, 3 } },
        { "deep rows stand under the row above them like shallow ones",
            { { 1000 }, { 1001, 1 }, { 0, 5 }, { 1001, 2 } }, { 1, 1, 2, 2 } },
        { "a row far deeper than the row above it",
            { { 0, 9 }, { INT_MAX, 4 }, { 0, 1 } }, { 4, 4, 1 } },
        { "a row far deeper than a negative-depth row above it",
            { { INT_MIN, 9 }, { INT_MAX, 4 }, { 0, 1 } }, { 4, 4, 1 } },
        // One at a time from the last row up, as every sum is added: 2^53 + 1 rounds back to
        // 2^53, where adding the two rows at depth 2 first would give 2^53 + 2.
        { "rows are added one at a time from the last up",
            { { 0 }, { 2, 1 }, { 2, 1 }, { 1, 9007199254740992.0 } }, { 9007199254740992.0, 1, 1, 9007199254740992.0 } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Task> tasks = MakeTasks(c.rows);
        RollUpAll(tasks);
        EXPECT_EQ(Estimates(tasks), c.estimates);
    }
}

TEST(RollUp, CarriesAllThreeAmountsSeparately)
{
    std::vector<Task> tasks = MakeTasks({ { 0 }, { 1, 8, 6, 2 }, { 1, 4, 0, 5 } });
    RollUpAll(tasks);
    EXPECT_EQ(tasks[0].HoursEstimated, 12);
    EXPECT_EQ(tasks[0].HoursRemaining, 6);
    EXPECT_EQ(tasks[0].HoursCompleted, 7);
}

// While no row is more than one level deeper than the row above it, the row a task stands
// under is the one the fixed levels hand its sums to.
TEST(RollUp, MatchesTheElevenLevelPassWhenNoLevelIsSkipped)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> depthStep(-3, 1);
    std::uniform_real_distribution<double> hours(0, 40);
    for (int round = 0; round < 200; ++round) {
        std::vector<Row> rows;
        int depth = 0;
        for (int i = 0; i < 60; ++i) {
            depth = std::clamp(depth + depthStep(random), 0, 10);
            rows.push_back({ depth, hours(random), hours(random), hours(random) });
        }
        std::vector<Task> expected = MakeTasks(rows);
        std::vector<Task> actual = MakeTasks(rows);
        ElevenLevelRollUp(expected);
        RollUpAll(actual);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << " row " << i);
            ASSERT_EQ(actual[i].HoursEstimated, expected[i].HoursEstimated);
            ASSERT_EQ(actual[i].HoursRemaining, expected[i].HoursRemaining);
            ASSERT_EQ(actual[i].HoursCompleted, expected[i].HoursCompleted);
        }
    }
}

TEST(TimeText, ChoosesTheUnitByTheAmount)
{
    struct Case {
        double hours;
        char const* text;
    };
    Case const cases[] = {
        { -0.5, "0h" },   // nothing negative is shown
        { 0, "0m" },
        { 0.5, "30m" },   // under an hour: whole minutes
        { 0.999, "60m" }, // minutes are rounded, the unit is not changed
        { 1, "1h" },      // exactly one hour is hours
        { 1.5, "1.5h" },
        { 1.01, "1h" },   // a decimal is shown, but rounds away
        { 2, "2h" },      // exactly two hours is still hours
        { 2.1, "1d" },    // 1.05 days: the days look at one decimal only
        { 3, "1.5d" },
        { 4, "2d" },
        { 14, "7d" },     // exactly a week is still days
        { 15, "1w" },     // 1.07 weeks: whole part of 10.7 is 10
        { 21, "1.5w" },
        { 28, "2w" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_EQ(HoursAsTimeText(c.hours), c.text);
    }
    // Amounts beyond any integer still give a short text in weeks.
    EXPECT_EQ(HoursAsTimeText(1e308), "7.14285714285714e+306w");
    EXPECT_EQ(HoursAsTimeText(DBL_MAX), "1.28406652490165e+307w");
    EXPECT_EQ(HoursAsTimeText(std::numeric_limits<double>::quiet_NaN()), "0h");
}

TEST(TimeText, SummaryLineOfTotals)
{
    struct Case {
        char const* what;
        std::vector<Row> added; // depth unused
        char const* text;
    };
    Case const cases[] = {
        { "nothing added", {}, "Estimated: 0m   Done: 0m   Remaining: 0m (0% completed)" },
        { "half done", { { 1, 4, 2, 2 } }, "Estimated: 2d   Done: 2h   Remaining: 2h (50% completed)" },
        { "nothing remaining", { { 1, 8, 0, 1 } },
            "Estimated: 4d   Done: 1h   Remaining: 0m (100% completed)" },
        { "hours remaining with nothing estimated", { { 1, 0, 4, 0 } },
            "Estimated: 0m   Done: 0m   Remaining: 2d (0% completed)" },
        { "more remaining than estimated", { { 1, 8, 12, 0 } },
            "Estimated: 4d   Done: 0m   Remaining: 6d (0% completed)" },
        { "all of the estimate remaining", { { 1, 8, 8, 0 } },
            "Estimated: 4d   Done: 0m   Remaining: 4d (0% completed)" },
        { "less than nothing remaining", { { 1, 8, -4, 0 } },
            "Estimated: 4d   Done: 0m   Remaining: 0h (100% completed)" },
        { "nothing at all", { { 1, 0, 0, 0 } },
            "Estimated: 0m   Done: 0m   Remaining: 0m (100% completed)" },
        { "sums of several rows", { { 1, 0.25, 0.5, 0 }, { 1, 21, 0, 1.5 } },
            "Estimated: 1.5w   Done: 1.5h   Remaining: 30m (98% completed)" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        HourTotals totals;
        for (Row const& row : c.added)
            totals.add(row.estimated, row.completed, row.remaining);
        EXPECT_EQ(totals.summaryText(), c.text);
    }
}

// Sums beyond the largest double stay at it: the parents and the status line show the largest
// amount, and what a save writes for it reads back as the same amount.
TEST(RollUp, SumsThatOverflowStayAtTheLargestAmount)
{
    std::vector<Task> tasks = MakeTasks({ { 0 }, { 1, DBL_MAX, -DBL_MAX, 1e308 }, { 1, DBL_MAX, -DBL_MAX, 1e308 } });
    RollUpAll(tasks);
    EXPECT_EQ(tasks[0].HoursEstimated, DBL_MAX);
    EXPECT_EQ(tasks[0].HoursRemaining, -DBL_MAX);
    EXPECT_EQ(tasks[0].HoursCompleted, DBL_MAX);
    Task copy;
    copy.fromCSVString(tasks[0].toCSVString());
    EXPECT_EQ(copy.HoursEstimated, DBL_MAX);
    EXPECT_EQ(copy.HoursRemaining, -DBL_MAX);

    HourTotals totals;
    totals.add(DBL_MAX, 0, DBL_MAX);
    totals.add(DBL_MAX, 1e-300, DBL_MAX);
    EXPECT_EQ(totals.summaryText(),
        "Estimated: 1.28406652490165e+307w   Done: 0m   Remaining: 1.28406652490165e+307w (0% completed)");
    HourTotals lopsided;
    lopsided.add(1e-300, 0, 1e300);
    EXPECT_EQ(lopsided.summaryText().find("Infinity"), std::string::npos) << lopsided.summaryText();
}

namespace {

class TaskRows final : public OutlineRows {
public:
    explicit TaskRows(std::vector<Task>& tasks) : m_tasks(tasks) {}
    int count() const override { return static_cast<int>(m_tasks.size()); }
    Task& task(int row) const override { return m_tasks[static_cast<std::size_t>(row)]; }

private:
    std::vector<Task>& m_tasks;
};

bool IsParent(std::vector<Task> const& tasks, int row)
{
    auto const next = static_cast<std::size_t>(row) + 1;
    return next < tasks.size()
        && RollUp::effectiveDepth(tasks[next].Depth) > RollUp::effectiveDepth(tasks[next - 1].Depth);
}

HourTotals FullPassTotals(std::vector<Task> tasks)
{
    RollUpAll(tasks);
    OutlineRollUp fold;
    fold.startFullPass();
    for (int row = static_cast<int>(tasks.size()) - 1; row >= 0; --row)
        fold.fullPassVisited(row, tasks[static_cast<std::size_t>(row)], IsParent(tasks, row));
    fold.finishFullPass();
    return fold.totals();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether every parent holds the sums of the rows that stand under it, each found the slow way
// by looking up for the nearest row that is less deep, and added from the last row up.
testing::AssertionResult HoldTheSumsOfTheRowsUnderThem(std::vector<Task> const& tasks)
{
    auto depthOf = [&](std::size_t row) { return RollUp::effectiveDepth(tasks[row].Depth); };
    std::vector<HourTotals> sums(tasks.size());
    std::vector<bool> hasRowsUnder(tasks.size());
    for (std::size_t row = tasks.size(); row-- > 0;) {
        std::size_t under = row;
        while (under > 0 && depthOf(under - 1) >= depthOf(row))
            --under;
        if (under == 0)
            continue;
        sums[under - 1].add(tasks[row].HoursEstimated, tasks[row].HoursCompleted, tasks[row].HoursRemaining);
        hasRowsUnder[under - 1] = true;
    }
    for (std::size_t row = 0; row < tasks.size(); ++row) {
        if (hasRowsUnder[row] != IsParent(tasks, static_cast<int>(row)))
            return testing::AssertionFailure() << "row " << row << " is a parent: " << !hasRowsUnder[row];
        if (hasRowsUnder[row]
            && !(SameBits(tasks[row].HoursEstimated, sums[row].estimated())
                && SameBits(tasks[row].HoursCompleted, sums[row].completed())
                && SameBits(tasks[row].HoursRemaining, sums[row].remaining())))
            return testing::AssertionFailure() << "row " << row << " holds " << tasks[row].HoursEstimated << ", "
                                               << tasks[row].HoursCompleted << ", " << tasks[row].HoursRemaining;
    }
    return testing::AssertionSuccess();
}

} // namespace

// The totals kept between full passes are a full pass's to the bit: while every counted
// amount is a whole number of small steps (summed without rounding, in any order), when some
// are not (summed in the pass's order), and as the outline goes from one kind to the other.
TEST(OutlineRollUp, TotalsMatchAFullPassThroughEveryChange)
{
    double const exact[] = { 0, -0.0, 0.5, 1.25, 3, -2, 65536, -65536, 1.0 / 65536, 40000.75 };
    double const inexact[] = { 0.1, 1.0 / 3, 65536.5, 1.0 / 131072, 1e300, -1e300, 7e-310 };
    std::mt19937 random(12345);
    auto pick = [&](auto const& values) { return values[random() % std::size(values)]; };
    auto amount = [&](int phase) { return phase == 1 && random() % 4 == 0 ? pick(inexact) : pick(exact); };

    std::vector<Task> tasks(200);
    for (std::size_t row = 0; row < tasks.size(); ++row) {
        tasks[row].Depth = static_cast<int>(row % 5 == 4 ? 1 : row % 5);
        tasks[row].HoursEstimated = pick(exact);
        tasks[row].HoursRemaining = pick(exact);
        tasks[row].HoursCompleted = pick(exact);
    }
    RollUpAll(tasks);
    OutlineRollUp rollUp;
    rollUp.startFullPass();
    for (int row = static_cast<int>(tasks.size()) - 1; row >= 0; --row)
        rollUp.fullPassVisited(row, tasks[static_cast<std::size_t>(row)], IsParent(tasks, row));
    rollUp.finishFullPass();

    // Exact amounts only, then some of the other kind, then exact ones again.
    for (int phase = 0; phase < 3; ++phase) {
        if (phase == 2) {
            for (std::size_t row = 0; row < tasks.size(); ++row) {
                tasks[row].HoursEstimated = pick(exact);
                tasks[row].HoursCompleted = pick(exact);
                tasks[row].HoursRemaining = pick(exact);
                rollUp.amountsChanged(static_cast<int>(row));
            }
        }
        for (int step = 0; step < 600; ++step) {
            int const count = static_cast<int>(tasks.size());
            int const row = static_cast<int>(random() % static_cast<unsigned>(count));
            Task& task = tasks[static_cast<std::size_t>(row)];
            switch (random() % 4) {
            case 0: {
                Task added;
                added.Depth = static_cast<int>(random() % 4);
                added.HoursEstimated = amount(phase);
                added.HoursCompleted = amount(phase);
                added.HoursRemaining = amount(phase);
                tasks.insert(tasks.begin() + row, added);
                rollUp.rowInserted(row);
                break;
            }
            case 1:
                if (count > 20) {
                    int const depth = task.Depth;
                    tasks.erase(tasks.begin() + row);
                    rollUp.rowRemoved(row, depth);
                }
                break;
            case 2: {
                int const oldDepth = task.Depth;
                task.Depth = static_cast<int>(random() % 4);
                rollUp.depthChanged(row, oldDepth);
                break;
            }
            default:
                task.HoursEstimated = amount(phase);
                task.HoursCompleted = amount(phase);
                task.HoursRemaining = amount(phase);
                rollUp.amountsChanged(row);
                break;
            }
            rollUp.rollUp(TaskRows(tasks));
            HourTotals const kept = rollUp.totals();
            HourTotals const full = FullPassTotals(tasks);
            ASSERT_TRUE(SameBits(kept.estimated(), full.estimated())) << phase << "/" << step << ": " << kept.estimated() << " " << full.estimated();
            ASSERT_TRUE(SameBits(kept.completed(), full.completed())) << phase << "/" << step;
            ASSERT_TRUE(SameBits(kept.remaining(), full.remaining())) << phase << "/" << step;
        }
    }
}

// The parents kept between full passes hold the sums of the rows under them and are a full
// pass's to the bit, through changes that leave rows more than one level below the row above
// them and depths of any size, reported as commands report them: one change to which rows
// there are or how deep they stand (a move is its removal and insertion), with amounts
// changed before and after it.
TEST(OutlineRollUp, ParentsMatchAFullPassThroughEveryChange)
{
    double const amounts[] = { 0, -0.0, 0.1, 0.25, 1.0 / 3, 3, 1e308, -1e308, 9007199254740992.0, 1 };
    int const depths[] = { 0, 1, 2, 3, 4, 5, 6, -1, 64, INT_MAX - 1, INT_MAX, INT_MIN };
    std::mt19937 random(2026);
    auto pick = [&](auto const& values) { return values[random() % std::size(values)]; };
    auto below = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    // Mostly near the row above, to make deep outlines, now and then anywhere.
    auto depthNear = [&](std::vector<Task> const& tasks, int row) {
        if (row <= 0 || random() % 5 == 0)
            return pick(depths);
        long long const above = RollUp::effectiveDepth(tasks[static_cast<std::size_t>(row - 1)].Depth);
        return static_cast<int>(std::clamp<long long>(above + static_cast<long long>(random() % 5) - 2, 0, INT_MAX));
    };
    auto fill = [&](Task& task) {
        task.HoursEstimated = pick(amounts);
        task.HoursCompleted = pick(amounts);
        task.HoursRemaining = pick(amounts);
    };

    for (int round = 0; round < 150; ++round) {
        std::vector<Task> tasks(static_cast<std::size_t>(random() % 40));
        for (std::size_t row = 0; row < tasks.size(); ++row) {
            tasks[row].Depth = depthNear(tasks, static_cast<int>(row));
            fill(tasks[row]);
        }
        RollUpAll(tasks);
        ASSERT_TRUE(HoldTheSumsOfTheRowsUnderThem(tasks)) << "round " << round;
        OutlineRollUp rollUp;
        rollUp.startFullPass();
        for (int row = static_cast<int>(tasks.size()) - 1; row >= 0; --row)
            rollUp.fullPassVisited(row, tasks[static_cast<std::size_t>(row)], IsParent(tasks, row));
        rollUp.finishFullPass();

        // A parent's amounts change only in the roll-up; any other task's, typed.
        auto typeAmounts = [&] {
            int const row = tasks.empty() ? -1 : below(static_cast<int>(tasks.size()));
            if (row < 0 || IsParent(tasks, row) || random() % 2 == 0)
                return;
            fill(tasks[static_cast<std::size_t>(row)]);
            rollUp.amountsChanged(row);
        };
        for (int step = 0; step < 300; ++step) {
            typeAmounts();
            int const count = static_cast<int>(tasks.size());
            int const row = count == 0 ? 0 : below(count);
            switch (count == 0 ? 0 : random() % 4) {
            case 0: {
                int const at = below(count + 1);
                Task added;
                fill(added);
                tasks.insert(tasks.begin() + at, added);
                tasks[static_cast<std::size_t>(at)].Depth = depthNear(tasks, at);
                rollUp.rowInserted(at);
                break;
            }
            case 1: {
                int const depth = tasks[static_cast<std::size_t>(row)].Depth;
                tasks.erase(tasks.begin() + row);
                rollUp.rowRemoved(row, depth);
                break;
            }
            case 2: {
                Task& task = tasks[static_cast<std::size_t>(row)];
                int const oldDepth = task.Depth;
                task.Depth = depthNear(tasks, row);
                rollUp.depthChanged(row, oldDepth);
                break;
            }
            default: {
                Task const moved = tasks[static_cast<std::size_t>(row)];
                tasks.erase(tasks.begin() + row);
                int const to = below(count);
                tasks.insert(tasks.begin() + to, moved);
                rollUp.rowRemoved(row, moved.Depth);
                rollUp.rowInserted(to);
                break;
            }
            }
            typeAmounts();
            rollUp.rollUp(TaskRows(tasks));
            ASSERT_TRUE(HoldTheSumsOfTheRowsUnderThem(tasks)) << "round " << round << ", step " << step;
            std::vector<Task> full = tasks;
            RollUpAll(full);
            for (std::size_t row = 0; row < tasks.size(); ++row) {
                SCOPED_TRACE(testing::Message() << "round " << round << ", step " << step << ", row " << row);
                ASSERT_TRUE(SameBits(tasks[row].HoursEstimated, full[row].HoursEstimated));
                ASSERT_TRUE(SameBits(tasks[row].HoursCompleted, full[row].HoursCompleted));
                ASSERT_TRUE(SameBits(tasks[row].HoursRemaining, full[row].HoursRemaining));
            }
            HourTotals const kept = rollUp.totals();
            HourTotals const totals = FullPassTotals(tasks);
            ASSERT_TRUE(SameBits(kept.estimated(), totals.estimated())) << round << "/" << step;
            ASSERT_TRUE(SameBits(kept.remaining(), totals.remaining())) << round << "/" << step;
        }
    }
}
