// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/FileSettingsKey.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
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

// Reads the first MaxFileBytes bytes of a file in small pieces, so that an
// oversized line costs no memory and a huge or endless file no time.
class LineReader
{
public:
    static constexpr int End = -1;
    // The bound was reached and the file goes on.
    static constexpr int Cut = -2;

    explicit LineReader(int fd)
        : m_fd(fd)
    { }

    // The next byte, End at the end or on a read error, or Cut.
    int get()
    {
        if (m_pos == m_end) {
            if (m_cut)
                return Cut;
            const std::size_t left = FileSettingsKey::MaxFileBytes - m_total;
            // At the bound, one byte more tells a file that ends there from
            // one that goes on.
            const ssize_t n = readSome(left == 0 ? 1 : std::min(left, sizeof m_buffer));
            if (n <= 0)
                return End;
            if (left == 0) {
                m_cut = true;
                return Cut;
            }
            m_pos = 0;
            m_end = std::size_t(n);
            m_total += m_end;
        }
        return static_cast<unsigned char>(m_buffer[m_pos++]);
    }

    bool cut() const { return m_cut; }

private:
    ssize_t readSome(std::size_t size)
    {
        ssize_t n;
        do {
            n = ::read(m_fd, m_buffer, size);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    int m_fd;
    char m_buffer[8192];
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::size_t m_total = 0;
    bool m_cut = false;
};

// One `Name=Value` line: the name (cut at MaxNameBytes + 1) and the value (cut
// at MaxValueBytes + 1, so that an overlong one is still seen as overlong).
struct Line {
    std::string name;
    std::string value;
    bool hasEquals = false;
};

// The next line, ended by LF, CR or CR LF, or by the end of the file. False
// at the end, and for a line the bound cuts short: its end is not known.
bool readLine(LineReader &reader, Line &line, bool &afterCr)
{
    line.name.clear();
    line.value.clear();
    line.hasEquals = false;
    int c = reader.get();
    // The LF of a CR LF belongs to the line before.
    if (afterCr && c == '\n')
        c = reader.get();
    afterCr = false;
    if (c < 0)
        return false;
    for (; c >= 0 && c != '\n' && c != '\r'; c = reader.get()) {
        std::string &part = line.hasEquals ? line.value : line.name;
        const std::size_t limit = line.hasEquals ? MaxValueBytes + 1 : MaxNameBytes + 1;
        if (!line.hasEquals && c == '=')
            line.hasEquals = true;
        else if (part.size() < limit)
            part += char(c);
    }
    afterCr = c == '\r';
    return c != LineReader::Cut;
}

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Makes the folder and any folder above it that is missing, giving each one
// made FolderMode whatever the umask; a folder that was already there keeps
// its mode. 0, or the system's error.
int makeDirectories(const std::filesystem::path &dir)
{
    std::filesystem::path current;
    for (const auto &part : dir) {
        current /= part;
        if (::mkdir(current.c_str(), FileSettingsKey::FolderMode) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        // Through the folder just made, never through a link put in its place.
        const int fd = ::open(current.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno;
        const int changed = ::fchmod(fd, FileSettingsKey::FolderMode) == 0 ? 0 : errno;
        ::close(fd);
        if (changed != 0)
            return changed;
    }
    struct stat info {
    };
    if (::stat(dir.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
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

// Anything at all at the path, a dangling link included.
bool somethingAt(const std::filesystem::path &path)
{
    struct stat info {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// The system's words for an error, in English whatever the locale: the line
// goes to an administrator's log as much as to a terminal.
std::string errorText(int error)
{
#if defined(__GLIBC__)
    if (const char *text = ::strerrordesc_np(error))
        return text;
    return "error " + std::to_string(error);
#else
    return std::strerror(error);
#endif
}

} // namespace

FileSettingsKey::FileSettingsKey(std::filesystem::path root)
    : m_path(std::move(root) / RelativePath)
{ }

SettingsKey::Disposition FileSettingsKey::createAndSeed(std::span<const SettingsEntry> seed)
{
    m_createError = 0;
    // Whatever stands at the path, a file, a folder or a link, is the key of
    // an earlier start: nothing is written, not even a temporary file.
    if (somethingAt(m_path))
        return Disposition::OpenedExisting;

    const auto dir = m_path.parent_path();
    if (const int error = makeDirectories(dir); error != 0)
        return failed(error);

    // The seeded file is written aside and linked into place in one step: of two
    // starts at once only one link succeeds, and no reader ever sees half a file.
    std::string temp = (dir / ".Morindal.conf.XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return failed(errno);
    std::string contents;
    for (const auto &entry : seed) {
        contents += entry.name;
        contents += '=';
        contents += entry.value;
        contents += '\n';
    }
    int error = 0;
    if (::fchmod(fd, FileMode) != 0 || !writeAll(fd, contents) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;

    Disposition result = Disposition::CreatedNew;
    if (error == 0 && ::link(temp.c_str(), m_path.c_str()) != 0)
        error = errno;
    ::unlink(temp.c_str());
    if (error != 0)
        result = failed(error);
    return result;
}

SettingsKey::Disposition FileSettingsKey::failed(int error)
{
    // Another start may have made the file meanwhile.
    if (error == EEXIST || somethingAt(m_path))
        return Disposition::OpenedExisting;
    m_createError = error;
    return Disposition::Failed;
}

FileSettingsKey::Reading FileSettingsKey::readValues(std::span<const std::string_view> names) const
{
    Reading reading;
    reading.values.resize(names.size());
    std::vector<bool> seen(names.size(), false);

    // Without blocking: opening a pipe waits for a writer otherwise, and
    // reading some devices and kernel files waits for ever.
    int fd;
    do {
        fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        reading.openError = errno;
        return reading;
    }
    struct stat info {
    };
    // Only a regular file is a settings file: not a folder, a pipe or a device.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reading.notRegular = true;
        return reading;
    }

    LineReader reader(fd);
    Line line;
    bool afterCr = false;
    std::size_t remaining = names.size();
    for (bool first = true; remaining > 0 && readLine(reader, line, afterCr); first = false) {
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
            // A value ends at its first NUL byte, as a registry string ends
            // at its first zero: what follows is no text anyone typed.
            const std::string_view value
                = std::string_view(line.value).substr(0, line.value.find('\0'));
            const auto length = utf8Length(value);
            if (value.size() <= MaxValueBytes && length && *length <= MaxValueLength)
                reading.values[i] = std::string(value);
        }
    }
    reading.cut = reader.cut();
    ::close(fd);
    return reading;
}

std::vector<std::optional<std::string>>
FileSettingsKey::read(std::span<const std::string_view> names) const
{
    return readValues(names).values;
}

std::optional<std::string> FileSettingsKey::problem(Disposition seeded) const
{
    const std::string where = m_path.string() + ": ";
    if (seeded == Disposition::Failed && m_createError != 0)
        return where + errorText(m_createError);

    const std::array<std::string_view, 5> names {TitleValue, ExpertNameValues[0],
                                                 ExpertNameValues[1], ExpertNameValues[2],
                                                 ExpertNameValues[3]};
    const Reading reading = readValues(names);
    if (reading.openError != 0)
        return where + errorText(reading.openError);
    if (reading.notRegular)
        return where + "not a regular file";
    if (std::any_of(reading.values.begin(), reading.values.end(),
                    [](const auto &value) { return value.has_value(); }))
        return std::nullopt;
    return where + "no readable Title or Name1..Name4 line"
        + (reading.cut ? " in its first 1 MiB" : "");
}

std::unique_ptr<SettingsKey> machineSettingsKey()
{
    return std::make_unique<FileSettingsKey>();
}

} // namespace zorvel
