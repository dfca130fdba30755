#pragma once
#include "framework/ui/Types.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace fw {

class Control;
class MenuItem;
class Toolbar;

// A top-level window. Its size and position are those of the content area: the menu bar
// and the toolbar sit outside it, so the design coordinates of the controls hold.
// Controls are placed at absolute positions and follow the window by their locks.
class Window {
public:
    Window();
    virtual ~Window();
    Window(Window const&) = delete;
    Window& operator=(Window const&) = delete;

    std::string title() const;
    void setTitle(std::string const&);

    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void setLeft(int);
    void setTop(int);
    void setWidth(int);
    void setHeight(int);
    void setMinimumSize(int width, int height);
    void setMaximumSize(int width, int height);

    void setResizable(bool);
    void setCloseButton(bool);
    void setMinimizeButton(bool);
    void setMaximizeButton(bool);
    bool maximizeButton() const;
    void setBackColor(Color);

    // The control's widget becomes a child of the content area at the control's
    // current geometry, and the window holds the control under its name.
    void addControl(Control&, std::string const& name);
    Control* controlByName(std::string const& name) const;
    std::vector<Control*> const& controls() const { return m_controls; }

    // The same bar may be set on several windows; each shows the bar's current items.
    void setMenuBar(MenuItem* bar);
    MenuItem* menuBar() const { return m_menuBar; }
    // Showing or hiding the toolbar keeps the window's outer size: the content area takes
    // the toolbar's room or gives it back, and the controls follow by their locks.
    void setToolbar(Toolbar&);

    // Raises each control's onOpen in the order they were added, then the window's
    // onOpen, and shows the window when it is to be visible. Runs once.
    void open();
    bool isOpen() const { return m_opened; }
    bool visible() const;
    void setVisible(bool); // Before open(): whether open() shows the window.
    void show(); // Also brings the window to the front.
    void hide();
    // Shows the window modally over parent (null: over no window) and returns when it is
    // hidden or closed.
    void showModal(Window* parent);
    // Closes the window as its close button would, asking onCancelClose first.
    // Returns true when the window closed.
    bool close();
    void activate();

    // When the person closes this window, the application quits through
    // Application::quit() instead, which may cancel; the window then stays open. The last
    // shown window behaves so without being asked.
    void setQuitOnClose(bool);
    // True once the window has closed (by code, by its close button or by quitting).
    bool closed() const;
    // Every window that exists, in the order they were made.
    static std::vector<Window*> const& allWindows();

    // The control that has the keyboard focus within this window, null when none does.
    Control* focusControl() const;

    // File drops of the types named in a file-type set text ("special/any;" accepts any).
    void acceptFileDrop(std::string const& fileTypeSetText);

    std::function<void()> onOpen;
    std::function<void()> onActivate;          // The window became the active window.
    std::function<void()> onResizing;          // The user is changing the size.
    // Raised once per drop of accepted files, with the first of them.
    std::function<void(DragItem const&, int action)> onDropObject;
    std::function<bool()> onCancelClose;       // True keeps the window open.
    std::function<void()> onClose;             // The window has closed.

    QWidget* widget() const; // For the framework's own code: the top-level widget.
    QWidget* contentArea() const;

private:
    friend class Control;
    void rememberGaps(Control&) const;
    void forgetControl(Control*);
    void layoutControls(int width, int height);
    struct Impl;
    std::unique_ptr<Impl> d;
    std::vector<Control*> m_controls;
    MenuItem* m_menuBar = nullptr;
    Toolbar* m_toolbar = nullptr;
    bool m_opened = false;
};

} // namespace fw
