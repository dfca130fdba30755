/*
 * Wraps a QPushButton as a framework control: a click calls onAction when one is set, and the
 * default and cancel flags are what the owning window's Return and Escape handling reads.
 */
#include "framework/ui/PushButton.h"
#include "framework/ui/QtText.h"
#include <QPushButton>

namespace fw {

PushButton::PushButton() : Control(new QPushButton)
{
    auto* button = static_cast<QPushButton*>(widget());
    button->setAutoDefault(false);
    // The button is the connection's context, so the lambda capturing this is dropped along with
    // the button.
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        if (onAction)
            onAction();
    });
}

std::string PushButton::caption() const
{
    return toStd(static_cast<QPushButton*>(widget())->text());
}

void PushButton::setCaption(std::string const& caption)
{
    static_cast<QPushButton*>(widget())->setText(toQt(caption));
}

void PushButton::setDefault(bool on)
{
    static_cast<QPushButton*>(widget())->setDefault(on);
}

void PushButton::setCancel(bool on)
{
    // The window presses the button on Escape (see Window's key handling).
    widget()->setProperty("fwCancel", on);
}

} // namespace fw
