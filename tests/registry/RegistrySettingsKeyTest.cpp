// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/RegistrySettingsKey.h"

#include "core/ProgramTexts.h"

#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <sddl.h>
#include <utility>

using namespace zorvel;
using Disposition = SettingsKey::Disposition;

namespace {

std::wstring repeat(std::wstring_view piece, int times)
{
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string utf8Repeat(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Raw value data as the registry holds it.
std::string bytesOf(std::wstring_view text)
{
    return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
}
std::string sz(std::wstring_view text)
{
    return bytesOf(std::wstring(text) + L'\0');
}

// A test name from a table row's description.
template<class Row> std::string rowName(const testing::TestParamInfo<Row> &row)
{
    std::string name = row.param.what;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

struct RawValue {
    DWORD type = REG_NONE;
    std::string data;
    friend bool operator==(const RawValue &, const RawValue &) = default;
};

RegistryKey openKey(HKEY root, const std::wstring &path, REGSAM access)
{
    RegistryKey key;
    ::RegOpenKeyExW(root, path.c_str(), 0, access, key.out());
    return key;
}

RegistryKey createKey(HKEY root, const std::wstring &path, REGSAM access, DWORD options = 0)
{
    RegistryKey key;
    ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, options, access, nullptr, key.out(), nullptr);
    return key;
}

// A key of the test's own, by default below HKEY_CURRENT_USER, deleted with
// everything below it at the end, so no real settings are touched.
class ScratchKey
{
public:
    explicit ScratchKey(HKEY root = HKEY_CURRENT_USER)
        : m_root(root)
    {
        static int serial = 0;
        // Wine reuses process ids from run to run: the clock keeps two runs in
        // one prefix apart.
        m_path = std::wstring(Parent) + L"\\" + std::to_wstring(::GetCurrentProcessId()) + L"-"
            + std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(++serial);
        // Made here, so that a test's own first key below it never decides
        // what kind of key the parent is.
        createKey(m_root, std::wstring(Parent), KEY_ALL_ACCESS | View);
    }
    ~ScratchKey()
    {
        restrict(L"D:P(A;;KA;;;WD)"); // whatever a test denied, so it can go
        ::RegDeleteTreeW(openKey(m_root, std::wstring(Parent), KEY_ALL_ACCESS | View).get(),
                         m_path.substr(Parent.size() + 1).c_str());
        ::RegDeleteKeyExW(m_root, Parent.data(), View, 0); // only when empty
    }
    ScratchKey(const ScratchKey &) = delete;
    ScratchKey &operator=(const ScratchKey &) = delete;

    // The view the program uses.
    static constexpr REGSAM View = KEY_WOW64_32KEY;

    HKEY root() const { return m_root; }
    const std::wstring &path() const { return m_path; }
    RegistrySettingsKey settings() const { return RegistrySettingsKey(m_root, m_path); }

    bool exists() const { return open(KEY_READ).get() != nullptr; }
    RegistryKey open(REGSAM access) const { return openKey(m_root, m_path, access | View); }

    // Stores exactly `data`. The registry adds a zero to text whose length
    // leaves one out when a zero follows it in memory, so none follows here.
    void set(std::wstring_view name, DWORD type, const std::string &data) const
    {
        const std::string padded = data + "xx";
        ASSERT_EQ(::RegSetValueExW(createKey(m_root, m_path, KEY_ALL_ACCESS | View).get(),
                                   std::wstring(name).c_str(), 0, type,
                                   reinterpret_cast<const BYTE *>(padded.data()),
                                   DWORD(data.size())),
                  ERROR_SUCCESS);
        ASSERT_EQ(values()[std::wstring(name)], (RawValue {type, data}));
    }
    void setText(std::wstring_view name, std::wstring_view text) const
    {
        set(name, REG_SZ, sz(text));
    }
    void remove(std::wstring_view name) const
    {
        ASSERT_EQ(::RegDeleteValueW(open(KEY_SET_VALUE).get(), std::wstring(name).c_str()),
                  ERROR_SUCCESS);
    }
    void removeKey() const
    {
        ASSERT_EQ(::RegDeleteKeyExW(m_root, m_path.c_str(), View, 0), ERROR_SUCCESS);
    }

    // Replaces who may do what with the key, as an administrator does in the
    // key's permissions.
    void restrict(const wchar_t *sddl) const
    {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                    &descriptor, nullptr))
            return;
        // The owner may change the permissions whatever they say.
        if (const auto key = open(WRITE_DAC); key.get())
            ::RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor);
        ::LocalFree(descriptor);
    }

