// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace zorvel {

// Ends a start-up run once its first window has been painted, and tells the
// driver when that was. Both start-up programs use it the same way, so the
// difference between them is the program's own start and nothing else.
//
// The first paint event of a top-level window starts the first frame; a
// zero timer posted then fires only after every widget of that frame has been
// painted and the frame handed to the window system. At that moment the
// program prints "painted <CLOCK_MONOTONIC nanoseconds>" and leaves its event
// loop.
class FirstPaintExit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            m_seen = true;
            QTimer::singleShot(0, this, [] {
                timespec now {};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("painted %lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace zorvel
