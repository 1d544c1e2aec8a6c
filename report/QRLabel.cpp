// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/QRLabel.h"

// Stores a label's placement and style in one page item and derives its font and rectangle from
// that on each call, so setters refresh nothing.
TQRLabel::TQRLabel(QObject *parent)
    : QObject(parent)
{ }

// Anchor and coordinate change together, since the same x means another place under another
// anchor.
void TQRLabel::setPlacement(zorvel::LabelAnchor anchor, double anchorX, double top)
{
    m_item.anchor = anchor;
    m_item.x = anchorX;
    m_item.top = top;
}

void TQRLabel::setFontStyle(double pointSize, bool bold, bool italic)
{
    m_item.pointSize = pointSize;
    m_item.bold = bold;
    m_item.italic = italic;
}

QFont TQRLabel::font() const
{
    return zorvel::reportFont(m_item.pointSize, m_item.bold, m_item.italic);
}

QRectF TQRLabel::geometryMm() const
{
    return zorvel::itemRectMm(m_item);
}
