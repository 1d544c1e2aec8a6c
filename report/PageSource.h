// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page/PreparedPage.h"

#include <QPageLayout>
#include <QString>

namespace zorvel {

class Printers;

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
    // The printer that the print set-up configures and printing uses, and
    // the previews' screen printers, so that a preview never disturbs the
    // user's print choices.
    virtual Printers &printers() = 0;
    // Keeps the orientation the print set-up chose, for the pages to come.
    virtual void keepOrientation(QPageLayout::Orientation orientation) = 0;
    // The name "Сохранить…" offers for the page, without an ending; empty
    // where the page offers none.
    virtual QString suggestedFileName() const { return {}; }
};

} // namespace zorvel
