// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/PrintJob.h"

#include "report/SafeFile.h"

#include <QFileInfo>
#include <QPainter>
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
    case Notice::NoPrinter:
        return u"Принтер не выбран. Выберите принтер в настройке печати."_s;
    case Notice::RangeWithoutPage:
        return u"В выбранном диапазоне страниц ничего нет: приложение занимает одну страницу."_s;
    case Notice::NoAnswerInTime:
        return u"Служба печати не отвечает: за %1 с она не приняла задание."_s.arg(
                   std::chrono::duration_cast<std::chrono::seconds>(g_timeout).count())
            + NotSent;
    case Notice::ServiceNotAnswering:
        return u"Служба печати не отвечает."_s + NotSent;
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

PrintJob::PrintJob(QPrinter &printer, PreparedPage page, QString title, QObject *parent)
    : QObject(parent)
    , m_printer(printer)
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

    // The appendix is page 1 of 1: a range that leaves it out prints nothing,
    // rather than an empty sheet.
    if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > 1) {
        fail(Notice::RangeWithoutPage);
        return;
    }
    // Qt's PDF printer: the print set-up's file, or where no print queue
    // exists, a printer with nowhere to print. Told so before anything is
    // painted: Qt's PDF engine fails a begin without a file only after
    // marking itself active, and an active printer refuses every later
    // choice of the print set-up, the file to print to included.
    if (m_printer.outputFormat() == QPrinter::PdfFormat) {
        if (m_printer.outputFileName().isEmpty())
            fail(Notice::NoPrinter);
        else
            printToFile(m_printer.outputFileName());
        return;
    }
    if (m_printer.printerName().isEmpty()) {
        fail(Notice::NoPrinter);
        return;
    }

    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    m_deadline->setTimerType(Qt::PreciseTimer);
    connect(m_deadline, &QTimer::timeout, this, [this] { fail(Notice::NoAnswerInTime); });
    m_deadline->start(g_timeout);
    submitToPrintService();
}

void PrintJob::cancel()
{
    if (m_running)
        finish(Outcome::Cancelled, text(Notice::Cancelled));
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
    finish(Outcome::Failed, text(notice, m_printer.printerName(), code));
}

void PrintJob::finish(Outcome outcome, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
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

QString paintOnPrinter(QPrinter &printer, const PreparedPage &page, const QString &title)
{
    applyReportPage(printer, page.orientation);
    // Read when painting begins: the print job's title and the PDF's.
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintJob::text(PrintJob::Notice::CannotBegin, printer.printerName());
    renderPage(painter, page);
    if (!painter.end())
        return PrintJob::text(PrintJob::Notice::CannotFinish, printer.printerName());
    return {};
}

} // namespace zorvel
