// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/SettingsKey.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <string>
#include <utility>
#include <windows.h>

namespace zorvel {

// An open registry key, closed on every way out. The settings key opens its
// own; the tests open theirs to write, inspect and delete keys.
class RegistryKey
{
public:
    RegistryKey() = default;
    RegistryKey(RegistryKey &&other) noexcept
        : m_key(std::exchange(other.m_key, nullptr))
    { }
    RegistryKey &operator=(RegistryKey &&) = delete;
    ~RegistryKey()
    {
        if (m_key)
            ::RegCloseKey(m_key);
    }

    HKEY get() const { return m_key; }
    // Where an opening or creating call puts the key; only for a key not yet open.
    HKEY *out() { return &m_key; }

private:
    HKEY m_key = nullptr;
};

// The settings key as one registry key of `REG_SZ` values. A key may have been
// written through the single-byte calls, by a 32-bit build or another 32-bit
// tool on a machine with the Cyrillic code page; the registry keeps `REG_SZ`
// as UTF-16 whichever calls wrote it, so the wide calls read it exactly
// whatever the machine's code page, and this class speaks UTF-8 to the rest
// of the program.
class RegistrySettingsKey final : public SettingsKey
{
public:
    static constexpr std::wstring_view MachinePath = L"Software\\Talvex\\Morindal";

    // `root` is borrowed, never closed: a predefined key or one the caller
    // keeps open. `view` selects the registry view: a key written by a 32-bit
    // build or another 32-bit tool lives in the registry's 32-bit view on 64-bit
    // Windows, so every build reads and creates the key there.
    explicit RegistrySettingsKey(HKEY root = HKEY_LOCAL_MACHINE,
                                 std::wstring path = std::wstring(MachinePath),
                                 REGSAM view = KEY_WOW64_32KEY);

    Disposition createAndSeed(std::span<const SettingsEntry> seed) override;
    std::vector<std::optional<std::string>>
    read(std::span<const std::string_view> names) const override;
    std::string where() const override;

private:
    HKEY m_root;
    std::wstring m_path;
    REGSAM m_view;
};

// UTF-8 to UTF-16 and back; empty where the text is not valid in its encoding.
std::optional<std::wstring> wideFromUtf8(std::string_view text);
std::optional<std::string> utf8FromWide(std::wstring_view text);

} // namespace zorvel
