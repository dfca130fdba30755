/*
 * Builds menu trees on Qt. Each item owns one QAction and gets a QMenu of its own once it has
 * children or is one of a bar's menus, so the same action serves as a plain item, a submenu or a
 * bar entry. insert and remove keep the child list, the item's own menu and every live bar it
 * shows in matching, with the action currently at the index as the insertion point. Shortcut
 * strings are parsed into key sequences here, and a key without Ctrl or Alt installs an
 * application-wide filter that lets text inputs keep such keys. trigger tries the item's handler,
 * then the application's handler by name, then Quit or the standard Edit commands.
 */
#include "framework/ui/MenuItem.h"
#include "framework/ui/Application.h"
#include "framework/ui/QtText.h"
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <map>

namespace fw {

namespace {

// Menu shortcuts without Ctrl or Alt ("Return", "Backspace") are window-wide, so they
// would also fire while the person types in a text field. Text inputs claim every such
// key first: the shortcut then stays with the list or window it is meant for.
class PlainKeyShortcutGuard final : public QObject {
public:
    using QObject::QObject;

    // Called from applyShortcuts each time a key without Ctrl or Alt is set, so it must be
    // idempotent: the QPointer stays set while the filter lives.
    static void install()
    {
        // The filter is a child of qApp and dies with it; the QPointer then reads null, so a later
        // call with a new application installs a fresh filter.
        static QPointer<PlainKeyShortcutGuard> guard;
        if (!guard && qApp) {
            guard = new PlainKeyShortcutGuard(qApp);
            qApp->installEventFilter(guard);
        }
    }

protected:
    // Accepting a ShortcutOverride makes Qt deliver the key to the focused widget as an ordinary
    // key press instead of firing the shortcut. Shift alone still counts as a plain key, so
    // "Shift+Return" is also kept by text inputs.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        if (qobject_cast<QLineEdit*>(watched) || qobject_cast<QAbstractSpinBox*>(watched)
            || qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QTextEdit*>(watched)) {
            key->accept();
            return true;
        }
        return false;
    }
};

// Turns the menu notation into a Qt key sequence; an empty or unrecognised string gives an empty
// sequence, which applyShortcuts skips.
QKeySequence toKeySequence(std::string const& shortcut)
{
    if (shortcut.empty())
        return {};
    static std::map<std::string, Qt::KeyboardModifier> const modifiers = {
        {"Cmd", Qt::ControlModifier}, {"Ctrl", Qt::ControlModifier},
        {"Shift", Qt::ShiftModifier}, {"Option", Qt::AltModifier}, {"Alt", Qt::AltModifier}};
    Qt::KeyboardModifiers mods;
    std::string rest = shortcut;
    // Passes repeat until none strips a prefix, so modifiers may come in any order: "Shift+Cmd+S"
    // and "Cmd+Shift+S" both leave "S" with Ctrl and Shift. Within one pass the map is walked in
    // key order (Alt, Cmd, Ctrl, Option, Shift).
    for (bool found = true; found;) {
        found = false;
        for (auto const& [word, modifier] : modifiers) {
            std::string const prefix = word + "+";
            // "Cmd++" leaves "+" as the key: a prefix may not eat the last character.
            if (rest.size() > prefix.size() && rest.compare(0, prefix.size(), prefix) == 0) {
                mods |= modifier;
                rest.erase(0, prefix.size());
                found = true;
            }
        }
    }
    static std::map<std::string, Qt::Key> const named = {
        {"+", Qt::Key_Plus},        {"-", Qt::Key_Minus},        {"=", Qt::Key_Equal},
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},    {"Backspace", Qt::Key_Backspace},
        {"Delete", Qt::Key_Delete}, {"Tab", Qt::Key_Tab},        {"Escape", Qt::Key_Escape},
        {"Space", Qt::Key_Space},   {"Left", Qt::Key_Left},      {"Right", Qt::Key_Right},
        {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},      {"Home", Qt::Key_Home},
        {"End", Qt::Key_End},       {"PageUp", Qt::Key_PageUp},  {"PageDown", Qt::Key_PageDown}};
    int key = 0;
    if (auto const it = named.find(rest); it != named.end()) {
        key = it->second;
    } else if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        // Lower case is folded, so "s" and "S" both give Key_S (Key_A plus 18).
        key = Qt::Key_A + (std::toupper(static_cast<unsigned char>(rest[0])) - 'A');
    } else if (rest.size() == 1 && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        key = Qt::Key_0 + (rest[0] - '0');
    } else if (rest.size() >= 2 && rest[0] == 'F' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
        int const n = std::atoi(rest.c_str() + 1);
        if (n >= 1 && n <= 35)
            key = Qt::Key_F1 + (n - 1);
    }
    if (!key)
        return {};
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}

} // namespace

