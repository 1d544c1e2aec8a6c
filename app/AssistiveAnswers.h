// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

namespace zorvel {

// Begins connecting to the session bus on a thread of its own, to be called
// as soon as the application object exists. On Linux the first widget the
// program makes asks for its accessible interface, and Qt's accessibility
// bridge then connects to the session bus and waits for it: a few
// milliseconds with a bus, several more without one, where libdbus first
// starts one through the X display. Begun here, the connection is on its way
// while the window thread prepares its fonts, and the bridge finds it made.
// The thread is joined when the returned object goes, which must be before
// the application object. Where no bridge would connect (the offscreen
// platform, Windows) or no thread can start, the object is empty.
[[nodiscard]] std::jthread warmUpSessionBus();

// Returns once every answer the program has queued for assistive tools is on
// its way to them. Qt writes to the bus from a thread of its own; a process
// that ends without its teardown right after the main window closes could
// otherwise take the answer to the very press that closed it ("Выход" chosen
// from a screen reader) along, and the tool would see the program vanish
// without replying. Costs one round trip to the accessibility bus, and
// nothing where no assistive tool is connected.
void deliverAssistiveAnswers();

} // namespace zorvel
