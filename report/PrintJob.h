// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportPage.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QPrinter;
class QTimer;

namespace zorvel {

// One print of a prepared page, from the moment "Печать" is pressed until the
// print service has taken the job, refused it, or given no answer in time.
//
// A page printed to a file (the print set-up's "Печать в файл (PDF)") is
// written at once, whole or not at all, beside any file of that name that it
// replaces. A page for a printer is handed to the platform's print service
// without ever holding the thread that started it: `finished` comes through
// that thread's event loop. A print service that does not answer within
// timeout() is given up.
//
// Said "sent" only when the print service has accepted the job; every other
// outcome carries the reason in the user's words.
class PrintJob : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Sent, Failed, Cancelled };
    Q_ENUM(Outcome)

    // Takes what it needs from `printer` (its printer or file, copies, sides)
    // when started; the printer must outlive the job's start only.
    PrintJob(QPrinter &printer, PreparedPage page, QString title, QObject *parent = nullptr);
    // A job still waiting for its print service is abandoned: the service
    // may yet take it, but nothing is told, and nothing waits for it.
    ~PrintJob() override;

    // Starts the print. Where the outcome is known at once (a file, no printer,
    // a page range without the page, a platform that prints in place),
    // `finished` comes before start() returns.
    void start();
    // Gives the job up: `finished` comes with Outcome::Cancelled, unless it
    // has come already.
    void cancel();
    // Started and not finished.
    bool isRunning() const { return m_running; }

    // How long a print service may take to accept a job: 30 s, or what a test sets.
    static std::chrono::milliseconds timeout();
    static void setTimeout(std::chrono::milliseconds timeout);

signals:
    // Once per start. `message` is what the user reads: that the page was
    // sent, why it was not, or that printing was cancelled.
    void finished(zorvel::PrintJob::Outcome outcome, const QString &message);

private:
    void finish(Outcome outcome, const QString &message);
    void printToFile(const QString &path);

    // The platform's part, in a file of its own that CMake chooses
    // (PrintJobCups.cpp with libcups, PrintJobQt.cpp through QPrinter): hands
    // the page to the print service, and ends with finish(), now or later.
    void submitToPrintService();
    // What the platform keeps while its print service works on the job;
    // destroying it abandons the job.
    struct Submission;
    struct SubmissionDeleter {
        void operator()(Submission *submission) const;
    };

    QPrinter &m_printer;
    PreparedPage m_page;
    QString m_title;
    bool m_running = false;
    QTimer *m_deadline = nullptr;
    std::unique_ptr<Submission, SubmissionDeleter> m_submission;
};

} // namespace zorvel
