/*
 * Tests Splitter, a bar whose axis is fixed when its window opens. It moves on that axis within
 * MinBeforeArea and MinAfterArea, resizes or shifts the controls registered on each side, docks at
 * either end, and reports through callbacks. The SplitterTest fixture builds a 640 x 480 window
 * with a canvas on each side of the bar and records every callback as a line in events. Tests then
 * drive the bar through MoveSplitter, Dock, the Event_ methods or real QTest mouse events, and
 * compare positions, side controls and the event list. Movement is read from the cursor position,
 * which the fixture sets directly.
 */
#include "controls/splitter/Splitter.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Window.h"
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Is = Splitter::SplitterIs;

std::string Bool(bool value)
{
    return value ? "true" : "false";
}

// Fields are in the order setGeometry takes them.
struct Rect {
    int left, top, width, height;
};

// A 640 x 480 window with a canvas before the bar (0..500), the bar at 500 (12 x 460) and a
// canvas after it (512..640). The bar's limits are 400 and 640 - 100 = 540.
class SplitterTest : public ::testing::Test {
protected:
    // The mouse moves far away from every window, so moving it only changes what the bar
    // reads as the mouse position and hovers over nothing.
    static constexpr int kMouseX = 3000;
    static constexpr int kMouseY = 3000;

    fw::Window window;
    fw::Canvas before;
    Splitter splitter;
    fw::Canvas after;
    // Each callback appends one line here, so a test checks both which callbacks ran and in what
    // order.
    std::vector<std::string> events;

    SplitterTest()
    {
        splitter.MinBeforeArea = 400;
        splitter.MinAfterArea = 100;
        splitter.Docked = [this](bool b) { events.push_back("Docked " + Bool(b)); };
        splitter.Undocked = [this](bool b) { events.push_back("Undocked " + Bool(b)); };
        splitter.SplitterMoved = [this](int left, int top) {
            events.push_back("SplitterMoved " + std::to_string(left) + " " + std::to_string(top));
        };
        splitter.MouseDown = [this](int x, int y) {
            events.push_back("MouseDown " + std::to_string(x) + " " + std::to_string(y));
            return false;
        };
        splitter.MouseDrag = [this](int, int) { events.push_back("MouseDrag"); };
        // Open runs when the window opens, after the callbacks are set. It registers before as the
        // control resized on the before side and after as the one on the after side.
        splitter.Open = [this] {
            events.push_back("Open");
            splitter.AddControl(before, true);
            splitter.AddControl(after, false);
        };
        splitter.DoubleClick = [this](int, int) { events.push_back("DoubleClick"); };
        splitter.MouseUp = [this](int, int) { events.push_back("MouseUp"); };
        QCursor::setPos(kMouseX, kMouseY);
    }

    // Sizes the window and the three controls, adds them by name and opens the window.
    // processEvents lets queued Qt events run before the test continues.
    void Open(Rect bar = {500, 0, 12, 460}, int windowWidth = 640, int windowHeight = 480)
    {
        window.setWidth(windowWidth);
        window.setHeight(windowHeight);
        before.setGeometry(0, 0, 500, 480);
        splitter.setGeometry(bar.left, bar.top, bar.width, bar.height);
        after.setGeometry(512, 0, 128, 480);
        window.addControl(before, "Before");
        window.addControl(splitter, "Splitter1");
        window.addControl(after, "After");
        window.open();
        QApplication::processEvents();
    }

    // Places a vertical bar at left without recording the move.
    void PlaceAt(int left)
    {
        // MoveSplitter takes a distance, so the target becomes an offset from the current left. A
        // zero distance would be read from the mouse instead, so it is never passed.
        if (left != splitter.left())
            splitter.MoveSplitter(left - splitter.left(), 0);
        // This fails if the target lies outside the limits, since the move would be refused.
        ASSERT_EQ(splitter.left(), left);
        events.clear();
    }

