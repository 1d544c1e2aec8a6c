// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page/PreparedPage.h"

#include <QFont>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

// A text item of the report page. The report's filling finds the per-feature
// labels by their tag, whose kinds report/QRZorvelForm.h defines.
//
// A label is placed by its anchor: the left edge, the right edge or the centre
// line, in millimetres from the sheet's left edge, and its top from the sheet's
// top edge. An auto-sized label is as wide as its caption on one line, so a new
// caption grows or shrinks it away from the anchor and never wraps; an empty
// caption has no width and prints nothing. A label given a fixed box keeps that
// box and wraps its caption at word boundaries inside it.
class TQRLabel : public QObject
{
    Q_OBJECT
public:
    explicit TQRLabel(QObject *parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    QString caption() const { return m_item.text; }
    void setCaption(const QString &caption) { m_item.text = caption; }

    zorvel::LabelAnchor anchor() const { return m_item.anchor; }
    // The anchored coordinate in millimetres: left edge, right edge or centre.
    double anchorX() const { return m_item.x; }
    double top() const { return m_item.top; }
    void setPlacement(zorvel::LabelAnchor anchor, double anchorX, double top);

    double pointSize() const { return m_item.pointSize; }
    void setFontStyle(double pointSize, bool bold, bool italic);
    // Arial of the label's size and style.
    QFont font() const;

    bool autoSize() const { return m_item.box.isEmpty(); }
    // A fixed box in millimetres whose left edge is anchorX(); the caption
    // wraps inside it. An empty size makes the label auto-sized again.
    QSizeF boxSize() const { return m_item.box; }
    void setFixedBox(const QSizeF &sizeMm) { m_item.box = sizeMm; }

    // Where the label prints, in millimetres, measured at printer resolution:
    // for an auto-sized label the width of its caption on one line and the
    // height of one line of its font.
    QRectF geometryMm() const;

    // What the label contributes to the prepared page.
    const zorvel::PageItem &pageItem() const { return m_item; }

private:
    int m_tag = 0;
    zorvel::PageItem m_item;
};
