#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace fw {

// One node of a menu tree: a menu bar (whose children are the menus), a menu, or an
// item. A caption of "-" makes the item a separator; an "&" marks the access key.
// Shortcuts use the notation "Cmd+Shift+S", "Cmd+Option+T", "Return", "Cmd++": "Cmd" is
// Ctrl and "Option" is Alt. Changes show at once in every window that shows the bar.
class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    enum class Kind { Normal, Quit, Application };

    explicit MenuItem(Kind = Kind::Normal);
    ~MenuItem();
    MenuItem(MenuItem const&) = delete;
    MenuItem& operator=(MenuItem const&) = delete;

    Kind kind() const { return m_kind; }
    std::string const& name() const { return m_name; }
    void setName(std::string const&);
    std::string const& text() const { return m_text; }
    void setText(std::string const&);
    bool isSeparator() const { return m_text == "-"; }
    bool visible() const { return m_visible; }
    void setVisible(bool);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool);
    std::string const& keyboardShortcut() const { return m_shortcut; }
    void setKeyboardShortcut(std::string const&);
    // A second key for the same item, in the same notation; the caption shows only the first.
    std::string const& alternateShortcut() const { return m_alternateShortcut; }
    void setAlternateShortcut(std::string const&);
    // An item made with a tag (recent documents keep their path here).
    std::string const& tag() const { return m_tag; }
    void setTag(std::string const& tag) { m_tag = tag; }

    void append(std::shared_ptr<MenuItem>);
    void insert(int index, std::shared_ptr<MenuItem>);
    void remove(int index);
    int count() const { return static_cast<int>(m_children.size()); }
    MenuItem* item(int index) const;
    MenuItem* parent() const { return m_parent; }
    // The direct child of that name, null when none.
    MenuItem* child(std::string const& name) const;
    // The item of that name anywhere below this one, null when none.
    MenuItem* lookup(std::string const& name) const;

    // Runs the item as a click or its shortcut would: its own onAction when set, else
    // the application's handler bound to its name. Returns whether it was handled.
    bool trigger();
    // Set by code that makes items at run time; true when handled.
    std::function<bool(MenuItem&)> onAction;

    // For the framework's own code: the Qt objects that show this item.
    QAction* action() const;
    QMenu* menu() const;
    // For the framework's own code: a bar's menus appear in that menu bar from now on.
    void showIn(QMenuBar*);

private:
    void ensureMenu();
    void applyShortcuts();
    struct Impl;
    std::unique_ptr<Impl> d;
    Kind m_kind;
    std::string m_name, m_text, m_shortcut, m_alternateShortcut, m_tag;
    bool m_visible = true, m_enabled = true;
    MenuItem* m_parent = nullptr;
    std::vector<std::shared_ptr<MenuItem>> m_children;
};

} // namespace fw
