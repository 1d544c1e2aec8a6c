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
// A workaround for Qt before 6.8, which has no way to announce a text: it can
// go once every build of the program has Qt 6.8's QAccessibleAnnouncementEvent.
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
