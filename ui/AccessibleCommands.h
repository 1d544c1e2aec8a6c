// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorvel {

// Gives assistive tools interfaces of our own for a few of the main window's
// objects, found by object name:
// - every menu item of the main window and of the preview: its shortcut told
//   so that a screen reader says it with the item, and its press started from
//   the event loop;
// - the print button and the preview's toolbar buttons "Настройка печати…",
//   "Сохранить…" and "Открыть…": their press action, too, starts the command
//   from the event loop, so the tool's call returns at once instead of
//   waiting until the window it opens is closed;
// - the feature rows (FeatureRow): groups named by their feature, of the
//   row's caption and its option buttons, which are radio buttons named by
//   their own text;
// - the navigation buttons: page tabs; the panels: named groups of their rows;
// - every line edit: its text read whole (AccessibleLineEdit.h).
// Installed once, by the start-up (prepareApplication) before the first
// window; the widgets themselves are Qt's as ever. The queued presses stand in
// for Qt's accessibility bridge, which answers a tool's press only once the
// action has returned; they can go once the bridge answers first.
void installAccessibleCommands();

} // namespace zorvel
