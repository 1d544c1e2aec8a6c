// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorvel::test {

// Turns accessibility on, as a screen reader's arrival does, so that the
// widgets' events reach QAccessible's update handler. Once the application
// exists, on the offscreen platform; false where it cannot.
bool switchAccessibilityOn();

} // namespace zorvel::test
