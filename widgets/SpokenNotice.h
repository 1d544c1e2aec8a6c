// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

namespace zorvel {

// Tells a screen reader a short text that belongs to no focused object: a
// result, a window's outcome. Screen readers speak what has the focus and
// ignore changes of the name or the checked state of anything else, but they
// speak a notification that comes on show. This one shows nothing to the eye:
// an empty, transparent widget of one pixel in its parent's corner.
//
// On Qt 6.8 and later the text goes as Qt's own announcement
// (QAccessibleAnnouncementEvent) and nothing is shown. The notification is a
// workaround for older Qt, which has no way to announce a text (Qt 6.4 on
// Debian 12, Qt 5.15 on Windows): it can go once every build of the program
// is on Qt 6.8.
class SpokenNotice : public QWidget
{
    Q_OBJECT
public:
    explicit SpokenNotice(QWidget *parent);

    // Shows the notification again with `text` as its name; said even when
    // the text is the one said last.
    void say(const QString &text);
};

} // namespace zorvel
