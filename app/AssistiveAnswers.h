// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorvel {

// Returns once every answer the program has queued for assistive tools is on
// its way to them. Qt writes to the bus from a thread of its own; a process
// that ends without its teardown right after the main window closes could
// otherwise take the answer to the very press that closed it ("Выход" chosen
// from a screen reader) along, and the tool would see the program vanish
// without replying. Costs one round trip to the accessibility bus, and
// nothing where no assistive tool is connected.
void deliverAssistiveAnswers();

} // namespace zorvel
