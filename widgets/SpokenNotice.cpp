// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SpokenNotice.h"

#include "qtcompat/QtCompat.h"

#include <QAccessible>
#include <QAccessibleWidget>

using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface *noticeInterface(const QString &key, QObject *object)
{
    if (key != u"zorvel::SpokenNotice"_s || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
}

} // namespace

namespace zorvel {

SpokenNotice::SpokenNotice(QWidget *parent)
    : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(noticeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(u"spokenNotice"_s);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    lower();
    hide();
}

void SpokenNotice::say(const QString &text)
{
    // The text is kept as the notice's name either way, where a test or a
    // tool looking at the window reads what was said last.
    if (announce(window(), text)) {
        setAccessibleName(text);
        return;
    }
    // Hidden first, so that every text comes as a notification that shows.
    hide();
    setAccessibleName(text);
    show();
    lower();
}

} // namespace zorvel
