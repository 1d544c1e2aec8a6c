// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page/PreparedPage.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <utility>

class QGraphicsView;

namespace zorvel {

// The page's text as a reader takes it in: line by line from the top, each
// line's texts from the left, and where each text stands on the sheet.
struct PageReading {
    QString text;
    // Where each text starts in `text`, and its box on the sheet in mm.
    QList<std::pair<int, QRectF>> spans;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// Measures every item of `page` once: a text belongs to the line whose first
// text's height its middle falls within, so a caption wrapped over two lines
// reads with the option and the mark beside its first line.
PageReading readingOf(const PreparedPage &page);

// Makes `view`, which shows one sheet, a read-only document to assistive
// tools: its text is the page's in reading order, each character placed
// where the view shows it (Qt's own view offers an unnamed, empty area).
// `reading` gives the page on show, kept by its owner for as long as that
// page is shown; it is asked at every request, so a page that changes is
// read as it now is.
void makePageViewReadable(QGraphicsView *view, std::function<const PageReading &()> reading);

} // namespace zorvel
