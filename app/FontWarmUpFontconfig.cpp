// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace zorvel {

std::jthread warmUpFonts()
{
    try {
        // FcInit loads the configuration once per process and is safe to race
        // with Qt's own call: whichever comes second finds it loaded.
        return std::jthread([] { FcInit(); });
    } catch (const std::system_error &) {
        return {};
    }
}

} // namespace zorvel
