/*
 * Implements top-level windows on a QMainWindow whose central widget is a content area holding the
 * controls. Sizes and positions the program sets and reads are those of the content area;
 * setContentSize adds the room taken by the menu bar, toolbar and frame around it. Each resize of
 * the content area runs layoutControls, which moves or stretches controls by their edge locks and
 * remembered gaps. Every Window registers in a static list, used to tell whether closing one means
 * quitting. showModal runs a nested event loop that closing, hiding or destroying the window ends.
 */
#include "framework/ui/Window.h"
#include "framework/ui/Application.h"
#include "framework/ui/Control.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/QtText.h"
#include "framework/ui/Toolbar.h"
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <set>

namespace fw {

namespace {

std::vector<Window*>& registry()
{
    // Every constructed Window, in construction order, until its destructor removes it.
    static std::vector<Window*> windows;
    return windows;
}

int dragActionCode(Qt::DropAction action)
{
    // Codes handed to onDropObject: 1 copy, 2 move, 3 link, 0 for anything else.
    switch (action) {
    case Qt::CopyAction:
        return 1;
    case Qt::MoveAction:
        return 2;
    case Qt::LinkAction:
        return 3;
    default:
        return 0;
    }
}

class ContentArea final : public QWidget {
public:
    explicit ContentArea(std::function<void()> resized) : m_resized(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Called after the base handler, so the new size is in place when the callback reads it.
        m_resized();
    }

private:
    std::function<void()> m_resized;
};

} // namespace

struct Window::Impl {
    class TopLevel;
    Window* owner = nullptr;
    QPointer<QMainWindow> main;
    QPointer<QWidget> content;
    QPointer<QMenuBar> menuBar;
    QPointer<QToolBar> toolbar;
    // Set only while showModal's nested loop runs; it points to a local of that call.
    QEventLoop* modalLoop = nullptr;
    // The content size last passed to layoutControls; gaps are measured against it and an
    // unchanged size skips the layout.
    int laidWidth = 0, laidHeight = 0;
    // Visibility asked for before open, applied when the window opens.
    bool wantVisible = true;
    bool closed = false;
    bool quitOnClose = false;
    bool maximizeButton = true;
    bool resizable = true;
    // True while setContentSize resizes, so that resize raises no onResizing.
    bool settingSize = false;
    bool inResizing = false;
    bool acceptAnyFile = false;
    std::set<std::string> acceptedTypes;

    void syncLayout() const
    {
        if (QLayout* layout = main->layout()) {
            // Invalidating then activating makes the layout place the content area now, so sizes
            // read right after are current.
            layout->invalidate();
            layout->activate();
        }
    }

    void setContentSize(int width, int height)
    {
        settingSize = true;
        syncLayout();
        // A window manager (or none) may make the window smaller than its layout's minimum;
        // the layout then places the content as if the window had that minimum size.
        QSize const laidOut = main->size().expandedTo(main->minimumSizeHint());
        // extra is the room around the content. Example: a 640x480 window laid out with a 600x400
        // content area gives 40x80, so a request for 500x300 makes the window 540x380.
        QSize const extra = laidOut - content->size();
        QSize const target(std::max(0, width) + extra.width(), std::max(0, height) + extra.height());
        // A window that is not resizable is fixed again at the new size.
        if (!resizable)
            main->setFixedSize(target);
        else
            main->resize(target);
        syncLayout();
        settingSize = false;
        // Laid out here even when no content resize follows; an unchanged size makes
        // layoutControls return at once.
        owner->layoutControls(content->width(), content->height());
    }

    void contentResized()
    {
        owner->layoutControls(content->width(), content->height());
    }

    // Raised after Qt's layout has placed the content area, so a handler that sets the
    // size again is not overridden by the resize still being delivered.
    void windowResized()
    {
        // onResizing fires only after open, with a handler set, and not during setContentSize.
        if (settingSize || inResizing || !owner->m_opened || !owner->onResizing)
            return;
        // The handler may set the size again; that resize must not raise the event anew.
        inResizing = true;
        owner->onResizing();
        inResizing = false;
    }

    bool accepts(FolderItem const& file) const
    {
        // The file's type name must match one given to acceptFileDrop exactly, unless
        // "special/any" was given.
        return acceptAnyFile || acceptedTypes.count(file.type()) > 0;
    }

