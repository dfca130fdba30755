#pragma once
#include "framework/ui/Control.h"
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

class Graphics;
namespace listbox {
class TextRoom;
}

// The multi-column list that holds a document: rows of cell texts with per-cell bold and
// edit type, and a tag per row that moves with the row (also when the person drags a
// row to another place). Rows and columns count from 0. Writing cells never repaints
// anything by itself: the view updates once when control returns to the event loop, so a
// command that rewrites every row costs one update.
class Listbox final : public Control {
    struct Impl;

public:
    enum class CellType { Default = 0, Editable = 3 };
    using Tag = std::shared_ptr<void>;

    Listbox();
    ~Listbox() override;

    void setColumnCount(int);
    int columnCount() const;
    void setHeadings(std::string const& tabSeparated); // "Task\tEst\tRem\tDone"
    // "*,50,50,50": pixels (fractions allowed) or "*" for the rest.
    void setColumnWidths(std::string const&);
    std::string columnWidths() const;
    void setColumnsResizable(bool);
    void setColumnAlignment(int column, Align);
    Align columnAlignment(int column) const;
    void setColumnSortDirection(int column, int direction); // 0: unsorted; sorting is never done.
    void setDragReorder(bool);
    void setGridLines(bool);
    void setTextFont(std::string const& family); // "System", or a family not installed: the system's.
    std::string textFont() const;
    void setTextSize(float points); // 0: the system's size.
    float textSize() const;
    void setDefaultRowHeight(int pixels); // -1: from the text size.
    int defaultRowHeight() const;

    int listCount() const;
    int listIndex() const; // -1 when no row is selected.
    void setListIndex(int); // -1 clears the selection.
    int selCount() const;
    bool selected(int row) const;

    void addRow(); // A row of empty cells at the end.
    void addRows(std::vector<Tag>&& tags); // A row of empty cells for each tag, at the end.
    int lastIndex() const; // The row added or inserted last; -1 when none or when it was removed.
    void insertRow(int row); // Later rows move one down; row == listCount() appends.
    void removeRow(int row); // Later rows move one up; removing the selected row leaves none selected.
    // The tags of a long list are released on several threads at once.
    void deleteAllRows();

    Tag const& rowTag(int row) const; // Valid until the list changes; copy it to keep it.
    // Changes whenever rows come, go or move (also by the person's dragging) or a row gets
    // another tag: what was worked out from the rows' tags still holds while it stays the same.
    unsigned long long rowsVersion() const;
    void setRowTag(int row, Tag);

    std::string cell(int row, int column) const;
    void setCell(int row, int column, std::string const&);
    bool cellBold(int row, int column) const;
    void setCellBold(int row, int column, bool);
    CellType cellType(int row, int column) const;
    void setCellType(int row, int column, CellType);

    // The cells of one row as rewriteRow and rewriteRows hand them out: the same reads and
    // writes as the list's own, for that row only and without the list's checks of the row.
    class RowCells {
    public:
        int row() const { return m_row; }
        std::string_view cell(int column) const; // Good until the row's next write.
        void setCell(int column, std::string_view text);
        void setCellBold(int column, bool);
        void setCellType(int column, CellType);

    private:
        friend class Listbox;
        RowCells(Impl& core, int row, listbox::TextRoom* room = nullptr) : m_core(core), m_row(row), m_room(room) {}
        Impl& m_core;
        int m_row;
        listbox::TextRoom* m_room;
        bool m_changed = false;
    };
    void rewriteRow(int row, std::function<void(RowCells&)> const& write);
    // Hands every row to write, on several threads at once when the rows are many: write
    // must change nothing but the row it is given, and read nothing another row's write
    // changes. The list itself (its tags included) may be read, not changed.
    void rewriteRows(std::function<void(RowCells&)> const& write);

    // Opens the in-place editor on the cell (raising onCellGotFocus). An open editor is
    // committed when it moves to another cell, when the current cell moves, and before
    // setListIndex, insertRow, removeRow or setRowTag change the list, so that its text goes
    // to the row it was typed for; removing the edited row itself drops the editor. Leading
    // blanks of the cell's text are its indent: the editor shows them as a margin, not as
    // text, and a commit puts them back before what was typed.
    void editCell(int row, int column);
    bool isEditing() const;
    // Commits an open editor as Return does. False when onCellValidate refused its text:
    // the editor then stays open, with the focus and its text selected.
    bool commitEdit();
    // True while the open editor holds text that onCellValidate refuses. Asks it anew and
    // changes nothing: no selection, no focus.
    bool holdsRefusedEdit() const;
    void copyEditorText(); // As Ctrl+C in the open editor: its selected text to the clipboard.

    std::function<bool(int column)> onHeaderPressed; // True: no sorting (it never sorts).
    // Another row, or none, became selected: by the person, by setListIndex, by removing the
    // selected row or deleting all rows. Not raised when rows come, go or are dragged around
    // the selected row, which stays selected.
    std::function<void()> onChange;
    // The person dragged the row at from to another place, where it is now row to. Raised once
    // the row has moved, which counts as one step of rowsVersion().
    std::function<void(int from, int to)> onRowDragged;
    // Asked before an edit is committed, however it ends; also when code commits it. False
    // refuses the text: the cell keeps its text, no onCellAction follows, and the editor
    // stays open with the text selected, also through later changes of the list.
    std::function<bool(int row, int column, std::string const& text)> onCellValidate;
    std::function<void(int row, int column)> onCellAction;   // The person committed an edit.
    std::function<void(int row, int column)> onCellGotFocus; // The editor opened on a cell.
    // A key in the editor, as text ("\t" for Tab and Shift+Tab, "\r" Return, "\x1b" Escape);
    // true consumes it. Tab and Shift+Tab never move or close the editor by themselves.
    std::function<bool(int row, int column, std::string const& key)> onCellKeyDown;
    // Before a cell's background; may come for rows past the last. True: the list draws no
    // background and no selection highlight of its own.
    std::function<bool(Graphics&, int row, int column)> onCellBackgroundPaint;
    // Before a cell's text. False: the list draws the text in the Graphics' fore colour,
    // bold where the cell is bold.
    std::function<bool(Graphics&, int row, int column, int x, int y)> onCellTextPaint;
    std::function<bool(int row, int column, int x, int y)> onCellClick; // False: usual handling.

private:
    explicit Listbox(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> d;
};

} // namespace fw
