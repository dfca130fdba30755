#pragma once
// The texts of a list's cells, kept side by side in large blocks rather than one allocation
// per cell: a list of a hundred thousand rows is then filled and emptied with a few hundred
// allocations. A text no longer than the one it replaces takes its place; a longer one takes
// fresh room, and what it leaves behind is reclaimed by compacting, which the list does only
// when no view of a cell's text is held.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace fw::listbox {

// Room for texts, taken block by block. Each thread that writes cells at the same time as
// others takes room of its own, which the texts adopt afterwards.
class TextRoom {
public:
    TextRoom() = default;
    // A moved-from room is empty: it must not go on filling a block it gave away.
    TextRoom(TextRoom&& other) noexcept;
    TextRoom& operator=(TextRoom&& other) noexcept;

    char* take(std::size_t size);
    // Takes the other's blocks; when that fails (no memory), both rooms stay as they were.
    void adopt(TextRoom&& other);
    // Gives up the blocks without freeing them, for texts that may still be in use when
    // they cannot be adopted.
    void leak();
    void wasted(std::size_t size) { m_wasted += size; }
    std::size_t wasted() const { return m_wasted; }
    std::size_t taken() const { return m_taken; }

private:
    static constexpr std::size_t BlockSize = std::size_t{64} << 10;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_taken = 0;
    std::size_t m_wasted = 0;
};

class CellTexts {
public:
    std::size_t size() const { return m_cells.size(); }
    std::string_view operator[](std::size_t cell) const { return m_cells[cell]; }
    void set(std::size_t cell, std::string_view text) { set(cell, text, m_room); }
    // For a thread writing its own cells while others write theirs, each with its own room.
    void set(std::size_t cell, std::string_view text, TextRoom& room);
    void adopt(TextRoom&& room) { m_room.adopt(std::move(room)); }

    void resize(std::size_t cells);
    void insert(std::size_t at, std::size_t count);
    void erase(std::size_t at, std::size_t count);
    void clear();
    // The cells in order, for moving them around; texts dropped here stay until compacted.
    std::vector<std::string_view>& cells() { return m_cells; }

    std::size_t bytesHeld() const { return m_room.taken(); }
    // Copies the texts into fresh room when more than half of the room taken is wasted;
    // every view of a cell's text is then out of date.
    void compactIfWasteful();

private:
    std::vector<std::string_view> m_cells;
    TextRoom m_room;
};

} // namespace fw::listbox