    std::vector<FolderItem> acceptedFiles(QMimeData const* mime) const
    {
        std::vector<FolderItem> files;
        if (!mime || !mime->hasUrls())
            return files;
        for (QUrl const& url : mime->urls()) {
            if (!url.isLocalFile())
                continue;
            FolderItem file(toStd(url.toLocalFile()));
            // Files of types not accepted are left out, so a drag of only such files is refused.
            if (accepts(file))
                files.push_back(file);
        }
        return files;
    }

    void finishClose()
    {
        // closed is set and any modal loop told to end before onClose runs, so a handler that
        // calls close() again gets true at once.
        closed = true;
        if (modalLoop)
            modalLoop->quit();
        if (owner->onClose)
            owner->onClose();
    }

    bool isLastShownWindow() const
    {
        // True when no other registered window is visible.
        for (Window* w : registry())
            if (w != owner && w->d->main && w->d->main->isVisible())
                return false;
        return true;
    }

    void closeRequested(QCloseEvent* event);
    void keyPressed(QKeyEvent* event);
};

class Window::Impl::TopLevel final : public QMainWindow {
public:
    explicit TopLevel(Window::Impl& impl) : m_impl(impl) {}

protected:
    void closeEvent(QCloseEvent* event) override { m_impl.closeRequested(event); }

    void changeEvent(QEvent* event) override
    {
        QMainWindow::changeEvent(event);
        // Raised only when the change made this window active, not when it lost activation.
        if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_impl.owner->onActivate)
            m_impl.owner->onActivate();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QMainWindow::resizeEvent(event);
        m_impl.windowResized();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        m_impl.keyPressed(event);
        // Keys the window did not use for a button go on to QMainWindow's handling.
        if (!event->isAccepted())
            QMainWindow::keyPressEvent(event);
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // A drag with no accepted file is left unaccepted, so the window refuses it.
        if (!m_impl.acceptedFiles(event->mimeData()).empty())
            event->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!m_impl.acceptedFiles(event->mimeData()).empty())
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override
    {
        std::vector<FolderItem> const files = m_impl.acceptedFiles(event->mimeData());
        if (files.empty())
            return;
        event->acceptProposedAction();
        int const action = dragActionCode(event->dropAction());
        // One drop is one event, whatever it carries: the first file stands for the drop.
        if (m_impl.owner->onDropObject)
            m_impl.owner->onDropObject(DragItem{true, files.front()}, action);
    }

private:
    Window::Impl& m_impl;
};

void Window::Impl::closeRequested(QCloseEvent* event)
{
    Application* app = Application::instance();
    // A window already closed, or any window while the application quits, closes without asking.
    if (closed || (app && app->isQuitting())) {
        event->accept();
        return;
    }
    // Closing the main window (or the last one shown) means quitting, and quitting asks
    // the application first: a cancelled quit keeps this window open.
    if (app && (quitOnClose || isLastShownWindow()) && !modalLoop) {
        // Ignored in any case; the window stays open through this event and the outcome rests with
        // app->quit().
        event->ignore();
        app->quit();
        return;
    }
    // A true result vetoes the close; without a handler the close goes ahead.
    if (owner->onCancelClose && owner->onCancelClose()) {
        event->ignore();
        return;
    }
    event->accept();
    finishClose();
}

void Window::Impl::keyPressed(QKeyEvent* event)
{
    // Return and Escape reach the window when the focused control does not use them; they
    // press the default and the cancel button as in a dialog.
    bool const plain = !(event->modifiers() & ~Qt::KeypadModifier);
    // plain allows only the keypad modifier, so keypad Enter counts while Shift+Return or
    // Ctrl+Escape do not.
    int const key = event->key();
    if (!plain || (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)) {
        event->ignore();
        return;
    }
    // Controls are searched in the order they were added; the first visible, enabled button that
    // matches is clicked, so of two default buttons the earlier wins.
    for (Control* control : owner->m_controls) {
        auto* button = qobject_cast<QPushButton*>(control->widget());
        if (!button || !button->isVisible() || !button->isEnabled())
            continue;
        // Escape looks for the fwCancel property that PushButton::setCancel sets; Return and Enter
        // look for Qt's default flag.
        bool const wanted = key == Qt::Key_Escape ? button->property("fwCancel").toBool()
                                                  : button->isDefault();
        if (wanted) {
            button->click();
            event->accept();
            return;
        }
    }
    event->ignore();
}

