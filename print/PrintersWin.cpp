// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's printers come from the Windows spooler here, which has no way to be
// left out of a printer's making: a screen printer is made as any other.
#include "print/Printers.h"

#include <QPrinter>

namespace zorvel {

void Printers::prepareLookThread() { }

bool Printers::printServiceAnswers()
{
    // The spooler is the system's own and lists what it has: a look that
    // found no printer met a machine without one.
    return true;
}

std::unique_ptr<QPrinter> Printers::makeScreenPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

} // namespace zorvel
