// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through Qt's own printer path (Windows, and a build without
// libcups): the page is painted in a thread of its own, on a printer of the
// job's own that names the chosen one. Making a printer, starting a document
// and handing it to the spooler all may wait on the spooler, and under Wine on
// CUPS behind it; none of it happens on the window's thread, and the report's
// printer, which the print set-up and every preview share, is only read.
#include "print/DetachedTask.h"
#include "print/PrintJob.h"
#include "qtcompat/QtCompat.h"

#include <QMarginsF>
#include <QMessageLogContext>
#include <QMetaObject>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zorvel {

namespace {

using namespace Qt::StringLiterals;
using Notice = PrintJob::Notice;
using Task = DetachedTask<Notice>;

// What the thread takes along: values only, so that it never touches an
// object of the program's, whatever happens to the program meanwhile.
struct Request {
    QString printer;
    int copies = 1;
    bool collate = true;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode colorMode = QPrinter::GrayScale;
    PreparedPage page;
    QString title;
};

// Taken by the thread whose document is with the spooler. Never destroyed: a
// thread given up may hold it still when the program ends.
std::timed_mutex &spoolerTurn()
{
    static auto *turn = new std::timed_mutex;
    return *turn;
}

// QPainter::end() on Qt's Windows printer is true whatever the spooler did:
// EndPage() and EndDoc() failing, that is the spooler not taking the job, is
// told only as a message of the print engine (qErrnoWarning). A handler
// ahead of the program's hears it on the thread that prints, and passes
// every message on.
thread_local bool t_listening = false;
thread_local bool t_endFailed = false;
std::atomic<QtMessageHandler> g_nextHandler {nullptr};

void hearPrintEngine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (t_listening
        && (message.startsWith(u"QWin32PrintEngine::end: EndDoc failed"_s)
            || message.startsWith(u"QWin32PrintEngine::end: EndPage failed"_s)))
        t_endFailed = true;
    if (const QtMessageHandler next = g_nextHandler.load())
        next(type, context, message);
}

void listenToPrintEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The handler before ours is known before ours takes over, so that
        // no message meanwhile finds nowhere to go on to.
        g_nextHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(hearPrintEngine);
    });
}

// The report's page on `printer`: Letter, the page's orientation, placed from
// the paper's edge. Qt's Windows printer puts the painter's origin at the
// margins less the printer's unprintable edge (PHYSICALOFFSETX/Y) even in
// full-page mode, so only margins of nought put it at the paper's corner;
// and each part is set on its own, since a whole layout whose margins lie
// inside the unprintable edge is refused, paper and all.
//
// The page is laid out at the resolution of the saved page's PDF whatever the
// printer's own (300 dpi under Wine, 600 on many printers): at the printer's,
// point sizes would be rounded to its pixels (10 pt to 10.08 pt at 300 dpi)
// and every advance with them. Qt's Windows printer scales to the device.
void placeOnPaper(QPrinter &printer, QPageLayout::Orientation orientation)
{
    printer.setResolution(measureDevice()->logicalDpiY());
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(orientation);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setFontEmbeddingEnabled(!PrintTextAsOutlines);
}

Notice print(const Request &request, TaskControl &control)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(request.printer);
    // A printer the system no longer has leaves Qt's PDF printer.
    if (printer.outputFormat() != QPrinter::NativeFormat
        || printer.printerName() != request.printer)
        return Notice::NotFound;
    printer.setCopyCount(request.copies);
    printer.setCollateCopies(request.collate);
    printer.setDuplex(request.duplex);
    printer.setColorMode(request.colorMode);
    placeOnPaper(printer, request.page.orientation);
    // Read when painting begins: the spooler's job title.
    printer.setDocName(request.title);

    // One document at a time goes to the spooler. Wine's spooler holds a
    // printer's jobs while it hands one to CUPS, so a second document would
    // wait inside StartDoc, where it can no longer be withdrawn; waiting
    // here instead, a job given up meanwhile is never begun.
    std::unique_lock turn(spoolerTurn(), std::defer_lock);
    while (!turn.try_lock_for(std::chrono::milliseconds(250))) {
        if (control.abandoned())
            return Notice::Cancelled;
    }
    // Given up while the printer was being made or the turn awaited:
    // nothing is begun. Qt's printer has no way to withdraw a document
    // begun (its abort() does nothing on Windows, nor AbortDoc() under
    // Wine): once begun, it goes to the spooler whenever the spooler answers.
    if (!control.handOver())
        return Notice::Cancelled;
    QPainter painter;
    if (!painter.begin(&printer))
        return Notice::CannotBegin;
    renderPage(painter, request.page);
    t_listening = true;
    t_endFailed = false;
    const bool ended = painter.end();
    t_listening = false;
    return ended && !t_endFailed ? Notice::Sent : Notice::CannotFinish;
}

} // namespace

struct PrintJob::Submission : Task {
    using Task::Task;
};

void PrintJob::SubmissionDeleter::operator()(Submission *submission) const
{
    delete submission;
}

bool PrintJob::handedOver() const
{
    return m_submission && m_submission->handedOver();
}

void PrintJob::submitToPrintService()
{
    listenToPrintEngine();
    // Only read here: the report's printer answers these from what it holds.
    const QPrinter &chosen = printer();
    Request request;
    request.printer = chosen.printerName();
    request.copies = qMax(1, chosen.copyCount());
    request.collate = chosen.collateCopies();
    request.duplex = chosen.duplex();
    request.colorMode = chosen.colorMode();
    request.page = page();
    request.title = title();

    m_submission.reset(new Submission(
        this,
        [this](Notice answer) {
            if (answer == Notice::Sent)
                finish(Outcome::Sent, text(Notice::Sent));
            else
                fail(answer);
        },
        [request = std::move(request)](TaskControl &control) { return print(request, control); }));
}

} // namespace zorvel
