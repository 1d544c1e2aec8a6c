// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's printers come from CUPS here.
#include "print/CupsLibrary.h"
#include "print/Printers.h"

#include <QPrinter>
#include <chrono>

namespace zorvel {

namespace {

const char *noPassword(const char *, http_t *, const char *, const char *, void *)
{
    // libcups would ask on a terminal, which no one may watch: the thread
    // would wait for ever. A service that wants a password lists nothing.
    return nullptr;
}

} // namespace

void Printers::prepareLookThread()
{
    // Without libcups there is no Qt print support either, and nothing of
    // CUPS to prepare: the printer made is one for files.
    if (const CupsLibrary *cups = cupsLibrary())
        cups->cupsSetPasswordCB2(noPassword, nullptr);
}

bool Printers::printServiceAnswers()
{
    // Without libcups, printers are files, and no service is missed.
    const CupsLibrary *cups = cupsLibrary();
    if (!cups)
        return true;
    constexpr int ConnectMs = 3000;
    std::chrono::steady_clock::time_point deadline;
    http_t *http = connectToPrintService(*cups, ConnectMs, waitUntilDeadline, &deadline);
    if (!http)
        return false;
    // Three seconds for the answer, from here.
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Any answer will do: the service's default queue, or that it has none.
    ipp_t *reply = cups->cupsDoRequest(http, cups->ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const bool answered = reply != nullptr;
    if (reply)
        cups->ippDelete(reply);
    cups->httpClose(http);
    return answered;
}

std::unique_ptr<QPrinter> Printers::makeScreenPrinter()
{
    // libcups keeps its server for each thread: this one is told of a server
    // that cannot exist, so Qt finds no printer at once instead of waiting on
    // a service that may have stalled. A screen printer needs none.
    if (const CupsLibrary *cups = cupsLibrary())
        cups->cupsSetServer("/nonexistent/zorvel-screen-printer-needs-no-print-service");
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

} // namespace zorvel
