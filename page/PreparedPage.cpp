// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PreparedPage.h"

#include "qtcompat/QtCompat.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace zorvel {

namespace {

constexpr double MmPerInch = 25.4;
constexpr int PrinterDpi = 1200;

// Report margins: top and bottom 5 mm, left and right 10 mm.
const QMarginsF ReportMarginsMm(10.0, 5.0, 10.0, 5.0);

QFont fontOf(const PageItem &item)
{
    return reportFont(item.pointSize, item.bold, item.italic);
}

int alignmentOf(LabelAnchor anchor)
{
    switch (anchor) {
    case LabelAnchor::Right:
        return Qt::AlignRight;
    case LabelAnchor::Centre:
        return Qt::AlignHCenter;
    case LabelAnchor::Left:
        break;
    }
    return Qt::AlignLeft;
}

// The left edge of a one-line text of the given width.
qreal leftOf(const PageItem &item, qreal anchorX, qreal width)
{
    switch (item.anchor) {
    case LabelAnchor::Right:
        return anchorX - width;
    case LabelAnchor::Centre:
        return anchorX - width / 2;
    case LabelAnchor::Left:
        break;
    }
    return anchorX;
}

// The lines of a box stand on the page's 1/96-inch grid: a 10 pt line takes
// 16 steps, the pitch of the feature rows, so the second line of a suture
// caption stands level with its row's option text and mark. The spacing is
// Arial's own (ascent, descent and line gap: 1854 + 434 + 67 of 2048 units),
// which Liberation Sans shares; Qt's lineSpacing() counts the line gap in 6.4
// and not in 6.8, which would pull the second line 15 steps up.
qreal linePitchMm(qreal pointSize)
{
    constexpr qreal GridMm = MmPerInch / 96.0;
    constexpr qreal LineSpacingEm = (1854.0 + 434.0 + 67.0) / 2048.0;
    const qreal lineSpacingMm = pointSize * LineSpacingEm * MmPerInch / 72.0;
    return std::ceil(lineSpacingMm / GridMm - 1e-6) * GridMm;
}

void drawWrapped(QPainter &painter, const PageItem &item, const QFont &font, const QPointF &topLeft,
                 qreal widthPx, qreal pxPerMmY)
{
    QTextLayout layout(item.text, font, painter.device());
    QTextOption option(Qt::Alignment(alignmentOf(item.anchor)));
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal pitch = linePitchMm(item.pointSize) * pxPerMmY;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(widthPx);
        line.setPosition(QPointF(0, i * pitch));
    }
    layout.endLayout();
    layout.draw(&painter, topLeft);
}

} // namespace

QFont reportFont(double pointSize, bool bold, bool italic)
{
    QFont font(u"Arial"_s);
    font.setStyleHint(QFont::SansSerif, QFont::PreferOutline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QPageLayout reportPageLayout(QPageLayout::Orientation orientation)
{
    QPageLayout layout(QPageSize(QPageSize::Letter), orientation, ReportMarginsMm,
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

const QPaintDevice *measureDevice()
{
    // An image stands in for the printer: font metrics only read its
    // resolution, and it costs nothing to make.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMetre = qRound(PrinterDpi / MmPerInch * 1000.0);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

void renderPage(QPainter &painter, const PreparedPage &page)
{
    QPaintDevice *device = painter.device();
    const qreal pxPerMmX = device->logicalDpiX() / MmPerInch;
    const qreal pxPerMmY = device->logicalDpiY() / MmPerInch;

    painter.save();
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const PageItem &item : page.items) {
        if (item.text.isEmpty())
            continue;
        const QFont font(fontOf(item), device);
        painter.setFont(font);
        const qreal x = item.x * pxPerMmX;
        const qreal top = item.top * pxPerMmY;
        if (!item.box.isEmpty()) {
            drawWrapped(painter, item, font, QPointF(x, top), item.box.width() * pxPerMmX,
                        pxPerMmY);
            continue;
        }
        // Measured on the device itself, so that the anchored edge is exact
        // whatever the device's resolution.
        const QFontMetricsF metrics(font, device);
        const qreal left = leftOf(item, x, metrics.horizontalAdvance(item.text));
        painter.drawText(QPointF(left, top + metrics.ascent()), item.text);
    }
    painter.restore();
}

QRectF itemRectMm(const PageItem &item)
{
    if (!item.box.isEmpty())
        return QRectF(QPointF(item.x, item.top), item.box);
    const QPaintDevice *device = measureDevice();
    const QFontMetricsF metrics(fontOf(item), device);
    const qreal mmPerPx = MmPerInch / device->logicalDpiY();
    const qreal width = item.text.isEmpty() ? 0 : metrics.horizontalAdvance(item.text) * mmPerPx;
    return QRectF(leftOf(item, item.x, width), item.top, width, metrics.height() * mmPerPx);
}

QString writePagePdf(QIODevice &device, const PreparedPage &page, const QString &title)
{
    QPdfWriter writer(&device);
    writer.setResolution(PrinterDpi);
    writer.setTitle(title);
    writer.setCreator(title);
    writer.setPageLayout(reportPageLayout(page.orientation));
    QPainter painter;
    if (!painter.begin(&writer))
        return u"Не удалось начать запись документа PDF."_s;
    renderPage(painter, page);
    if (!painter.end())
        return u"Не удалось дописать документ PDF."_s;
    return {};
}

} // namespace zorvel
