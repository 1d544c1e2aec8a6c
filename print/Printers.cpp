// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/Printers.h"

#include "page/PreparedPage.h"
#include "print/PrinterPage.h"

#include <QMetaObject>
#include <QPrinter>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace zorvel {

namespace {

// Qt loads its printer support on the first printer made, without a lock:
// two threads making their first printers at once could load it twice. The
// first of all, made by whichever thread of the first print command comes
// first, is a screen printer, which asks no print service and is made at
// once; every other waits for it.
void loadPrinterSupportOnce(std::unique_ptr<QPrinter> (*makeScreenPrinter)())
{
    static std::once_flag once;
    std::call_once(once, [makeScreenPrinter] {
        // On a thread of its own: the platform may change how that thread
        // reaches the print service.
        std::thread([makeScreenPrinter] { makeScreenPrinter(); }).join();
    });
}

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

// The threads making printers, of every Printers: counted from before each
// starts until it has let go of all it made, so that the end of the program
// can wait for them.
struct MakingThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

MakingThreads &makingThreads()
{
    // Never destroyed: a thread left waiting on a stalled service may end
    // after the program's exit code has run.
    static auto *threads = new MakingThreads;
    return *threads;
}

void threadStarting()
{
    const std::lock_guard lock(makingThreads().mutex);
    ++makingThreads().running;
}

// The first thing a making thread holds, whose start threadStarting()
// counted; it goes last, once everything else the thread held has gone.
struct ThreadEnding {
    ThreadEnding() = default;
    ThreadEnding(const ThreadEnding &) = delete;
    ThreadEnding &operator=(const ThreadEnding &) = delete;
    ~ThreadEnding()
    {
        const std::lock_guard lock(makingThreads().mutex);
        --makingThreads().running;
        makingThreads().ended.notify_all();
    }
};

} // namespace

bool Printers::waitForThreads(std::chrono::milliseconds bound)
{
    std::unique_lock lock(makingThreads().mutex);
    return makingThreads().ended.wait_for(lock, bound, [] { return makingThreads().running == 0; });
}

struct Printers::Hub {
    std::mutex mutex;
    std::condition_variable made;
    // Where what is made goes, while it is there; guarded by `mutex`.
    Printers *owner = nullptr;
    std::vector<std::pair<int, std::unique_ptr<QPrinter>>> printers;
    std::vector<std::unique_ptr<QPrinter>> screenPrinters;
};

Printers::Printers(const QString &title, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_hub(std::make_shared<Hub>())
{
    m_hub->owner = this;
}

void Printers::start()
{
    if (m_started)
        return;
    m_started = true;
    // Both at once, so that the preview waits for its screen printer only,
    // and "Печать" finds the report's printer made.
    startScreenPrinter();
    startLook(++m_lastLook);
}

Printers::~Printers()
{
    std::vector<std::pair<int, std::unique_ptr<QPrinter>>> made;
    std::vector<std::unique_ptr<QPrinter>> screenMade;
    {
        const std::lock_guard lock(m_hub->mutex);
        m_hub->owner = nullptr;
        made.swap(m_hub->printers);
        screenMade.swap(m_hub->screenPrinters);
    }
    // A run that never printed made nothing: its end waits for nothing.
    if (!m_printer && made.empty() && screenMade.empty())
        return;
    // A printer with a queue lets go of its driver's options through libcups:
    // not in the window's thread. That only frees memory, so it is waited for.
    std::thread([printer = std::move(m_printer), made = std::move(made),
                 screenMade = std::move(screenMade)]() mutable {
        printer.reset();
        made.clear();
        screenMade.clear();
    }).join();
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
    // The threads take plain copies and the hub, never this object: they may
    // outlive it, waiting on a stalled service.
    threadStarting();
    std::thread([hub = m_hub, look, title = m_title, choices = Choices::of(m_printer.get())] {
        const ThreadEnding ending;
        loadPrinterSupportOnce(&Printers::makeScreenPrinter);
        prepareLookThread();
        std::unique_ptr<QPrinter> printer = makeReportPrinter(title, choices);
        std::unique_lock lock(hub->mutex);
        if (!hub->owner) {
            lock.unlock();
            return;
        }
        hub->printers.emplace_back(look, std::move(printer));
        hub->made.notify_all();
        QMetaObject::invokeMethod(hub->owner, &Printers::collect, Qt::QueuedConnection);
    }).detach();
}

void Printers::startScreenPrinter()
{
    m_screenPrinterComing = true;
    threadStarting();
    std::thread([hub = m_hub] {
        const ThreadEnding ending;
        loadPrinterSupportOnce(&Printers::makeScreenPrinter);
        std::unique_ptr<QPrinter> printer = makeScreenPrinter();
        std::unique_lock lock(hub->mutex);
        if (!hub->owner) {
            lock.unlock();
            return;
        }
        hub->screenPrinters.push_back(std::move(printer));
        hub->made.notify_all();
        QMetaObject::invokeMethod(hub->owner, &Printers::collect, Qt::QueuedConnection);
    }).detach();
}

void Printers::collect()
{
    std::vector<std::pair<int, std::unique_ptr<QPrinter>>> printers;
    std::vector<std::unique_ptr<QPrinter>> screenPrinters;
    {
        const std::lock_guard lock(m_hub->mutex);
        printers.swap(m_hub->printers);
        screenPrinters.swap(m_hub->screenPrinters);
    }
    if (!screenPrinters.empty()) {
        m_screenPrinterComing = false;
        for (auto &printer : screenPrinters)
            m_screenPrinters.push_back(std::move(printer));
        emit screenPrinterReady();
    }
    std::sort(printers.begin(), printers.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[look, printer] : printers)
        adopt(look, std::move(printer));
}

void Printers::adopt(int look, std::unique_ptr<QPrinter> printer)
{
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

QPrinter *Printers::waitForPrinter()
{
    if (m_printer && reachesPrinter(*m_printer))
        return m_printer.get();
    const int wanted = findAgain();
    while (!m_printer || (!reachesPrinter(*m_printer) && m_lastFound < wanted)) {
        {
            std::unique_lock lock(m_hub->mutex);
            m_hub->made.wait(lock, [this] { return !m_hub->printers.empty(); });
        }
        collect();
    }
    return m_printer.get();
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

std::unique_ptr<QPrinter> Printers::waitForScreenPrinter()
{
    std::unique_ptr<QPrinter> printer = takeScreenPrinter();
    while (!printer) {
        {
            std::unique_lock lock(m_hub->mutex);
            m_hub->made.wait(lock, [this] { return !m_hub->screenPrinters.empty(); });
        }
        collect();
        printer = takeScreenPrinter();
    }
    return printer;
}

void Printers::returnScreenPrinter(std::unique_ptr<QPrinter> printer)
{
    if (printer)
        m_screenPrinters.push_back(std::move(printer));
}

} // namespace zorvel
