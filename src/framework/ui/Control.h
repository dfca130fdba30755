#pragma once
#include "framework/ui/Types.h"
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace fw {

class Window;

// Base of every control placed in a window's content area. Owns its widget: deleting
// the control deletes the widget, and a widget already deleted by its window is simply
// forgotten. Positions are in pixels of the window's content area; the locks keep an
// edge's distance to the same edge of the window when the window is resized.
class Control {
public:
    virtual ~Control();
    Control(Control const&) = delete;
    Control& operator=(Control const&) = delete;

    std::string const& name() const { return m_name; }

    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void setLeft(int);
    void setTop(int);
    void setWidth(int);
    void setHeight(int);
    void setGeometry(int left, int top, int width, int height);

    bool lockLeft() const { return m_lockLeft; }
    bool lockTop() const { return m_lockTop; }
    bool lockRight() const { return m_lockRight; }
    bool lockBottom() const { return m_lockBottom; }
    void setLocks(bool left, bool top, bool right, bool bottom);
    void setLockRight(bool);

    bool visible() const;
    void setVisible(bool);
    bool enabled() const;
    void setEnabled(bool);

    void setFocus();
    bool hasFocus() const;

    void setMouseCursor(Cursor);

    // The window that holds the control, null before Window::addControl.
    Window* window() const { return m_window; }

    // Raised once by the window's open(), before the window's own onOpen.
    std::function<void()> onOpen;

    QWidget* widget() const; // For the framework's own code.

protected:
    explicit Control(QWidget*);

private:
    friend class Window;
    struct Guard; // Holds a QPointer; defined in Control.cpp.
    std::unique_ptr<Guard> m_guard;
    Window* m_window = nullptr;
    std::string m_name;
    bool m_lockLeft = true, m_lockTop = true, m_lockRight = false, m_lockBottom = false;
    bool m_visible = true; // Wanted visibility: a hidden window reports its controls as shown.
    // Distances of the right and bottom edges to those of the content area, taken when
    // the control was last placed by code; the locks keep them when the window resizes.
    int m_rightGap = 0, m_bottomGap = 0;
    void placed();
};

} // namespace fw
