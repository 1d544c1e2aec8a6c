// SPDX-License-Identifier: GPL-3.0-or-later
#include "AssessmentState.h"

#include <cmath>
#include <cstdio>

namespace zorvel {

AssessmentState::AssessmentState()
{
    FeatureOptions.fill(OptionNotCounted);
}

void AssessmentState::SelectOption(int tag)
{
    FeatureOptions.at(FeatureOfTag(tag)) = OptionOfTag(tag);
    Recount();
}

void AssessmentState::Recount()
{
    CountMen = 0;
    CountWom = 0;
    CountUnknown = 0;
    for (const OptionValue option : FeatureOptions) {
        if (option == OptionMale)
            ++CountMen;
        else if (option == OptionFemale)
            ++CountWom;
        else
            ++CountUnknown;
    }
}

double AssessmentState::ComputeKoef() const
{
    const double ratio = CountWom != 0 ? double(CountMen) / double(CountWom) : 0.0;
    if (ratio != 0.0)
        return 100.0 * std::log10(ratio);
    // One-sided marks give the bounds of the scale, not infinity.
    if (CountMen != 0)
        return 100.0;
    if (CountWom != 0)
        return -100.0;
    return 0.0;
}

std::string AssessmentState::KoefText(double koef, std::string_view decimalSeparator)
{
    return formatGeneral(koef, 5, decimalSeparator);
}

std::string_view AssessmentState::VerdictLetter(double koef)
{
    // Written as "unless ДК > female threshold", so that anything that is not
    // above it, a NaN included, reads "Ж". ComputeKoef never yields a NaN: a
    // zero count gives a bound of the scale or 0, never log10(0) or 0/0.
    if (!(koef > FemaleThreshold))
        return "Ж";
    if (koef >= MaleThreshold)
        return "М";
    return "Н";
}

std::string formatGeneral(double value, int precision, std::string_view decimalSeparator)
{
    if (value == 0.0)
        return "0";
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");

    // %.*e gives the value rounded to `precision` significant digits and its
    // decimal exponent after rounding, which decides the notation.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    std::string_view text(buffer);
    const auto ePos = text.find('e');
    const int exponent = std::stoi(std::string(text.substr(ePos + 1)));
    std::string digits;
    for (const char c : text.substr(0, ePos))
        if (c >= '0' && c <= '9')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string result = value < 0 ? "-" : "";
    if (exponent >= precision || exponent < -5) {
        result += digits.substr(0, 1);
        if (digits.size() > 1) {
            result += decimalSeparator;
            result += digits.substr(1);
        }
        char expText[16];
        std::snprintf(expText, sizeof expText, "E%c%04d", exponent < 0 ? '-' : '+',
                      exponent < 0 ? -exponent : exponent);
        result += expText;
        return result;
    }
    if (exponent < 0) {
        result += '0';
        result += decimalSeparator;
        result.append(std::size_t(-exponent - 1), '0');
        result += digits;
        return result;
    }
    const auto integerDigits = std::size_t(exponent) + 1;
    if (digits.size() <= integerDigits) {
        result += digits;
        result.append(integerDigits - digits.size(), '0');
    } else {
        result += digits.substr(0, integerDigits);
        result += decimalSeparator;
        result += digits.substr(integerDigits);
    }
    return result;
}

} // namespace zorvel
