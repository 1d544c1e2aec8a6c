// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace zorvel {

// Loads the plug-in through which Qt will reach the display, to be called
// first thing in main, before the start-up's helper threads exist; Qt's own
// load later finds it loaded. Loading a library changes the process's memory
// map dozens of times (each part mapped, its relocations written, its
// read-only part protected). While another thread of the process runs on
// another processor, each change makes the kernel stop that processor to
// drop its stale address translations, and the changing thread waits for
// it: on the virtual machine measured here, the platform plug-in and the
// libraries it brings made the window thread wait 65 times while the font
// warm-up ran, about 1.5 ms in all. Does nothing where the plug-in is not
// known before the application exists.
void preloadDisplayPlugin();

// The plug-in file preloadDisplayPlugin loads, if any, for the environment
// `variable` reads (preloadDisplayPlugin reads the process's own).
using EnvironmentLookup = const char *(*)(const char *name);
std::optional<std::string> displayPluginToPreload(EnvironmentLookup variable);

} // namespace zorvel
