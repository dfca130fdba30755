/*
 * Checks CellTexts, a store that holds one string per numbered cell. It tests that set rewrites a
 * cell's text without touching its neighbours, that resize, insert and erase renumber the cells,
 * and that compactIfWasteful gives back wasted room. The contents helper copies every cell out, so
 * the whole store can be compared with a vector of strings that is kept alongside as the expected
 * state. The third test has threads write separate cells through their own TextRoom, then hands
 * each room to the store with adopt before reading.
 */
#include "framework/ui/listbox/CellTexts.h"
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using fw::listbox::CellTexts;
using fw::listbox::TextRoom;

std::vector<std::string> contents(CellTexts const& texts)
{
    std::vector<std::string> result;
    for (std::size_t cell = 0; cell < texts.size(); ++cell)
        result.emplace_back(texts[cell]);
    return result;
}

TEST(CellTexts, EachCellKeepsItsOwnTextThroughEveryKindOfWrite)
{
    CellTexts texts;
    texts.resize(4);
    std::vector<std::string> expected(4);
    struct Write {
        std::size_t cell;
        std::string text;
    };
    Write const writes[] = {
        { 0, "Plan the launch" },
        { 1, "12.5" },
        { 0, "Plan" },                 // Shorter: in its own place.
        { 1, "" },
        { 2, std::string(70000, 'x') }, // Longer than a block.
        { 0, "Plan the launch again" }, // Longer: fresh room, the neighbours untouched.
        { 3, "7" },
        { 2, "short" },
    };
    for (Write const& write : writes) {
        texts.set(write.cell, write.text);
        expected[write.cell] = write.text;
        ASSERT_EQ(contents(texts), expected) << "after writing cell " << write.cell;
    }
    // A text taken from the cell itself, as a person trimming it would.
    texts.set(0, texts[0].substr(5));
    expected[0] = "the launch again";
    EXPECT_EQ(contents(texts), expected);

    texts.insert(1, 2);
    expected.insert(expected.begin() + 1, 2, "");
    texts.erase(3, 2);
    expected.erase(expected.begin() + 3, expected.begin() + 5);
    EXPECT_EQ(contents(texts), expected);
}

TEST(CellTexts, CompactingKeepsTheTextsAndGivesBackTheWastedRoom)
{
    CellTexts texts;
    texts.resize(1000);
    // The rounds alternate between longer texts with ten dots and shorter ones. This leaves much
    // of the held room unused, so compacting must shrink it below a tenth.
    for (int round = 0; round < 200; ++round)
        for (std::size_t cell = 0; cell < texts.size(); ++cell)
            texts.set(cell, "Task " + std::to_string(cell) + std::string(static_cast<std::size_t>(1 - round % 2) * 10, '.'));
    std::vector<std::string> const before = contents(texts);
    std::size_t const held = texts.bytesHeld();
    texts.compactIfWasteful();
    EXPECT_EQ(contents(texts), before);
    EXPECT_LT(texts.bytesHeld(), held / 10);
    // Written once more, every text fits where it is: nothing new is wasted or taken.
    texts.set(0, "x");
    EXPECT_EQ(texts[0], "x");
    EXPECT_EQ(texts[999], "Task 999");
}

TEST(CellTexts, ThreadsWriteTheirOwnCellsIntoRoomsTheTextsAdopt)
{
    constexpr std::size_t Cells = 40000;
    CellTexts texts;
    texts.resize(Cells);
    std::vector<TextRoom> rooms(4);
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 0; part < rooms.size(); ++part)
            threads.emplace_back([&, part] {
                // Each thread writes every fourth cell, starting at its own index, so no two
                // threads ever write the same cell.
                for (std::size_t cell = part; cell < Cells; cell += rooms.size())
                    texts.set(cell, "Cell number " + std::to_string(cell), rooms[part]);
            });
    }
    for (TextRoom& room : rooms)
        texts.adopt(std::move(room));
    TextRoom moved = std::move(rooms[0]); // A room given away is empty, not half-shared.
    EXPECT_EQ(moved.taken(), 0u);
    texts.set(7, std::string(100, 'y'));
    for (std::size_t cell = 0; cell < Cells; ++cell)
        ASSERT_EQ(texts[cell], cell == 7 ? std::string(100, 'y') : "Cell number " + std::to_string(cell));
}

} // namespace
