// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/WaitedPrinters.h"

#include "print/Printers.h"

#include <QEventLoop>
#include <QPrinter>

namespace zorvel::test {

QPrinter *waitForPrinter(zorvel::Printers &printers)
{
    if (QPrinter *now = printers.current(); now && zorvel::Printers::reachesPrinter(*now))
        return now;
    const int wanted = printers.findAgain();
    const auto ready = [&printers, wanted] {
        const QPrinter *printer = printers.current();
        return printer
            && (zorvel::Printers::reachesPrinter(*printer) || printers.lastFound() >= wanted);
    };
    if (!ready()) {
        QEventLoop loop;
        QObject::connect(&printers, &zorvel::Printers::found, &loop, [&] {
            if (ready())
                loop.quit();
        });
        loop.exec();
    }
    return printers.current();
}

std::unique_ptr<QPrinter> waitForScreenPrinter(zorvel::Printers &printers)
{
    std::unique_ptr<QPrinter> printer = printers.takeScreenPrinter();
    while (!printer) {
        QEventLoop loop;
        QObject::connect(&printers, &zorvel::Printers::screenPrinterReady, &loop,
                         &QEventLoop::quit);
        loop.exec();
        printer = printers.takeScreenPrinter();
    }
    return printer;
}

} // namespace zorvel::test