    // An accepted move undocks the bar.
    void Undock()
    {
        // One step right, or left if that is refused, gives an accepted move. The second check
        // covers a bar docked at the after limit, where a step right is rejected.
        if (splitter.IsDocked())
            splitter.MoveSplitter(1, 0);
        if (splitter.IsDocked())
            splitter.MoveSplitter(-1, 0);
        ASSERT_FALSE(splitter.IsDocked());
    }

    // MouseTo offsets the cursor from the parked point, which the bar reads as mouse movement. The
    // other helpers send real events at fixed points inside the bar, and those points alone do not
    // move it.
    void MouseTo(int dx, int dy) { QCursor::setPos(kMouseX + dx, kMouseY + dy); }
    void Press(int x = 5, int y = 6) { QTest::mousePress(splitter.widget(), Qt::LeftButton, {}, QPoint(x, y)); }
    void Drag() { QTest::mouseMove(splitter.widget(), QPoint(6, 8)); }
    void Release() { QTest::mouseRelease(splitter.widget(), Qt::LeftButton, {}, QPoint(6, 8)); }
    void DoubleClick() { QTest::mouseDClick(splitter.widget(), Qt::LeftButton, {}, QPoint(6, 8)); }
};

// The colour of the bar's middle pixel as painted.
QColor PaintedColour(Splitter& splitter)
{
    // grab renders the widget, so the pixel shows what the bar's painting produces at that moment.
    QImage const image = splitter.widget()->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(SplitterDefaults, MatchTheDesignBeforeOpening)
{
    Splitter splitter;
    EXPECT_TRUE(splitter.DockBefore);
    EXPECT_EQ(splitter.DockBeforeSize, 40);
    EXPECT_TRUE(splitter.DockAfter);
    EXPECT_EQ(splitter.DockAfterSize, 40);
    EXPECT_EQ(splitter.DoubleClickAction, 0);
    EXPECT_EQ(splitter.MinBeforeArea, 0);
    EXPECT_EQ(splitter.MinAfterArea, 0);
    EXPECT_FALSE(splitter.HasBackColor);
    EXPECT_EQ(splitter.BackColor(), (fw::Color{0xC0, 0xC0, 0xC0}));
    // Before opening, the bar reports not docked, yet its position reads DockedBefore.
    EXPECT_FALSE(splitter.IsDocked());
    EXPECT_EQ(splitter.IsDockedPosition(), Is::DockedBefore);
}

TEST_F(SplitterTest, OpeningMarksTheBarNotDockedAndRaisesOpen)
{
    Open();
    EXPECT_EQ(events, (std::vector<std::string>{"Open"}));
    EXPECT_FALSE(splitter.IsDocked());
    // Opening changes the position to NotDocked.
    EXPECT_EQ(splitter.IsDockedPosition(), Is::NotDocked);
}

TEST(SplitterOrientation, IsFixedWhenTheBarOpens)
{
    struct Case {
        Rect bar;
        bool horizontal;
    };
    // A bar wider than high is horizontal: it moves only on y and shows a vertical split cursor.
    // Otherwise, square bars included, it moves only on x.
    for (Case const c : {Case{{300, 0, 12, 460}, false}, Case{{0, 300, 460, 12}, true},
                         Case{{300, 300, 20, 20}, false}}) {
        SCOPED_TRACE(std::to_string(c.bar.width) + "x" + std::to_string(c.bar.height));
        Splitter bar;
        fw::Window holder;
        holder.setWidth(640);
        holder.setHeight(480);
        bar.setGeometry(c.bar.left, c.bar.top, c.bar.width, c.bar.height);
        holder.addControl(bar, "Splitter1");
        holder.open();

        EXPECT_EQ(bar.widget()->cursor().shape(), c.horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
        bar.MoveSplitter(10, 10);
        EXPECT_EQ(bar.left(), c.bar.left + (c.horizontal ? 0 : 10));
        EXPECT_EQ(bar.top(), c.bar.top + (c.horizontal ? 10 : 0));

        // Turning the bar's shape around later does not change the axis it moves on.
        bar.setGeometry(bar.left(), bar.top(), c.bar.height, c.bar.width);
        bar.MoveSplitter(10, 10);
        EXPECT_EQ(bar.left(), c.bar.left + (c.horizontal ? 0 : 20));
        EXPECT_EQ(bar.top(), c.bar.top + (c.horizontal ? 20 : 0));
    }
}

TEST_F(SplitterTest, DragMovesTheBarAndTheSideControlsBySameDistance)
{
    Open();
    int beforeWidthSeen = -1;
    // Replaced after Open so the handler can record the before canvas's width at the moment the
    // callback runs.
    splitter.SplitterMoved = [&](int left, int top) {
        events.push_back("SplitterMoved " + std::to_string(left) + " " + std::to_string(top));
        beforeWidthSeen = before.width();
    };

    Press(5, 6);
    // The cursor moves 20 right and 3 down. The vertical bar uses only the 20, going from 500 to
    // 520.
    MouseTo(20, 3);
    Drag();
    Release();

    // SplitterMoved is raised inside the drag, before MouseDrag.
    EXPECT_EQ(events, (std::vector<std::string>{"Open", "MouseDown 5 6", "SplitterMoved 520 0", "MouseDrag", "MouseUp"}));
    EXPECT_EQ(beforeWidthSeen, 500) << "the side controls change after the event";
    EXPECT_EQ(splitter.left(), 520);
    EXPECT_EQ(splitter.top(), 0);
    // The before canvas grows by 20. The after canvas moves right by 20 and shrinks by 20, so its
    // right edge stays at 640.
    EXPECT_EQ(before.width(), 520);
    EXPECT_EQ(after.left(), 532);
    EXPECT_EQ(after.width(), 108);
    EXPECT_EQ(before.left(), 0);
    EXPECT_EQ(after.top(), 0);
    EXPECT_EQ(after.height(), 480);
}

TEST_F(SplitterTest, DragWithoutMouseMovementChangesNothing)
{
    Open();
    events.clear();
    Press();
    Drag();
    Release();
    // The cursor has not moved, so the distance is zero: MouseDrag is raised but SplitterMoved is
    // not.
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown 5 6", "MouseDrag", "MouseUp"}));
    EXPECT_EQ(splitter.left(), 500);
    EXPECT_EQ(before.width(), 500);
}

TEST_F(SplitterTest, RejectedMoveKeepsTheReferencePoint)
{
    Open();
    // 410 leaves 10 pixels above the 400 limit.
    PlaceAt(410);

    Press();
    MouseTo(-20, 0);
    Drag(); // 390 is below MinBeforeArea
    EXPECT_EQ(splitter.left(), 410);
    MouseTo(-5, 0);
    Drag(); // measured from the press, not from the rejected position
    Release();

    EXPECT_EQ(splitter.left(), 405);
    EXPECT_EQ(before.width(), 405);
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown 5 6", "MouseDrag", "SplitterMoved 405 0", "MouseDrag", "MouseUp"}));
}

TEST_F(SplitterTest, LimitsAreInclusiveAndAMoveBeyondIsIgnoredWhole)
{
    struct Case {
        int distance;
        int left;
    };
    Open();
    // Each distance starts from 500 with limits 400 and 540. -100 and +40 reach the limits and are
    // accepted. One more pixel, or a distance that would overflow int, is refused whole rather
    // than clamped. Only an accepted move raises SplitterMoved.
    for (Case const c : {Case{-100, 400}, Case{-101, 500}, Case{40, 540}, Case{41, 500}, Case{INT_MAX, 500},
                         Case{INT_MIN, 500}}) {
        SCOPED_TRACE(c.distance);
        PlaceAt(500);
        splitter.MoveSplitter(c.distance, 0);
        EXPECT_EQ(splitter.left(), c.left);
        EXPECT_EQ(before.width(), c.left);
        EXPECT_EQ(events.size(), c.left == 500 ? 0u : 1u);
    }
}

TEST_F(SplitterTest, ZeroDistanceIsTakenFromTheMouse)
{
    Open();
    // Before any press the reference point is (0, 0), so the absolute position counts.
    QCursor::setPos(30, kMouseY);
    // The cursor x is 30 and the reference x is 0, so the bar moves by 30, from 500 to 530.
    splitter.MoveSplitter(0, 0);
    EXPECT_EQ(splitter.left(), 530);

    // An accepted move by code also moves the reference point to the mouse.
    splitter.MoveSplitter(-20, 0);
    // The -20 move is applied as given, 530 to 510, and the reference becomes the cursor's x of
    // 30.
    EXPECT_EQ(splitter.left(), 510);
    QCursor::setPos(35, kMouseY);
    splitter.MoveSplitter(0, 0);
    // 35 - 30 gives a distance of 5, so the bar goes from 510 to 515.
    EXPECT_EQ(splitter.left(), 515);
}

TEST_F(SplitterTest, MoveAcrossTheAxisIsAcceptedWithoutMovingAndUndocks)
{
    Open();
    splitter.Dock(true);
    ASSERT_EQ(splitter.left(), 400);
    events.clear();

    Press();
    MouseTo(0, 30);
    Drag();
    Release();

    // Docked at 400, the vertical bar gets a drag with no x part. It still counts as an accepted
    // move: SplitterMoved reports the unchanged 400, and Undocked true names the before side the
    // bar left.
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown 5 6", "SplitterMoved 400 0", "Undocked true", "MouseDrag", "MouseUp"}));
    EXPECT_FALSE(splitter.IsDocked());
    EXPECT_EQ(splitter.IsDockedPosition(), Is::NotDocked);
    EXPECT_EQ(splitter.left(), 400);
    EXPECT_EQ(splitter.top(), 0);
    EXPECT_EQ(before.width(), 400);
    EXPECT_EQ(before.height(), 480);
    EXPECT_EQ(after.left(), 412);
    EXPECT_EQ(after.top(), 0);
}

TEST_F(SplitterTest, UndockedTellsWhichSideTheBarLeft)
{
    Open();
    splitter.Dock(false);
    ASSERT_EQ(splitter.left(), 540);
    events.clear();
    splitter.MoveSplitter(-10, 0); // Docked bars still move.
    EXPECT_EQ(events, (std::vector<std::string>{"SplitterMoved 530 0", "Undocked false"}));

    // A rejected move leaves the bar docked.
    splitter.Dock(false);
    events.clear();
    // From the after limit of 540, +5 would go past it and is refused.
    splitter.MoveSplitter(5, 0);
    EXPECT_TRUE(splitter.IsDocked());
    EXPECT_TRUE(events.empty());
}

TEST(SplitterLists, EveryListFollowsTheBarOnItsAxis)
{
    // Each list on both kinds of bar; a control registered twice changes twice.
    struct Case {
        Rect bar;
        int dx, dy;
    };
    for (Case const c : {Case{{500, 0, 12, 460}, 20, 0}, Case{{0, 200, 640, 12}, 0, -20}}) {
        SCOPED_TRACE(c.dx);
        Splitter bar;
        fw::Window holder;
        fw::Canvas resized, resizedTwice, beforeMoved, behind, afterMoved;
        holder.setWidth(640);
        holder.setHeight(480);
        bar.setGeometry(c.bar.left, c.bar.top, c.bar.width, c.bar.height);
        resized.setGeometry(10, 20, 100, 100);
        resizedTwice.setGeometry(10, 20, 100, 100);
        behind.setGeometry(10, 20, 100, 100);
        beforeMoved.setGeometry(10, 20, 100, 100);
        afterMoved.setGeometry(10, 20, 100, 100);
        holder.addControl(bar, "Splitter1");
        holder.addControl(resized, "Resized");
        holder.addControl(resizedTwice, "ResizedTwice");
        holder.addControl(beforeMoved, "BeforeMoved");
        holder.addControl(behind, "Behind");
        holder.addControl(afterMoved, "AfterMoved");
        bar.Open = [&] {
            bar.AddControl(resized, true);
            bar.AddControl(resizedTwice, true);
            bar.AddControl(resizedTwice, true);
            bar.AddControlNoResize(beforeMoved, true);
            bar.AddControl(behind, false);
            bar.AddControlNoResize(afterMoved, false);
        };
        holder.open();

        bar.MoveSplitter(c.dx, c.dy);
        // d is the signed distance on the bar's axis: +20 on x for the vertical bar, -20 on y for
        // the horizontal one.
        int const d = c.dx + c.dy;
        bool const vertical = c.dx != 0;
        auto expect = [&](fw::Control const& control, Rect r, char const* what) {
            SCOPED_TRACE(what);
            EXPECT_EQ(control.left(), r.left);
            EXPECT_EQ(control.top(), r.top);
            EXPECT_EQ(control.width(), r.width);
            EXPECT_EQ(control.height(), r.height);
        };
        if (vertical) {
            // AddControl on the before side grows a control by d, and AddControlNoResize shifts it
            // by d. AddControl on the after side shifts it and shrinks it by d, keeping its far
            // edge. Registering twice applies d twice.
            expect(resized, {10, 20, 100 + d, 100}, "resized");
            expect(resizedTwice, {10, 20, 100 + 2 * d, 100}, "resized twice");
            expect(beforeMoved, {10 + d, 20, 100, 100}, "before, moved");
            expect(behind, {10 + d, 20, 100 - d, 100}, "after");
            expect(afterMoved, {10 + d, 20, 100, 100}, "after, moved");
        } else {
            expect(resized, {10, 20, 100, 100 + d}, "resized");
            expect(resizedTwice, {10, 20, 100, 100 + 2 * d}, "resized twice");
            expect(beforeMoved, {10, 20 + d, 100, 100}, "before, moved");
            expect(behind, {10, 20 + d, 100, 100 - d}, "after");
            expect(afterMoved, {10, 20 + d, 100, 100}, "after, moved");
        }
    }
}

// A block of the window laid out as a whole, kept as plain numbers.
struct Panel final : Splitter::ContainerControl {
    // Each panel starts where the after canvas stands: left 512, width 128.
    Rect r{512, 0, 128, 480};
    int left() const override { return r.left; }
    int top() const override { return r.top; }
    int width() const override { return r.width; }
    int height() const override { return r.height; }
    void setLeft(int v) override { r.left = v; }
    void setTop(int v) override { r.top = v; }
    void setWidth(int v) override { r.width = v; }
    void setHeight(int v) override { r.height = v; }
};

TEST_F(SplitterTest, ContainersFollowTheBarLikeControls)
{
    Panel resized, moved, beforeResized, beforeMoved;
    splitter.Open = [&] {
        splitter.AddControl(beforeResized, true);
        splitter.AddControlNoResize(beforeMoved, true);
        splitter.AddControl(resized, false);
        splitter.AddControlNoResize(moved, false);
    };
    Open();
    splitter.MoveSplitter(20, 0);
    // After +20, a before panel grows to 148 or moves to 532. An after panel moves to 532 and
    // shrinks to 108 or keeps 128.
    EXPECT_EQ(beforeResized.r.width, 148);
    EXPECT_EQ(beforeMoved.r.left, 532);
    EXPECT_EQ(resized.r.left, 532);
    EXPECT_EQ(resized.r.width, 108);
    EXPECT_EQ(moved.r.left, 532);
    EXPECT_EQ(moved.r.width, 128);
}

TEST_F(SplitterTest, DoubleClickRunsItsActionThenRaisesDoubleClick)
{
    struct Case {
        int action;
        int left;
        std::vector<std::string> events;
    };
    // Action 1 docks before at 400 and action 2 docks after at 540. Any other value, 3 and -1
    // included, only raises DoubleClick, which always comes last.
    Case const cases[] = {
        {0, 500, {"DoubleClick"}},
        {1, 400, {"SplitterMoved 400 0", "Docked true", "DoubleClick"}},
        {2, 540, {"SplitterMoved 540 0", "Docked false", "DoubleClick"}},
        {3, 500, {"DoubleClick"}},
        {-1, 500, {"DoubleClick"}},
    };
    Open();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.action);
        // The bar is undocked first because a docked bar ignores double-clicks. PlaceAt then moves
        // it to 500 and clears the events.
        Undock();
        PlaceAt(500);
        splitter.DoubleClickAction = c.action;
        splitter.Event_DoubleClick(3, 4);
        EXPECT_EQ(splitter.left(), c.left);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(splitter.IsDocked(), c.action == 1 || c.action == 2);
    }
}

