// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/RegistrySettingsKey.h"

#include <algorithm>
#include <array>
#include <climits>

namespace zorvel {

namespace {

// A value name as the wide calls take it; none for a name that is not valid
// UTF-8 or holds a zero, which would name another value.
std::optional<std::wstring> valueName(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return wideFromUtf8(name);
}

// The text of one value, within the reading rule every reader of the key
// follows: a buffer of MaxValueLength characters and the terminating zero.
std::optional<std::string> queryText(HKEY key, const std::wstring &name)
{
    std::array<wchar_t, MaxValueLength + 1> buffer;
    DWORD type = REG_NONE;
    // The size is in and out: set afresh for every value.
    DWORD size = DWORD(sizeof buffer);
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE *>(buffer.data()), &size)
        != ERROR_SUCCESS)
        return std::nullopt; // absent, or more than the buffer holds
    // An unexpanded REG_EXPAND_SZ is still the text someone typed; a number or
    // raw bytes are no heading and no name.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return std::nullopt;
    // The registry does not make a REG_SZ end with a zero, so only the bytes
    // returned count, up to the first zero; an odd last byte is half a
    // character and is dropped.
    std::wstring_view text(buffer.data(),
                           std::min<std::size_t>(size / sizeof(wchar_t), buffer.size()));
    text = text.substr(0, text.find(L'\0'));
    // 260 characters stored without their zero fit the buffer but not the rule.
    if (text.size() > MaxValueLength)
        return std::nullopt;
    return utf8FromWide(text);
}

} // namespace

std::optional<std::wstring> wideFromUtf8(std::string_view text)
{
    if (text.empty())
        return std::wstring();
    if (text.size() > std::size_t(INT_MAX))
        return std::nullopt;
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                             int(text.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(std::size_t(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()),
                              wide.data(), length)
        != length)
        return std::nullopt;
    return wide;
}

std::optional<std::string> utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return std::string();
    if (text.size() > std::size_t(INT_MAX))
        return std::nullopt;
    // WC_ERR_INVALID_CHARS: a lone surrogate fails instead of turning into U+FFFD.
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                             int(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::nullopt;
    std::string utf8(std::size_t(length), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), int(text.size()),
                              utf8.data(), length, nullptr, nullptr)
        != length)
        return std::nullopt;
    return utf8;
}

RegistrySettingsKey::RegistrySettingsKey(HKEY root, std::wstring path, REGSAM view)
    : m_root(root)
    , m_path(std::move(path))
    , m_view(view)
{ }

SettingsKey::Disposition RegistrySettingsKey::createAndSeed(std::span<const SettingsEntry> seed)
{
    // The class text every build gives the key it creates.
    wchar_t keyClass[] = L"REG_SZ";
    RegistryKey key;
    DWORD disposition = 0;
    if (::RegCreateKeyExW(m_root, m_path.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS | m_view, nullptr, key.out(), &disposition)
        != ERROR_SUCCESS)
        return Disposition::Failed;
    // Only the start that created the key seeds it: values an administrator
    // changed or deleted since stay as they are.
    if (disposition != REG_CREATED_NEW_KEY)
        return Disposition::OpenedExisting;
    for (const SettingsEntry &entry : seed) {
        const auto name = valueName(entry.name);
        const auto value = wideFromUtf8(entry.value);
        if (!name || !value || value->size() >= MAXDWORD / sizeof(wchar_t))
            continue;
        // With its terminating zero, as every reader expects. A value that
        // cannot be written is left out; the rest are still written.
        ::RegSetValueExW(key.get(), name->c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE *>(value->c_str()),
                         DWORD((value->size() + 1) * sizeof(wchar_t)));
    }
    return Disposition::CreatedNew;
}

std::vector<std::optional<std::string>>
RegistrySettingsKey::read(std::span<const std::string_view> names) const
{
    std::vector<std::optional<std::string>> values(names.size());
    RegistryKey key;
    if (::RegOpenKeyExW(m_root, m_path.c_str(), 0, KEY_READ | m_view, key.out()) != ERROR_SUCCESS)
        return values;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (const auto name = valueName(names[i]))
            values[i] = queryText(key.get(), *name);
    return values;
}

std::string RegistrySettingsKey::where() const
{
    // The roots a settings key can sit under; another root is the caller's
    // own open key, which has no name of its own.
    const char *root = m_root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE\\"
        : m_root == HKEY_CURRENT_USER               ? "HKEY_CURRENT_USER\\"
                                                    : "";
    return std::string("раздел реестра ") + root + utf8FromWide(m_path).value_or(std::string());
}

std::unique_ptr<SettingsKey> machineSettingsKey()
{
    return std::make_unique<RegistrySettingsKey>();
}

} // namespace zorvel
