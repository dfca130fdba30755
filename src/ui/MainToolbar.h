/*
 * Declares the main toolbar, whose constructor fills each shared pointer with the button it
 * appends, so MainWindow can swap in larger icons through them when the toolbar opens.
 */
#pragma once
#include "framework/ui/Toolbar.h"
#include <memory>

// The main window's toolbar: the outline buttons and the notes toggle.
class MainToolbar final : public fw::Toolbar {
public:
    MainToolbar();

    std::shared_ptr<fw::ToolButton> ToolAddItem;
    std::shared_ptr<fw::ToolButton> ToolDeleteItem;
    std::shared_ptr<fw::ToolButton> ToolItem4;
    std::shared_ptr<fw::ToolButton> ToolUp;
    std::shared_ptr<fw::ToolButton> ToolDown;
    std::shared_ptr<fw::ToolButton> ToolLeft;
    std::shared_ptr<fw::ToolButton> ToolRight;
    std::shared_ptr<fw::ToolButton> ToolItem5;
    std::shared_ptr<fw::ToolButton> ToolNotes;
};
