// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPrinter>
#include <memory>

namespace zorvel {
class Printers;
}

namespace zorvel::test {

// The program never waits for a printer: it looks for one away from the
// window's thread and goes on. A test that wants one at hand waits here, with
// the event loop running, for as long as its making takes.

// The report's printer: made, and found again where the one made has no
// queue. Never null.
QPrinter *waitForPrinter(zorvel::Printers &printers);
// A screen printer, for a preview window made by the test itself.
std::unique_ptr<QPrinter> waitForScreenPrinter(zorvel::Printers &printers);

} // namespace zorvel::test
