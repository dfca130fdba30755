/*
 * Moves a bar along one axis and makes the registered side controls follow it. A press stores the
 * global mouse position in lastX/lastY. Each drag calls MoveSplitter(0, 0), which measures the
 * mouse movement since then, checks the new position against the limits in 64 bits, moves the bar,
 * raises SplitterMoved, undocks a docked bar, and only then shifts or resizes the four control
 * lists. A double-click or a release near an edge calls Dock, which moves the bar by the exact
 * distance to a limit and marks it docked; while docked, double-clicks and release docking are
 * ignored, but a drag undocks it.
 */
#include "controls/splitter/Splitter.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Services.h"
#include "framework/ui/Window.h"
#include <limits>

namespace {

// The 32-bit int range; positions computed in 64 bits are checked or clamped against it.
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

bool FitsInt32(std::int64_t value)
{
    return value >= kIntMin && value <= kIntMax;
}

// Positions and distances are worked out in 64 bits so that extreme settings or mouse
// positions give a rejected move instead of a wrapped one; what reaches a control saturates.
std::int32_t Saturate(std::int64_t value)
{
    // For example, 3,000,000,000 becomes 2,147,483,647 and -3,000,000,000 becomes -2,147,483,648.
    return static_cast<std::int32_t>(value < kIntMin ? kIntMin : value > kIntMax ? kIntMax : value);
}

template<typename Change>
void ChangeEntry(std::variant<fw::Control*, Splitter::ContainerControl*> const& entry, Change change)
{
    // Calls change on whichever pointer the entry holds, so one lambda serves both controls and
    // containers.
    std::visit([&](auto* item) { change(*item); }, entry);
}

} // namespace

Splitter::Splitter()
{
    // Each canvas event goes to the virtual handler, which raises the matching public event when
    // it is bound.
    onOpen = [this] { Event_Open(); };
    onPaint = [this](fw::Graphics& g) { Event_Paint(g); };
    onMouseDown = [this](int x, int y) { return Event_MouseDown(x, y); };
    onMouseDrag = [this](int x, int y) { Event_MouseDrag(x, y); };
    onMouseUp = [this](int x, int y) { Event_MouseUp(x, y); };
    onDoubleClick = [this](int x, int y) { Event_DoubleClick(x, y); };
}

Splitter::~Splitter() = default;

bool Splitter::Event_MouseDown(int x, int y)
{
    // Records the global position that MoveSplitter measures against, so the first drag counts its
    // distance from the press.
    lastX = fw::mouseX();
    lastY = fw::mouseY();
    if (MouseDown)
        MouseDown(x, y);
    return true;
}

void Splitter::Event_Open()
{
    // A square bar counts as vertical; the orientation stays fixed until the next open.
    IsHorizontalSplitter = height() < width();
    setMouseCursor(IsHorizontalSplitter ? fw::Cursor::SplitterNorthSouth : fw::Cursor::SplitterEastWest);
    // Only the docking side resets here; mIsDocked keeps its value.
    mIsDockedPosition = SplitterIs::NotDocked;
    if (Open)
        Open();
}

void Splitter::Event_Paint(fw::Graphics& g)
{
    if (HasBackColor) {
        g.setForeColor(BackColor());
        g.fillRect(0, 0, width(), height());
    }
    if (Paint)
        Paint(g);
}

void Splitter::Event_DoubleClick(int x, int y)
{
    // A docked bar swallows the double-click, including the DoubleClick event.
    if (IsDocked())
        return;
    if (DoubleClickAction == 1)
        Dock(true);
    else if (DoubleClickAction == 2)
        Dock(false);
    if (DoubleClick)
        DoubleClick(x, y);
}

void Splitter::Event_MouseDrag(int x, int y)
{
    // Zeros make MoveSplitter take both distances from the mouse.
    MoveSplitter(0, 0);
    if (MouseDrag)
        MouseDrag(x, y);
}

void Splitter::Event_MouseUp(int x, int y)
{
    if (MouseUp)
        MouseUp(x, y);
    if (IsDocked() || !window())
        return;
    // With DockBeforeSize 40, a position of 30 docks before; with a window 800 high and
    // DockAfterSize 40, a position of 770 (above 760) docks after.
    std::int64_t const position = Position();
    if (position < DockBeforeSize)
        Dock(true);
    else if (position > WindowSize() - DockAfterSize)
        Dock(false);
}

void Splitter::AddControl(fw::Control& control, bool before)
{
    (before ? CtrlArrayBefore : CtrlArrayAfter).push_back(&control);
}

void Splitter::AddControl(ContainerControl& container, bool before)
{
    (before ? CtrlArrayBefore : CtrlArrayAfter).push_back(&container);
}

