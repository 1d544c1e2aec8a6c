// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace zorvel {

// Starts loading the system's font configuration on a thread of its own, to
// be called first thing in main: the configuration takes a few milliseconds
// to read, and it is the first thing the main window needs once the
// application has connected to the display, which takes longer still. The
// same thread then finds the installed face for Qt's generic family (see
// nameInstalledDefaultFamily). The thread is joined when the returned object
// goes. Where nothing needs warming (or no thread can be started) the object
// is empty.
[[nodiscard]] std::jthread warmUpFonts();

// Where the application's font names a family that is not installed (Qt's
// generic theme asks for "Sans Serif"), names in its place the installed
// family fontconfig matches for it: the one Qt falls back to, so the menus,
// fields and dialogs keep their face. Qt would otherwise find that stand-in
// by sorting every installed font, once for each script it lays text out
// in, at about a quarter of a millisecond each while the first window is
// made. To be called once the application exists, before any widget: it
// waits for the warm-up, if one was started, before it asks fontconfig.
void nameInstalledDefaultFamily();

} // namespace zorvel
