#pragma once
#include "framework/ui/MenuItem.h"

// The one menu bar, shared by the application and the main window: File, Edit, View and
// Help. Items are found by name, by the handlers and by the accessors below.
class MenuBarMain final : public fw::MenuItem {
public:
    MenuBarMain(); // Builds the four menus.

    void Untitled0(); // File
    void Untitled1(); // Edit
    void Untitled2(); // View
    void Untitled3(); // Help
};

// The shared bar; the first call builds it, later calls return the same bar.
MenuBarMain& MenuBarMainInstance();
// Lets go of the shared bar; the next MenuBarMainInstance builds a new one.
void ReleaseMenuBarMainInstance();

// Binds the menu items to the handlers of the application object.
void InstallAppMenuHandlers();

fw::MenuItem& ViewShowStatusBarMenuItem();
fw::MenuItem& ViewShowNotesMenuItem();
fw::MenuItem& ViewShowToolbarMenuItem();
fw::MenuItem& FileOpenRecentMenuItem();