Window::Window() : d(std::make_unique<Impl>())
{
    d->owner = this;
    // TopLevel holds a reference to the Impl, so the Impl must outlive it; the destructor deletes
    // main before d goes.
    d->main = new Impl::TopLevel(*d);
    // The content area becomes a child of main and is deleted with it.
    d->content = new ContentArea([this] { d->contentResized(); });
    d->main->setCentralWidget(d->content);
    // Every window starts with a 600x400 content area.
    d->setContentSize(600, 400);
    registry().push_back(this);
}

Window::~Window()
{
    auto& windows = registry();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    // The loop is told to end; when showModal's exec returns, its guard finds main gone and
    // touches nothing more.
    if (d->modalLoop)
        d->modalLoop->quit();
    // Controls are not deleted here; each only forgets this window.
    for (Control* control : m_controls)
        control->m_window = nullptr;
    if (m_toolbar && d->toolbar) // A toolbar destroyed earlier took its widget along.
        m_toolbar->setVisibilityHook({});
    delete d->main.data();
}

std::vector<Window*> const& Window::allWindows()
{
    return registry();
}

QWidget* Window::widget() const
{
    return d->main.data();
}

QWidget* Window::contentArea() const
{
    return d->content.data();
}

std::string Window::title() const
{
    return toStd(d->main->windowTitle());
}

void Window::setTitle(std::string const& title)
{
    d->main->setWindowTitle(toQt(title));
}

int Window::left() const
{
    // The main window's geometry plus the content area's offset within it, which counts the menu
    // bar and toolbar above.
    return d->main->geometry().x() + d->content->x();
}

int Window::top() const
{
    return d->main->geometry().y() + d->content->y();
}

int Window::width() const
{
    return d->content->width();
}

int Window::height() const
{
    return d->content->height();
}

void Window::setLeft(int left)
{
    QRect r = d->main->geometry();
    // Subtracting the content offset makes setLeft the inverse of left.
    r.moveLeft(left - d->content->x());
    d->main->setGeometry(r);
}

void Window::setTop(int top)
{
    QRect r = d->main->geometry();
    r.moveTop(top - d->content->y());
    d->main->setGeometry(r);
}

void Window::setWidth(int width)
{
    d->setContentSize(width, height());
}

void Window::setHeight(int height)
{
    d->setContentSize(width(), height);
}

void Window::setMinimumSize(int width, int height)
{
    // Negative values count as 0; a window already smaller grows to the minimum, otherwise the
    // layout is only refreshed.
    d->content->setMinimumSize(std::max(0, width), std::max(0, height));
    if (this->width() < width || this->height() < height)
        d->setContentSize(std::max(this->width(), width), std::max(this->height(), height));
    else
        d->syncLayout();
}

void Window::setMaximumSize(int width, int height)
{
    d->content->setMaximumSize(std::min(width, QWIDGETSIZE_MAX), std::min(height, QWIDGETSIZE_MAX));
    // The main window's maximum adds the room around the content as measured at this call, kept
    // within QWIDGETSIZE_MAX.
    QSize const extra = d->main->size() - d->content->size();
    d->main->setMaximumSize(std::min(QWIDGETSIZE_MAX, width + extra.width()),
                            std::min(QWIDGETSIZE_MAX, height + extra.height()));
}

namespace {

void setFlag(QWidget* window, Qt::WindowType flag, bool on)
{
    bool const wasVisible = window->isVisible();
    // CustomizeWindowHint makes the individual button hints count, and the title hint keeps the
    // title bar; changing flags hides a shown window, so it is shown again.
    window->setWindowFlag(Qt::CustomizeWindowHint, true);
    window->setWindowFlag(Qt::WindowTitleHint, true);
    window->setWindowFlag(flag, on);
    if (wasVisible)
        window->show();
}

} // namespace

void Window::setResizable(bool resizable)
{
    d->resizable = resizable;
    if (resizable) {
        // Clears the fixed size that setResizable(false) or setContentSize left behind.
        d->main->setMinimumSize(0, 0);
        d->main->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        d->syncLayout();
    } else {
        // Fixed at the current size; later setContentSize calls fix it again at the new size.
        d->main->setFixedSize(d->main->size());
    }
}

void Window::setCloseButton(bool on)
{
    setFlag(d->main, Qt::WindowCloseButtonHint, on);
}

void Window::setMinimizeButton(bool on)
{
    setFlag(d->main, Qt::WindowMinimizeButtonHint, on);
}

void Window::setMaximizeButton(bool on)
{
    d->maximizeButton = on;
    setFlag(d->main, Qt::WindowMaximizeButtonHint, on);
}

