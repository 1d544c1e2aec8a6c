// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeatureCatalogue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvel {

// The expert's current marks and the three counts derived from them.
// Lives as long as the main window; never saved.
class AssessmentState
{
public:
    AssessmentState();

    // Stores the option of an option button's Tag (0..119) and recounts.
    void SelectOption(int tag);
    void Recount();

    // ДК from CountMen and CountWom.
    double ComputeKoef() const;

    // The text shown for a ДК value, with the caller's decimal separator
    // (the user's regional one in the window).
    static std::string KoefText(double koef, std::string_view decimalSeparator);
    // "Ж", "М" or "Н", decided on the unrounded value.
    static std::string_view VerdictLetter(double koef);

    std::array<OptionValue, FeatureCount> FeatureOptions;
    std::int32_t CountMen = 0;
    std::int32_t CountWom = 0;
    std::int32_t CountUnknown = FeatureCount;
};

// The verdict thresholds on ДК: at or below FemaleThreshold the verdict is
// female, at or above MaleThreshold male, in between undetermined. They are
// not symmetric.
inline constexpr double FemaleThreshold = -20.681;
inline constexpr double MaleThreshold = 26.553;

// General number format: at most `precision` significant digits, fixed notation
// for magnitudes from 1e-5 up to 10^precision, scientific outside that, trailing
// zeros of the fraction dropped and no separator without a fraction.
std::string formatGeneral(double value, int precision, std::string_view decimalSeparator);

} // namespace zorvel