    // Every value with its type and exact bytes, by name.
    std::map<std::wstring, RawValue> values() const
    {
        std::map<std::wstring, RawValue> all;
        const auto key = open(KEY_READ);
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD nameLength = 256;
            BYTE data[8192];
            DWORD size = sizeof data;
            RawValue value;
            if (::RegEnumValueW(key.get(), i, name, &nameLength, nullptr, &value.type, data, &size)
                != ERROR_SUCCESS)
                break;
            value.data.assign(reinterpret_cast<const char *>(data), size);
            all[std::wstring(name, nameLength)] = value;
        }
        return all;
    }
    std::wstring keyClass() const
    {
        wchar_t text[64] = {};
        DWORD length = 64;
        ::RegQueryInfoKeyW(open(KEY_READ).get(), text, &length, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr);
        return std::wstring(text, length);
    }

private:
    static constexpr std::wstring_view Parent = L"Software\\ZorvelTests";

    HKEY m_root;
    std::wstring m_path;
};

std::map<std::wstring, RawValue> seededValues()
{
    std::map<std::wstring, RawValue> values;
    values[L"Title"] = {REG_SZ, sz(*wideFromUtf8(DefaultTitle))};
    for (int i = 0; i < 4; ++i)
        values[L"Name" + std::to_wstring(i + 1)]
            = {REG_SZ, sz(*wideFromUtf8(DefaultExpertNames[i]))};
    return values;
}

std::vector<std::string> defaultNames(std::initializer_list<int> which = {0, 1, 2, 3})
{
    std::vector<std::string> names;
    for (const int i : which)
        names.emplace_back(DefaultExpertNames[i]);
    return names;
}

// What an administrator (or nobody) did to the key between two starts, and what
// the second start then finds.
struct Lifecycle {
    const char *what;
    void (*between)(const ScratchKey &);
    Disposition second;
    std::optional<std::string> title;
    std::vector<std::string> names;
};

void PrintTo(const Lifecycle &row, std::ostream *out)
{
    *out << row.what;
}

class KeyLifecycle : public testing::TestWithParam<Lifecycle>
{
};

