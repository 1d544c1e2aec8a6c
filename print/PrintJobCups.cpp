// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through the print service's own interface, libcups. Qt's CUPS
// printer reports every job as printed, whether the service took it or not,
// and waits on a stalled service in the thread that paints; so the page goes
// to the service as a PDF, from a thread of its own, and the service's answer
// is what the user is told. libcups itself is opened at the first print, on
// the thread that sends (print/CupsLibrary.h).
#include "print/CupsLibrary.h"
#include "print/DetachedTask.h"
#include "print/PrintJob.h"
#include "qtcompat/QtCompat.h"

#include <QBuffer>
#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cups/cups.h>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zorvel {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// What the thread takes along: plain copies, so that it never touches an
// object of the program, whatever happens to the program meanwhile.
struct Request {
    std::string printer;
    std::string instance;
    std::string title;
    std::string sides;
    int copies = 1;
    std::string pdf;
    int connectMs = 30000;
};

struct Answer {
    // Unconfirmed: the whole document went out, but neither the answer to it
    // nor a fresh connection said whether the service holds it.
    enum class Stage { Library, Connect, CreateJob, SendDocument, Unconfirmed, Done };
    Stage stage = Stage::Library;
    ipp_status_t status = IPP_STATUS_OK;
    // The connection's own failure (an errno value), where there was one.
    int connectionError = 0;
    int jobId = 0;
    // Why libcups could not be used (Stage::Library).
    QString libraryProblem;
};

using Task = DetachedTask<Answer>;

// The waits of a job's own connection go on until the job is given up.
int keepWaiting(http_t *, void *data)
{
    return static_cast<const TaskControl *>(data)->abandoned() ? 0 : 1;
}

const char *noPassword(const char *, http_t *, const char *, const char *, void *)
{
    // Asking on a terminal no one watches would hold the job for ever: a
    // service that wants a password refuses the job instead.
    return nullptr;
}

http_t *connect(const CupsLibrary &cups, const Request &request, TaskControl &control)
{
    return connectToPrintService(cups, request.connectMs, keepWaiting, &control);
}

// A cancel for a job given up, tried on a connection of its own, again and
// again until the service answers it, for as long as the program runs: the
// connection the job went over may be held by a service that has stalled,
// which would read the whole job from it once it wakes, and print it.
constexpr auto WithdrawalAttempt = std::chrono::seconds(10);
constexpr auto WithdrawalPause = std::chrono::seconds(1);

void withdrawUntilAnswered(const CupsLibrary &cups, const Request &request, int jobId)
{
    for (;;) {
        auto deadline = std::chrono::steady_clock::now() + WithdrawalAttempt;
        if (http_t *http
            = connectToPrintService(cups, request.connectMs, waitUntilDeadline, &deadline)) {
            const ipp_status_t status
                = cups.cupsCancelJob2(http, request.printer.c_str(), jobId, 0);
            const bool answered = cups.httpError(http) == 0;
            cups.httpClose(http);
            // Cancelled, or gone, or past cancelling (printed already).
            if (answered
                && (status <= IPP_STATUS_OK_CONFLICTING || status == IPP_STATUS_ERROR_NOT_FOUND
                    || status == IPP_STATUS_ERROR_NOT_POSSIBLE))
                return;
        }
        std::this_thread::sleep_for(WithdrawalPause);
    }
}

// What the service holds of a job it was sent, as it says on a connection
// of its own; a job it holds without its document is cancelled there and
// then, so that none waits in the queue for a document that never comes.
enum class JobHolds { Document, Nothing, Unknown };