TEST_F(SplitterTest, RealDoubleClickDocksAfter)
{
    Open();
    splitter.DoubleClickAction = 2;
    events.clear();
    DoubleClick();
    EXPECT_EQ(splitter.left(), 540);
    EXPECT_TRUE(splitter.IsDocked());
    EXPECT_EQ(splitter.IsDockedPosition(), Is::DockedAfter);
    // A real double-click also brings press and release events, which are removed before
    // comparing.
    std::erase_if(events, [](std::string const& e) { return e.starts_with("MouseDown") || e == "MouseUp"; });
    EXPECT_EQ(events, (std::vector<std::string>{"SplitterMoved 540 0", "Docked false", "DoubleClick"}));

    // Docked: a double-click does nothing at all, and a release does not dock again.
    events.clear();
    splitter.DoubleClickAction = 1;
    splitter.Event_DoubleClick(3, 4);
    splitter.Event_MouseUp(3, 4);
    EXPECT_EQ(events, (std::vector<std::string>{"MouseUp"}));
    EXPECT_EQ(splitter.left(), 540);
}

TEST_F(SplitterTest, DockAtTheTargetRaisesOnlyDocked)
{
    Open();
    PlaceAt(400);
    MouseTo(10, 10); // A distance of 0 must not be read from the mouse here.
    // The bar is already at the before limit, so Dock moves nothing and raises no SplitterMoved.
    splitter.Dock(true);
    EXPECT_EQ(events, (std::vector<std::string>{"Docked true"}));
    EXPECT_TRUE(splitter.IsDocked());
    EXPECT_EQ(splitter.IsDockedPosition(), Is::DockedBefore);

    // Docking while docked is ignored, whichever side is asked for.
    splitter.Dock(false);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(splitter.IsDockedPosition(), Is::DockedBefore);
    EXPECT_EQ(splitter.left(), 400);
}

