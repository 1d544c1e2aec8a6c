// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/SafeFile.h"

#include "qtcompat/QtCompat.h"

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QSaveFile>
#include <array>
#include <cerrno>

namespace zorvel {

namespace {

using namespace Qt::StringLiterals;

struct Reason {
    int error;
    const char16_t *text;
};

// The failures of saving and opening a page that the user can do something
// about. The system gives its reasons in the language of the locale, which
// need not be Russian, or in English where the locale is missing.
constexpr std::array Reasons {
    Reason {ENOSPC, u"Нет свободного места на устройстве"},
#ifdef EDQUOT
    Reason {EDQUOT, u"Превышена дисковая квота"},
#endif
    Reason {EACCES, u"Отказано в доступе"},
    Reason {EPERM, u"Операция не позволена"},
    Reason {EROFS, u"Файловая система доступна только для чтения"},
    Reason {ENOENT, u"Нет такого файла или каталога"},
    Reason {ENOTDIR, u"Это не каталог"},
    Reason {EISDIR, u"Это каталог"},
    Reason {EIO, u"Ошибка ввода/вывода"},
    Reason {EFBIG, u"Файл слишком велик"},
    Reason {ENAMETOOLONG, u"Слишком длинное имя файла"},
    Reason {EMFILE, u"Слишком много открытых файлов"},
    Reason {ENFILE, u"Слишком много открытых файлов в системе"},
    Reason {EAGAIN, u"Ресурс временно недоступен"},
    Reason {EBUSY, u"Устройство или ресурс занято"},
#ifdef ELOOP
    Reason {ELOOP, u"Слишком много уровней символьных ссылок"},
#endif
    Reason {EEXIST, u"Файл существует"},
};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString systemReason(int error)
{
    for (const Reason &reason : Reasons) {
        if (reason.error == error)
            return QString::fromUtf16(reason.text);
    }
    return qt_error_string(error);
}

QString systemReason(const QFileDevice &file)
{
    // Qt keeps the system's text, not its number: find the number again.
    const QString text = file.errorString();
    for (const Reason &reason : Reasons) {
        if (qt_error_string(reason.error) == text)
            return QString::fromUtf16(reason.text);
    }
    return text;
}

namespace {

// The reason for a failure on `file` that may have come with a text of Qt's
// own ("Existing file … is not writable") or none: then the system's last
// error, `error`, says it better.
QString reasonOf(const QFileDevice &file, int error)
{
    const QString reason = systemReason(file);
    if (reason != file.errorString() || error == 0)
        return reason;
    for (const Reason &known : Reasons) {
        if (known.error == error)
            return QString::fromUtf16(known.text);
    }
    return reason;
}

} // namespace

QString writeFileAtomically(const QString &path, const std::function<QString(QIODevice &)> &write)
{
    // Made whole in memory first (a page is small): then every failure of the
    // file is one of writing bytes, and says why.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (const QString error = write(buffer); !error.isEmpty())
        return error;
    const QByteArray &bytes = buffer.data();

    QSaveFile file(path);
    errno = 0;
    // Unbuffered: a failed write fails here, with its reason, and not later
    // in a flush that forgets it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return u"Не удалось создать файл «%1»: %2"_s.arg(nativePath(path), reasonOf(file, errno));
    qint64 done = 0;
    while (done < bytes.size()) {
        // A write cut short by a full disk is tried again for the rest, which
        // then fails with the system's reason.
        errno = 0;
        const qint64 wrote = file.write(bytes.constData() + done, bytes.size() - done);
        if (wrote <= 0) {
            const QString reason = reasonOf(file, errno);
            file.cancelWriting();
            return u"Не удалось записать файл «%1»: %2"_s.arg(nativePath(path), reason);
        }
        done += wrote;
    }
    errno = 0;
    if (file.commit())
        return {};
    // Closing or renaming the temporary file failed. A rename keeps its
    // reason; a failed close leaves only the system's last word.
    const int error = errno;
    const QString reason = file.error() != QFileDevice::RenameError && error != 0
        ? systemReason(error)
        : reasonOf(file, error);
    return u"Не удалось сохранить файл «%1»: %2"_s.arg(nativePath(path), reason);
}

} // namespace zorvel
