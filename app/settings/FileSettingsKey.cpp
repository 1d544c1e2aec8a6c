// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/FileSettingsKey.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvel {

namespace {

// Longest name of interest, plus room to tell a longer one apart.
constexpr std::size_t MaxNameBytes = 64;
// A value of MaxValueLength characters takes at most four bytes each in UTF-8.
constexpr std::size_t MaxValueBytes = MaxValueLength * 4;

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Number of characters of well-formed UTF-8, or nothing when the bytes are not UTF-8.
std::optional<std::size_t> utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        char32_t code;
        if (lead < 0x80) {
            extra = 0;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07u;
        } else {
            return std::nullopt;
        }
        if (text.size() - i < extra + 1)
            return std::nullopt;
        for (std::size_t j = 1; j <= extra; ++j) {
            const auto next = static_cast<unsigned char>(text[i + j]);
            if ((next & 0xC0u) != 0x80u)
                return std::nullopt;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF))
            || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        i += extra + 1;
    }
    return count;
}

// Reads a file in bounded pieces; an oversized line costs no memory.
class LineReader
{
public:
    explicit LineReader(int fd)
        : m_fd(fd)
    { }

    // The next byte, or -1 at the end or on a read error.
    int get()
    {
        if (m_pos == m_end) {
            ssize_t n;
            do {
                n = ::read(m_fd, m_buffer, sizeof m_buffer);
            } while (n < 0 && errno == EINTR);
            if (n <= 0)
                return -1;
            m_pos = 0;
            m_end = std::size_t(n);
        }
        return static_cast<unsigned char>(m_buffer[m_pos++]);
    }

private:
    int m_fd;
    char m_buffer[8192];
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

// One `Name=Value` line: the name (cut at MaxNameBytes + 1) and the value (cut
// at MaxValueBytes + 1, so that an overlong one is still seen as overlong).
struct Line {
    std::string name;
    std::string value;
    bool hasEquals = false;
};

bool readLine(LineReader &reader, Line &line)
{
    line.name.clear();
    line.value.clear();
    line.hasEquals = false;
    int c = reader.get();
    if (c < 0)
        return false;
    for (; c >= 0 && c != '\n'; c = reader.get()) {
        std::string &part = line.hasEquals ? line.value : line.name;
        const std::size_t limit = line.hasEquals ? MaxValueBytes + 2 : MaxNameBytes + 1;
        if (!line.hasEquals && c == '=')
            line.hasEquals = true;
        else if (part.size() < limit)
            part += char(c);
    }
    if (!line.value.empty() && line.value.back() == '\r')
        line.value.pop_back();
    return true;
}

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool makeDirectories(const std::filesystem::path &dir)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return std::filesystem::is_directory(dir, error);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

} // namespace

FileSettingsKey::FileSettingsKey(std::filesystem::path root)
    : m_path(std::move(root) / RelativePath)
{ }

SettingsKey::Disposition FileSettingsKey::createAndSeed(std::span<const SettingsEntry> seed)
{
    const auto dir = m_path.parent_path();
    if (!makeDirectories(dir)) {
        // Without the right to create the folder the file may still be there.
        return ::access(m_path.c_str(), F_OK) == 0 ? Disposition::OpenedExisting
                                                   : Disposition::Failed;
    }

    // The seeded file is written aside and linked into place in one step: of two
    // starts at once only one link succeeds, and no reader ever sees half a file.
    std::string temp = (dir / ".Morindal.conf.XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return ::access(m_path.c_str(), F_OK) == 0 ? Disposition::OpenedExisting
                                                   : Disposition::Failed;
    std::string contents;
    for (const auto &entry : seed) {
        contents += entry.name;
        contents += '=';
        contents += entry.value;
        contents += '\n';
    }
    // Machine-wide settings are readable by every user of the machine.
    bool written = ::fchmod(fd, 0644) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;

    Disposition result;
    if (written && ::link(temp.c_str(), m_path.c_str()) == 0)
        result = Disposition::CreatedNew;
    else if (errno == EEXIST || ::access(m_path.c_str(), F_OK) == 0)
        result = Disposition::OpenedExisting;
    else
        result = Disposition::Failed;
    ::unlink(temp.c_str());
    return result;
}

std::vector<std::optional<std::string>>
FileSettingsKey::read(std::span<const std::string_view> names) const
{
    std::vector<std::optional<std::string>> values(names.size());
    std::vector<bool> seen(names.size(), false);

    int fd;
    do {
        fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return values;
    struct stat info {
    };
    // Only a regular file is a settings file: not a folder, a pipe or a device.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return values;
    }

    LineReader reader(fd);
    Line line;
    std::size_t remaining = names.size();
    for (bool first = true; remaining > 0 && readLine(reader, line); first = false) {
        if (first && std::string_view(line.name).starts_with(Utf8Bom))
            line.name.erase(0, Utf8Bom.size());
        if (!line.hasEquals)
            continue;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (seen[i] || !equalsIgnoringAsciiCase(line.name, names[i]))
                continue;
            // The first line with a name is the value, even if it cannot be read.
            seen[i] = true;
            --remaining;
            const auto length = utf8Length(line.value);
            if (line.value.size() <= MaxValueBytes && length && *length <= MaxValueLength)
                values[i] = line.value;
        }
    }
    ::close(fd);
    return values;
}

std::unique_ptr<SettingsKey> machineSettingsKey()
{
    return std::make_unique<FileSettingsKey>();
}

} // namespace zorvel
