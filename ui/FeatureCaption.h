// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QLabel>
#include <QTextLayout>
#include <memory>

namespace zorvel {

// The caption of a feature row: the text in the window-text colour over a white
// copy of it one pixel right and one pixel lower, which reads as a faint relief
// on the textured panel. Both copies wrap at the label's width into lines of
// CaptionLineHeight pixels. One widget draws both, so a screen reader reads
// each caption once.
class FeatureCaption : public QLabel
{
    Q_OBJECT
public:
    // whiteText is the text of the white copy; it differs from text on one row.
    FeatureCaption(const QString &text, const QString &whiteText, QWidget *parent);

    QString whiteText() const { return m_whiteText; }

    // Places the caption with the wrap width of its row in the layout table,
    // widened a pixel at a time, by at most `allowance`, while the text takes more than `lines`.
    void place(QPoint topLeft, int width, int lines, int allowance);
    // The width the text wraps at: the label's, less the white copy's spill.
    int wrapWidth() const;
    // The lines the dark copy takes at that width.
    int lineCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A copy's text laid out once for the font and wrap width it was laid out
    // with: shaping is most of what placing and painting a caption costs, and
    // neither changes between paints.
    struct Laid {
        QString text;
        QFont font;
        int width = -1;
        int lines = 0;
        std::unique_ptr<QTextLayout> layout;
    };
    const Laid &laidOut(Laid &copy, const QString &text) const;

    QString m_whiteText;
    mutable Laid m_dark;
    mutable Laid m_white;
};

} // namespace zorvel
