#pragma once
#include "framework/ui/Picture.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QToolBar;
class QAction;

namespace fw {

class Toolbar;

// One item of a toolbar. The style codes are those the window's design uses.
class ToolButton {
public:
    enum class Style { Push = 0, Toggle = 2, FlexibleSpace = 5, FixedSpace = 6 };

    ToolButton();
    ~ToolButton();

    std::string const& name() const { return m_name; }
    void setName(std::string const& name) { m_name = name; }
    Style style() const { return m_style; }
    void setStyle(Style);
    std::string const& caption() const { return m_caption; }
    void setCaption(std::string const&);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool);
    bool pushed() const { return m_pushed; } // Toggle buttons only.
    void setPushed(bool);                    // Does not raise the toolbar's onAction.
    std::string const& helpTag() const { return m_helpTag; }
    void setHelpTag(std::string const&);
    std::shared_ptr<Picture> const& icon() const { return m_icon; }
    void setIcon(std::shared_ptr<Picture>);

    QAction* action() const; // For the framework's own code; null for spacers.

private:
    friend class Toolbar;
    void sync();
    std::string m_name, m_caption, m_helpTag;
    Style m_style = Style::Push;
    bool m_enabled = true, m_pushed = false;
    std::shared_ptr<Picture> m_icon;
    Toolbar* m_toolbar = nullptr;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The window's toolbar, above the content area.
class Toolbar {
public:
    Toolbar();
    virtual ~Toolbar();
    Toolbar(Toolbar const&) = delete;
    Toolbar& operator=(Toolbar const&) = delete;

    void append(std::shared_ptr<ToolButton>);
    int count() const { return static_cast<int>(m_buttons.size()); }
    ToolButton* item(int index) const { return m_buttons.at(index).get(); }

    bool visible() const { return m_visible; }
    void setVisible(bool);
    bool enabled() const;
    void setEnabled(bool);

    std::function<void()> onOpen; // Raised by the window's open(), before its own onOpen.
    std::function<void(ToolButton&)> onAction; // A click (a toggle has flipped its state).

    QToolBar* widget() const; // For the framework's own code.

private:
    friend class Window;
    void setVisibilityHook(std::function<void(bool)>);
    std::vector<std::shared_ptr<ToolButton>> m_buttons;
    bool m_visible = true;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fw
