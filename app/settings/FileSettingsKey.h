// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/settings/SettingsKey.h"

#include <filesystem>

namespace zorvel {

// The settings key as one machine-wide file of `Name=Value` lines in UTF-8.
// A value is the raw text after the first '=' up to the end of its line (a
// trailing CR dropped); names match without regard to ASCII case, as registry
// value names do, and the first line with a name wins. A value that is not
// valid UTF-8, or longer than MaxValueLength characters, cannot be read.
class FileSettingsKey final : public SettingsKey
{
public:
    // Where the file lives below the file system root.
    static constexpr std::string_view RelativePath = "etc/xdg/Talvex/Morindal.conf";

    // `root` is "/" for the machine; tests give a folder of their own.
    explicit FileSettingsKey(std::filesystem::path root = "/");

    std::filesystem::path filePath() const { return m_path; }

    Disposition createAndSeed(std::span<const SettingsEntry> seed) override;
    std::vector<std::optional<std::string>>
    read(std::span<const std::string_view> names) const override;

private:
    std::filesystem::path m_path;
};

} // namespace zorvel
