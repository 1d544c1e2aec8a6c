// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's printers come from CUPS here.
#include "print/CupsLibrary.h"
#include "print/Printers.h"

#include <QPrinter>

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
