// SPDX-License-Identifier: GPL-3.0-or-later
// The printers started by a run, let go, and the application object gone at
// once, again and again: a task still making a printer is waited for as the
// application goes, and one that had not begun makes none. A printer made
// once the application object has gone would end the process (Qt's fatal
// "Must construct a QCoreApplication before a QPrinter").
//
//   test_print_teardown
#include "print/DetachedTask.h"
#include "print/Printers.h"
#include "qtcompat/QtCompat.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    constexpr int Runs = 50;
    for (int run = 0; run < Runs; ++run) {
        auto app = std::make_unique<QApplication>(argc, argv);
        {
            zorvel::Printers printers(u"Зорвел"_s);
            printers.start();
        }
        app.reset();
        if (!zorvel::DetachedTasks::waitForAll(30s)) {
            std::fprintf(stderr, "FAIL: run %d: a printer task still runs after 30 s\n", run + 1);
            return 1;
        }
    }
    std::printf("PASS: %d runs, no printer made without the application\n", Runs);
    return 0;
}