JobHolds askWhatTheJobHolds(const CupsLibrary &cups, const Request &request, int jobId,
                            TaskControl &control)
{
    http_t *http = connect(cups, request, control);
    if (!http)
        return JobHolds::Unknown;
    ipp_t *question = cups.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string printerUri = "ipp://localhost/printers/" + request.printer;
    cups.ippAddString(question, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      printerUri.c_str());
    cups.ippAddInteger(question, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    cups.ippAddString(question, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups.cupsUser());
    static const char *const asked[] = {"job-state", "number-of-documents"};
    cups.ippAddStrings(question, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       int(std::size(asked)), nullptr, asked);
    // Frees the question.
    ipp_t *reply = cups.cupsDoRequest(http, question, "/");
    JobHolds holds = JobHolds::Unknown;
    bool stale = false;
    if (reply) {
        const ipp_status_t status = cups.ippGetStatusCode(reply);
        if (status == IPP_STATUS_ERROR_NOT_FOUND) {
            holds = JobHolds::Nothing;
        } else if (status <= IPP_STATUS_OK_CONFLICTING) {
            ipp_attribute_t *state = cups.ippFindAttribute(reply, "job-state", IPP_TAG_ENUM);
            ipp_attribute_t *documents
                = cups.ippFindAttribute(reply, "number-of-documents", IPP_TAG_INTEGER);
            const int jobState = state ? cups.ippGetInteger(state, 0) : 0;
            if (jobState == IPP_JSTATE_CANCELED || jobState == IPP_JSTATE_ABORTED) {
                holds = JobHolds::Nothing;
            } else if (jobState == IPP_JSTATE_PROCESSING || jobState == IPP_JSTATE_COMPLETED
                       || (documents && cups.ippGetInteger(documents, 0) > 0)) {
                holds = JobHolds::Document;
            } else if (state) {
                holds = JobHolds::Nothing;
                stale = true;
            }
        }
        cups.ippDelete(reply);
    }
    if (stale
        && cups.cupsCancelJob2(http, request.printer.c_str(), jobId, 0) > IPP_STATUS_OK_CONFLICTING)
        holds = JobHolds::Unknown;
    cups.httpClose(http);
    return holds;
}

Answer submit(const Request &request, TaskControl &control)
{
    Answer answer;
    const CupsLibrary *cups = cupsLibrary(&answer.libraryProblem);
    if (!cups)
        return answer;
    answer.stage = Answer::Stage::Connect;
    cups->cupsSetPasswordCB2(noPassword, nullptr);
    http_t *http = connect(*cups, request, control);
    if (!http) {
        answer.status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        answer.connectionError = errno;
        return answer;
    }

    // The user's saved choices for the queue first, then the report's own.
    int optionCount = 0;
    cups_option_t *options = nullptr;
    if (cups_dest_t *dest
        = cups->cupsGetNamedDest(http, request.printer.c_str(),
                                 request.instance.empty() ? nullptr : request.instance.c_str())) {
        for (int i = 0; i < dest->num_options; ++i)
            optionCount = cups->cupsAddOption(dest->options[i].name, dest->options[i].value,
                                              optionCount, &options);
        cups->cupsFreeDests(1, dest);
    } else if (cups->cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        // The queue is gone (deleted since the printer was found): a job
        // asked for it would be refused with an internal error instead.
        answer.stage = Answer::Stage::CreateJob;
        answer.status = IPP_STATUS_ERROR_NOT_FOUND;
        cups->httpClose(http);
        return answer;
    }
    optionCount = cups->cupsAddOption("copies", std::to_string(request.copies).c_str(), optionCount,
                                      &options);
    optionCount = cups->cupsAddOption("media", "Letter", optionCount, &options);
    optionCount = cups->cupsAddOption("sides", request.sides.c_str(), optionCount, &options);

    // Given up while the service was asked for the queue's choices: no job
    // is asked for, which a stalled service would still read once it wakes.
    if (control.abandoned()) {
        cups->cupsFreeOptions(optionCount, options);
        cups->httpClose(http);
        return answer;
    }
    answer.stage = Answer::Stage::CreateJob;
    answer.jobId = cups->cupsCreateJob(http, request.printer.c_str(), request.title.c_str(),
                                       optionCount, options);
    cups->cupsFreeOptions(optionCount, options);
    if (answer.jobId <= 0) {
        answer.status = cups->cupsLastError();
        answer.connectionError = cups->httpError(http);
        cups->httpClose(http);
        return answer;
    }

    // A job given up meanwhile must not print once the service wakes up.
    // Its connection is broken off first: a document not yet whole in it
    // (its last chunk unsent) is thrown away by the service as it reads it.
    // The job itself, made already, is then cancelled on connections of its
    // own.
    const auto withdraw = [&] {
        cups->httpShutdown(http);
        cups->httpClose(http);
        withdrawUntilAnswered(*cups, request, answer.jobId);
        return answer;
    };
    if (control.abandoned())
        return withdraw();

    answer.stage = Answer::Stage::SendDocument;
    bool sent = cups->cupsStartDocument(http, request.printer.c_str(), answer.jobId,
                                        request.title.c_str(), CUPS_FORMAT_PDF, 1)
        == HTTP_STATUS_CONTINUE;
    constexpr std::size_t Chunk = 64 * 1024;
    for (std::size_t at = 0; sent && at < request.pdf.size(); at += Chunk) {
        const std::size_t length = std::min(Chunk, request.pdf.size() - at);
        sent = cups->cupsWriteRequestData(http, request.pdf.data() + at, length)
            == HTTP_STATUS_CONTINUE;
    }
    // The last chunk makes the document whole: from here on, a service that
    // has stalled holds the whole page and may print it once it wakes, even
    // if the job is given up (handedOver()).
    if (!control.handOver())
        return withdraw();
    // Finishing reads the service's answer to the whole document, also after
    // a failed write, which the answer then explains.
    answer.status = cups->cupsFinishDocument(http, request.printer.c_str());
    answer.connectionError = cups->httpError(http);
    if (control.abandoned())
        return withdraw();
    cups->httpClose(http);
    const bool answered = answer.connectionError == 0;
    if (sent && answered && answer.status <= IPP_STATUS_OK_CONFLICTING) {
        answer.stage = Answer::Stage::Done;
        return answer;
    }
    if (answered) {
        if (answer.status <= IPP_STATUS_OK_CONFLICTING)
            answer.status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        return answer;
    }
    // The connection broke before the answer was read, which libcups may
    // leave at the last success: only the service can say whether it took
    // the document.
    switch (askWhatTheJobHolds(*cups, request, answer.jobId, control)) {
    case JobHolds::Document:
        answer.stage = Answer::Stage::Done;
        break;
    case JobHolds::Nothing:
        answer.status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        break;
    case JobHolds::Unknown:
        if (sent)
            answer.stage = Answer::Stage::Unconfirmed;
        else
            answer.status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        break;
    }
    return answer;
}

// The service's answer in the user's words.
QString messageFor(const Answer &answer, const QString &printer)
{
    using Notice = PrintJob::Notice;
    if (answer.stage == Answer::Stage::Done)
        return PrintJob::text(Notice::Sent);
    if (answer.stage == Answer::Stage::Library)
        return PrintJob::text(Notice::NoPrintLibrary, answer.libraryProblem);
    if (answer.stage == Answer::Stage::Connect)
        return PrintJob::text(Notice::ServiceNotAnswering);
    if (answer.stage == Answer::Stage::Unconfirmed)
        return PrintJob::text(Notice::Unconfirmed);
    switch (answer.status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return PrintJob::text(Notice::NotAccepting, printer);
    case IPP_STATUS_ERROR_NOT_FOUND:
        return PrintJob::text(Notice::NotFound, printer);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return PrintJob::text(Notice::NotAllowed, printer);
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return PrintJob::text(Notice::PdfRefused, printer);
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
        return PrintJob::text(Notice::Busy, printer);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
        return PrintJob::text(Notice::ServiceNotAnswering);
    default:
        break;
    }
    // The connection broke under the request.
    if (answer.connectionError != 0)
        return PrintJob::text(Notice::ServiceNotAnswering);
    return PrintJob::text(Notice::Refused, printer, int(answer.status));
}

const char *sidesOf(const QPrinter &printer, const PreparedPage &page)
{
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        return "two-sided-long-edge";
    case QPrinter::DuplexShortSide:
        return "two-sided-short-edge";
    case QPrinter::DuplexAuto:
        return page.orientation == QPageLayout::Landscape ? "two-sided-short-edge"
                                                          : "two-sided-long-edge";
    case QPrinter::DuplexNone:
        break;
    }
    return "one-sided";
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
    // A job given up is withdrawn (withdrawUntilAnswered); once its document
    // is whole, a stalled service may still print it before that.
    return m_submission && m_submission->handedOver();
}

void PrintJob::submitToPrintService()
{
    // A CUPS printer may be an instance, "queue/instance", with saved choices
    // of its own.
    const QPrinter &chosen = printer();
    const QString name = chosen.printerName();
    Request request;
    request.printer = name.section(u'/', 0, 0).toStdString();
    request.instance = name.section(u'/', 1).toStdString();
    request.title = title().toStdString();
    request.copies = qMax(1, chosen.copyCount());
    request.sides = sidesOf(chosen, page());
    request.connectMs = int(qMin<qint64>(timeout().count(), 30000));

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    if (const QString error = writePagePdf(pdf, page(), title()); !error.isEmpty()) {
        finish(Outcome::Failed, error);
        return;
    }
    request.pdf = pdf.data().toStdString();

    const QString printer = name;
    m_submission.reset(new Submission(
        this,
        [this, printer](const Answer &answer) {
            finish(answer.stage == Answer::Stage::Done ? Outcome::Sent : Outcome::Failed,
                   messageFor(answer, printer));
        },
        [request = std::move(request)](TaskControl &control) { return submit(request, control); }));
}

} // namespace zorvel
