// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BusWarmUp.h"
#include "app/HelperThread.h"
#include "qtcompat/QtCompat.h"

#include <QDBusConnection>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace zorvel {

std::jthread warmUpSessionBus()
{
    // The platforms whose accessibility bridge speaks AT-SPI over the bus.
    const QString platform = QGuiApplication::platformName();
    if (platform != u"xcb"_s && !platform.startsWith(u"wayland"_s))
        return {};
    // Qt keeps one session connection per process and makes it once, under
    // a lock: the bridge's own call, on the window thread, waits for this one
    // or finds its connection.
    return startBesideCaller([] { static_cast<void>(QDBusConnection::sessionBus()); });
}

} // namespace zorvel