TEST_F(SplitterTest, ReleaseNearAnEdgeDocks)
{
    // Limits 0 and 640 - 12 = 628; the release docks below 40 and above 600.
    struct Case {
        int left;
        std::vector<std::string> events;
        Is position;
    };
    // A press and release with no movement release the bar where it stands. At 39 it docks and
    // jumps to 0, and at 601 it jumps to 628; 40 and 600 stay undocked. At 0 only Docked follows,
    // and docking always comes after MouseUp.
    Case const cases[] = {
        {39, {"MouseDown 5 6", "MouseUp", "SplitterMoved 0 0", "Docked true"}, Is::DockedBefore},
        {40, {"MouseDown 5 6", "MouseUp"}, Is::NotDocked},
        {600, {"MouseDown 5 6", "MouseUp"}, Is::NotDocked},
        {601, {"MouseDown 5 6", "MouseUp", "SplitterMoved 628 0", "Docked false"}, Is::DockedAfter},
        {0, {"MouseDown 5 6", "MouseUp", "Docked true"}, Is::DockedBefore},
    };
    splitter.MinBeforeArea = 0;
    splitter.MinAfterArea = 12;
    Open();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.left);
        Undock();
        PlaceAt(c.left);
        Press();
        Release();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(splitter.IsDockedPosition(), c.position);
    }
}

