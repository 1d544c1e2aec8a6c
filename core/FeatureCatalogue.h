// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The fixed vocabulary of the program: the 40 skull features, where each one
// stands on screen, and every text the user reads about it on screen and on the
// printed appendix. Nothing else in the program spells these texts out.
namespace zorvel {

// The value held for one feature: which option the expert chose.
using OptionValue = std::uint8_t;
inline constexpr OptionValue OptionMale = 0;
inline constexpr OptionValue OptionFemale = 1;
inline constexpr OptionValue OptionNotCounted = 2;

inline constexpr int FeatureCount = 40;
inline constexpr int OptionCount = 3;
// Option buttons carry Tag = 3 * feature + option, so 0..119.
inline constexpr int OptionTagCount = FeatureCount * OptionCount;

// Panel numbers as the navigation buttons carry them. Brain stands for the
// brain section as a whole and resolves to the last brain bone chosen.
enum class Panel : int { Brain = 0, Lob = 1, Tem, Zat, Osn, Vis, Lic, Chel, Shv };
inline constexpr int PanelCount = 8; // the shown panels, 1..8
inline constexpr int LastBonePanel = 5;

struct PanelInfo {
    Panel panel;
    std::string_view objectName; // PanelLob, PanelTem, ...
    std::string_view navigationCaption; // the button that shows it
    std::string_view sectionCaption; // "Мозговой отдел" for the five bones
    std::span<const int> features; // feature indices, top to bottom
};

struct Feature {
    int index;
    Panel panel;
    int row; // 1-based, counted from the top of the panel
    int group; // exclusive group number of the row within its panel
    std::string_view screenCaption; // dark copy of the row caption
    std::string_view screenCaptionWhite; // white copy (differs for feature 12 only)
    std::string_view reportCaption;
    std::string_view maleButton;
    std::string_view femaleButton;
};

inline constexpr std::string_view NotCountedCaption = "Не учитывать";

// The 40 features in index order.
const std::array<Feature, FeatureCount> &FeatureCatalogue();

// Panels 1..8 in panel-number order (element 0 is panel 1).
const std::array<PanelInfo, PanelCount> &panelCatalogue();
const PanelInfo &panelInfoOf(Panel panel); // panel 1..8

// The texts printed for the chosen option, indexed by feature.
extern const std::array<std::string_view, FeatureCount> MaleReportText;
extern const std::array<std::string_view, FeatureCount> FemaleReportText;

constexpr int FeatureOfTag(int tag)
{
    return tag / OptionCount;
}
constexpr OptionValue OptionOfTag(int tag)
{
    return static_cast<OptionValue>(tag % OptionCount);
}
constexpr int tagOf(int feature, OptionValue option)
{
    return feature * OptionCount + option;
}

// "М", "Ж", or "Н" for anything that is not a counted option.
std::string_view MarkOf(OptionValue option);
// The printed option text; empty for a feature that is not counted.
std::string_view ReportTextOf(int feature, OptionValue option);

} // namespace zorvel
