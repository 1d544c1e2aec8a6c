// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayPlugin.h"

namespace zorvel {

// Windows' platform plug-in is loaded by Qt alone, and no helper thread runs
// beside it there.
void preloadDisplayPlugin() { }

std::optional<std::string> displayPluginToPreload(EnvironmentLookup)
{
    return std::nullopt;
}

} // namespace zorvel
