// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/Printers.h"

#include "page/PreparedPage.h"
#include "print/PrinterPage.h"

#include <QCoreApplication>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace zorvel {

namespace {

// What the user chose on the printer that a look may replace, taken when the
// look starts and put on the printer it makes, on its own thread: a printer
// with a queue reads its driver's options, through libcups, as it is set.
struct Choices {
    int copies = 1;
    bool collate = true;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::PrintRange range = QPrinter::AllPages;
    int fromPage = 0;
    int toPage = 0;

    static Choices of(const QPrinter *printer)
    {
        Choices choices;
        if (printer) {
            choices.copies = printer->copyCount();
            choices.collate = printer->collateCopies();
            choices.duplex = printer->duplex();
            choices.range = printer->printRange();
            choices.fromPage = printer->fromPage();
            choices.toPage = printer->toPage();
        }
        return choices;
    }
};

std::unique_ptr<QPrinter> makeReportPrinter(const QString &title, const Choices &choices)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    applyReportPage(*printer, QPageLayout::Portrait);
    printer->setDocName(title);
    printer->setCopyCount(choices.copies);
    printer->setCollateCopies(choices.collate);
    printer->setDuplex(choices.duplex);
    printer->setPrintRange(choices.range);
    printer->setFromTo(choices.fromPage, choices.toPage);
    return printer;
}

// Qt loads its print support with the process's first printer, without a
// lock: two threads making their first printers at once could load it twice.
// The first printer of the process is made alone, by whichever task comes
// first (a screen printer, which asks no print service: a look waits for its
// Printers' first screen printer); every other task waits for it on its own
// thread. Process-wide: a Printers let go may still be making its first one
// when the next Printers starts.
//
// A printer is a Qt object and needs the application object: a task whose
// handle has been let go makes none, and the application object, as it goes,
// waits for the printers being made (waitForPrintersBeingMade). The program
// itself never tears the application down while a task runs (finishRun);
// this holds wherever the windows are made and let go before it, as in the
// tests.
struct PrintSupport {
    std::mutex mutex;
    std::condition_variable changed;
    bool loading = false;
    bool done = false;
    int making = 0;
    bool waitRegistered = false;
};

PrintSupport &printSupport()
{
    // Never destroyed: a task let go may still wait here at the program's end.
    static auto *support = new PrintSupport;
    return *support;
}

constexpr auto PrintersBeingMadeAtMost = std::chrono::seconds(10);

void waitForPrintersBeingMade()
{
    PrintSupport &support = printSupport();
    std::unique_lock lock(support.mutex);
    support.waitRegistered = false;
    support.changed.wait_for(lock, PrintersBeingMadeAtMost,
                             [&support] { return support.making == 0; });
}

template<typename Make>
std::unique_ptr<QPrinter> madeOnceSupportIsLoaded(const TaskControl &control, Make make)
{
    PrintSupport &support = printSupport();
    std::unique_lock lock(support.mutex);
    if (control.abandoned())
        return nullptr;
    ++support.making;
    const bool first = !support.loading;
    if (first)
        support.loading = true;
    else
        support.changed.wait(lock, [&support] { return support.done; });
    lock.unlock();
    std::unique_ptr<QPrinter> printer = make();
    lock.lock();
    support.done = true;
    --support.making;
    support.changed.notify_all();
    return printer;
}

} // namespace

Printers::Printers(const QString &title, QObject *parent)
    : QObject(parent)
    , m_title(title)
{ }

// The tasks still making printers are let go with m_tasks. The printers at
// hand go here, on the window's thread: that only frees memory (a printer
// with a queue lets go of its driver's options through libcups).
Printers::~Printers() = default;

void Printers::start()
{
    if (m_started)
        return;
    m_started = true;
    {
        PrintSupport &support = printSupport();
        const std::lock_guard lock(support.mutex);
        if (!support.waitRegistered) {
            support.waitRegistered = true;
            qAddPostRoutine(waitForPrintersBeingMade);
        }
    }
    // Both at once, so that the preview waits for its screen printer only,
    // and "Печать" finds the report's printer made.
    startScreenPrinter();
    startLook(++m_lastLook);
}

bool Printers::reachesPrinter(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty();
}

int Printers::findAgain()
{
    // The first look is one of its own all the same.
    if (!m_started) {
        start();
        return m_lastLook;
    }
    // Always a look of its own: one still waiting from before may end with
    // the answer of a service that has been restarted since.
    const int look = ++m_lastLook;
    startLook(look);
    return look;
}

void Printers::startLook(int look)
{
    // The run's first printer, a screen printer that asks no print service
    // and is made at once, loads Qt's print support (madeOnceSupportIsLoaded):
    // a look first would load it waiting on the service.
    if (!m_supportLoaded) {
        m_looksWaiting.push_back(look);
        return;
    }
    // The task takes plain copies, never this object: it may outlive it,
    // waiting on a stalled service.
    const int task = ++m_lastTask;
    m_tasks.emplace(
        task,
        std::make_unique<PrinterTask>(
            this, [this, task, look](Made made) { adopt(task, look, std::move(made)); },
            [title = m_title, choices = Choices::of(m_printer.get())](TaskControl &control) {
                prepareLookThread();
                Made made {madeOnceSupportIsLoaded(
                    control, [&title, &choices] { return makeReportPrinter(title, choices); })};
                if (made.printer && !reachesPrinter(*made.printer))
                    made.serviceAnswered = printServiceAnswers();
                return made;
            }));
}

void Printers::startScreenPrinter()
{
    m_screenPrinterComing = true;
    const int task = ++m_lastTask;
    m_tasks.emplace(
        task,
        std::make_unique<PrinterTask>(
            this, [this, task](Made made) { screenPrinterMade(task, std::move(made.printer)); },
            [](TaskControl &control) {
                return Made {madeOnceSupportIsLoaded(control, &Printers::makeScreenPrinter)};
            }));
}

void Printers::screenPrinterMade(int task, std::unique_ptr<QPrinter> printer)
{
    m_tasks.erase(task);
    m_screenPrinterComing = false;
    m_screenPrinters.push_back(std::move(printer));
    if (!m_supportLoaded) {
        m_supportLoaded = true;
        for (const int look : std::exchange(m_looksWaiting, {}))
            startLook(look);
    }
    emit screenPrinterReady();
}

void Printers::adopt(int task, int look, Made made)
{
    m_tasks.erase(task);
    std::unique_ptr<QPrinter> printer = std::move(made.printer);
    if (look >= m_lastFound)
        m_serviceAnswered = made.serviceAnswered;
    m_lastFound = std::max(m_lastFound, look);
    if (!m_printer) {
        m_printer = std::move(printer);
    } else if (!reachesPrinter(*m_printer) && reachesPrinter(*printer)) {
        // The one replaced reaches no queue: a PDF printer, which frees
        // nothing through libcups.
        m_replaced.push_back(std::exchange(m_printer, std::move(printer)));
    }
    emit found(look);
}

std::unique_ptr<QPrinter> Printers::takeScreenPrinter()
{
    start();
    std::unique_ptr<QPrinter> printer;
    if (!m_screenPrinters.empty()) {
        printer = std::move(m_screenPrinters.back());
        m_screenPrinters.pop_back();
    }
    // The next preview finds one ready.
    if (m_screenPrinters.empty() && !m_screenPrinterComing)
        startScreenPrinter();
    return printer;
}

void Printers::returnScreenPrinter(std::unique_ptr<QPrinter> printer)
{
    if (printer)
        m_screenPrinters.push_back(std::move(printer));
}

} // namespace zorvel
