#pragma once
#include <QAction>
#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <functional>
#include <vector>

namespace framework {

// One row of a menu bar's definition. The first row of a menu (an empty parent) is the menu's
// title; a row whose `submenu` is set opens a submenu that the following rows naming it as
// parent fill. A caption "-" is a separator.
struct MenuItemDefinition {
    QString name;
    QString caption;
    QString shortcut;  // as shown, "Cmd+N"; Cmd is the command key (Ctrl off the Mac)
    QString parent;    // the name of the menu or submenu holding the item; empty for a menu title
    bool submenu = false;
    // Where the platform puts the item: About and Quit go to the application menu on the Mac.
    QAction::MenuRole role = QAction::NoRole;
};

// A menu bar built from a table. Items are found by name; each has a check mark, and a handler
// per item name that the window (taking precedence) or the application installs.
class MenuBar {
public:
    explicit MenuBar(const std::vector<MenuItemDefinition>& items);
    ~MenuBar();

    QMenuBar* widget() { return bar_; }
    // The action of a named item, or nullptr. Separators and menu titles are not found.
    QAction* item(const QString& name) const;
    bool checked(const QString& name) const;
    void setChecked(const QString& name, bool on);

    void setWindowHandler(const QString& name, std::function<void()> handler);
    // Application handlers are shared by every menu bar of the program.
    static void setApplicationHandler(const QString& name, std::function<void()> handler);

    // Runs the handler of a named item as choosing it would.
    void choose(const QString& name);

private:
    QPointer<QMenuBar> bar_;
    QHash<QString, QAction*> items_;
    QHash<QString, std::function<void()>> windowHandlers_;
};

// "Cmd+N" as a key sequence of this platform.
QKeySequence ShortcutFromText(const QString& text);

}  // namespace framework