bool Window::maximizeButton() const
{
    return d->maximizeButton;
}

void Window::setBackColor(Color color)
{
    QPalette palette = d->content->palette();
    palette.setColor(QPalette::Window, toQt(color));
    d->content->setPalette(palette);
    // Without autofill the content area would not paint the palette's window colour.
    d->content->setAutoFillBackground(true);
}

void Window::addControl(Control& control, std::string const& name)
{
    Q_ASSERT(!control.m_window);
    control.m_name = name;
    control.m_window = this;
    m_controls.push_back(&control);
    if (QWidget* w = control.widget()) {
        QRect const geometry = w->geometry();
        w->setParent(d->content);
        w->setGeometry(geometry);
        // The control keeps its existing geometry inside the content area and the visibility it
        // was given.
        w->setVisible(control.m_visible);
    }
    // Gaps to the right and bottom are measured against the size last laid out, so they hold the
    // control's distance from those edges now.
    rememberGaps(control);
}

Control* Window::controlByName(std::string const& name) const
{
    for (Control* control : m_controls)
        if (control->name() == name)
            return control;
    return nullptr;
}

void Window::forgetControl(Control* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void Window::rememberGaps(Control& control) const
{
    // Example: in a content area laid out 600 wide, a control at left 450 and 100 wide gets a
    // right gap of 50.
    control.m_rightGap = d->laidWidth - (control.left() + control.width());
    control.m_bottomGap = d->laidHeight - (control.top() + control.height());
}

void Window::layoutControls(int width, int height)
{
    // An unchanged size returns at once, so repeated calls from show and resizes do not reapply
    // the gaps.
    if (width == d->laidWidth && height == d->laidHeight)
        return;
    d->laidWidth = width;
    d->laidHeight = height;
    for (Control* control : m_controls) {
        QWidget* w = control->widget();
        if (!w)
            continue;
        QRect r = w->geometry();
        // Locked left and right, the width stretches to keep the right gap; locked right only, the
        // control moves. Example: gap 50 in a 700-wide area puts the right edge at 650; with left
        // 450 the width becomes 200.
        if (control->m_lockRight) {
            int const right = width - control->m_rightGap;
            if (control->m_lockLeft)
                r.setWidth(std::max(0, right - r.left()));
            else
                r.moveLeft(right - r.width());
        }
        // The bottom works the same way with the bottom gap, and a stretch never goes below zero
        // height.
        if (control->m_lockBottom) {
            int const bottom = height - control->m_bottomGap;
            if (control->m_lockTop)
                r.setHeight(std::max(0, bottom - r.top()));
            else
                r.moveTop(bottom - r.height());
        }
        w->setGeometry(r);
    }
}

void Window::setMenuBar(MenuItem* bar)
{
    m_menuBar = bar;
    if (!bar) {
        if (d->menuBar)
            d->menuBar->hide();
        return;
    }
    if (!d->menuBar) {
        // The size is read before the menu bar takes room, then set again so the content area
        // keeps it.
        QSize const size(width(), height());
        d->menuBar = new QMenuBar(d->main);
        d->main->setMenuBar(d->menuBar);
        bar->showIn(d->menuBar);
        d->setContentSize(size.width(), size.height());
    } else {
        // An existing bar is reused: cleared and filled from the new menu.
        d->menuBar->clear();
        bar->showIn(d->menuBar);
        d->menuBar->show();
    }
}

void Window::setToolbar(Toolbar& toolbar)
{
    QToolBar* widget = toolbar.widget();
    d->toolbar = widget;
    // As with the menu bar, the content size is kept while the toolbar takes its room from the
    // window.
    QSize const size(width(), height());
    d->main->addToolBar(Qt::TopToolBarArea, widget);
    widget->setVisible(toolbar.visible());
    d->setContentSize(size.width(), size.height());
    // Showing or hiding the toolbar keeps the window's size: the content area takes the
    // toolbar's room or gives it back, and the controls follow it by their locks.
    toolbar.setVisibilityHook([this](bool visible) {
        if (d->toolbar)
            d->toolbar->setVisible(visible);
        d->syncLayout();
        layoutControls(d->content->width(), d->content->height());
    });
    m_toolbar = &toolbar;
}

void Window::open()
{
    if (m_opened)
        return;
    m_opened = true;
    // A copy of the list, so an onOpen handler that adds or removes controls does not disturb the
    // loop.
    for (Control* control : std::vector<Control*>(m_controls))
        if (control->onOpen)
            control->onOpen();
    // Order is the controls, the toolbar, then the window's own onOpen; the window shows only
    // afterwards, unless a handler hid or closed it.
    if (m_toolbar && d->toolbar && m_toolbar->onOpen)
        m_toolbar->onOpen();
    if (onOpen)
        onOpen();
    if (d->wantVisible && !d->closed)
        show();
}

bool Window::visible() const
{
    // Before open this reports what was asked; afterwards, what Qt shows.
    return m_opened ? d->main->isVisible() : d->wantVisible;
}

void Window::setVisible(bool visible)
{
    d->wantVisible = visible;
    if (!m_opened)
        return;
    if (visible)
        show();
    else
        hide();
}

void Window::show()
{
    // Showing clears closed, so a closed window can be shown again.
    d->closed = false;
    d->main->show();
    // Showing a window that is already shown, but behind others, brings it to the front.
    d->main->raise();
    d->main->activateWindow();
    // The layout is applied now so the controls match the shown size at once.
    d->syncLayout();
    layoutControls(d->content->width(), d->content->height());
}

void Window::hide()
{
    d->main->hide();
    // Hiding also ends a modal loop, so showModal returns.
    if (d->modalLoop)
        d->modalLoop->quit();
}

void Window::showModal(Window* parent)
{
    // A second call while modal returns at once.
    if (d->modalLoop)
        return;
    // Modality only takes effect when the window is shown after it is set.
    d->main->hide();
    d->main->setWindowModality(Qt::ApplicationModal);
    // open runs its handlers without showing the window, since it is shown below after modality
    // and placement are set; wantVisible is then restored.
    if (!m_opened) {
        bool const wanted = d->wantVisible;
        d->wantVisible = false;
        open();
        d->wantVisible = wanted;
    }
    if (parent && parent->widget()) {
        QRect const outer = parent->widget()->geometry();
        QRect r = d->main->geometry();
        // Centred over the parent's frame.
        r.moveCenter(outer.center());
        d->main->setGeometry(r);
    }
    show();
    d->main->activateWindow();
    QEventLoop loop;
    d->modalLoop = &loop;
    // The loop may run code that destroys this Window; the guard lets the call return without
    // touching d once main is gone.
    QPointer<QMainWindow> guard = d->main;
    loop.exec(QEventLoop::DialogExec);
    if (!guard)
        return; // The window was destroyed while it was shown.
    d->modalLoop = nullptr;
    d->main->hide();
    // Modality is removed so a later plain show is not modal.
    d->main->setWindowModality(Qt::NonModal);
}

bool Window::close()
{
    if (d->closed)
        return true;
    // Unlike a close from the title bar, close() never turns into quitting the application.
    if (onCancelClose && onCancelClose())
        return false;
    d->closed = true;
    d->main->hide();
    // finishClose ends any modal loop and raises onClose.
    d->finishClose();
    return true;
}

bool Window::closed() const
{
    return d->closed;
}

void Window::setQuitOnClose(bool on)
{
    d->quitOnClose = on;
}

void Window::activate()
{
    // show already raises and activates; the calls below serve a window that is visible already.
    if (!d->main->isVisible())
        show();
    d->main->raise();
    d->main->activateWindow();
}

Control* Window::focusControl() const
{
    QWidget* focus = d->main->focusWidget();
    if (!focus)
        return nullptr;
    for (Control* control : m_controls) {
        QWidget* w = control->widget();
        // Focus inside a compound control counts for the control that contains it.
        if (w && (w == focus || w->isAncestorOf(focus)))
            return control;
    }
    return nullptr;
}

void Window::acceptFileDrop(std::string const& fileTypeSetText)
{
    std::size_t start = 0;
    // The <= also reads the name after the last semicolon, or the whole text when there is none;
    // empty names are skipped. Example: "special/any;x" accepts every file and also records x.
    while (start <= fileTypeSetText.size()) {
        std::size_t end = fileTypeSetText.find(';', start);
        if (end == std::string::npos)
            end = fileTypeSetText.size();
        std::string const name = fileTypeSetText.substr(start, end - start);
        if (name == "special/any")
            d->acceptAnyFile = true;
        else if (!name.empty())
            d->acceptedTypes.insert(name);
        start = end + 1;
    }
    // Accepted types add to those of earlier calls; nothing here removes one.
    d->main->setAcceptDrops(true);
}

} // namespace fw
