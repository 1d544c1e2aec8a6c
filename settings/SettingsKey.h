// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one machine-wide settings key: the appendix heading and up to four
// expert names. Only the start that creates the key writes it; everyone else
// only reads. The windows never show a failure: what cannot be read counts as
// absent. The start alone may tell the administrator, on standard error, why
// the key gave nothing (startupDiagnostic).
namespace zorvel {

inline constexpr std::string_view TitleValue = "Title";
inline constexpr std::array<std::string_view, 4> ExpertNameValues {"Name1", "Name2", "Name3",
                                                                   "Name4"};

// A value longer than this (in characters) cannot be read and counts as absent.
inline constexpr std::size_t MaxValueLength = 259;

struct SettingsEntry {
    std::string_view name;
    std::string_view value;
};

class SettingsKey
{
public:
    enum class Disposition { CreatedNew, OpenedExisting, Failed };

    virtual ~SettingsKey() = default;

    // Opens the key, creating it when it is absent; only a key this call
    // created is written, with `seed` in its order. Failed when the key could
    // neither be created nor opened (no right to), which callers ignore.
    virtual Disposition createAndSeed(std::span<const SettingsEntry> seed) = 0;

    // Reads the named values within one opening of the key, never creating it.
    // One element per name, empty where the key or value is absent, unreadable
    // or too long.
    virtual std::vector<std::optional<std::string>>
    read(std::span<const std::string_view> names) const = 0;

    // Where the key lives, in the words `zorvel --help` uses: the file's path,
    // or the registry key with its root.
    virtual std::string where() const = 0;
    // How an administrator reads the key's rules, where the platform has a
    // manual page for them.
    virtual std::optional<std::string> manual() const { return std::nullopt; }

    // Why a start that got `seeded` from createAndSeed finds none of the five
    // values, as "<where the key is>: <reason>" in a few English words;
    // nothing when at least one of them can be read, or when the store has no
    // words of its own for it.
    virtual std::optional<std::string> problem(Disposition seeded) const
    {
        (void)seeded;
        return std::nullopt;
    }
};

// The machine-wide key of this platform.
std::unique_ptr<SettingsKey> machineSettingsKey();

// Start-up seeding with the program's defaults.
SettingsKey::Disposition seedDefaults(SettingsKey &key);
// The heading, when the settings hold a non-empty one.
std::optional<std::string> readTitle(const SettingsKey &key);
// The expert names that could be read, Name1..Name4, without gaps.
std::vector<std::string> readExpertNames(const SettingsKey &key);
// The one line (without its line end) a start writes to standard error when
// the key gives none of its values, pointing to the manual page; nothing on a
// normal start.
std::optional<std::string> startupDiagnostic(const SettingsKey &key,
                                             SettingsKey::Disposition seeded);

} // namespace zorvel
