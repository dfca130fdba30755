// Long random runs of outline commands: after every command that rolls the hours up, the list
// must show exactly what a full pass over the same tasks shows, down to the last bit of
// every sum. The full pass runs on copies of the tasks in a list of its own, so the
// application's roll-up keeps whatever it has learnt over the run.
#include "OutlineFixture.h"
#include "app/TaskRows.h"
#include "document/RollUp.h"
#include "document/TimeText.h"
#include <QApplication>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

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
        static double const amounts[] = { 0, -0.0, 0.1, 0.2, 0.3, 1, 2.5, 7.25, 1.0 / 3, -3, 1e308, -1e308, 4e-320, 14,
            1e15, 123456.789 };
        return Pick(3) == 0 ? 0 : PickOf(amounts);
    }

    std::vector<RowSpec> RandomDocument(int rows)
    {
        static char const* const names[] = { "", "", "Plan", "  Spaced", "Build\tit", "Ship" };
        std::vector<RowSpec> specs;
        int depth = 0;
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
        static char const* const names[] = { "", "Renamed", "   Indented", "\tTabbed", "x" };
        if (list.listCount() == 0)
            return;
        int const row = Pick(list.listCount());
        int const column = Pick(4);
        std::string const text = column == 0 ? PickOf(names) : PickOf(amounts);
        if (Pick(40) == 0) {
            TypeIntoCell(row, column, text);
            return;
        }
        // What the in-place editor does when the person commits.
        list.setCell(row, column, text);
        window.Listbox1_CellAction(row, column);
    }

    void Select()
    {
        int const count = list.listCount();
        list.setListIndex(count == 0 || Pick(8) == 0 ? -1 : Pick(count));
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
        int const selected = list.listIndex();
        if (selected != -1) {
            ASSERT_EQ(window.NotesArea.text(), RowTask(list, selected).Notes);
        }
    }

    void Run(int steps, int rows)
    {
        copy.setColumnCount(4);
        Load(RandomDocument(rows));
        for (int step = 0; step < steps; ++step) {
            if (Pick(3) == 0)
                Select();
            char const* command = nullptr;
            switch (Pick(14)) {
            case 0:
            case 1:
            case 2:
                EditACell();
                command = "a cell edit";
                break;
            case 3:
                app.AddItem();
                continue; // no roll-up follows
            case 4:
                app.DeleteItem();
                command = "DeleteItem";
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
                continue;
            case 9:
                app.ItemDown();
                continue;
            case 10:
                app.CutItem();
                command = "CutItem";
                break;
            case 11:
                app.CopyItem();
                continue;
            case 12:
                app.PasteItem();
                command = app.ClipboardTask ? "PasteItem" : nullptr;
                break;
            default:
                if (Pick(6) != 0)
                    continue;
                list.deleteAllRows();
                Load(RandomDocument(Pick(rows)));
                command = "opening a document";
                break;
            }
            if (!command)
                continue;
            ASSERT_NO_FATAL_FAILURE(ExpectFullRedisplay(step, command));
        }
    }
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

} // namespace