// The action and menu are owned here; the bars are only watched, so a bar destroyed elsewhere
// leaves a null QPointer, which the loops skip.
struct MenuItem::Impl {
    std::unique_ptr<QAction> action;
    std::unique_ptr<QMenu> menu;
    std::vector<QPointer<QMenuBar>> bars;
};

MenuItem::MenuItem(Kind kind) : d(std::make_unique<Impl>()), m_kind(kind)
{
    d->action = std::make_unique<QAction>();
    // Quit and Application items carry Qt's Quit and About roles, which let the platform place
    // them in its own application menu.
    d->action->setMenuRole(kind == Kind::Quit ? QAction::QuitRole
                           : kind == Kind::Application ? QAction::AboutRole
                                                       : QAction::NoRole);
    // The action is the connection's context, so the connection ends when the action is deleted,
    // and the action is owned by this item.
    QObject::connect(d->action.get(), &QAction::triggered, d->action.get(), [this] { trigger(); });
}

MenuItem::~MenuItem()
{
    // A child removed here and inserted elsewhere points at its new parent and is left alone; only
    // children still pointing here are cleared, so they do not keep a dangling parent.
    for (auto const& child : m_children)
        if (child->m_parent == this)
            child->m_parent = nullptr;
    d->action.reset();
    d->menu.reset();
}

void MenuItem::setName(std::string const& name)
{
    m_name = name;
    d->action->setObjectName(toQt(name));
}

void MenuItem::setText(std::string const& text)
{
    m_text = text;
    // A caption of exactly "-" is a separator; any other caption turns the separator off again.
    d->action->setSeparator(text == "-");
    // Some styles print a separator's text beside its line.
    d->action->setText(text == "-" ? QString() : toQt(text));
    if (d->menu)
        d->menu->setTitle(toQt(text));
}

void MenuItem::setVisible(bool visible)
{
    m_visible = visible;
    d->action->setVisible(visible);
}

void MenuItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    d->action->setEnabled(enabled);
}

void MenuItem::setKeyboardShortcut(std::string const& shortcut)
{
    m_shortcut = shortcut;
    applyShortcuts();
}

void MenuItem::setAlternateShortcut(std::string const& shortcut)
{
    m_alternateShortcut = shortcut;
    applyShortcuts();
}

