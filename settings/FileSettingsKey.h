// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/SettingsKey.h"

#include <filesystem>

namespace zorvel {

// The settings key as one machine-wide file of `Name=Value` lines in UTF-8.
// A line ends at LF, CR or CR LF. A value is the raw text after the first '='
// up to the end of its line or its first NUL byte; names match without regard to ASCII case, as
// registry value names do, and the first line with a name wins. A value that
// is not valid UTF-8, or longer than MaxValueLength characters, cannot be read.
// Only a regular file is read, and only its first MaxFileBytes bytes: a line
// that does not end within them is not read.
class FileSettingsKey final : public SettingsKey
{
public:
    // Where the file lives below the file system root.
    static constexpr std::string_view RelativePath = "etc/xdg/Talvex/Morindal.conf";
    // Ample for five values of MaxValueLength characters, and small enough
    // that reading a huge or endless file costs nothing a user would notice.
    static constexpr std::size_t MaxFileBytes = 1024 * 1024;
    // The modes of the folder and the file a first start creates, whatever
    // the umask: every user of the machine reads the settings.
    static constexpr unsigned FolderMode = 0755;
    static constexpr unsigned FileMode = 0644;

    // `root` is "/" for the machine; tests give a folder of their own.
    explicit FileSettingsKey(std::filesystem::path root = "/");

    std::filesystem::path filePath() const { return m_path; }

    Disposition createAndSeed(std::span<const SettingsEntry> seed) override;
    std::vector<std::optional<std::string>>
    read(std::span<const std::string_view> names) const override;
    std::optional<std::string> problem(Disposition seeded) const override;
    std::string where() const override { return m_path.string(); }
    std::optional<std::string> manual() const override { return "man zorvel"; }

private:
    struct Reading {
        std::vector<std::optional<std::string>> values;
        int openError = 0; // the system's error when the file could not be opened
        bool notRegular = false; // opened, but not a regular file
        bool cut = false; // the file goes on past MaxFileBytes
    };
    Reading readValues(std::span<const std::string_view> names) const;
    Disposition failed(int error);

    std::filesystem::path m_path;
    // The system's error of the last createAndSeed that returned Failed.
    int m_createError = 0;
};

} // namespace zorvel
