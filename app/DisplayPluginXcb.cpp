// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayPlugin.h"

#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace zorvel {

namespace {

bool isSet(EnvironmentLookup variable, const char *name)
{
    const char *value = variable(name);
    return value && *value;
}

} // namespace

std::optional<std::string> displayPluginToPreload(EnvironmentLookup variable)
{
    // Only where Qt is sure to take the X11 plug-in from its own folder: named
    // outright or left to the default, with an X display and no sign of a
    // Wayland session, which could make Qt choose otherwise.
    const char *platform = variable("QT_QPA_PLATFORM");
    const bool named = platform && *platform;
    if (named && std::strcmp(platform, "xcb") != 0)
        return std::nullopt;
    if (!isSet(variable, "DISPLAY") || isSet(variable, "QT_QPA_PLATFORM_PLUGIN_PATH"))
        return std::nullopt;
    if (!named) {
        const char *session = variable("XDG_SESSION_TYPE");
        if (isSet(variable, "WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0))
            return std::nullopt;
    }
    return QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms/libqxcb.so";
}

void preloadDisplayPlugin()
{
    const auto file = displayPluginToPreload(
        [](const char *name) -> const char * { return std::getenv(name); });
    // The flags Qt loads plug-ins with. The handle stays open: the platform
    // plug-in is never unloaded. A file that will not load is Qt's to report.
    if (file)
        static_cast<void>(dlopen(file->c_str(), RTLD_LAZY | RTLD_LOCAL));
}

} // namespace zorvel
