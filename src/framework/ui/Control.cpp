/*
 * Keeps a control's widget behind a QPointer, so a widget deleted elsewhere reads as null; every
 * getter then gives 0 or false and every setter does nothing to it. Each change of geometry or
 * locks ends in placed(), which lets the holding window record the control's right and bottom
 * gaps. Visibility is stored as wanted and reaches the widget only once it has a parent.
 */
#include "framework/ui/Control.h"
#include "framework/ui/QtText.h"
#include "framework/ui/Window.h"
#include <QPointer>
#include <QWidget>

namespace fw {

struct Control::Guard {
    QPointer<QWidget> widget;
};

Control::Control(QWidget* widget) : m_guard(std::make_unique<Guard>())
{
    Q_ASSERT(widget);
    m_guard->widget = widget;
}

Control::~Control()
{
    // The window forgets the control before the widget goes; deleting a widget the QPointer
    // already reads as null does nothing.
    if (m_window)
        m_window->forgetControl(this);
    delete m_guard->widget.data();
}

QWidget* Control::widget() const
{
    return m_guard->widget.data();
}

int Control::left() const
{
    return widget() ? widget()->x() : 0;
}

int Control::top() const
{
    return widget() ? widget()->y() : 0;
}

int Control::width() const
{
    return widget() ? widget()->width() : 0;
}

int Control::height() const
{
    return widget() ? widget()->height() : 0;
}

void Control::setLeft(int left)
{
    // Each single setter reads the other three current values: setLeft(10) on a 100 by 20 control
    // at (5, 5) gives setGeometry(10, 5, 100, 20).
    setGeometry(left, top(), width(), height());
}

void Control::setTop(int top)
{
    setGeometry(left(), top, width(), height());
}

void Control::setWidth(int width)
{
    setGeometry(left(), top(), width, height());
}

void Control::setHeight(int height)
{
    setGeometry(left(), top(), width(), height);
}

void Control::setGeometry(int left, int top, int width, int height)
{
    if (QWidget* w = widget())
        w->setGeometry(left, top, std::max(0, width), std::max(0, height));
    placed();
}

void Control::placed()
{
    if (m_window)
        m_window->rememberGaps(*this);
}

void Control::setLocks(bool left, bool top, bool right, bool bottom)
{
    m_lockLeft = left;
    m_lockTop = top;
    m_lockRight = right;
    m_lockBottom = bottom;
    placed();
}

void Control::setLockRight(bool right)
{
    m_lockRight = right;
    placed();
}

bool Control::visible() const
{
    return m_visible;
}

void Control::setVisible(bool visible)
{
    m_visible = visible;
    // A widget without a parent would show as a window of its own; addControl applies it.
    QWidget* w = widget();
    if (w && w->parentWidget())
        w->setVisible(visible);
}

bool Control::enabled() const
{
    // Qt's isEnabled() is false also when an ancestor widget is disabled, so this can differ from
    // the last setEnabled().
    return widget() && widget()->isEnabled();
}

void Control::setEnabled(bool enabled)
{
    if (QWidget* w = widget())
        w->setEnabled(enabled);
}

void Control::setFocus()
{
    if (QWidget* w = widget())
        w->setFocus(Qt::OtherFocusReason);
}

bool Control::hasFocus() const
{
    QWidget* w = widget();
    if (!w)
        return false;
    // A child of the control (a cell editor, say) having the focus counts as the control's.
    QWidget* focus = w->window()->focusWidget();
    return focus && (focus == w || w->isAncestorOf(focus));
}

void Control::setMouseCursor(Cursor cursor)
{
    if (QWidget* w = widget())
        w->setCursor(toQt(cursor));
}

} // namespace fw
