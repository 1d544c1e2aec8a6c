#pragma once

#include <QtGlobal>

namespace robust {

// Resident memory of this process in KiB (VmRSS), and its peak (VmHWM).
qint64 ResidentKiB();
qint64 PeakResidentKiB();
// Starts a new peak from the present resident size; false where the kernel
// does not allow it.
bool ResetPeakResident();

} // namespace robust
