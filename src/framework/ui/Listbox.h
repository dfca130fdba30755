#pragma once
#include "framework/ui/Control.h"
#include <functional>
#include <memory>
#include <string>

namespace fw {

class Graphics;

// The multi-column list that holds a document: rows of cell texts with per-cell bold and
// edit type, and a tag per row that moves with the row (also when the person drags a
// row to another place). Rows and columns count from 0. Writing cells never repaints
// anything by itself: the view updates once when control returns to the event loop, so a
// command that rewrites every row costs one update.
class Listbox final : public Control {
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
    int lastIndex() const; // The row added or inserted last; -1 when none or when it was removed.
    void insertRow(int row); // Later rows move one down; row == listCount() appends.
    void removeRow(int row); // Later rows move one up; removing the selected row leaves none selected.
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

    // Opens the in-place editor on the cell (raising onCellGotFocus). An open editor is
    // committed when it moves to another cell, when the current cell moves, and before
    // setListIndex, insertRow, removeRow or setRowTag change the list, so that its text goes
    // to the row it was typed for; removing the edited row itself drops the editor.
    void editCell(int row, int column);
    bool isEditing() const;

    std::function<bool(int column)> onHeaderPressed; // True: no sorting (it never sorts).
    // Another row, or none, became selected: by the person, by setListIndex, by removing the
    // selected row or deleting all rows. Not raised when rows come, go or are dragged around
    // the selected row, which stays selected.
    std::function<void()> onChange;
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
    struct Impl;
    explicit Listbox(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> d;
};

} // namespace fw
