// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportPage.h"

#include <QPageLayout>
#include <QString>
#include <memory>

class QPrinter;

namespace zorvel {

// What a preview window shows and prints: the report, or a page opened from a
// prepared-page file. The preview knows nothing else of either.
class PageSource
{
public:
    virtual ~PageSource() = default;

    // The preview window's caption, the print job's and the PDF's title.
    virtual QString reportTitle() const = 0;
    // The page as it prints at this moment.
    virtual PreparedPage preparePage() const = 0;
    // The printer that the print set-up configures and printing uses; never null.
    virtual QPrinter *printer() = 0;
    // A printer that only paints one preview's screen copy, so that the
    // preview never disturbs the user's print choices; lent for the window's
    // life and given back, to be lent again: making a printer asks the print
    // service, which may not answer. Never null.
    virtual std::unique_ptr<QPrinter> lendScreenPrinter() = 0;
    virtual void returnScreenPrinter(std::unique_ptr<QPrinter> printer) = 0;
    // Keeps the orientation the print set-up chose, for the pages to come.
    virtual void keepOrientation(QPageLayout::Orientation orientation) = 0;
};

} // namespace zorvel
