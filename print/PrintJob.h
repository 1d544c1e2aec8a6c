// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page/PreparedPage.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QPrinter;
class QTimer;

namespace zorvel {

class Printers;

// One print of a prepared page, from the moment "Печать" is pressed until the
// print service has taken the job, refused it, or given no answer in time.
//
// This is the one home of printing's rules: what is checked before a page
// goes out, and every text the user reads about it. The platform's part only
// hands the page to its print service.
//
// A page printed to a file (the print set-up's "Печать в файл (PDF)") is
// written at once, whole or not at all, beside any file of that name that it
// replaces. A page for a printer is handed to the platform's print service
// without ever holding the thread that started it: `finished` comes through
// that thread's event loop. Where the run's printer has no print queue (it
// was made while the print service did not answer, or has not been made
// yet), it is looked for again first. A print service that does not answer
// within timeout(), the look included, is given up.
//
// Said "sent" only when the print service has accepted the job; every other
// outcome carries the reason in the user's words.
class PrintJob : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Sent, Failed, Cancelled };
    Q_ENUM(Outcome)

    // What the user is told. The texts that name a printer take its name;
    // NoPrintLibrary takes, in its place, why the print service's library
    // could not be used.
    enum class Notice {
        Sent,
        Cancelled,
        CancelledHandedOver,
        NoPrinter,
        RangeWithoutPage,
        NoAnswerInTime,
        NoAnswerInTimeHandedOver,
        ServiceNotAnswering,
        // The page went to the service, which broke off before it answered.
        Unconfirmed,
        NoPrintLibrary,
        NotAccepting,
        NotFound,
        NotAllowed,
        PdfRefused,
        Busy,
        Refused,
        CannotBegin,
        CannotFinish,
    };
    Q_ENUM(Notice)
    // `code` is the print service's own code of a refusal (Notice::Refused).
    static QString text(Notice notice, const QString &printer = {}, int code = 0);

    // Prints on the report printer of `printers`, which must outlive the job,
    // with the choices it carries when the print starts (its printer or
    // file, copies, sides).
    PrintJob(Printers &printers, PreparedPage page, QString title, QObject *parent = nullptr);
    // A job still waiting for its print service is abandoned: the service
    // may yet take it, but nothing is told, and nothing waits for it.
    ~PrintJob() override;

    // Starts the print. Where the outcome is known at once (a file, a page
    // range without the page, on a printer at hand), `finished` comes before
    // start() returns.
    void start();
    // Gives the job up: `finished` comes with Outcome::Cancelled, unless it
    // has come already.
    void cancel();

    // How long a print service may take to accept a job: 30 s, or what a test sets.
    static std::chrono::milliseconds timeout();
    static void setTimeout(std::chrono::milliseconds timeout);

signals:
    // Once per start. `message` is what the user reads: that the page was
    // sent, why it was not, or that printing was cancelled.
    void finished(zorvel::PrintJob::Outcome outcome, const QString &message);

private:
    // For the platform's part: the printer, which names a print queue; the
    // page; the job's title.
    QPrinter &printer() const { return *m_printer; }
    const PreparedPage &page() const { return m_page; }
    const QString &title() const { return m_title; }

    // Every check, then the print on `printer`.
    void printOn(QPrinter &printer);
    void startDeadline();
    void finish(Outcome outcome, const QString &message);
    void fail(Notice notice, int code = 0);
    void printToFile(const QString &path);

    // The platform's part, in a file of its own that CMake chooses
    // (PrintJobCups.cpp with libcups, PrintJobQt.cpp through QPrinter).
    // Called once per job, on the job's thread, after every check: printer()
    // names a print queue (never a PDF printer), the page range holds the
    // page, and the limit of timeout() runs. It hands the page to the print
    // service and must never wait on that service or its spooler in the
    // calling thread: the work goes to a thread of its own, kept in
    // m_submission, and the answer comes back through the job's event loop
    // as finish() (Outcome::Sent with text(Notice::Sent), or Failed with the
    // reason, a Notice from text()). A failure known without asking the
    // service may finish() at once. Once the limit has passed or the job is
    // cancelled, m_submission is destroyed: the thread must then tell no one.
    void submitToPrintService();
    // True once the platform's part has handed the job over where it can no
    // longer be withdrawn (Qt's printer on Windows: inside EndDoc, which
    // under Wine waits on CUPS): a job given up then may still print, and
    // the user is told so.
    bool handedOver() const;
    // What the platform keeps while its print service works on the job;
    // destroying it abandons the job.
    struct Submission;
    struct SubmissionDeleter {
        void operator()(Submission *submission) const;
    };

    Printers &m_printers;
    // The printer of this print, once there is one to use.
    QPrinter *m_printer = nullptr;
    // The look for the printer that this print waits for.
    int m_look = 0;
    PreparedPage m_page;
    QString m_title;
    bool m_running = false;
    QTimer *m_deadline = nullptr;
    std::unique_ptr<Submission, SubmissionDeleter> m_submission;
};

} // namespace zorvel
