// Long random runs of outline commands: after every command that changes the outline, the list
// must show exactly what a full pass over the same tasks shows, down to the last bit of
// every sum. The full pass runs on copies of the tasks in a list of its own, so the
// application's roll-up keeps whatever it has learnt over the run. Every parent holds the sums
// of the rows that stand under it, however many levels below it they are, and every hour is
// counted once: a task that stays without subtasks keeps its amounts, and one that stops being
// a parent keeps none of its sums.
#include "OutlineFixture.h"
#include "app/TaskRows.h"
#include "document/RollUp.h"
#include "document/TimeText.h"
#include <QApplication>
#include <QTest>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>

namespace {

using Amounts = std::array<double, 3>;

Amounts AmountsOf(Task const& task) { return { task.HoursEstimated, task.HoursRemaining, task.HoursCompleted }; }

bool IsParent(fw::Listbox const& list, int row)
{
    return row + 1 < list.listCount()
        && RollUp::effectiveDepth(RowTask(list, row + 1).Depth) > RollUp::effectiveDepth(RowTask(list, row).Depth);
}

// The tasks of the list with whether each is a parent, held so that none is freed and its
// address taken by a new one while the snapshot is compared.
struct Snapshot {
    struct Entry {
        fw::Listbox::Tag tag;
        bool parent;
        Amounts amounts;
    };
    std::vector<Entry> rows;

    explicit Snapshot(fw::Listbox const& list)
    {
        for (int row = 0; row < list.listCount(); ++row)
            rows.push_back({ list.rowTag(row), IsParent(list, row), AmountsOf(RowTask(list, row)) });
    }

    Entry const* find(void const* task) const
    {
        for (Entry const& entry : rows)
            if (entry.tag.get() == task)
                return &entry;
        return nullptr;
    }

    // The hours counted once: those of the tasks that are not parents.
    Amounts total() const
    {
        Amounts sum {};
        for (Entry const& entry : rows)
            for (std::size_t i = 0; i < 3 && !entry.parent; ++i)
                sum[i] += entry.amounts[i];
        return sum;
    }
};

struct Shown {
    std::vector<std::array<std::string, 4>> cells;
    std::vector<std::array<bool, 4>> bold;
    std::vector<std::array<fw::Listbox::CellType, 4>> types;
    std::vector<std::array<std::uint64_t, 3>> amounts;
    std::string status;
};

std::array<std::uint64_t, 3> AmountBits(Task const& task)
{
    return { std::bit_cast<std::uint64_t>(task.HoursEstimated), std::bit_cast<std::uint64_t>(task.HoursRemaining),
        std::bit_cast<std::uint64_t>(task.HoursCompleted) };
}

void ReadCells(fw::Listbox const& list, Shown& shown)
{
    for (int row = 0; row < list.listCount(); ++row) {
        std::array<std::string, 4> cells;
        std::array<bool, 4> bold;
        std::array<fw::Listbox::CellType, 4> types;
        for (int column = 0; column < 4; ++column) {
            cells[column] = list.cell(row, column);
            bold[column] = list.cellBold(row, column);
            types[column] = list.cellType(row, column);
        }
        shown.cells.push_back(cells);
        shown.bold.push_back(bold);
        shown.types.push_back(types);
        shown.amounts.push_back(AmountBits(RowTask(list, row)));
    }
}

// The full pass over copies of the list's tasks, starting from the cells the list shows,
// as the roll-up after a command would run it over the whole list.
Shown FullRedisplay(fw::Listbox const& list, fw::Listbox& copy)
{
    copy.deleteAllRows();
    for (int row = 0; row < list.listCount(); ++row) {
        copy.addRow();
        copy.setRowTag(row, std::make_shared<Task>(RowTask(list, row)));
        for (int column = 0; column < 4; ++column) {
            copy.setCell(row, column, list.cell(row, column));
            copy.setCellBold(row, column, list.cellBold(row, column));
            copy.setCellType(row, column, list.cellType(row, column));
        }
    }
    RollUp rollUp;
    HourTotals totals;
    Task const* below = nullptr;
    for (int row = copy.listCount() - 1; row >= 0; --row) {
        Task& task = RowTask(copy, row);
        if (!rollUp.visit(task))
            totals.add(task.HoursEstimated, task.HoursCompleted, task.HoursRemaining);
        ShowTaskRow(copy, row, task, below);
        below = &task;
    }
    Shown shown;
    ReadCells(copy, shown);
    shown.status = copy.listCount() == 0 ? "Ready." : totals.summaryText();
    return shown;
}

class RandomCommands : public OutlineTest {
protected:
    std::mt19937 random { 20261212 };
    fw::Listbox copy;

    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    template <class T, std::size_t N> T const& PickOf(T const (&items)[N]) { return items[Pick(int(N))]; }

