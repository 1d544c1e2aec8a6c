// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RowGeometry.h"

namespace zorvel {

namespace {

// Builds one compile-time table of button and caption positions and hands it out by reference. The
// small helpers fill a ButtonCell member by member from the front, and whatever they leave out
// keeps the default from the header. A top of 0 is stored as it is and becomes the row's top only
// when topOf or notCountedTopOrRow reads it. Rows follow the panels from top to bottom, not the
// feature numbers, so the feature member tells which feature a row belongs to.
constexpr ButtonCell cell(int x, int width)
{
    // With top left at 0 the button follows rowTop, so moving the row moves the button too.
    return {x, width};
}
// A button with a top of its own: the female-type buttons that go on a second
// line below their row, and the few that sit a pixel or two lower.
constexpr ButtonCell atTop(int x, int width, int top)
{
    // The top is a panel coordinate, not an offset from the row: feature 3 has rowTop 136 and its
    // female-type button at 168, so a change of rowTop leaves that button behind.
    return {x, width, top};
}
constexpr ButtonCell tall(int x, int width, int height)
{
    // The 0 must stand here to reach height, and it still means the row's top: feature 11's
    // male-type button covers 72 to 96 at height 24.
    return {x, width, 0, height};
}
constexpr ButtonCell captionPx(int x, int width, int pixels)
{
    // Members are filled by position, so the default height is repeated only to reach
    // captionPixels.
    return {x, width, 0, OptionButtonHeight, pixels};
}

// "Не учитывать" stands at 479 on the frontal-bone panel, at 480 on the others.
constexpr int LobNotCounted = 479;
// A female-type button sharing the row's line has to end before this x: 344 + 129 = 473 leaves 7
// pixels. Feature 4's ends at 360 + 177 = 537, past its panel's 479, so it goes to top 288, below
// the row's buttons, which end at 256 + 25 = 281.
constexpr int NotCounted = 480;

// clang-format off
constexpr std::array<RowGeometry, FeatureCount> Rows{{
    // feature, t, width, lines, row, male-type, female-type, "Не учитывать"
    // PanelLob
    { 0,   7, 135, 2,  16, cell(144, 217),          cell(368, 105),          LobNotCounted},
    { 1,  60, 111, 1,  56, cell(144, 193),          cell(344, 129),          LobNotCounted},
    { 2,  97, 106, 1,  96, cell(144, 193),          cell(344, 129),          LobNotCounted},
    { 3, 155, 132, 1, 136, captionPx(144, 193, 15),   atTop(200, 345, 168),    LobNotCounted},
    {39, 209, 161, 2, 208, cell(144, 193),          cell(344, 129),          LobNotCounted},
    { 4, 263, 143, 2, 256, cell(144, 289),          atTop(360, 177, 288),    LobNotCounted},
    { 5, 320, 141, 3, 339, cell(152, 185),          cell(344, 129),          LobNotCounted},
    // PanelTem
    { 6,   7, 130, 3,  24, cell(160, 169),          cell(336, 137),          NotCounted},
    { 7,  76, 129, 1,  72, cell(160, 169),          cell(336, 137),          NotCounted},
    { 8, 115, 128, 1, 112, cell(160, 169),          cell(336, 137),          NotCounted},
    { 9, 153, 146, 3, 168, cell(160, 169),          cell(336, 137),          NotCounted},
    // PanelZat
    {10,   7, 140, 2,  14, cell(160, 121),          atTop(288, 185, 15),     NotCounted, 16},
    {11,  68, 108, 2,  72, tall(160, 273, 24),    atTop(352, 185, 104),    NotCounted},
    {12, 163, 143, 1, 160, cell(160, 129),          cell(296, 177),          NotCounted},
    // PanelOsn
    {13,   7, 171, 4,  32, cell(224, 121),          cell(352, 121),          NotCounted},
    // PanelVis
    {14,  11, 176, 1,   8, cell(264, 97),           cell(368, 105),          NotCounted},
    {15,  47, 243, 1,  48, cell(264, 97),           cell(368, 105),          NotCounted},
    {16,  73, 250, 3,  88, cell(264, 97),           cell(368, 105),          NotCounted},
    {17, 139, 233, 2, 152, cell(264, 97),           cell(368, 105),          NotCounted},
    {18, 183, 213, 2, 192, cell(264, 97),           cell(368, 105),          NotCounted},
    {19, 230, 229, 2, 240, cell(256, 217),          atTop(416, 105, 272),    NotCounted},
    {20, 294, 195, 4, 320, cell(264, 97),           cell(368, 105),          NotCounted},
    // PanelLic
    {21,  11,  78, 1,   8, cell(144, 193),          cell(344, 129),          NotCounted},
    {22,  42, 184, 2,  48, cell(232, 105),          cell(344, 129),          NotCounted},
    {23,  89, 159, 2,  96, cell(232, 105),          cell(344, 129),          NotCounted},
    {24, 139, 174, 2, 144, cell(232, 105),          cell(344, 129),          NotCounted},
    {25, 183, 209, 3, 200, cell(232, 105),          cell(344, 129),          NotCounted},
    {26, 248, 212, 2, 256, cell(232, 105),          cell(344, 129),          NotCounted},
    {27, 296, 160, 2, 304, cell(232, 105),          cell(344, 129),          NotCounted},
    {28, 344, 195, 2, 352, cell(232, 105),          cell(344, 129),          NotCounted},
    // PanelChel
    {29,  11, 150, 2,  19, cell(232, 105),          cell(344, 129),          NotCounted},
    {30,  58, 205, 2,  69, cell(232, 105),          cell(344, 129),          NotCounted},
    {31, 107, 211, 2, 115, cell(232, 105),          cell(344, 129),          NotCounted},
    {32, 155, 197, 2, 161, cell(232, 105),          cell(344, 129),          NotCounted},
    {33, 207, 177, 1, 206, cell(232, 105),          cell(344, 129),          NotCounted},
    {34, 248, 202, 1, 248, cell(232, 105),          cell(344, 129),          NotCounted},
    {35, 280, 203, 2, 291, cell(232, 105),          cell(344, 129),          NotCounted},
    {36, 327, 183, 2, 336, cell(232, 105),          cell(344, 129),          NotCounted},
    // PanelShv
    {37,  19, 250, 3,  32, cell(276, 93),           cell(376, 93),           NotCounted},
    {38,  91, 214, 3, 112, cell(224, 81),           cell(312, 161),          NotCounted},
}};
// clang-format on

} // namespace

// An index here is a place in the table, not a feature number: index 4 holds feature 39, and
// features 4 to 38 stand one place later than their number.
const std::array<RowGeometry, FeatureCount> &rowGeometries()
{
    // The table is a constant with static storage, so the reference stays valid for the whole run.
    return Rows;
}

} // namespace zorvel
