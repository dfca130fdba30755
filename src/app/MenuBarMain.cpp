#include "app/MenuBarMain.h"
#include "app/App.h"
#include <cassert>
#include <memory>
#include <optional>

namespace {

// Only ReleaseMenuBarMainInstance lets go of the bar: at exit Qt may already be gone.
std::shared_ptr<MenuBarMain>& SharedBar()
{
    static auto* bar = new std::shared_ptr<MenuBarMain>;
    return *bar;
}

struct ItemSpec {
    char const* name;
    char const* text;
    // Separators and Open Recent get no shortcut at all; the others get theirs, maybe empty.
    std::optional<char const*> shortcut;
    fw::MenuItem::Kind kind = fw::MenuItem::Kind::Normal;
    bool visible = true;
};

void BuildMenu(fw::MenuItem& bar, char const* name, char const* text, std::initializer_list<ItemSpec> items)
{
    auto menu = std::make_shared<fw::MenuItem>();
    menu->setName(name);
    menu->setText(text);
    menu->setVisible(true);
    menu->setKeyboardShortcut("");
    bar.append(menu);
    for (ItemSpec const& spec : items) {
        auto item = std::make_shared<fw::MenuItem>(spec.kind);
        item->setName(spec.name);
        item->setText(spec.text);
        item->setVisible(spec.visible);
        if (spec.shortcut)
            item->setKeyboardShortcut(*spec.shortcut);
        bar.child(name)->append(item);
    }
}

fw::MenuItem& BarItem(char const* name)
{
    fw::MenuItem* bar = AppInstance().menuBar();
    fw::MenuItem* item = (bar ? *bar : MenuBarMainInstance()).lookup(name);
    assert(item);
    return *item;
}

} // namespace

MenuBarMain::MenuBarMain()
{
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

void MenuBarMain::Untitled0()
{
    using Kind = fw::MenuItem::Kind;
    BuildMenu(*this, "FileMenu", "&File",
              {{"FileNew", "New", "Cmd+N"},
               {"FileOpen", "Open...", "Cmd+O"},
               {"FileOpenRecent", "Open Recent", std::nullopt},
               {"FileSave", "Save", "Cmd+S"},
               {"FileSaveAs", "Save As...", "Cmd+Shift+S"},
               {"WindowsSeparator", "-", std::nullopt},
               {"FileQuit", "Quit", "Cmd+Q", Kind::Quit}});
}

void MenuBarMain::Untitled1()
{
    BuildMenu(*this, "EditMenu", "&Edit",
              {{"EditUndo", "&Undo", "Cmd+Z"},
               {"EditSeparator1", "-", std::nullopt},
               {"EditCut", "Cu&t", "Cmd+X"},
               {"EditCopySpecial", "&Copy", "Cmd+C"},
               {"EditCopy", "Untitled", "Cmd+C", fw::MenuItem::Kind::Normal, false},
               {"EditPaste", "&Paste", "Cmd+V"},
               {"EditClear", "&Delete", ""},
               {"EditSeparator2", "-", std::nullopt},
               {"EditSelectAll", "Select &All", "Cmd+A"},
               {"EditSeparator3", "-", std::nullopt},
               {"EditItem", "Edit Item", "Return"},
               {"EditInsert", "Insert Item", "Cmd+Return"},
               {"EditDelete", "Delete Item", "Backspace"},
               {"EditIndent", "Indent", "Cmd+Right"},
               {"EditOutdent", "Outdent", "Cmd+Left"},
               {"EditUp", "Move Up", "Cmd+Up"},
               {"EditDown", "Move Down", "Cmd+Down"}});
    // Delete is the key that deletes a selected item on Linux desktops.
    lookup("EditDelete")->setAlternateShortcut("Delete");
}

void MenuBarMain::Untitled2()
{
    // The common Linux desktops take Ctrl+Alt+T (a terminal), Ctrl+Alt+L (lock), Ctrl+Alt+D
    // (the desktop) and Ctrl+Alt with the arrows (workspaces) before any window sees them.
    // Ctrl+Alt+I and Ctrl+Alt+B are free on all of them; the toolbar takes Ctrl+Shift+T.
    BuildMenu(*this, "ViewMenu", "View",
              {{"ViewZoomIn", "Zoom In", "Cmd++"},
               {"ViewZoomOut", "Zoom Out", "Cmd+-"},
               {"ViewActualSize", "Actual Size", "Cmd+0"},
               {"UntitledSeparator0", "-", std::nullopt},
               {"ViewShowToolbar", "Hide Toolbar", "Cmd+Shift+T"},
               {"ViewShowNotes", "Hide Notes", "Cmd+Option+I"},
               {"ViewShowStatusBar", "Hide Status Bar", "Cmd+Option+B"}});
    // On most keyboards "+" needs Shift; Ctrl with the same key unshifted zooms in as well.
    lookup("ViewZoomIn")->setAlternateShortcut("Cmd+=");
}

void MenuBarMain::Untitled3()
{
    static std::string const emailCaption = std::string("Email ") + App::SupportMailAddress;
    BuildMenu(*this, "HelpMenu", "Help",
              {{"HelpEmailSupport", emailCaption.c_str(), ""},
               {"HelpSupportSite", "Support Pages", ""},
               {"UntitledSeparator", "-", std::nullopt},
               {"HelpAbout", "About Larkspan", "", fw::MenuItem::Kind::Application}});
}

MenuBarMain& MenuBarMainInstance()
{
    if (!SharedBar())
        SharedBar() = std::make_shared<MenuBarMain>();
    return *SharedBar();
}

void ReleaseMenuBarMainInstance()
{
    // The shared reference is empty before the bar goes.
    std::shared_ptr<MenuBarMain> const bar = std::move(SharedBar());
}

fw::MenuItem& ViewShowStatusBarMenuItem() { return BarItem("ViewShowStatusBar"); }
fw::MenuItem& ViewShowNotesMenuItem() { return BarItem("ViewShowNotes"); }
fw::MenuItem& ViewShowToolbarMenuItem() { return BarItem("ViewShowToolbar"); }
fw::MenuItem& FileOpenRecentMenuItem() { return BarItem("FileOpenRecent"); }
