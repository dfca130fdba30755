/*
 * Builds the main toolbar's buttons in display order through MakeButton, which sets each one up,
 * appends it to the bar and returns it so the constructor keeps a pointer per button. Two entries
 * are spacers without icons, one flexible and one fixed, and the notes button is a toggle that
 * starts pushed.
 */
#include "ui/MainToolbar.h"
#include "ui/Pictures.h"

namespace {

using Style = fw::ToolButton::Style;

std::shared_ptr<fw::ToolButton> MakeButton(fw::Toolbar& bar, char const* name, Style style, bool pushed,
                                           char const* caption, std::shared_ptr<fw::Picture> icon)
{
    auto button = std::make_shared<fw::ToolButton>();
    button->setName(name);
    button->setStyle(style);
    button->setEnabled(true);
    // setPushed is called only for buttons that start pushed, leaving the rest at the button's
    // default.
    if (pushed)
        button->setPushed(true);
    button->setCaption(caption);
    button->setHelpTag("");
    // A null icon leaves the button without one, as the spacers need.
    if (icon)
        button->setIcon(std::move(icon));
    bar.append(button);
    return button;
}

} // namespace

MainToolbar::MainToolbar()
{
    ToolAddItem = MakeButton(*this, "ToolAddItem", Style::Push, false, "Add", CirclePlusImage());
    ToolDeleteItem = MakeButton(*this, "ToolDeleteItem", Style::Push, false, "Delete", CircleMinusImage());
    ToolItem4 = MakeButton(*this, "ToolItem4", Style::FlexibleSpace, false, "Untitled", nullptr);
    ToolUp = MakeButton(*this, "ToolUp", Style::Push, false, "Up", CircleNorthImage());
    ToolDown = MakeButton(*this, "ToolDown", Style::Push, false, "Down", CircleSouthImage());
    ToolLeft = MakeButton(*this, "ToolLeft", Style::Push, false, "Left", CircleWestImage());
    ToolRight = MakeButton(*this, "ToolRight", Style::Push, false, "Right", CircleEastImage());
    ToolItem5 = MakeButton(*this, "ToolItem5", Style::FixedSpace, false, "Untitled", nullptr);
    ToolNotes = MakeButton(*this, "ToolNotes", Style::Toggle, true, "Notes", InfoImage());
}
