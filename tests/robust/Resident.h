// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace zorvel::test {

// Resident memory of this process in KiB (VmRSS), and its peak (VmHWM).
qint64 residentKiB();
qint64 peakResidentKiB();
// Starts a new peak from the present resident size; false where the kernel
// does not allow it.
bool resetPeakResident();

} // namespace zorvel::test
