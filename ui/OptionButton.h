// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QToolButton>

namespace zorvel {

// An option button of a feature row: a flat speed button that also shows, for
// the eye, which option of its row is chosen and which one the keyboard is on.
// Both frames are drawn inside the button's own box, so nothing moves.
class OptionButton : public QToolButton
{
    Q_OBJECT
public:
    // The chosen option's frame and the keyboard's frame. Both stand out at
    // well over 3:1 against the panel's light texture (#cfcdc9): 8.3:1 and
    // 6.9:1, where the style's own sunken frame (#ababab) gives 1.45:1.
    static inline const QColor ChosenFrame {0x30, 0x30, 0x30};
    static inline const QColor FocusFrame {0x00, 0x30, 0xa0};
    static constexpr int FrameWidth = 2;

    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace zorvel
