// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's printers come from CUPS here.
#include "report/Printers.h"

#include <QPrinter>
#include <cups/cups.h>

namespace zorvel {

std::unique_ptr<QPrinter> Printers::makeScreenPrinter()
{
    // libcups keeps its server for each thread: this one is told of a server
    // that cannot exist, so Qt finds no printer at once instead of waiting on
    // a service that may have stalled. A screen printer needs none.
    cupsSetServer("/nonexistent/zorvel-screen-printer-needs-no-print-service");
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

} // namespace zorvel
