// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace zorvel::test {

// Resident memory of this process in KiB (VmRSS), and its peak (VmHWM).
qint64 residentKiB();
qint64 peakResidentKiB();
// Resident memory once the heap has handed its free pages back to the system:
// what the process holds now, whatever its heap's highest point has been. A
// page freed in the middle of the heap stays resident until then, so a
// moment that once needed more (two large buffers alive together, on a
// loaded machine) would otherwise stay in every later reading.
qint64 heldResidentKiB();
// Starts a new peak from the present resident size; false where the kernel
// does not allow it.
bool resetPeakResident();

} // namespace zorvel::test
