// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace zorvel {

// Begins connecting to the session bus on a thread of its own, to be called
// as soon as the application object exists. On Linux the first widget the
// program makes asks for its accessible interface, and Qt's accessibility
// bridge then connects to the session bus and waits for it, longer still
// where libdbus first starts a bus through the X display. Begun here, the
// connection is on its way while the window thread prepares its first frame's
// fonts (prepareApplication), and the bridge finds it made. The thread is
// joined when the returned object goes, which must be before the application
// object. Where no bridge would connect (the offscreen platform, Windows) or
// no thread can start, the object is empty.
[[nodiscard]] std::jthread warmUpSessionBus();

} // namespace zorvel
