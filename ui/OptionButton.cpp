// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OptionButton.h"

#include <QPainter>
#include <QPen>

namespace zorvel {

void OptionButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!isChecked() && !hasFocus())
        return;
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    // The chosen option: a dark frame on the button's edge, where the style
    // draws only a faint sunken one.
    if (isChecked()) {
        QPen pen(ChosenFrame, FrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(QRectF(rect()).adjusted(FrameWidth / 2.0, FrameWidth / 2.0,
                                                 -FrameWidth / 2.0, -FrameWidth / 2.0));
    }
    // The keyboard's place: a dotted frame inside it, so both show at once.
    if (hasFocus()) {
        QPen pen(FocusFrame, FrameWidth, Qt::DotLine);
        painter.setPen(pen);
        const qreal inset = FrameWidth * 1.5 + 1;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
}

void OptionButton::focusInEvent(QFocusEvent *event)
{
    QToolButton::focusInEvent(event);
    update();
}

void OptionButton::focusOutEvent(QFocusEvent *event)
{
    QToolButton::focusOutEvent(event);
    update();
}

} // namespace zorvel
