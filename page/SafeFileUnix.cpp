// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file the user named, on a system with POSIX files.
#include "page/SafeFile.h"
#include "qtcompat/QtCompat.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace zorvel {

namespace {

// The kernel's own files call themselves regular, and may never end
// (/proc/self/pagemap), refuse ordinary reads, or hold or consume what they
// give (/proc/kmsg): no page the user saved lives there.
bool onKernelFileSystem(int fd)
{
#if defined(__linux__)
    struct statfs info {
    };
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (info.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
#else
    (void)fd;
    return false;
#endif
}

} // namespace

using namespace Qt::StringLiterals;

QString readRegularFile(const QString &path, qsizetype maxBytes, QByteArray &bytes, bool &tooLarge)
{
    tooLarge = false;
    const QString shown = QDir::toNativeSeparators(path);
    // Never waits: opening a pipe with no writer or a device returns at once,
    // and what it is is asked of the file opened, not of the name, which may
    // meanwhile point elsewhere.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return u"Не удалось открыть файл «%1»: %2"_s.arg(shown, systemReason(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};

    struct stat info {
    };
    if (::fstat(fd, &info) != 0)
        return u"Не удалось открыть файл «%1»: %2"_s.arg(shown, systemReason(errno));
    if (!S_ISREG(info.st_mode) || onKernelFileSystem(fd))
        return u"«%1» не является файлом."_s.arg(shown);
    if (info.st_size > maxBytes) {
        tooLarge = true;
        return {};
    }

    // Some files of the system call themselves regular and never end or hold
    // their reader: one byte past the limit is enough to tell, and a read that
    // would wait fails instead.
    QByteArray read(QtSize(maxBytes + 1), Qt::Uninitialized);
    qsizetype total = 0;
    while (total < read.size()) {
        const ssize_t got = ::read(fd, read.data() + total, size_t(read.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return u"Не удалось прочитать файл «%1»: %2"_s.arg(shown, systemReason(errno));
        if (got == 0)
            break;
        total += got;
    }
    if (total > maxBytes) {
        tooLarge = true;
        return {};
    }
    read.truncate(QtSize(total));
    bytes = std::move(read);
    return {};
}

} // namespace zorvel
