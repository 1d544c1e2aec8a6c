// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorvel {

// Puts the application's style behind a proxy that differs from it in one
// thing: the menu bar's extension button gets its arrow without loading the
// image-format plug-ins. Every QMenuBar makes that button, hidden while the
// menus fit, in its constructor, and the common style builds its icon with
// QIcon::addFile, which asks each plug-in whether it reads the file. The arrow
// is read only when first drawn or measured, since that button is seldom
// shown. The arrow's files are Qt's own resources, named as the common style
// names them; should a Qt rename them, the seldom-shown button shows no arrow,
// and nothing else changes. The proxy can go once Qt builds that icon without
// asking the plug-ins: ui_image_plugins, with the proxy left out, then passes.
// Installed by the start-up (prepareApplication) before the first window; it
// does nothing once in place.
void installWindowStyle();

} // namespace zorvel
