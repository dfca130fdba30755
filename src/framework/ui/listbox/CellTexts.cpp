/*
 * Stores list cell texts in shared blocks. TextRoom hands out byte ranges from 64 KiB blocks and
 * counts both the bytes taken and the bytes given up. CellTexts holds one string_view per cell,
 * pointing into its own room or into rooms it has adopted. Setting a cell reuses the cell's bytes
 * when the new text fits; otherwise it takes fresh room. Removing cells only adds to the wasted
 * count, until compactIfWasteful copies the live texts into a new room and frees the old blocks.
 */
#include "framework/ui/listbox/CellTexts.h"
#include "framework/files/FileFaults.h"
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace fw::listbox {

TextRoom::TextRoom(TextRoom&& other) noexcept
    : m_blocks(std::move(other.m_blocks))
    , m_next(std::exchange(other.m_next, nullptr))
    , m_left(std::exchange(other.m_left, 0))
    , m_taken(std::exchange(other.m_taken, 0))
    , m_wasted(std::exchange(other.m_wasted, 0))
{
    // Leaves the moved-from room holding no blocks, whatever state the vector's move leaves
    // behind.
    other.m_blocks.clear();
}

TextRoom& TextRoom::operator=(TextRoom&& other) noexcept
{
    if (this != &other) {
        m_blocks = std::move(other.m_blocks);
        other.m_blocks.clear();
        m_next = std::exchange(other.m_next, nullptr);
        m_left = std::exchange(other.m_left, 0);
        m_taken = std::exchange(other.m_taken, 0);
        m_wasted = std::exchange(other.m_wasted, 0);
    }
    return *this;
}

char* TextRoom::take(std::size_t size)
{
    m_taken += size;
    // A long text gets a block of its own, so the block being filled keeps its room.
    if (size > BlockSize / 4) {
        // With 65536-byte blocks, any text over 16384 bytes goes here. For example, a 20000-byte
        // text gets a block of exactly 20000 bytes.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        return m_blocks.back().get();
    }
    // Starts a new block when the current one is too full; the bytes left unused in the old block
    // are never counted as wasted.
    if (size > m_left) {
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
        m_next = m_blocks.back().get();
        m_left = BlockSize;
    }
    char* const at = m_next;
    m_next += size;
    m_left -= size;
    return at;
}

void TextRoom::adopt(TextRoom&& other)
{
    // The other's partly filled block is kept but no longer filled.
    m_blocks.insert(m_blocks.end(), std::make_move_iterator(other.m_blocks.begin()),
                    std::make_move_iterator(other.m_blocks.end()));
    m_taken += other.m_taken;
    m_wasted += other.m_wasted;
    // Resets the other room to empty, so it owns no blocks and has no block to go on filling.
    other = TextRoom();
}

void TextRoom::leak()
{
    for (std::unique_ptr<char[]>& block : m_blocks)
        (void)block.release();
    *this = TextRoom();
}

void CellTexts::set(std::size_t cell, std::string_view text, TextRoom& room)
{
    std::string_view& stored = m_cells[cell];
    if (text.empty()) {
        // An empty text takes no room; the cell's old bytes all count as wasted.
        room.wasted(stored.size());
        stored = {};
        return;
    }
    if (text.size() <= stored.size()) {
        // The cell's own bytes: nothing else refers to them. The text may be a part of them.
        auto* const at = const_cast<char*>(stored.data());
        // Uses memmove because the new text may overlap the stored bytes.
        std::memmove(at, text.data(), text.size());
        // For example, a 10-byte cell set to a 6-byte text wastes 4 bytes, and the cell can later
        // grow back to only 6 bytes in place.
        room.wasted(stored.size() - text.size());
        stored = { at, text.size() };
        return;
    }
    char* const at = room.take(text.size());
    std::memcpy(at, text.data(), text.size());
    room.wasted(stored.size());
    stored = { at, text.size() };
}

void CellTexts::resize(std::size_t cells)
{
    if (cells > m_cells.size())
        faults::cellsGrow();
    // Bytes of the dropped cells are counted as wasted before their views are discarded.
    for (std::size_t cell = cells; cell < m_cells.size(); ++cell)
        m_room.wasted(m_cells[cell].size());
    m_cells.resize(cells);
}

void CellTexts::insert(std::size_t at, std::size_t count)
{
    m_cells.insert(m_cells.begin() + static_cast<std::ptrdiff_t>(at), count, std::string_view());
}

void CellTexts::erase(std::size_t at, std::size_t count)
{
    auto const first = m_cells.begin() + static_cast<std::ptrdiff_t>(at);
    for (auto cell = first; cell != first + static_cast<std::ptrdiff_t>(count); ++cell)
        m_room.wasted(cell->size());
    m_cells.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

void CellTexts::clear()
{
    m_cells.clear();
    // Replacing the room frees every block, so no view of an earlier text is valid afterwards.
    m_room = TextRoom();
}

void CellTexts::compactIfWasteful()
{
    // Below a block's worth nothing is worth copying.
    constexpr std::size_t Tolerated = std::size_t{1} << 20;
    // For example, with 3 MiB taken and 2 MiB wasted, 2 MiB is over both the 1 MiB floor and half
    // of taken (1.5 MiB), so the texts are compacted.
    if (m_room.wasted() <= Tolerated || m_room.wasted() <= m_room.taken() / 2)
        return;
    TextRoom fresh;
    for (std::string_view& cell : m_cells) {
        if (cell.empty())
            continue;
        char* const at = fresh.take(cell.size());
        std::memcpy(at, cell.data(), cell.size());
        cell = { at, cell.size() };
    }
    m_room = std::move(fresh);
}

} // namespace fw::listbox