    int RandomDepth(int above)
    {
        static int const odd[] = { -1, -7, INT_MIN, 11, 12, 63, 64, 65, 2147483646, 2147483647 };
        long long const from = above;
        long long depth = from;
        switch (Pick(10)) {
        case 0:
            return PickOf(odd);
        case 1:
            depth = from + 2 + Pick(2); // skips levels
            break;
        case 2:
        case 3:
            depth = from + 1;
            break;
        case 4:
        case 5:
            depth = std::max(0LL, from - Pick(3));
            break;
        default:
            break;
        }
        return int(std::clamp<long long>(depth, INT_MIN, INT_MAX));
    }

    double RandomAmount()
    {
        static double const exactAmounts[] = { 0, 0.25, 0.5, 1, 2.5, 3, 8, 40.75 };
        if (m_exact)
            return Pick(3) == 0 ? 0 : PickOf(exactAmounts);
        static double const amounts[] = { 0, -0.0, 0.1, 0.2, 0.3, 1, 2.5, 7.25, 1.0 / 3, -3, 1e308, -1e308, 4e-320, 14,
            1e15, 123456.789 };
        return Pick(3) == 0 ? 0 : PickOf(amounts);
    }

    std::vector<RowSpec> RandomDocument(int rows)
    {
        static char const* const names[] = { "", "", "Plan", "  Spaced", "Build\tit", "Ship" };
        std::vector<RowSpec> specs;
        // Some files start below the top level, with nothing above for their first rows to
        // stand under until a row is pasted or dragged there.
        int depth = Pick(3) == 0 ? 2 : 0;
        for (int row = 0; row < rows; ++row) {
            depth = RandomDepth(depth);
            specs.push_back({ PickOf(names), depth, RandomAmount(), RandomAmount(), RandomAmount(), "notes " + std::to_string(row) });
        }
        return specs;
    }

    void EditACell()
    {
        static char const* const amounts[] = { "8", "0", "-0", "0.1", "0.2", "1e308", "-1e308", "abc", "", " 4", "3.5e-310",
            "12345678901234567", "2.5h", "-7", "1,5", "inf", "nan", "0x10" };
        static char const* const exactAmounts[] = { "8", "0", "-0", "0.25", "2.5", "abc", "", "3h" };
        static char const* const names[] = { "", "Renamed", "   Indented", "\tTabbed", "x" };
        if (list.listCount() == 0)
            return;
        int const row = Pick(list.listCount());
        int const column = Pick(4);
        std::string const text = column == 0 ? PickOf(names) : m_exact ? PickOf(exactAmounts) : PickOf(amounts);
        if (Pick(40) == 0) {
            TypeIntoCell(row, column, text);
            // A refused amount leaves the editor open; the person gives up on it.
            if (list.isEditing())
                QTest::keyClick(FocusWidget(), Qt::Key_Escape);
            return;
        }
        // What the in-place editor does when the person commits.
        if (!window.Listbox1_CellValidate(row, column, text))
            return;
        list.setCell(row, column, text);
        window.Listbox1_CellAction(row, column);
    }

    void Select()
    {
        int const count = list.listCount();
        list.setListIndex(count == 0 || Pick(8) == 0 ? -1 : Pick(count));
    }