TEST_P(KeyLifecycle, OnlyTheStartThatCreatesTheKeySeedsIt)
{
    const ScratchKey scratch;
    auto key = scratch.settings();

    EXPECT_EQ(seedDefaults(key), Disposition::CreatedNew);
    EXPECT_EQ(scratch.values(), seededValues());
    EXPECT_EQ(scratch.keyClass(), L"REG_SZ");

    GetParam().between(scratch);
    const auto before = scratch.values();
    EXPECT_EQ(seedDefaults(key), GetParam().second);
    if (GetParam().second == Disposition::OpenedExisting)
        EXPECT_EQ(scratch.values(), before) << "an existing key is never written";
    else
        EXPECT_EQ(scratch.values(), seededValues());

    EXPECT_EQ(readTitle(key), GetParam().title);
    EXPECT_EQ(readExpertNames(key), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyLifecycle,
    testing::Values(
        Lifecycle {"untouched", [](const ScratchKey &) {}, Disposition::OpenedExisting,
                   std::string(DefaultTitle), defaultNames()},
        Lifecycle {"edited",
                   [](const ScratchKey &s) {
                       s.setText(L"Title", L"Бюро, отделение; 2-е");
                       s.setText(L"Name4", L"Орлов П.П.");
                   },
                   Disposition::OpenedExisting, "Бюро, отделение; 2-е",
                   [] {
                       auto names = defaultNames({0, 1, 2});
                       names.push_back("Орлов П.П.");
                       return names;
                   }()},
        Lifecycle {"Name2 deleted", [](const ScratchKey &s) { s.remove(L"Name2"); },
                   Disposition::OpenedExisting, std::string(DefaultTitle), defaultNames({0, 2, 3})},
        Lifecycle {"every value deleted",
                   [](const ScratchKey &s) {
                       for (const auto *name : {L"Title", L"Name1", L"Name2", L"Name3", L"Name4"})
                           s.remove(name);
                   },
                   Disposition::OpenedExisting,
                   std::nullopt,
                   {}},
        Lifecycle {"key deleted", [](const ScratchKey &s) { s.removeKey(); },
                   Disposition::CreatedNew, std::string(DefaultTitle), defaultNames()},
        Lifecycle {"Title empty", [](const ScratchKey &s) { s.setText(L"Title", L""); },
                   Disposition::OpenedExisting, std::nullopt, defaultNames()},
        Lifecycle {"Name3 a number",
                   [](const ScratchKey &s) {
                       const DWORD number = 7;
                       s.set(L"Name3", REG_DWORD,
                             std::string(reinterpret_cast<const char *>(&number), sizeof number));
                   },
                   Disposition::OpenedExisting, std::string(DefaultTitle), defaultNames({0, 1, 3})},
        Lifecycle {
            "Name1 too long", [](const ScratchKey &s) { s.setText(L"Name1", repeat(L"Ж", 260)); },
            Disposition::OpenedExisting, std::string(DefaultTitle), defaultNames({1, 2, 3})}),
    rowName<Lifecycle>);

// One value as it may stand in a key: its type and raw bytes, and what reads.
struct ValueCase {
    const char *what;
    DWORD type;
    std::string data;
    std::optional<std::string> text;
};

void PrintTo(const ValueCase &row, std::ostream *out)
{
    *out << row.what;
}

class StoredValue : public testing::TestWithParam<ValueCase>
{
};

TEST_P(StoredValue, ReadsAsText)
{
    const ScratchKey scratch;
    scratch.set(L"Name1", GetParam().type, GetParam().data);
    scratch.setText(L"Name2", L"сосед");
    const std::array<std::string_view, 2> names {"Name1", "Name2"};
    const auto values = scratch.settings().read(names);
    EXPECT_EQ(values[0], GetParam().text);
    // What one value holds never spills into the next read.
    EXPECT_EQ(values[1], "сосед");
}

const std::wstring Zh259 = repeat(L"Ж", 259);
const std::wstring Zh260 = repeat(L"Ж", 260);

INSTANTIATE_TEST_SUITE_P(
    Table, StoredValue,
    testing::Values(ValueCase {"259 characters", REG_SZ, sz(Zh259), utf8Repeat("Ж", 259)},
                    ValueCase {"260 characters", REG_SZ, sz(Zh260), std::nullopt},
                    ValueCase {"259 without zero", REG_SZ, bytesOf(Zh259), utf8Repeat("Ж", 259)},
                    // Exactly fills the buffer, so only the length rule keeps it out.
                    ValueCase {"260 without zero", REG_SZ, bytesOf(Zh260), std::nullopt},
                    ValueCase {"much too long", REG_SZ, sz(repeat(L"x", 2000)), std::nullopt},
                    ValueCase {"without zero", REG_SZ, bytesOf(L"Громов И.П."), "Громов И.П."},
                    ValueCase {"zero inside", REG_SZ, sz(std::wstring(L"Громов\0мусор", 12)),
                               "Громов"},
                    ValueCase {"odd last byte", REG_SZ, bytesOf(L"Ив") + 'x', "Ив"},
                    ValueCase {"empty", REG_SZ, sz(L""), ""},
                    ValueCase {"no bytes at all", REG_SZ, "", ""},
                    ValueCase {"outside the BMP", REG_SZ, sz(L"\U0001D11E"), "\xF0\x9D\x84\x9E"},
                    ValueCase {"lone surrogate", REG_SZ, sz(L"a\xD800z"), std::nullopt},
                    ValueCase {"expandable, left unexpanded", REG_EXPAND_SZ,
                               sz(L"%SystemRoot%\\Бюро"), "%SystemRoot%\\Бюро"},
                    ValueCase {"number", REG_DWORD, std::string("\x07\0\0\0", 4), std::nullopt},
                    ValueCase {"list of texts", REG_MULTI_SZ, bytesOf(std::wstring(L"a\0b\0\0", 5)),
                               std::nullopt},
                    ValueCase {"text bytes as binary", REG_BINARY, sz(L"Громов"), std::nullopt},
                    ValueCase {"text bytes without a type", REG_NONE, sz(L"Громов"), std::nullopt}),
    rowName<ValueCase>);

bool underWine()
{
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(RegistrySettingsKey, ReadsValuesWrittenThroughSingleByteCallsInCodePage1251)
{
    if (::GetACP() != 1251) {
        // Wine takes the ANSI code page from the Unix locale, which CTest sets.
        ASSERT_FALSE(underWine()) << "run with LC_ALL=ru_RU.UTF-8 for code page 1251";
        GTEST_SKIP() << "needs a Windows whose ANSI code page is 1251";
    }
    const ScratchKey scratch;
    // As a 32-bit tool writes them on a Cyrillic machine: the single-byte
    // calls, the length counting the zero.
    const std::string name = "\xA8\xEB\xEA\xE8\xED\x20\xA8\x2E\xC6\x2E\x20\xB9\x37";
    const std::string title
        = "\xCC\xE5\xE4\xE8\xEA\xEE\x20\x2D\x20\xEA\xF0\xE8\xEC\xE8\xED\xE0\xEB\xE8\xF1\xF2\xE8"
          "\xF7\xE5\xF1\xEA\xEE\xE5\x20\xEE\xF2\xE4\xE5\xEB\xE5\xED\xE8\xE5\x20\x2A\x20\xD2\xE0"
          "\xE2\xF0\xE8\xED\xF1\xEA\xEE\xE5\x20\xCE\xE1\xEB\x2E\x20\xC1\xFE\xF0\xEE\x20\xD1\xCC"
          "\xDD";
    HKEY key = nullptr;
    const std::string path(scratch.path().begin(), scratch.path().end()); // ASCII
    ASSERT_EQ(::RegCreateKeyExA(scratch.root(), path.c_str(), 0, const_cast<char *>("REG_SZ"),
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | ScratchKey::View, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    for (const auto &[value, text] : {std::pair {"Name1", name}, std::pair {"Title", title}})
        ::RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                         DWORD(text.size() + 1));
    ::RegCloseKey(key);

    const auto settings = scratch.settings();
    EXPECT_EQ(readExpertNames(settings), std::vector<std::string> {"Ёлкин Ё.Ж. №7"});
    EXPECT_EQ(readTitle(settings), std::string(DefaultTitle));
}

TEST(RegistrySettingsKey, ReadersNeverCreateTheKey)
{
    const ScratchKey scratch;
    const auto key = scratch.settings();
    EXPECT_TRUE(readExpertNames(key).empty());
    EXPECT_EQ(readTitle(key), std::nullopt);
    EXPECT_FALSE(scratch.exists());
}

// An administrator's key that others may only read, or not even that, as a key
// under HKEY_LOCAL_MACHINE stands for a user without administrator rights.
struct Permissions {
    const char *what;
    const wchar_t *sddl;
    std::vector<std::string> names;
};

void PrintTo(const Permissions &row, std::ostream *out)
{
    *out << row.what;
}

class RestrictedKey : public testing::TestWithParam<Permissions>
{
};

TEST_P(RestrictedKey, StartsWithoutFullAccessWriteNothing)
{
    const ScratchKey scratch;
    auto key = scratch.settings();
    ASSERT_EQ(seedDefaults(key), Disposition::CreatedNew);
    scratch.remove(L"Name2");
    const auto before = scratch.values();
    scratch.restrict(GetParam().sddl);

    EXPECT_EQ(seedDefaults(key), Disposition::Failed);
    EXPECT_EQ(readExpertNames(key), GetParam().names);

    scratch.restrict(L"D:P(A;;KA;;;WD)");
    EXPECT_EQ(scratch.values(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, RestrictedKey,
                         testing::Values(
                             // Reading needs no more than the right to read.
                             Permissions {"read only", L"D:P(A;;KR;;;WD)", defaultNames({0, 2, 3})},
                             Permissions {"no access", L"D:P", {}}),
                         rowName<Permissions>);

// Wine does not check a key's permissions when a key is created below it, so
// a user without the right to create the key cannot be played there. These are
// the registry's own refusals to create it, which take the same way through
// start-up: nothing is created, nothing is read, and a later start that can
// create the key seeds it.
TEST(RegistrySettingsKey, KeyThatCannotBeCreatedIsSeededByALaterStartThatCan)
{
    const ScratchKey scratch;
    // A volatile key takes no lasting key below it.
    ASSERT_TRUE(createKey(scratch.root(), scratch.path(), KEY_ALL_ACCESS | ScratchKey::View,
                          REG_OPTION_VOLATILE)
                    .get());
    RegistrySettingsKey key(scratch.root(), scratch.path() + L"\\Morindal");
    EXPECT_EQ(seedDefaults(key), Disposition::Failed);
    EXPECT_TRUE(readExpertNames(key).empty());
    EXPECT_EQ(readTitle(key), std::nullopt);
    EXPECT_FALSE(
        openKey(scratch.root(), scratch.path() + L"\\Morindal", KEY_READ | ScratchKey::View).get());

    scratch.removeKey();
    EXPECT_EQ(seedDefaults(key), Disposition::CreatedNew);
    EXPECT_EQ(readExpertNames(key), defaultNames());

    // A root that is no key at all.
    RegistrySettingsKey nowhere(nullptr, scratch.path());
    EXPECT_EQ(seedDefaults(nowhere), Disposition::Failed);
    EXPECT_TRUE(readExpertNames(nowhere).empty());
}

// The key is the one of the registry's 32-bit view. The 32-bit program is in
// that view by itself: a key another 32-bit program writes without any flag
// is the one it reads, and the other way round. A 64-bit build reaches it
// under Wow6432Node, where the 64-bit view shows it. (That a 32-bit
// program's key is not in the 64-bit view proper is checked from a 64-bit
// process, Wine's own reg.exe, by tests/wine/over-x64.sh: Wine's 32-bit
// processes do not reach the 64-bit view.)
TEST(RegistrySettingsKey, UsesTheKeyOfThe32BitView)
{
    const ScratchKey scratch(HKEY_LOCAL_MACHINE);
    const std::wstring software = L"Software";
    const std::wstring redirected
        = software + L"\\Wow6432Node" + scratch.path().substr(software.size());
    constexpr bool program32 = sizeof(void *) == 4;
    // Where another program of the view writes the key and finds it: a 32-bit
    // one at the key's own path, with no flag; a 64-bit one under Wow6432Node.
    const std::wstring path = program32 ? scratch.path() : redirected;
    const REGSAM view = program32 ? 0 : KEY_WOW64_64KEY;
    const auto existsForOther = [&](const std::wstring &at) {
        return openKey(HKEY_LOCAL_MACHINE, at, KEY_READ | view).get() != nullptr;
    };

    ASSERT_EQ(::RegSetValueExW(createKey(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS | view).get(),
                               L"Name1", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"Зуев К.К."),
                               DWORD(sizeof L"Зуев К.К.")),
              ERROR_SUCCESS)
        << "needs the right to write under HKEY_LOCAL_MACHINE";
    auto key = scratch.settings();
    EXPECT_EQ(seedDefaults(key), Disposition::OpenedExisting);
    EXPECT_EQ(readExpertNames(key), std::vector<std::string> {"Зуев К.К."});

    scratch.removeKey();
    EXPECT_FALSE(existsForOther(path));
    EXPECT_EQ(seedDefaults(key), Disposition::CreatedNew);
    EXPECT_TRUE(existsForOther(path));
    if constexpr (!program32) {
        EXPECT_FALSE(existsForOther(scratch.path()));
    }
}

// What `zorvel --help` tells the user about where the settings are.
TEST(RegistrySettingsKey, SaysWhereItLives)
{
    EXPECT_EQ(machineSettingsKey()->where(),
              "раздел реестра HKEY_LOCAL_MACHINE\\Software\\Talvex\\Morindal");
    EXPECT_EQ(machineSettingsKey()->manual(), std::nullopt);
}

} // namespace
