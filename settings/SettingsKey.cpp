// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsKey.h"

#include "core/ProgramTexts.h"

namespace zorvel {

// Puts the program's five defaults into a settings key and turns what the key reads back into a
// heading, a list of names and a start-up message. Seeding runs first, because its Disposition
// feeds startupDiagnostic.
SettingsKey::Disposition seedDefaults(SettingsKey &key)
{
    const std::array<SettingsEntry, 5> seed {{
        {TitleValue, DefaultTitle},
        {ExpertNameValues[0], DefaultExpertNames[0]},
        {ExpertNameValues[1], DefaultExpertNames[1]},
        {ExpertNameValues[2], DefaultExpertNames[2]},
        {ExpertNameValues[3], DefaultExpertNames[3]},
    }};
    return key.createAndSeed(seed);
}

std::optional<std::string> readTitle(const SettingsKey &key)
{
    const std::array<std::string_view, 1> names {TitleValue};
    auto values = key.read(names);
    // An empty heading counts as none: the page keeps the one it has.
    if (values.empty() || !values.front() || values.front()->empty())
        return std::nullopt;
    return std::move(values.front());
}

std::vector<std::string> readExpertNames(const SettingsKey &key)
{
    std::vector<std::string> names;
    // An empty value is kept here, unlike an empty title. With only Name1 and Name3 readable the
    // result has two elements, so an index does not tell which value a name came from.
    for (auto &value : key.read(ExpertNameValues))
        if (value)
            names.push_back(std::move(*value));
    return names;
}

std::optional<std::string> startupDiagnostic(const SettingsKey &key,
                                             SettingsKey::Disposition seeded)
{
    // A key that does not override problem(), such as the registry one, yields no line.
    auto line = key.problem(seeded);
    if (!line)
        return std::nullopt;
    line->insert(0, "zorvel: ");
    line->append("; the expert list stays empty; see zorvel(1)");
    return line;
}

} // namespace zorvel