TEST_F(SplitterTest, ReleaseCannotDockBelowTheMinimumArea)
{
    Open(); // MinBeforeArea 400 is above DockBeforeSize 40.
    PlaceAt(400);
    Press();
    Release();
    EXPECT_FALSE(splitter.IsDocked());
    EXPECT_EQ(splitter.left(), 400);
}

TEST_F(SplitterTest, WindowNarrowerThanBothAreasRejectsMovesButStillDocks)
{
    splitter.MinAfterArea = 200;
    Open({500, 0, 12, 460}, 590); // 590 < 400 + 200
    events.clear();

    // 590 - 200 leaves 390, below the 400 minimum, so no position satisfies both areas and every
    // move is refused.
    splitter.MoveSplitter(-50, 0);
    splitter.MoveSplitter(-100, 0);
    EXPECT_EQ(splitter.left(), 500);
    EXPECT_TRUE(events.empty());

    // Dock still marks the bar docked after without moving it, and only Docked is raised.
    splitter.Dock(false);
    EXPECT_EQ(events, (std::vector<std::string>{"Docked false"}));
    EXPECT_TRUE(splitter.IsDocked());
    EXPECT_EQ(splitter.IsDockedPosition(), Is::DockedAfter);
    EXPECT_EQ(splitter.left(), 500);
    EXPECT_EQ(before.width(), 500);
}

