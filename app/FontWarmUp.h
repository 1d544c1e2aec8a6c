// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace zorvel {

// Starts loading the system's font configuration on a thread of its own, to
// be called first thing in main: the configuration takes a few milliseconds
// to read, and it is the first thing the main window needs once the
// application has connected to the display, which takes longer still. The
// thread is joined when the returned object goes. Where nothing needs warming
// (or no thread can be started) the object is empty.
[[nodiscard]] std::jthread warmUpFonts();

} // namespace zorvel
