// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FeatureCatalogue.h"

#include <array>

// Where each feature row stands on its panel, in panel coordinates. The texts
// come from the catalogue; this table holds only positions and sizes.
namespace zorvel {

inline constexpr int OptionButtonHeight = 25;
inline constexpr int OptionCaptionPixels = 16;
inline constexpr int CaptionLineHeight = 19;
inline constexpr int NotCountedWidth = 112;

// One option button. top 0 means the row's top.
struct ButtonCell {
    int x;
    int width;
    int top = 0;
    int height = OptionButtonHeight;
    int captionPixels = OptionCaptionPixels;
};

struct RowGeometry {
    int feature;
    int captionTop; // top of the dark caption copy; the white copy is 1 px lower
    int captionWidth; // the width the caption wraps at
    int captionLines; // the lines it takes there
    int rowTop; // top of the row's buttons
    ButtonCell male;
    ButtonCell female;
    int notCountedX;
    int notCountedTop = 0;

    int topOf(const ButtonCell &cell) const { return cell.top ? cell.top : rowTop; }
    int notCountedTopOrRow() const { return notCountedTop ? notCountedTop : rowTop; }
};

// All 40 rows, panel by panel in panel order, each panel's rows top to bottom.
const std::array<RowGeometry, FeatureCount> &rowGeometries();

} // namespace zorvel
