// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/PrintJob.h"

#include "report/SafeFile.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTimer>

namespace zorvel {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

std::chrono::milliseconds g_timeout = 30s;

} // namespace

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
        finish(Outcome::Failed,
               u"В выбранном диапазоне страниц ничего нет: приложение занимает одну страницу."_s);
        return;
    }
    // Qt's PDF printer: the print set-up's file, or where no print queue
    // exists, a printer with nowhere to print.
    if (m_printer.outputFormat() == QPrinter::PdfFormat) {
        if (m_printer.outputFileName().isEmpty())
            finish(Outcome::Failed, u"Принтер не выбран. Выберите принтер в настройке печати."_s);
        else
            printToFile(m_printer.outputFileName());
        return;
    }

    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    m_deadline->setTimerType(Qt::PreciseTimer);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        finish(Outcome::Failed,
               u"Служба печати не отвечает: за %1 с она не приняла задание. "
               u"Страница не отправлена на печать."_s.arg(
                   std::chrono::duration_cast<std::chrono::seconds>(g_timeout).count()));
    });
    m_deadline->start(g_timeout);
    submitToPrintService();
}

void PrintJob::cancel()
{
    if (m_running)
        finish(Outcome::Cancelled, u"Печать отменена: страница не отправлена на принтер."_s);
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

} // namespace zorvel
