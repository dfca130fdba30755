#pragma once
#include "framework/ui/Canvas.h"
#include "framework/ui/Types.h"
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

namespace fw {
class Graphics;
}

// A bar between two groups of controls. Dragging it moves the bar along its axis, within a
// minimum area on each side, and moves or resizes the controls registered on its two sides
// by the same distance. It docks against either limit on a double-click or on a release near
// an edge. A vertical bar (at least as high as wide) moves left and right, a horizontal bar
// up and down; the orientation is fixed when the bar opens.
//
// The bar measures its limits against the window that holds it; a bar that is in no window
// has no limits to measure, so MoveSplitter, Dock and the release docking do nothing.
class Splitter : public fw::Canvas {
public:
    enum class SplitterIs : std::int32_t { DockedBefore = 0, DockedAfter = 1, NotDocked = 2 };

    // Something placed in a window that is not a control but has a position and size within
    // the window, such as a group of controls laid out together.
    class ContainerControl {
    public:
        virtual ~ContainerControl() = default;
        virtual int left() const = 0;
        virtual int top() const = 0;
        virtual int width() const = 0;
        virtual int height() const = 0;
        virtual void setLeft(int) = 0;
        virtual void setTop(int) = 0;
        virtual void setWidth(int) = 0;
        virtual void setHeight(int) = 0;
    };

    Splitter();
    ~Splitter() override;

    // Handlers of the canvas events, bound in the constructor (Event_Open to onOpen).
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_Open();
    virtual void Event_Paint(fw::Graphics& g);
    virtual void Event_DoubleClick(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);

    // Registers a control on the before side (before true) or the after side. Controls that
    // are resized follow the bar with their facing edge; NoResize controls are only moved.
    // The bar does not own them: they must outlive it, as the controls of one window do.
    // Nothing is ever removed, and a control registered twice is changed twice per move.
    virtual void AddControl(fw::Control& control, bool before);
    virtual void AddControl(ContainerControl& container, bool before);
    // Moves the bar by x (vertical bar) or y (horizontal bar). A 0 takes that distance from the
    // mouse's movement since the last press or accepted move. A move that would leave the
    // limits is ignored as a whole.
    virtual void MoveSplitter(std::int32_t x, std::int32_t y);
    // Moves the bar to the before or after limit and marks it docked; does nothing while docked.
    virtual void Dock(bool before);
    virtual void AddControlNoResize(ContainerControl& container, bool before);
    virtual void AddControlNoResize(fw::Control& control, bool before);

    // Stores the colour only; it shows at the next paint.
    fw::Color BackColor() const { return mBackColor; }
    void setBackColor(fw::Color color) { mBackColor = color; }
    bool IsDocked() const { return mIsDocked; }
    SplitterIs IsDockedPosition() const { return mIsDockedPosition; }

    bool DockBefore = true; // Kept for the bar's user; the bar itself does not consult it.
    // A release with the position below this value docks the bar before.
    std::int32_t DockBeforeSize = 40;
    bool DockAfter = true; // Kept for the bar's user; the bar itself does not consult it.
    // A release with the position above the window size minus this value docks the bar after.
    std::int32_t DockAfterSize = 40;
    std::int32_t DoubleClickAction = 0; // 1 docks before, 2 docks after, anything else nothing.
    // The smallest position, and the before docking position.
    std::int32_t MinBeforeArea = 0;
    // The largest position is the window size minus this value (so the bar's own thickness
    // counts in it); it is also the after docking position.
    std::int32_t MinAfterArea = 0;
    bool HasBackColor = false; // The bar fills itself with BackColor when painted.

    // Events, each raised only when bound.
    std::function<void(bool before)> Docked;
    std::function<void(bool wasBefore)> Undocked;
    std::function<void(std::int32_t left, std::int32_t top)> SplitterMoved; // After every accepted move.
    std::function<bool(std::int32_t x, std::int32_t y)> MouseDown;          // The result is ignored.
    std::function<void(std::int32_t x, std::int32_t y)> MouseDrag;
    std::function<void()> Open; // Register the side controls here; the orientation is known.
    std::function<void(fw::Graphics&)> Paint;
    std::function<void(std::int32_t x, std::int32_t y)> DoubleClick; // Not while docked.
    std::function<void(std::int32_t x, std::int32_t y)> MouseUp;

private:
    using Entry = std::variant<fw::Control*, ContainerControl*>;

    void AdjustControlsBefore(std::int32_t x, std::int32_t y);
    void AdjustControlsAfter(std::int32_t x, std::int32_t y);
    void AdjustControlsAfterNoResize(std::int32_t x, std::int32_t y);
    void AdjustControlsBeforeNoResize(std::int32_t x, std::int32_t y);
    std::int32_t Position() const;
    std::int64_t WindowSize() const;

    std::int32_t lastX = 0;
    std::int32_t lastY = 0;
    std::vector<Entry> CtrlArrayBefore;
    std::vector<Entry> CtrlArrayAfter;
    bool mIsDocked = false;
    fw::Color mBackColor{0xC0, 0xC0, 0xC0};
    bool IsHorizontalSplitter = false;
    std::vector<Entry> CtrlArrayAfterNoResize;
    std::vector<Entry> CtrlArrayBeforeNoResize;
    SplitterIs mIsDockedPosition = SplitterIs::DockedBefore;
};
