// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/DetachedTask.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QPrinter;

namespace zorvel {

// The run's printers, every one made away from the window's thread: making a
// QPrinter asks the system's print service or spooler for its printers, and a
// service that has stalled holds the thread that asks for minutes (on CUPS,
// 60 s per request).
//
// Nothing is made before the run's first print command (start()): making a
// printer loads Qt's print support and, through it, the print service's
// libraries, which a run that never prints does not need. From then on
// both are made: the first screen printer and the report's printer.
//
// The report's printer carries what the print set-up chooses (printer,
// copies, sides, page range) for the rest of the run. One made while the
// print service did not answer has no print queue, and is replaced by the
// next one found with a queue (findAgain()), the choices made on it (copies,
// sides, page range) carried over. A printer with a queue or a file is never
// replaced.
//
// Screen printers only paint a preview's screen copy: they never need a print
// service, and are made without asking one wherever the platform allows.
// One is kept in hand for the next preview.
class Printers : public QObject
{
    Q_OBJECT
public:
    // `title` is the report printer's document name. Makes nothing yet.
    explicit Printers(const QString &title, QObject *parent = nullptr);
    // Printers still being made are let go: they never arrive.
    ~Printers() override;

    // Starts making the screen printer and the report's printer, as the
    // run's first print command does; later calls do nothing. Every call
    // below that needs a printer starts them too.
    void start();
    // The report's printer as it stands: null until the first one is made.
    QPrinter *current() const { return m_printer.get(); }
    // A printer that can print: it names a print queue, or a file.
    static bool reachesPrinter(const QPrinter &printer);

    // Looks for the report's printer again, away from the window's thread.
    // `found` comes with the returned number once that look has ended,
    // whatever it found; current() is then the printer to use.
    int findAgain();
    // The highest look that has ended.
    int lastFound() const { return m_lastFound; }
    // Whether the print service answered the newest look that has ended.
    // One that found no queue may have met a service that is down, rather
    // than a machine without printers: the user is told which.
    bool serviceAnswered() const { return m_serviceAnswered; }

    // A screen printer, or null while none is ready; screenPrinterReady comes
    // when one is. Lent for a preview's life and given back. The first call,
    // a run's first preview, starts the printers (start()).
    std::unique_ptr<QPrinter> takeScreenPrinter();
    // A screen printer is at hand for the next preview.
    bool hasScreenPrinter() const { return !m_screenPrinters.empty(); }
    void returnScreenPrinter(std::unique_ptr<QPrinter> printer);

signals:
    void found(int look);
    void screenPrinterReady();

private:
    struct Made {
        std::unique_ptr<QPrinter> printer;
        bool serviceAnswered = true;
    };
    using PrinterTask = DetachedTask<Made>;

    void startLook(int look);
    void startScreenPrinter();
    void screenPrinterMade(int task, std::unique_ptr<QPrinter> printer);
    void adopt(int task, int look, Made made);

    // The platform's part (PrintersCups.cpp, PrintersWin.cpp), on a thread
    // that is never the window's: a printer for the screen, made on it; and
    // the thread made ready to look for the report's printer.
    static std::unique_ptr<QPrinter> makeScreenPrinter();
    static void prepareLookThread();
    // Asked on a look's thread where the look found no queue: whether the
    // print service answers at all, within a few seconds.
    static bool printServiceAnswers();

    QString m_title;
    // The printers being made, by a number of their own.
    std::map<int, std::unique_ptr<PrinterTask>> m_tasks;
    int m_lastTask = 0;
    std::unique_ptr<QPrinter> m_printer;
    // Printers replaced by one found again: a print set-up may still hold one.
    std::vector<std::unique_ptr<QPrinter>> m_replaced;
    bool m_started = false;
    // Qt loads its print support with the first printer made, without a
    // lock: looks start only once the first screen printer has come.
    bool m_supportLoaded = false;
    std::vector<int> m_looksWaiting;
    int m_lastLook = 0;
    int m_lastFound = 0;
    bool m_serviceAnswered = true;
    std::vector<std::unique_ptr<QPrinter>> m_screenPrinters;
    bool m_screenPrinterComing = false;
};

} // namespace zorvel
