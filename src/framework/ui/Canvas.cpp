/*
 * Passes a canvas's painting and left-button mouse events from a private Qt widget to the owner's
 * callbacks. CanvasWidget first draws the backdrop picture at the top-left corner, then gives
 * onPaint a Graphics sized to the widget. A left press claimed by onMouseDown sends the following
 * drag and release to onMouseDrag and onMouseUp. Canvas makes the widget around itself and reaches
 * it through Control's widget(), which is null once the widget is gone.
 */
#include "framework/ui/Canvas.h"
#include "framework/ui/Graphics.h"
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace fw {

namespace {

class CanvasWidget final : public QWidget {
public:
    explicit CanvasWidget(Canvas& owner) : m_owner(owner) {}

    void setBackdrop(std::shared_ptr<Picture> picture)
    {
        m_backdrop = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_backdrop)
            painter.drawPixmap(0, 0, m_backdrop->pixmap());
        if (m_owner.onPaint) {
            // The Graphics takes the widget's size at this paint, so onPaint sees the current
            // width and height after every resize.
            Graphics g(painter, width(), height());
            m_owner.onPaint(g);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        QPoint const p = event->position().toPoint();
        // Without an onMouseDown the press is never claimed, so drags and the release are ignored;
        // an unaccepted press goes on to the parent widget.
        m_claimed = m_owner.onMouseDown && m_owner.onMouseDown(p.x(), p.y());
        event->setAccepted(m_claimed);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // buttons() gives the buttons held during the move, so a drag counts only while the left
        // button stays down.
        if (!m_claimed || !(event->buttons() & Qt::LeftButton))
            return;
        QPoint const p = event->position().toPoint();
        if (m_owner.onMouseDrag)
            m_owner.onMouseDrag(p.x(), p.y());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_claimed || event->button() != Qt::LeftButton)
            return;
        // Cleared before calling onMouseUp, so later moves reach onMouseDrag only after a new
        // claimed press.
        m_claimed = false;
        QPoint const p = event->position().toPoint();
        if (m_owner.onMouseUp)
            m_owner.onMouseUp(p.x(), p.y());
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        QPoint const p = event->position().toPoint();
        if (m_owner.onDoubleClick)
            m_owner.onDoubleClick(p.x(), p.y());
    }

    void enterEvent(QEnterEvent*) override
    {
        if (m_owner.onMouseEnter)
            m_owner.onMouseEnter();
    }

    void leaveEvent(QEvent*) override
    {
        if (m_owner.onMouseExit)
            m_owner.onMouseExit();
    }

private:
    Canvas& m_owner;
    std::shared_ptr<Picture> m_backdrop;
    bool m_claimed = false;
};

} // namespace

struct Canvas::Impl {};

Canvas::Canvas() : Control(new CanvasWidget(*this)), d(std::make_unique<Impl>()) {}

Canvas::~Canvas() = default;

void Canvas::setBackdrop(std::shared_ptr<Picture> picture)
{
    // The cast holds because the constructor always gives Control a CanvasWidget; widget() is null
    // only when that widget has been deleted.
    if (QWidget* w = widget())
        static_cast<CanvasWidget*>(w)->setBackdrop(std::move(picture));
}

void Canvas::invalidate()
{
    if (QWidget* w = widget())
        w->update();
}

} // namespace fw
