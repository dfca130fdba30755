/*
 * Backs the toolbar with a QToolBar and each ToolButton with a QAction the button owns. A button
 * keeps its state in plain fields, and each setter calls sync to copy all of them onto the action.
 * append adds spacer widgets for the space styles and connects the action for the others. The
 * window installs a visibility hook through which showing or hiding the toolbar reflows the
 * content.
 */
#include "framework/ui/Toolbar.h"
#include "framework/ui/QtText.h"
#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

namespace fw {

namespace {

// Width in pixels of a FixedSpace spacer.
int const fixedSpaceWidth = 16;

} // namespace

struct ToolButton::Impl {
    std::unique_ptr<QAction> action = std::make_unique<QAction>();
};

ToolButton::ToolButton() : d(std::make_unique<Impl>())
{
    sync();
}

ToolButton::~ToolButton() = default;

void ToolButton::setStyle(Style style)
{
    m_style = style;
    sync();
}

void ToolButton::setCaption(std::string const& caption)
{
    m_caption = caption;
    sync();
}

void ToolButton::setEnabled(bool enabled)
{
    m_enabled = enabled;
    sync();
}

void ToolButton::setPushed(bool pushed)
{
    m_pushed = pushed;
    sync();
}

void ToolButton::setHelpTag(std::string const& tag)
{
    m_helpTag = tag;
    sync();
}

void ToolButton::setIcon(std::shared_ptr<Picture> icon)
{
    m_icon = std::move(icon);
    sync();
}

QAction* ToolButton::action() const
{
    bool const spacer = m_style == Style::FlexibleSpace || m_style == Style::FixedSpace;
    return spacer ? nullptr : d->action.get();
}

void ToolButton::sync()
{
    QAction& a = *d->action;
    QSignalBlocker const blocker(&a); // Changes from code raise no action.
    a.setText(toQt(m_caption));
    // With no help tag the caption doubles as the tooltip.
    a.setToolTip(toQt(m_helpTag.empty() ? m_caption : m_helpTag));
    a.setEnabled(m_enabled);
    a.setCheckable(m_style == Style::Toggle);
    a.setChecked(m_style == Style::Toggle && m_pushed);
    a.setIcon(m_icon ? QIcon(m_icon->pixmap()) : QIcon());
}

struct Toolbar::Impl {
    QPointer<QToolBar> bar;
    std::function<void(bool)> visibilityHook;
};

Toolbar::Toolbar() : d(std::make_unique<Impl>())
{
    // Made without a parent and hidden; it takes its place when Window::setToolbar adds it to a
    // main window.
    d->bar = new QToolBar;
    d->bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    d->bar->setMovable(false);
    d->bar->setFloatable(false);
    d->bar->toggleViewAction()->setVisible(false);
    d->bar->setContextMenuPolicy(Qt::PreventContextMenu);
    d->bar->hide();
}

Toolbar::~Toolbar()
{
    // The QPointer is null once a window deleted the bar along with itself, so only a live bar is
    // deleted here.
    delete d->bar.data();
}

QToolBar* Toolbar::widget() const
{
    return d->bar.data();
}

void Toolbar::append(std::shared_ptr<ToolButton> button)
{
    Q_ASSERT(button && !button->m_toolbar);
    button->m_toolbar = this;
    ToolButton* raw = button.get();
    m_buttons.push_back(std::move(button));
    QToolBar* bar = d->bar.data();
    // With the bar gone the button is still recorded, but no widget or action is added.
    if (!bar)
        return;
    switch (raw->style()) {
    case ToolButton::Style::FlexibleSpace: {
        auto* spacer = new QWidget;
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer);
        return;
    }
    case ToolButton::Style::FixedSpace: {
        auto* spacer = new QWidget;
        spacer->setFixedWidth(fixedSpaceWidth);
        bar->addWidget(spacer);
        return;
    }
    case ToolButton::Style::Push:
    case ToolButton::Style::Toggle:
        break;
    }
    QAction* action = raw->action();
    bar->addAction(action);
    // The bar is the connection's context, so the lambda holding this and raw stops with the bar.
    // A toggle's m_pushed is set before onAction so the handler reads the new state.
    QObject::connect(action, &QAction::triggered, bar, [this, raw](bool checked) {
        if (raw->style() == ToolButton::Style::Toggle)
            raw->m_pushed = checked;
        if (onAction)
            onAction(*raw);
    });
}

void Toolbar::setVisible(bool visible)
{
    m_visible = visible;
    // With the window's hook, the hook shows or hides the bar; without it only a bar already
    // placed in a window is touched, and setToolbar applies m_visible later.
    if (d->visibilityHook)
        d->visibilityHook(visible);
    else if (d->bar && d->bar->parentWidget())
        d->bar->setVisible(visible);
}

bool Toolbar::enabled() const
{
    return d->bar && d->bar->isEnabled();
}

void Toolbar::setEnabled(bool enabled)
{
    if (d->bar)
        d->bar->setEnabled(enabled);
}

void Toolbar::setVisibilityHook(std::function<void(bool)> hook)
{
    d->visibilityHook = std::move(hook);
}

} // namespace fw