    // Every task's amounts go to the row it stands under, the nearest row above it that is less
    // deep, however many levels lie between them; a parent's amounts are the sums of the rows
    // that stand under it, added from the last of them up. Found here the slow way, each row
    // looking up for its own.
    void ExpectParentsHoldTheSumsOfTheRowsUnderThem(fw::Listbox const& rows)
    {
        int const count = rows.listCount();
        auto depthOf = [&](int row) -> long long { return RollUp::effectiveDepth(RowTask(rows, row).Depth); };
        std::vector<HourTotals> sums(static_cast<std::size_t>(count));
        std::vector<bool> hasRowsUnder(static_cast<std::size_t>(count));
        for (int row = count - 1; row >= 0; --row) {
            int under = row - 1;
            while (under >= 0 && depthOf(under) >= depthOf(row))
                --under;
            if (under < 0)
                continue;
            Task const& task = RowTask(rows, row);
            sums[static_cast<std::size_t>(under)].add(task.HoursEstimated, task.HoursCompleted, task.HoursRemaining);
            hasRowsUnder[static_cast<std::size_t>(under)] = true;
        }
        for (int row = 0; row < count; ++row) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            ASSERT_EQ(hasRowsUnder[static_cast<std::size_t>(row)], IsParent(rows, row));
            if (!IsParent(rows, row))
                continue;
            HourTotals const& expected = sums[static_cast<std::size_t>(row)];
            Task const& task = RowTask(rows, row);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(task.HoursEstimated), std::bit_cast<std::uint64_t>(expected.estimated()));
            ASSERT_EQ(std::bit_cast<std::uint64_t>(task.HoursCompleted), std::bit_cast<std::uint64_t>(expected.completed()));
            ASSERT_EQ(std::bit_cast<std::uint64_t>(task.HoursRemaining), std::bit_cast<std::uint64_t>(expected.remaining()));
        }
    }

    // Rows more than one level deeper than the row above them.
    static int SkippedLevels(fw::Listbox const& rows)
    {
        int skipped = 0;
        for (int row = 1; row < rows.listCount(); ++row) {
            long long const above = RollUp::effectiveDepth(RowTask(rows, row - 1).Depth);
            skipped += RollUp::effectiveDepth(RowTask(rows, row).Depth) > above + 1 ? 1 : 0;
        }
        return skipped;
    }

    // Through a command that types nothing, a task that stays without subtasks keeps its
    // amounts, a task that stops being a parent holds none, and a new task holds nothing or,
    // pasted, the amounts of its own the clipboard's task had. With amounts that add up
    // without rounding, the document's hours then change by exactly what came and went.
    void ExpectEveryHourCountedOnce(Snapshot const& before, Amounts const& newTask, bool exact)
    {
        Snapshot const after(list);
        Amounts expected = before.total();
        for (Snapshot::Entry const& entry : before.rows) {
            Snapshot::Entry const* now = after.find(entry.tag.get());
            for (std::size_t i = 0; i < 3; ++i) {
                if (!entry.parent && (!now || now->parent))
                    expected[i] -= entry.amounts[i]; // removed, or become a parent
            }
            if (!now || now->parent)
                continue;
            if (entry.parent) {
                ASSERT_EQ(now->amounts, (Amounts {})) << "a former parent keeps its sums";
            } else {
                ASSERT_EQ(AmountBitsOf(now->amounts), AmountBitsOf(entry.amounts)) << "a task lost its amounts";
            }
        }
        for (Snapshot::Entry const& entry : after.rows) {
            if (before.find(entry.tag.get()) || entry.parent)
                continue;
            ASSERT_EQ(AmountBitsOf(entry.amounts), AmountBitsOf(newTask)) << "a new task";
            for (std::size_t i = 0; i < 3; ++i)
                expected[i] += entry.amounts[i];
        }
        if (exact) {
            ASSERT_EQ(after.total(), expected);
        }
    }

    static std::array<std::uint64_t, 3> AmountBitsOf(Amounts const& amounts)
    {
        // +0 and -0 both stand for no hours.
        return { std::bit_cast<std::uint64_t>(amounts[0] + 0.0), std::bit_cast<std::uint64_t>(amounts[1] + 0.0),
            std::bit_cast<std::uint64_t>(amounts[2] + 0.0) };
    }

    // Whether the clipboard's task is a parent, as far as the list shows it: while it is in
    // the list, and as it was when it left.
    void FollowTheClipboard()
    {
        for (int row = 0; row < list.listCount(); ++row)
            if (app.ClipboardTask && list.rowTag(row).get() == app.ClipboardTask.get())
                m_clipboardIsParent = IsParent(list, row);
    }

    // What a paste would insert as amounts of its own.
    Amounts PastedAmounts()
    {
        if (!app.ClipboardTask || m_clipboardIsParent)
            return {};
        Task copied;
        copied.fromCSVString(app.ClipboardTask->toCSVString());
        return AmountsOf(copied);
    }

    void ExpectFullRedisplay(int step, char const* command)
    {
        Shown const expected = FullRedisplay(list, copy);
        Shown shown;
        ReadCells(list, shown);
        shown.status = window.StatusBar.text();
        SCOPED_TRACE(testing::Message() << "step " << step << ", after " << command);
        ASSERT_EQ(shown.cells.size(), expected.cells.size());
        for (std::size_t row = 0; row < shown.cells.size(); ++row) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            ASSERT_EQ(shown.amounts[row], expected.amounts[row]);
            ASSERT_EQ(shown.cells[row], expected.cells[row]);
            ASSERT_EQ(shown.bold[row], expected.bold[row]);
            ASSERT_EQ(shown.types[row], expected.types[row]);
        }
        ASSERT_EQ(shown.status, expected.status);
        {
            SCOPED_TRACE("after the command");
            ASSERT_NO_FATAL_FAILURE(ExpectParentsHoldTheSumsOfTheRowsUnderThem(list));
        }
        {
            SCOPED_TRACE("after a full redisplay");
            ASSERT_NO_FATAL_FAILURE(ExpectParentsHoldTheSumsOfTheRowsUnderThem(copy));
        }
        int const selected = list.listIndex();
        if (selected != -1) {
            ASSERT_EQ(window.NotesArea.text(), RowTask(list, selected).Notes);
        }
    }

    void DragARow()
    {
        int const count = list.listCount();
        if (count == 0)
            return;
        int const from = Pick(count);
        int const over = Pick(count);
        bool const lowerHalf = Pick(2) == 0;
        app.FileModified = false;
        ASSERT_TRUE(DragRow(from, over, lowerHalf));
        int const to = lowerHalf ? over + 1 : over;
        bool const moved = to != from && to != from + 1;
        ASSERT_EQ(app.FileModified, moved);
    }

    // exact: amounts that add up without rounding, so that the document's hours can be
    // followed through every command.
    void Run(int steps, int rows, bool exact = false)
    {
        m_exact = exact;
        copy.setColumnCount(4);
        Load(RandomDocument(rows));
        for (int step = 0; step < steps; ++step) {
            if (Pick(3) == 0)
                Select();
            char const* command = nullptr;
            Snapshot const before(list);
            int const skippedBefore = SkippedLevels(list);
            Amounts newTask {};
            bool typed = false;
            bool removing = false;
            switch (Pick(15)) {
            case 0:
            case 1:
            case 2:
                EditACell();
                command = "a cell edit";
                typed = true;
                break;
            case 3:
                app.AddItem();
                command = "AddItem";
                break;
            case 4:
                app.DeleteItem();
                command = "DeleteItem";
                removing = true;
                break;
            case 5:
            case 6:
                app.TaskIndent();
                command = "TaskIndent";
                break;
            case 7:
                app.TaskOutdent();
                command = "TaskOutdent";
                break;
            case 8:
                app.ItemUp();
                command = "ItemUp";
                break;
            case 9:
                app.ItemDown();
                command = "ItemDown";
                break;
            case 10:
                app.CutItem();
                command = "CutItem";
                removing = true;
                break;
            case 11:
                app.CopyItem();
                FollowTheClipboard();
                continue;
            case 12:
                // Pasted at the first row, a copy stands at depth 0 above whatever was there.
                if (Pick(3) == 0)
                    list.setListIndex(Pick(2) == 0 ? 0 : -1);
                newTask = PastedAmounts();
                app.PasteItem();
                command = app.ClipboardTask ? "PasteItem" : nullptr;
                break;
            case 13:
                ASSERT_NO_FATAL_FAILURE(DragARow());
                command = "a drag";
                break;
            default:
                if (Pick(6) != 0)
                    continue;
                list.deleteAllRows();
                Load(RandomDocument(Pick(rows)));
                command = "opening a document";
                typed = true;
                break;
            }
            if (!command)
                continue;
            // A deleted parent keeps no sums.
            if (removing && app.ClipboardTask && before.find(app.ClipboardTask.get())
                && !Snapshot(list).find(app.ClipboardTask.get()))
                m_clipboardIsParent = false;
            FollowTheClipboard();
            if (SkippedLevels(list) > skippedBefore)
                m_madeSkippedLevels.insert(command);
            ASSERT_NO_FATAL_FAILURE(ExpectFullRedisplay(step, command));
            if (!typed) {
                SCOPED_TRACE(testing::Message() << "step " << step << ", after " << command);
                ASSERT_NO_FATAL_FAILURE(ExpectEveryHourCountedOnce(before, newTask, exact));
            }
        }
        // The run has tried the rows under parents more than one level up, as each of these
        // commands leaves them.
        for (char const* command : { "opening a document", "TaskOutdent", "DeleteItem", "CutItem", "PasteItem", "a drag" })
            EXPECT_TRUE(m_madeSkippedLevels.count(command)) << command << " never left a level skipped";
    }

    bool m_exact = false;
    bool m_clipboardIsParent = false;
    std::set<std::string> m_madeSkippedLevels; // Commands seen leaving more of them than before.
};

TEST_F(RandomCommands, ShowWhatAFullRedisplayShows)
{
    Run(3500, 60);
}

TEST_F(RandomCommands, ShowWhatAFullRedisplayShowsInALongerOutline)
{
    random.seed(7);
    Run(1000, 200);
}

TEST_F(RandomCommands, KeepTheDocumentsHoursThroughEveryCommand)
{
    random.seed(99);
    Run(3000, 40, true);
}

} // namespace
