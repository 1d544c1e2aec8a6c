// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/LayoutTable.h"

#include "qtcompat/QtCompat.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace zorvel::test {

namespace {

bool clickable(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QLineEdit *>(widget);
}

// A widget's own name, or its class inside the nearest named ancestor: what a
// reader of the message can find in the .ui file or the code.
QString describe(const QWidget *widget)
{
    if (!widget)
        return u"the bare client area"_s;
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    const QWidget *named = widget->parentWidget();
    while (named && named->objectName().isEmpty())
        named = named->parentWidget();
    const QString kind = QString::fromLatin1(widget->metaObject()->className());
    return named ? u"a %1 in %2"_s.arg(kind, named->objectName()) : u"a %1"_s.arg(kind);
}

// The widgets to list: clickable, named, and not inside another listed one.
QList<QWidget *> targets(QWidget *client)
{
    QList<QWidget *> found;
    for (QWidget *widget : client->findChildren<QWidget *>()) {
        if (!clickable(widget) || widget->objectName().isEmpty()
            || widget->objectName().startsWith(u"qt_"_s))
            continue;
        bool nested = false;
        for (QWidget *up = widget->parentWidget(); up && up != client; up = up->parentWidget())
            nested = nested || clickable(up);
        if (!nested)
            found << widget;
    }
    return found;
}

QString pointText(QPoint point)
{
    return u"%1,%2"_s.arg(point.x()).arg(point.y());
}

} // namespace

LayoutTable layoutTable(QWidget *client, const QList<QWidget *> &turns)
{
    LayoutTable table;
    table.clientSize = client->size();
    const QList<QWidget *> widgets = targets(client);

    // Where each is clicked: its middle, or for a combo box with an edit
    // field that field's middle, since a click beside it, on the arrow, opens
    // the list instead of placing the caret.
    QList<QWidget *> aims;
    QHash<QString, int> names;
    for (QWidget *widget : widgets) {
        auto *combo = qobject_cast<QComboBox *>(widget);
        QWidget *aim = combo && combo->lineEdit() ? combo->lineEdit() : widget;
        aims << aim;
        const QPoint centre = aim->mapTo(client, aim->rect().center());
        table.places.append({widget->objectName(), centre});
        if (++names[widget->objectName()] == 2)
            table.problems << u"%1: two widgets have this name"_s.arg(widget->objectName());
    }

    // Each turn shown alone; with none, the client area as it stands.
    QList<bool> shown;
    for (QWidget *turn : turns)
        shown << !turn->isHidden();
    QList<QWidget *> alone = turns;
    if (alone.isEmpty())
        alone << nullptr;

    QSet<QWidget *> checked;
    QSet<QString> said;
    for (QWidget *current : std::as_const(alone)) {
        for (QWidget *turn : turns)
            turn->setVisible(turn == current);
        for (QtSize i = 0; i < widgets.size(); ++i) {
            QWidget *widget = widgets[i];
            if (!widget->isVisibleTo(client))
                continue;
            checked << widget;
            const QPoint centre = table.places[i].centre;
            QWidget *hit = client->childAt(centre);
            if (hit == aims[i] || aims[i]->isAncestorOf(hit))
                continue;
            const QString where = client->rect().contains(centre)
                ? u"a click there reaches %1"_s.arg(describe(hit))
                : u"that is outside the %1 x %2 client area"_s.arg(client->width())
                      .arg(client->height());
            // The panel on show is named where it takes part: it holds the
            // widget or what the click reaches instead.
            const bool panelMatters = current
                && (current->isAncestorOf(widget) || current == hit || current->isAncestorOf(hit));
            const QString problem = u"%1: its centre %2 is not on it: %3%4"_s.arg(
                widget->objectName(), pointText(centre), where,
                panelMatters ? u" (with %1 on show)"_s.arg(describe(current)) : QString());
            if (!said.contains(problem)) {
                said << problem;
                table.problems << problem;
            }
        }
    }
    for (QtSize i = 0; i < turns.size(); ++i)
        turns[i]->setVisible(shown[i]);

    for (QWidget *widget : widgets)
        if (!checked.contains(widget))
            table.problems << u"%1: never on show, so no click can reach it"_s.arg(
                widget->objectName());
    return table;
}

void addMenus(LayoutTable &table, const QMenuBar *bar, const QWidget *client)
{
    for (const QMenu *menu : bar->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (menu->objectName().isEmpty())
            continue;
        const QPoint centre = bar->actionGeometry(menu->menuAction()).center();
        table.places.append(
            {menu->objectName(),
             bar->mapTo(client->window(), centre) - client->mapTo(client->window(), QPoint())});
        if (bar->actionAt(centre) != menu->menuAction())
            table.problems << u"%1: its title's centre %2 in the menu bar is not on it"_s.arg(
                menu->objectName(), pointText(table.places.last().centre));
    }
}

QString layoutText(const LayoutTable &table)
{
    QString text = u"# Centres of the main window's buttons and fields in its client area, "
                   "by object name (zorvel-layout).\n"_s;
    text += u"ClientArea %1 %2\n"_s.arg(table.clientSize.width()).arg(table.clientSize.height());
    for (const WidgetPlace &place : table.places)
        text += u"%1 %2 %3\n"_s.arg(place.name).arg(place.centre.x()).arg(place.centre.y());
    return text;
}

} // namespace zorvel::test
