// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"

namespace zorvel {

// Windows looks its fonts up without a configuration to load.
std::jthread warmUpFonts()
{
    return {};
}

void awaitFontWarmUp() { }

} // namespace zorvel
