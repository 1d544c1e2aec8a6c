// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMainWindow;

namespace zorvel {

// F10 opens the window's menu bar on its first menu, on that menu's first
// command, as GNOME's and KDE's programs do; Escape goes back as from a menu
// opened by its mnemonic.
void addMenuBarKey(QMainWindow *window);

} // namespace zorvel
