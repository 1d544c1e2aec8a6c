// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AssistiveAnswers.h"
#include "qtcompat/QtCompat.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace zorvel {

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
