// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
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

    // The report's printer, waited for here: made, and found again where the
    // one made has no queue. This waits on the print service in the calling
    // thread; only the print set-up, which waits for the system's printer
    // listing all the same, and tests ask for it. Never null.
    QPrinter *waitForPrinter();

    // A screen printer, or null while none is ready; screenPrinterReady comes
    // when one is. Lent for a preview's life and given back. The first call,
    // a run's first preview, starts the printers (start()).
    std::unique_ptr<QPrinter> takeScreenPrinter();
    // A screen printer, waited for here. Screen printers are made without
    // asking the print service where the platform allows (CUPS), so this
    // wait is short there.
    std::unique_ptr<QPrinter> waitForScreenPrinter();
    void returnScreenPrinter(std::unique_ptr<QPrinter> printer);

    // Waits at most `bound` for every thread still making a printer, of any
    // Printers, and says whether none is left. A program about to end asks
    // first: a thread inside Qt's printer code while the process runs its
    // exit code would meet Qt's printer support half torn down. Where no
    // print command came, no thread ever started, and this returns at once.
    static bool waitForThreads(std::chrono::milliseconds bound);

signals:
    void found(int look);
    void screenPrinterReady();

private:
    // What the making threads share with this object; the last to let go
    // frees it.
    struct Hub;

    void startLook(int look);
    void startScreenPrinter();
    // Takes in what the threads have made.
    void collect();
    void adopt(int look, std::unique_ptr<QPrinter> printer);

    // The platform's part (PrintersCups.cpp, PrintersWin.cpp), on a thread
    // that is never the window's: a printer for the screen, made on it; and
    // the thread made ready to look for the report's printer.
    static std::unique_ptr<QPrinter> makeScreenPrinter();
    static void prepareLookThread();

    QString m_title;
    std::shared_ptr<Hub> m_hub;
    std::unique_ptr<QPrinter> m_printer;
    // Printers replaced by one found again: a print set-up may still hold one.
    std::vector<std::unique_ptr<QPrinter>> m_replaced;
    bool m_started = false;
    int m_lastLook = 0;
    int m_lastFound = 0;
    std::vector<std::unique_ptr<QPrinter>> m_screenPrinters;
    bool m_screenPrinterComing = false;
};

} // namespace zorvel
