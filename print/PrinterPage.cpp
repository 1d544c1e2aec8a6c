// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrinterPage.h"

#include "page/PreparedPage.h"

#include <QPrinter>

namespace zorvel {

void applyReportPage(QPrinter &printer, QPageLayout::Orientation orientation)
{
    printer.setPageLayout(reportPageLayout(orientation));
    printer.setFullPage(true);
}

} // namespace zorvel
