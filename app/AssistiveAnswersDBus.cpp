// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BusWarmUp.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <system_error>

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
    // or finds its connection. The thread keeps the process's processors, and
    // so does the thread Qt starts for its connections from it.
    try {
        return std::jthread([] { static_cast<void>(QDBusConnection::sessionBus()); });
    } catch (const std::system_error &) {
        return {};
    }
}

void deliverAssistiveAnswers()
{
    if (!QAccessible::isActive())
        return;
    // "a11y" is the name Qt's bridge gives its connection to the
    // accessibility bus. Messages leave a connection in the order they were
    // queued, and the bus daemon reads them in that order: once it has
    // answered this ping, it holds every answer queued before it.
    const QDBusConnection bus(u"a11y"_s);
    if (!bus.isConnected())
        return;
    const auto ping
        = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                         u"org.freedesktop.DBus.Peer"_s, u"Ping"_s);
    static_cast<void>(bus.call(ping, QDBus::Block, 1000));
}

} // namespace zorvel