void MenuItem::applyShortcuts()
{
    QList<QKeySequence> keys;
    // The main shortcut comes first, so it is the one a menu shows; an unset or unparseable one is
    // skipped, and both unset clear the action's shortcuts.
    for (std::string const* text : {&m_shortcut, &m_alternateShortcut}) {
        QKeySequence const key = toKeySequence(*text);
        if (key.isEmpty())
            continue;
        keys.append(key);
        if (!(key[0].keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            PlainKeyShortcutGuard::install();
    }
    d->action->setShortcuts(keys);
}

QAction* MenuItem::action() const
{
    return d->action.get();
}

QMenu* MenuItem::menu() const
{
    return d->menu.get();
}

// Idempotent. Setting the menu on the action makes it open that submenu instead of acting as a
// plain item.
void MenuItem::ensureMenu()
{
    if (d->menu)
        return;
    d->menu = std::make_unique<QMenu>(toQt(m_text));
    d->action->setMenu(d->menu.get());
}

void MenuItem::showIn(QMenuBar* bar)
{
    if (!bar)
        return;
    // Destroyed bars are dropped first so the list does not grow with stale entries.
    std::erase_if(d->bars, [](QPointer<QMenuBar> const& shown) { return shown.isNull(); });
    d->bars.push_back(bar);
    // Only the children present now are added here; children inserted later reach this bar through
    // insert.
    for (auto const& child : m_children) {
        child->ensureMenu(); // Menus on a bar are menus even while empty.
        bar->addAction(child->d->action.get());
    }
}

void MenuItem::append(std::shared_ptr<MenuItem> item)
{
    insert(count(), std::move(item));
}

void MenuItem::insert(int index, std::shared_ptr<MenuItem> item)
{
    // An item may have one parent only; remove it from the old parent before inserting it here.
    Q_ASSERT(item && !item->m_parent);
    // Out-of-range indexes are clamped: with three children, -5 inserts at 0 and 99 appends at 3.
    index = std::clamp(index, 0, count());
    // Inserting before the action now at that index keeps Qt's order equal to m_children; a null
    // action appends.
    QAction* before = index < count() ? m_children[static_cast<std::size_t>(index)]->action() : nullptr;
    item->m_parent = this;
    QAction* action = item->action();
    if (!d->bars.empty())
        item->ensureMenu();
    for (auto const& bar : d->bars)
        if (bar)
            bar->insertAction(before, action);
    // Giving this item a menu turns it into a submenu as soon as it has its first child.
    ensureMenu();
    d->menu->insertAction(before, action);
    m_children.insert(m_children.begin() + index, std::move(item));
}

void MenuItem::remove(int index)
{
    Q_ASSERT(index >= 0 && index < count());
    // Out-of-range indexes assert in debug builds and are ignored otherwise.
    if (index < 0 || index >= count())
        return;
    auto const it = m_children.begin() + index;
    QAction* action = (*it)->action();
    for (auto const& bar : d->bars)
        if (bar)
            bar->removeAction(action);
    if (d->menu)
        d->menu->removeAction(action);
    (*it)->m_parent = nullptr;
    // Erasing drops this item's share of the child; the child is freed here unless someone else
    // still holds it.
    m_children.erase(it);
}

MenuItem* MenuItem::item(int index) const
{
    Q_ASSERT(index >= 0 && index < count());
    // at() throws on a bad index when the assertion is compiled out.
    return m_children.at(static_cast<std::size_t>(index)).get();
}

// Direct children only; with several of the same name, the first wins.
MenuItem* MenuItem::child(std::string const& name) const
{
    for (auto const& child : m_children)
        if (child->m_name == name)
            return child.get();
    return nullptr;
}

// Depth first: each child is checked before its own descendants, and an earlier sibling's whole
// subtree before a later sibling.
MenuItem* MenuItem::lookup(std::string const& name) const
{
    for (auto const& child : m_children) {
        if (child->m_name == name)
            return child.get();
        if (MenuItem* found = child->lookup(name))
            return found;
    }
    return nullptr;
}

namespace {

// What the standard Edit items do in a text field when the program binds no handler.
bool standardEditCommand(std::string const& name)
{
    // Only single-line and plain-text editors are served; any other focused widget, or an unknown
    // name, returns false so the item counts as unhandled.
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (name == "EditUndo") line->undo();
        else if (name == "EditCut") line->cut();
        else if (name == "EditCopy") line->copy();
        else if (name == "EditPaste") {
            // An empty clipboard replaces nothing, as in every text control of the program.
            if (holdsAnyFormat(QGuiApplication::clipboard()->mimeData()))
                line->paste();
        }
        else if (name == "EditClear") line->del();
        else if (name == "EditSelectAll") line->selectAll();
        else return false;
        return true;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        if (name == "EditUndo") text->undo();
        else if (name == "EditCut") text->cut();
        else if (name == "EditCopy") text->copy();
        else if (name == "EditPaste") text->paste();
        else if (name == "EditClear") text->textCursor().removeSelectedText();
        else if (name == "EditSelectAll") text->selectAll();
        else return false;
        return true;
    }
    return false;
}

} // namespace

bool MenuItem::trigger()
{
    // The item may be removed (and freed) by its own handler, as a rebuilt submenu is.
    auto const self = weak_from_this().lock();
    // A set onAction decides alone: when it returns false, the application's handler and the
    // defaults are not tried.
    if (onAction)
        return onAction(*this);
    Application* app = Application::instance();
    if (app && app->handleMenu(m_name))
        return true;
    if (m_kind == Kind::Quit) {
        // The application's quit may refuse, which makes the item report itself unhandled; without
        // an application, Qt's event loop is told to quit and the item counts as handled.
        if (app)
            return app->quit();
        QCoreApplication::quit();
        return true;
    }
    return standardEditCommand(m_name);
}

} // namespace fw
