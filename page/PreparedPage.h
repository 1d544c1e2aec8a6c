// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QFont;
class QPainter;
class QPaintDevice;
class QIODevice;
class QRectF;

// The prepared page: what the report yields for the preview, the printer and a
// saved file. Positions are millimetres from the sheet's top-left corner, never
// from the margins, so margins and printers never move a line.
namespace zorvel {

// Letter, the only paper the appendix is laid out for.
inline constexpr double SheetWidthMm = 215.9;
inline constexpr double SheetHeightMm = 279.4;

// Which edge of a one-line text stays put when the text changes.
enum class LabelAnchor { Left, Right, Centre };

struct PageItem {
    QString text;
    LabelAnchor anchor = LabelAnchor::Left;
    // The anchored coordinate: left edge, right edge or centre line.
    double x = 0;
    double top = 0;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    // Empty: the item is as wide as its text on one line and never wraps.
    // Otherwise a fixed box whose left edge is x; the text wraps at word
    // boundaries inside it and is aligned by the anchor.
    QSizeF box;

    bool operator==(const PageItem &) const = default;
};

struct PreparedPage {
    QList<PageItem> items;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    bool operator==(const PreparedPage &) const = default;
};

// The font of every report text: Arial (Liberation Sans where Arial is a
// fontconfig alias). Hinting is off so that widths scale truly with the size.
QFont reportFont(double pointSize, bool bold, bool italic);

// Letter, full page, the given orientation. The margins are recorded for the
// print dialogs only: in full-page mode they move nothing.
QPageLayout reportPageLayout(QPageLayout::Orientation orientation);

// A device of printer resolution (1200 dpi) for measuring text outside a paint.
const QPaintDevice *measureDevice();

// The one page painter: preview, printer, PDF and tests all come through here.
// Paints every item with its text, font and anchor, and nothing else. The
// painter must map device pixels 1:1 with its origin at the sheet's corner.
void renderPage(QPainter &painter, const PreparedPage &page);

// The item's box in millimetres as it prints at printer resolution.
QRectF itemRectMm(const PageItem &item);

// Writes the page as a one-page PDF to `device` (open or openable for
// writing), titled `title`. Returns an error text, empty on success.
QString writePagePdf(QIODevice &device, const PreparedPage &page, const QString &title);

} // namespace zorvel
