#include "ui/RowGeometry.h"

namespace zorvel {

namespace {

constexpr ButtonCell Cell(int x, int width)
{
    return {x, width};
}
// A button with a top of its own: the female-type buttons that go on a second
// line below their row, and the few that sit a pixel or two lower.
constexpr ButtonCell AtTop(int x, int width, int top)
{
    return {x, width, top};
}
constexpr ButtonCell Height(int x, int width, int height)
{
    return {x, width, 0, height};
}
constexpr ButtonCell Caption(int x, int width, int pixels)
{
    return {x, width, 0, OptionButtonHeight, pixels};
}

// "Не учитывать" stands at 479 on the frontal-bone panel, at 480 on the others.
constexpr int LobNotCounted = 479;
constexpr int NotCounted = 480;

// clang-format off
constexpr std::array<RowGeometry, FeatureCount> Rows{{
    // feature, t, width, lines, row, male-type, female-type, "Не учитывать"
    // PanelLob
    { 0,   7, 135, 2,  16, Cell(144, 217),          Cell(368, 105),          LobNotCounted},
    { 1,  60, 111, 1,  56, Cell(144, 193),          Cell(344, 129),          LobNotCounted},
    { 2,  97, 106, 1,  96, Cell(144, 193),          Cell(344, 129),          LobNotCounted},
    { 3, 155, 132, 1, 136, Caption(144, 193, 15),   AtTop(200, 345, 168),    LobNotCounted},
    {39, 209, 161, 2, 208, Cell(144, 193),          Cell(344, 129),          LobNotCounted},
    { 4, 263, 143, 2, 256, Cell(144, 289),          AtTop(360, 177, 288),    LobNotCounted},
    { 5, 320, 141, 3, 339, Cell(152, 185),          Cell(344, 129),          LobNotCounted},
    // PanelTem
    { 6,   7, 130, 3,  24, Cell(160, 169),          Cell(336, 137),          NotCounted},
    { 7,  76, 129, 1,  72, Cell(160, 169),          Cell(336, 137),          NotCounted},
    { 8, 115, 128, 1, 112, Cell(160, 169),          Cell(336, 137),          NotCounted},
    { 9, 153, 146, 3, 168, Cell(160, 169),          Cell(336, 137),          NotCounted},
    // PanelZat
    {10,   7, 140, 2,  14, Cell(160, 121),          AtTop(288, 185, 15),     NotCounted, 16},
    {11,  68, 108, 2,  72, Height(160, 273, 24),    AtTop(352, 185, 104),    NotCounted},
    {12, 163, 143, 1, 160, Cell(160, 129),          Cell(296, 177),          NotCounted},
    // PanelOsn
    {13,   7, 171, 4,  32, Cell(224, 121),          Cell(352, 121),          NotCounted},
    // PanelVis
    {14,  11, 176, 1,   8, Cell(264, 97),           Cell(368, 105),          NotCounted},
    {15,  47, 243, 1,  48, Cell(264, 97),           Cell(368, 105),          NotCounted},
    {16,  73, 250, 3,  88, Cell(264, 97),           Cell(368, 105),          NotCounted},
    {17, 139, 233, 2, 152, Cell(264, 97),           Cell(368, 105),          NotCounted},
    {18, 183, 213, 2, 192, Cell(264, 97),           Cell(368, 105),          NotCounted},
    {19, 230, 229, 2, 240, Cell(256, 217),          AtTop(416, 105, 272),    NotCounted},
    {20, 294, 195, 4, 320, Cell(264, 97),           Cell(368, 105),          NotCounted},
    // PanelLic
    {21,  11,  78, 1,   8, Cell(144, 193),          Cell(344, 129),          NotCounted},
    {22,  42, 184, 2,  48, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {23,  89, 159, 2,  96, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {24, 139, 174, 2, 144, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {25, 183, 209, 3, 200, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {26, 248, 212, 2, 256, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {27, 296, 160, 2, 304, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {28, 344, 195, 2, 352, Cell(232, 105),          Cell(344, 129),          NotCounted},
    // PanelChel
    {29,  11, 150, 2,  19, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {30,  58, 205, 2,  69, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {31, 107, 211, 2, 115, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {32, 155, 197, 2, 161, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {33, 207, 177, 1, 206, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {34, 248, 202, 1, 248, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {35, 280, 203, 2, 291, Cell(232, 105),          Cell(344, 129),          NotCounted},
    {36, 327, 183, 2, 336, Cell(232, 105),          Cell(344, 129),          NotCounted},
    // PanelShv
    {37,  19, 250, 3,  32, Cell(276, 93),           Cell(376, 93),           NotCounted},
    {38,  91, 214, 3, 112, Cell(224, 81),           Cell(312, 161),          NotCounted},
}};
// clang-format on

} // namespace

const std::array<RowGeometry, FeatureCount> &RowGeometries()
{
    return Rows;
}

} // namespace zorvel
