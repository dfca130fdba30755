#pragma once
#include "framework/ui/Control.h"
#include "framework/ui/Picture.h"
#include <functional>
#include <memory>

namespace fw {

class Graphics;

// A control that its user paints, with mouse events in the control's own coordinates.
class Canvas : public Control {
public:
    Canvas();
    ~Canvas() override;

    void setBackdrop(std::shared_ptr<Picture>); // Drawn before onPaint; null: none.
    void invalidate(); // Asks for a repaint.

    std::function<void(Graphics&)> onPaint;
    // True claims the press: the drag and the release then come to this canvas.
    std::function<bool(int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseDrag;
    std::function<void(int x, int y)> onMouseUp;
    std::function<void(int x, int y)> onDoubleClick;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fw
