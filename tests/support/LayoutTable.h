// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class QMenuBar;
class QWidget;

// Where the end-to-end shell tests click: the centre of every button and field
// of a window's client area, by object name, read from the widgets themselves
// so that a click follows the layout wherever it moves.
namespace zorvel::test {

struct WidgetPlace {
    QString name;
    // In the client area's coordinates; of a combo box, its edit field's.
    QPoint centre;
};

struct LayoutTable {
    QSize clientSize;
    QList<WidgetPlace> places;
    // Each widget a click at its centre would not reach, and why; the table
    // is not to be clicked by while any is left.
    QStringList problems;
};

// The buttons, combo boxes and line edits inside `client` that have an object
// name (not those inside another of them, such as a combo box's edit field).
// `turns` are the client area's children that take turns on show, as the
// panels do: each is shown alone in turn, so that every widget is checked on
// show with what covers it then; the visibility of each is restored after.
LayoutTable layoutTable(QWidget *client, const QList<QWidget *> &turns = {});

// Adds the menus of `bar` that have an object name, each at the middle of its
// title in the bar, in `client`'s coordinates (above it, so y is negative).
// The bar's height is the platform's and its style's: a test on another
// platform takes the x and the bar it measures.
void addMenus(LayoutTable &table, const QMenuBar *bar, const QWidget *client);

// The table as text: a comment line, then "ClientArea WIDTH HEIGHT", then
// "NAME X Y" a line, for a shell's `read` or awk.
QString layoutText(const LayoutTable &table);

} // namespace zorvel::test
