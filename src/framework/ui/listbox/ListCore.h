#pragma once
// The inside of the list control, shared by its own files only: the row store, the Qt model
// over it, the view with its painting, and the in-place editor. It needs Qt, so nothing
// above the framework can include it.
#include "framework/ui/Listbox.h"
#include "framework/ui/Types.h"
#include "framework/ui/listbox/CellTexts.h"
#include <QFont>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QEvent;
class QLineEdit;
class QObject;
class QPainter;
class QRect;
class QStyleOptionViewItem;

namespace fw::listbox {

inline constexpr char kRowMimeType[] = "application/x-larkspan-listbox-row";
inline constexpr int kTextPadding = 4;
inline constexpr int kMaxColumns = 256;
inline constexpr int kMinColumnWidth = 8;
inline constexpr double kMaxColumnWidth = 100000;

enum CellFlag : std::uint8_t { kBold = 1, kEditable = 2 };

struct ColumnWidth {
    bool star = true;
    double pixels = 0;
};

// Anything that is not a number reads as "*", so a malformed width never hides a column.
ColumnWidth parseWidth(std::string_view text);
std::string widthText(ColumnWidth const& width);
Qt::Alignment toQtAlignment(Align align);

class ListModel;
class ListView;

// Everything behind a Listbox. The storage is plain vectors indexed by row, so the list
// works the same whether or not its view is alive; the Qt model is only an adapter over it.
struct ListCore {
    explicit ListCore(Listbox& owner) : q(owner) {}

    Listbox& q;
    QPointer<ListView> view;
    QPointer<ListModel> model; // Child of the view: gone when a window deletes the view.

    int columns = 1;
    CellTexts texts;                   // rows x columns
    std::vector<std::uint8_t> flags;   // rows x columns, CellFlag bits
    std::vector<Listbox::Tag> tags;    // one per row; its size is the row count
    int shownRows = 0;                 // Rows the view has been told about.
    int lastIndex = -1;
    unsigned long long rowsVersion = 0;

    std::vector<std::string> headings;
    std::vector<Align> alignments{Align::Left};
    std::vector<ColumnWidth> widths{ColumnWidth{}};
    std::string widthsText = "*";
    bool layingOutColumns = false;

    std::string fontFamily = "System";
    float textSize = 0;
    int rowHeight = -1;
    QFont font, boldFont;

    bool dragReorder = false;

    QPointer<QLineEdit> editor;
    QPersistentModelIndex editIndex;
    QString editIndent; // The cell's leading blanks, shown as the editor's margin.

    QPersistentModelIndex pressIndex;
    bool pressOnSelectedRow = false;

    mutable int selectedRowCache = -1;
    mutable bool selectedRowValid = false;
    int structuralChange = 0;
    bool selectedBeforeChange = false;
    QPersistentModelIndex selectedRowBeforeChange;

    bool updateQueued = false;
    bool quiet = false; // Set while the list is destroyed: no hook runs any more.
    std::jthread freeing; // Frees rows taken out of the list; joined before the list goes.

    int rowCount() const { return static_cast<int>(tags.size()); }
    bool validRow(int row) const { return row >= 0 && row < rowCount(); }
    bool validCell(int row, int column) const { return validRow(row) && column >= 0 && column < columns; }
    std::size_t at(int row, int column) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    }

    void insertStorage(int row);
    // Hands the cells and tags to a thread that frees them, leaving the storage empty.
    void freeRowsAside();
    void eraseStorage(int row);
    void moveStorage(int from, int to);

    int selectedRow() const;
    void selectionChanged();
    void raiseChange();
    void beginStructuralChange();
    void endStructuralChange(bool sameSelection = false);

    void showPendingRows();
    void scheduleUpdate();
    void layoutColumns();
    void userResizedColumn(int column, int oldSize, int newSize);
    void applyFont();

    bool openEditor(int row, int column);
    bool commitEdit(); // False: the text was refused and the editor stays open.
    void refuseEdit();
    void cancelEdit();
    void closeEditor();
    void commitBeforeChange(int row);
    bool editorEvent(QObject* watched, QEvent* event);

    bool cellClick(int row, int column, int x, int y);
    void paintCell(QPainter&, QStyleOptionViewItem const&, int row, int column);
    void paintBackground(QPainter&, QRect const&, int row, int column);
    void moveRowByPerson(int from, int to);
};

} // namespace fw::listbox