void Splitter::MoveSplitter(std::int32_t x, std::int32_t y)
{
    // A nonzero argument replaces the mouse delta for that axis only, so an axis passed as 0 still
    // reads the mouse.
    std::int64_t const dx = x != 0 ? x : std::int64_t{fw::mouseX()} - lastX;
    std::int64_t const dy = y != 0 ? y : std::int64_t{fw::mouseY()} - lastY;
    // Nothing moved, so no event is raised and lastX/lastY stay as they are.
    if (dx == 0 && dy == 0)
        return;
    if (!window())
        return;

    // For example, a vertical bar at left 200 with the mouse 15 to the right goes to 215; with a
    // window 800 wide and MinAfterArea 50, it is accepted up to 750.
    std::int64_t const newPosition = Position() + (IsHorizontalSplitter ? dy : dx);
    if (newPosition < MinBeforeArea || newPosition > WindowSize() - MinAfterArea || !FitsInt32(newPosition))
        return;
    if (IsHorizontalSplitter)
        setTop(static_cast<int>(newPosition));
    else
        setLeft(static_cast<int>(newPosition));

    if (SplitterMoved)
        SplitterMoved(left(), top());

    // Updated only after an accepted move, so a refused drag keeps measuring from the last
    // accepted point.
    lastX = fw::mouseX();
    lastY = fw::mouseY();

    // Any accepted move undocks the bar and reports the side it was docked on.
    if (mIsDocked) {
        mIsDocked = false;
        if (mIsDockedPosition == SplitterIs::DockedBefore) {
            if (Undocked)
                Undocked(true);
        } else if (mIsDockedPosition == SplitterIs::DockedAfter) {
            if (Undocked)
                Undocked(false);
        }
        mIsDockedPosition = SplitterIs::NotDocked;
    }

    // The side controls change last, so the handlers above still see their old geometry.
    std::int32_t const distanceX = Saturate(dx);
    std::int32_t const distanceY = Saturate(dy);
    // The before lists run before the after lists; each list keeps its registration order.
    AdjustControlsBefore(distanceX, distanceY);
    AdjustControlsBeforeNoResize(distanceX, distanceY);
    AdjustControlsAfter(distanceX, distanceY);
    AdjustControlsAfterNoResize(distanceX, distanceY);
}

void Splitter::Dock(bool before)
{
    // A docked bar has to be moved away by a drag before it can dock again.
    if (IsDocked() || !window())
        return;

    // The before target is MinBeforeArea and the after target is the window size minus
    // MinAfterArea, the same limits MoveSplitter enforces.
    std::int64_t const target = before ? std::int64_t{MinBeforeArea} : WindowSize() - MinAfterArea;
    std::int64_t const distance = target - Position();
    // MoveSplitter reads a 0 as "take it from the mouse", so a bar already at the target
    // must not be moved at all. A distance beyond 32 bits could not be a valid move anyway.
    if (distance != 0 && FitsInt32(distance)) {
        if (IsHorizontalSplitter)
            MoveSplitter(0, static_cast<std::int32_t>(distance));
        else
            MoveSplitter(static_cast<std::int32_t>(distance), 0);
    }

    // The bar counts as docked even when the limits refused the move.
    mIsDocked = true;
    // This is set after the move, so the MoveSplitter call above, which clears a docked state,
    // cannot undo it.
    mIsDockedPosition = before ? SplitterIs::DockedBefore : SplitterIs::DockedAfter;
    if (Docked)
        Docked(before);
}

void Splitter::AddControlNoResize(ContainerControl& container, bool before)
{
    (before ? CtrlArrayBeforeNoResize : CtrlArrayAfterNoResize).push_back(&container);
}

void Splitter::AddControlNoResize(fw::Control& control, bool before)
{
    (before ? CtrlArrayBeforeNoResize : CtrlArrayAfterNoResize).push_back(&control);
}

// The lists are walked by index, re-reading their length each time, so a control whose
// resize handler registers another control does not invalidate the walk.

void Splitter::AdjustControlsBefore(std::int32_t x, std::int32_t y)
{
    for (std::size_t i = 0; i < CtrlArrayBefore.size(); ++i) {
        ChangeEntry(CtrlArrayBefore[i], [&](auto& item) {
            if (IsHorizontalSplitter)
                item.setHeight(Saturate(std::int64_t{item.height()} + y));
            else
                item.setWidth(Saturate(std::int64_t{item.width()} + x));
        });
    }
}

void Splitter::AdjustControlsAfter(std::int32_t x, std::int32_t y)
{
    for (std::size_t i = 0; i < CtrlArrayAfter.size(); ++i) {
        ChangeEntry(CtrlArrayAfter[i], [&](auto& item) {
            if (IsHorizontalSplitter) {
                // An after control's near edge follows the bar while its far edge stays: top 300
                // and height 200 with y = +10 become 310 and 190.
                item.setTop(Saturate(std::int64_t{item.top()} + y));
                item.setHeight(Saturate(std::int64_t{item.height()} - y));
            } else {
                item.setLeft(Saturate(std::int64_t{item.left()} + x));
                item.setWidth(Saturate(std::int64_t{item.width()} - x));
            }
        });
    }
}

void Splitter::AdjustControlsAfterNoResize(std::int32_t x, std::int32_t y)
{
    for (std::size_t i = 0; i < CtrlArrayAfterNoResize.size(); ++i) {
        ChangeEntry(CtrlArrayAfterNoResize[i], [&](auto& item) {
            if (IsHorizontalSplitter)
                item.setTop(Saturate(std::int64_t{item.top()} + y));
            else
                item.setLeft(Saturate(std::int64_t{item.left()} + x));
        });
    }
}

void Splitter::AdjustControlsBeforeNoResize(std::int32_t x, std::int32_t y)
{
    for (std::size_t i = 0; i < CtrlArrayBeforeNoResize.size(); ++i) {
        ChangeEntry(CtrlArrayBeforeNoResize[i], [&](auto& item) {
            if (IsHorizontalSplitter)
                item.setTop(Saturate(std::int64_t{item.top()} + y));
            else
                item.setLeft(Saturate(std::int64_t{item.left()} + x));
        });
    }
}

// The bar's leading edge along its moving axis, the same value the limits and the docking
// thresholds are compared with.
std::int32_t Splitter::Position() const
{
    return IsHorizontalSplitter ? top() : left();
}

std::int64_t Splitter::WindowSize() const
{
    // Callers check window() first; the 64-bit result lets them subtract without overflow.
    return IsHorizontalSplitter ? window()->height() : window()->width();
}