TEST_F(SplitterTest, ExtremeSettingsNeverWrapAround)
{
    splitter.MinBeforeArea = INT_MIN;
    splitter.MinAfterArea = INT_MIN;
    splitter.DockBeforeSize = INT_MIN;
    splitter.DockAfterSize = INT_MIN;
    Open();
    events.clear();

    splitter.MoveSplitter(INT_MAX, 0); // 500 + INT_MAX is past what a position can hold
    EXPECT_EQ(splitter.left(), 500);
    Press();
    // With both dock sizes at INT_MIN, the release does not dock.
    Release();
    EXPECT_FALSE(splitter.IsDocked());
    splitter.Dock(false); // The target is beyond every position: docked where it stands.
    EXPECT_EQ(splitter.left(), 500);
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown 5 6", "MouseUp", "Docked false"}));
}

TEST_F(SplitterTest, PaintFillsWithBackColorOnlyWhenAsked)
{
    int paints = 0;
    // Counting paints lets the test tell whether setting the colour alone repaints.
    splitter.Paint = [&](fw::Graphics&) { ++paints; };
    Open();
    QApplication::processEvents();
    QApplication::processEvents();

    splitter.setBackColor({255, 0, 0});
    int const paintsBefore = paints;
    QApplication::processEvents();
    EXPECT_EQ(paints, paintsBefore) << "setting the colour asks for no repaint";
    EXPECT_EQ(splitter.BackColor(), (fw::Color{255, 0, 0}));

    // Without HasBackColor the bar is not filled with BackColor. Setting it makes the next grab
    // show red, and the grabs raise Paint.
    EXPECT_NE(PaintedColour(splitter), QColor(255, 0, 0));
    splitter.HasBackColor = true;
    EXPECT_EQ(PaintedColour(splitter), QColor(255, 0, 0));
    EXPECT_GT(paints, paintsBefore);
}

TEST(SplitterWithoutWindow, MovesDocksAndReleasesDoNothing)
{
    Splitter splitter;
    std::vector<std::string> events;
    splitter.SplitterMoved = [&](int, int) { events.push_back("SplitterMoved"); };
    splitter.Docked = [&](bool) { events.push_back("Docked"); };
    splitter.MouseUp = [&](int, int) { events.push_back("MouseUp"); };
    splitter.setGeometry(10, 0, 12, 100);
    splitter.Event_Open();

    // With no window behind the bar, the move and the dock change nothing and raise nothing, while
    // MouseUp is still passed on.
    splitter.MoveSplitter(5, 0);
    splitter.Dock(true);
    splitter.Event_MouseUp(1, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"MouseUp"}));
    EXPECT_EQ(splitter.left(), 10);
    EXPECT_FALSE(splitter.IsDocked());
}

} // namespace
