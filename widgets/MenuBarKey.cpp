// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MenuBarKey.h"

#include "qtcompat/QtCompat.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

QAction *firstCommand(const QList<QAction *> &actions, bool menus)
{
    for (QAction *action : actions) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()
            && (!menus || action->menu()))
            return action;
    }
    return nullptr;
}

} // namespace

namespace zorvel {

void addMenuBarKey(QMainWindow *window)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_F10), window);
    key->setObjectName(u"menuBarKey"_s);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [window] {
        QMenuBar *bar = window->menuBar();
        QAction *first = firstCommand(bar->actions(), true);
        if (!first)
            return;
        // Opened as a mnemonic opens it: the menu on show, its first command
        // the active one, which a screen reader then names.
        bar->setActiveAction(first);
        if (QAction *command = firstCommand(first->menu()->actions(), false))
            first->menu()->setActiveAction(command);
    });
}

} // namespace zorvel
