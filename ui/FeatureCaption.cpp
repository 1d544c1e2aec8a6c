// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FeatureCaption.h"

#include "ui/RowGeometry.h"

#include <QPainter>
#include <QTextLayout>

namespace zorvel {

FeatureCaption::FeatureCaption(const QString &text, const QString &whiteText, QWidget *parent)
    : QLabel(parent)
    , m_whiteText(whiteText)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The white copy spills one pixel past the wrap width and the last line.
    setContentsMargins(0, 0, 1, 1);
}

void FeatureCaption::place(QPoint topLeft, int width, int lines, int allowance)
{
    // The extra pixel each way holds the white copy.
    const int height = lines * zorvel::CaptionLineHeight + 1;
    setGeometry(topLeft.x(), topLeft.y(), width + 1, height);
    while (lineCount() > lines && wrapWidth() < width + allowance)
        resize(this->width() + 1, height);
}

int FeatureCaption::wrapWidth() const
{
    return contentsRect().width();
}

int FeatureCaption::lineCount() const
{
    return laidOut(m_dark, text()).lines;
}

// Lines at a fixed pitch rather than the font's own spacing, which is a little
// tighter than the rows were laid out for.
const FeatureCaption::Laid &FeatureCaption::laidOut(Laid &copy, const QString &text) const
{
    const int width = wrapWidth();
    if (copy.layout && copy.width == width && copy.text == text && copy.font == font())
        return copy;
    copy.text = text;
    copy.font = font();
    copy.width = width;
    copy.layout = std::make_unique<QTextLayout>(text, copy.font, this);
    QTextLayout &layout = *copy.layout;
    // Kept whole, shaped glyphs included: QTextLayout otherwise drops them at
    // endLayout(), and every paint would shape the caption again.
    layout.setCacheEnabled(true);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, lines * zorvel::CaptionLineHeight));
        ++lines;
    }
    layout.endLayout();
    copy.lines = lines;
    return copy;
}

void FeatureCaption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPoint origin = contentsRect().topLeft();

    const QTextLayout &dark = *laidOut(m_dark, text()).layout;
    const QTextLayout &white = m_whiteText == text() ? dark : *laidOut(m_white, m_whiteText).layout;
    painter.setPen(Qt::white);
    white.draw(&painter, origin + QPoint(1, 1));
    painter.setPen(palette().color(QPalette::WindowText));
    dark.draw(&painter, origin);
}

} // namespace zorvel
