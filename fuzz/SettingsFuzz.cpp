// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file is the one file the program reads that anyone with the
// right to edit /etc may have written: whatever its bytes, reading it must not
// crash, and what comes back must be what the file's rules say.
//
// Each input becomes the settings file under a folder of this process's own.
// The reader's answer is compared with a plain second reading of the same
// bytes, written here independently: only the first MaxFileBytes bytes, and of
// those only lines that end within them (or with the file); lines split on LF,
// CR or CR LF, the first line's byte order mark dropped, the name before the
// first '=', the value after it up to its first NUL byte, names matched without regard to ASCII
// case, the first line with a name winning, and a value counting only when it is UTF-8 (checked
// with Qt's decoder, not ours) of at most MaxValueLength characters.
#include "qtcompat/QtCompat.h"
#include "settings/FileSettingsKey.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path g_root;

void removeRoot()
{
    std::error_code error;
    fs::remove_all(g_root, error);
}

// Qt's decoder, told to keep a leading U+FEFF as the character it is and to
// take the bytes as a whole; it flags anything that is not well-formed UTF-8,
// a sequence cut short at the end included.
std::optional<QString> decoded(std::string_view bytes)
{
    return zorvel::decodedUtf8(zorvel::ByteView(bytes.data(), qsizetype(bytes.size())));
}

bool isUtf8(std::string_view bytes)
{
    return decoded(bytes).has_value();
}

std::size_t codePoints(std::string_view utf8)
{
    return std::size_t(decoded(utf8).value_or(QString()).toUcs4().size());
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::optional<std::string> expectedValue(std::string_view file, std::string_view name)
{
    constexpr std::size_t Bound = zorvel::FileSettingsKey::MaxFileBytes;
    if (file.size() > Bound) {
        file = file.substr(0, Bound);
        const std::size_t lastEnd = file.find_last_of("\r\n");
        file = lastEnd == std::string_view::npos ? std::string_view() : file.substr(0, lastEnd + 1);
    }
    bool first = true;
    while (!file.empty() || first) {
        const std::size_t end = file.find_first_of("\r\n");
        std::string_view line = file.substr(0, end);
        if (end == std::string_view::npos)
            file = {};
        else if (file.substr(end, 2) == "\r\n")
            file = file.substr(end + 2);
        else
            file = file.substr(end + 1);
        if (first && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        first = false;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || !sameName(line.substr(0, equals), name))
            continue;
        std::string_view value = line.substr(equals + 1);
        value = value.substr(0, value.find('\0'));
        if (!isUtf8(value) || codePoints(value) > zorvel::MaxValueLength)
            return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

[[noreturn]] void Fail(const char *what, std::string_view name)
{
    std::fprintf(stderr, "settings reader: %s (value %.*s)\n", what, int(name.size()), name.data());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::string pattern = (fs::temp_directory_path() / "zorvel-fuzz-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    g_root = pattern;
    fs::create_directories((g_root / zorvel::FileSettingsKey::RelativePath).parent_path());
    std::atexit(removeRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const zorvel::FileSettingsKey key(g_root);
    {
        std::ofstream out(key.filePath(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    std::array<std::string_view, 5> names {zorvel::TitleValue};
    std::copy(zorvel::ExpertNameValues.begin(), zorvel::ExpertNameValues.end(), names.begin() + 1);
    const auto values = key.read(names);
    if (values.size() != names.size())
        Fail("one answer per name expected", {});

    for (std::size_t i = 0; i < names.size(); ++i) {
        if (values[i]) {
            if (!isUtf8(*values[i]))
                Fail("a value read is not UTF-8", names[i]);
            if (codePoints(*values[i]) > zorvel::MaxValueLength)
                Fail("a value read is too long", names[i]);
        }
        if (values[i] != expectedValue(bytes, names[i]))
            Fail("the value read is not the file's", names[i]);
    }

    // The helpers the windows use agree with the raw reading.
    const auto title = zorvel::readTitle(key);
    if (title != (values[0] && !values[0]->empty() ? values[0] : std::nullopt))
        Fail("the heading helper disagrees", zorvel::TitleValue);
    std::vector<std::string> experts;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i])
            experts.push_back(*values[i]);
    if (zorvel::readExpertNames(key) != experts)
        Fail("the expert list disagrees", {});
    return 0;
}
