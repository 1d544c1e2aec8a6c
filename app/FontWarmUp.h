// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace zorvel {

// Starts loading the system's font configuration on a thread of its own, to
// be called first thing in main: the configuration takes a while to read, and
// it is the first thing the main window needs once the application has
// connected to the display, which takes longer still. The thread is joined
// when the returned object goes. Where nothing needs warming (or no thread
// can be started) the object is empty.
[[nodiscard]] std::jthread warmUpFonts();

// Returns once the warm-up, if one was started, has loaded the configuration.
// To be called on the window thread before its first font: fontconfig has
// every caller that comes before its configuration is loaded load one of its
// own, which would double the wait.
void awaitFontWarmUp();

} // namespace zorvel
