// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

// Texts of the program itself that more than one part shows or stores.
namespace zorvel {

inline constexpr std::string_view AppTitle = "Зорвел";

// The appendix heading: the one the page carries until the settings give one,
// and the Title the first start writes into the settings, so that a missing
// Title and the seeded one print the same line.
inline constexpr std::string_view DefaultTitle
    = "Медико - криминалистическое отделение * Тавринское Обл. Бюро СМЭ";

// The expert names the first start writes, in the order Name1..Name4.
inline constexpr std::array<std::string_view, 4> DefaultExpertNames {
    "Воронцов А.В.",
    "Белова Н.С.",
    "Громов И.П.",
    "Ларионова Е.М.",
};

} // namespace zorvel
