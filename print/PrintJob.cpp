// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintJob.h"

#include "page/SafeFile.h"
#include "print/Printers.h"
#include "qtcompat/QtCompat.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTimer>

namespace zorvel {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

std::chrono::milliseconds g_timeout = 30s;

const auto NotSent = u" Страница не отправлена на печать."_s;

} // namespace

QString PrintJob::text(Notice notice, const QString &printer, int code)
{
    switch (notice) {
    case Notice::Sent:
        return u"Страница отправлена на печать."_s;
    case Notice::Cancelled:
        return u"Печать отменена: страница не отправлена на принтер."_s;
    case Notice::CancelledHandedOver:
        return u"Печать отменена, но задание уже передано в очередь печати: страница может "
               u"быть напечатана. Удалите задание из очереди принтера, если она не нужна."_s;
    case Notice::NoPrinter:
        return u"Принтер не выбран. Выберите принтер в настройке печати."_s;
    case Notice::RangeWithoutPage:
        return u"В выбранном диапазоне страниц ничего нет: приложение занимает одну страницу."_s;
    case Notice::NoAnswerInTime:
        return u"Служба печати не отвечает: за %1 с она не приняла задание."_s.arg(
                   std::chrono::duration_cast<std::chrono::seconds>(g_timeout).count())
            + NotSent;
    case Notice::NoAnswerInTimeHandedOver:
        return u"Служба печати не отвечает: за %1 с она не приняла задание. Задание осталось в "
               u"очереди печати: страница может быть напечатана, когда служба ответит."_s.arg(
                   std::chrono::duration_cast<std::chrono::seconds>(g_timeout).count());
    case Notice::ServiceNotAnswering:
        return u"Служба печати не отвечает."_s + NotSent;
    case Notice::Unconfirmed:
        return u"Служба печати прервала связь, не подтвердив, что приняла страницу: страница "
               u"может быть напечатана. Проверьте очередь принтера, прежде чем печатать снова."_s;
    case Notice::NoPrintLibrary:
        return u"Печать недоступна: %1."_s.arg(printer) + NotSent;
    case Notice::NotAccepting:
        return u"Принтер «%1» не принимает задания."_s.arg(printer) + NotSent;
    case Notice::NotFound:
        return u"Принтер «%1» не найден в службе печати."_s.arg(printer) + NotSent;
    case Notice::NotAllowed:
        return u"Служба печати не разрешает печатать на принтере «%1»."_s.arg(printer) + NotSent;
    case Notice::PdfRefused:
        return u"Принтер «%1» не принимает документы PDF."_s.arg(printer) + NotSent;
    case Notice::Busy:
        return u"Принтер «%1» занят и сейчас не принимает заданий."_s.arg(printer) + NotSent;
    case Notice::Refused:
        return u"Служба печати не приняла страницу для принтера «%1» (код ошибки 0x%2)."_s
                   .arg(printer)
                   .arg(code, 4, 16, QChar(u'0'))
            + NotSent;
    case Notice::CannotBegin:
        return u"Не удалось начать печать на принтере «%1»."_s.arg(printer) + NotSent;
    case Notice::CannotFinish:
        // The spooler did not take the job.
        return u"Не удалось завершить печать на принтере «%1»."_s.arg(printer) + NotSent;
    }
    return {};
}

PrintJob::PrintJob(Printers &printers, PreparedPage page, QString title, QObject *parent)
    : QObject(parent)
    , m_printers(printers)
    , m_page(std::move(page))
    , m_title(std::move(title))
{ }

PrintJob::~PrintJob() = default;

std::chrono::milliseconds PrintJob::timeout()
{
    return g_timeout;
}

void PrintJob::setTimeout(std::chrono::milliseconds timeout)
{
    g_timeout = timeout;
}

void PrintJob::start()
{
    if (m_running)
        return;
    m_running = true;

    if (QPrinter *printer = m_printers.current(); printer && Printers::reachesPrinter(*printer)) {
        printOn(*printer);
        return;
    }
    // The printer made so far reaches no queue: it was made while the print
    // service did not answer, or is still being made. A look of this print's
    // own finds the queue of a service that is back, within the job's limit.
    startDeadline();
    m_look = m_printers.findAgain();
    connect(&m_printers, &Printers::found, this, [this](int look) {
        QPrinter *printer = m_printers.current();
        if (!m_running || m_printer || !printer)
            return;
        if (Printers::reachesPrinter(*printer) || look >= m_look)
            printOn(*printer);
    });
}

void PrintJob::printOn(QPrinter &printer)
{
    m_printer = &printer;
    // The appendix is page 1 of 1: a range that leaves it out prints nothing,
    // rather than an empty sheet.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 1) {
        fail(Notice::RangeWithoutPage);
        return;
    }
    // No queue, where the service did not answer: the service is the
    // problem, not the choice of printer.
    const Notice noPrinter
        = m_printers.serviceAnswered() ? Notice::NoPrinter : Notice::ServiceNotAnswering;
    // Qt's PDF printer: the print set-up's file, or where no print queue
    // exists, a printer with nowhere to print. Told so before anything is
    // painted: Qt's PDF engine fails a begin without a file only after
    // marking itself active, and an active printer refuses every later
    // choice of the print set-up, the file to print to included.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty())
            fail(noPrinter);
        else
            printToFile(printer.outputFileName());
        return;
    }
    if (printer.printerName().isEmpty()) {
        fail(noPrinter);
        return;
    }
    startDeadline();
    submitToPrintService();
}

void PrintJob::startDeadline()
{
    if (m_deadline)
        return;
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    m_deadline->setTimerType(Qt::PreciseTimer);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        fail(handedOver() ? Notice::NoAnswerInTimeHandedOver : Notice::NoAnswerInTime);
    });
    m_deadline->start(g_timeout);
}

void PrintJob::cancel()
{
    if (m_running)
        finish(Outcome::Cancelled,
               text(handedOver() ? Notice::CancelledHandedOver : Notice::Cancelled));
}

void PrintJob::printToFile(const QString &path)
{
    // Written as "Сохранить…" writes: a file that cannot be finished never
    // takes the place of the one the user had.
    const QString error = writeFileAtomically(
        path, [this](QIODevice &file) { return writePagePdf(file, m_page, m_title); });
    if (error.isEmpty())
        finish(Outcome::Sent,
               u"Страница напечатана в файл «%1»."_s.arg(QFileInfo(path).fileName()));
    else
        finish(Outcome::Failed, error);
}

void PrintJob::fail(Notice notice, int code)
{
    finish(Outcome::Failed, text(notice, m_printer ? m_printer->printerName() : QString(), code));
}

void PrintJob::finish(Outcome outcome, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    disconnect(&m_printers, nullptr, this, nullptr);
    if (m_deadline) {
        m_deadline->stop();
        m_deadline->deleteLater();
        m_deadline = nullptr;
    }
    // A job given up is let go: whatever its print service does with it now
    // reaches no one.
    m_submission.reset();
    emit finished(outcome, message);
}

} // namespace zorvel
