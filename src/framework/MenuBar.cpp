/*
 * Builds a Qt menu bar from a flat table in which a parent must come before its children, since
 * rows naming an unknown parent are skipped. Each action's trigger routes to choose, which looks
 * up a handler by the item's name, first among this bar's window handlers and then in one table
 * shared by all bars. Check marks are set by the program through setChecked.
 */
#include "framework/MenuBar.h"

#include <QMenu>

namespace framework {
namespace {
QHash<QString, std::function<void()>>& ApplicationHandlers() {
    // A function-local static, so the shared table exists as soon as any bar or handler first
    // needs it.
    static QHash<QString, std::function<void()>> handlers;
    return handlers;
}
}  // namespace

QKeySequence ShortcutFromText(const QString& text) {
    QString portable = text;
    // Qt's portable text knows Ctrl but not Cmd, and on the Mac Qt maps Ctrl to the command key.
    portable.replace("Cmd+", "Ctrl+");
    return QKeySequence(portable, QKeySequence::PortableText);
}

MenuBar::MenuBar(const std::vector<MenuItemDefinition>& items) : bar_(new QMenuBar) {
    QHash<QString, QMenu*> menus;
    for (const MenuItemDefinition& row : items) {
        if (row.parent.isEmpty()) {
            menus.insert(row.name, bar_->addMenu(row.caption));
            continue;
        }
        QMenu* parent = menus.value(row.parent);
        if (!parent) continue;
        if (row.submenu) {
            menus.insert(row.name, parent->addMenu(row.caption));
        } else if (row.caption == "-") {
            parent->addSeparator();
        } else {
            QAction* action = parent->addAction(row.caption);
            action->setObjectName(row.name);
            action->setMenuRole(row.role);
            if (!row.shortcut.isEmpty()) action->setShortcut(ShortcutFromText(row.shortcut));
            // The check mark belongs to the program: a click must not toggle it by itself.
            QObject::connect(action, &QAction::triggered, action, [this, action, name = row.name] {
                // A checkable action has already toggled itself when triggered fires; toggling it
                // back leaves the state to the handler.
                if (action->isCheckable()) action->setChecked(!action->isChecked());
                choose(name);
            });
            items_.insert(row.name, action);
        }
    }
}

MenuBar::~MenuBar() {
    // A bar handed to a window gets a parent that deletes it; the QPointer also becomes null if
    // the bar is destroyed first.
    if (bar_ && !bar_->parent()) delete bar_;
}

QAction* MenuBar::item(const QString& name) const { return items_.value(name); }

bool MenuBar::checked(const QString& name) const {
    const QAction* action = item(name);
    return action && action->isChecked();
}

void MenuBar::setChecked(const QString& name, bool on) {
    QAction* action = item(name);
    if (!action) return;
    // An item the program checks or unchecks shows its check box from then on, off as well as on;
    // items it never checks show none.
    action->setCheckable(true);
    action->setChecked(on);
}

void MenuBar::setWindowHandler(const QString& name, std::function<void()> handler) {
    windowHandlers_.insert(name, std::move(handler));
}

void MenuBar::setApplicationHandler(const QString& name, std::function<void()> handler) {
    ApplicationHandlers().insert(name, std::move(handler));
}

void MenuBar::choose(const QString& name) {
    // An empty function stored for a name counts as absent, so the shared handler runs instead.
    if (auto it = windowHandlers_.constFind(name); it != windowHandlers_.cend() && *it) {
        (*it)();
    } else if (auto app = ApplicationHandlers().constFind(name);
               app != ApplicationHandlers().cend() && *app) {
        (*app)();
    }
}

}  // namespace framework
