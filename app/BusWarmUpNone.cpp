// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BusWarmUp.h"

namespace zorvel {

// Windows's accessibility needs no bus.
std::jthread warmUpSessionBus()
{
    return {};
}

} // namespace zorvel
