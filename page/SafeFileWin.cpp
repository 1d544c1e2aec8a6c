// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file the user named, where files are Qt's alone (Windows).
#include "page/SafeFile.h"
#include "qtcompat/QtCompat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace zorvel {

using namespace Qt::StringLiterals;

QString readRegularFile(const QString &path, qsizetype maxBytes, QByteArray &bytes, bool &tooLarge)
{
    tooLarge = false;
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return u"Не удалось открыть файл «%1»: %2"_s.arg(shown, systemReason(ENOENT));
    // A pipe or a device could block the window or never end.
    if (!info.isFile())
        return u"«%1» не является файлом."_s.arg(shown);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"Не удалось открыть файл «%1»: %2"_s.arg(shown, systemReason(file));
    if (file.size() > maxBytes) {
        tooLarge = true;
        return {};
    }
    // One byte past the limit is enough to tell a file that is too large.
    QByteArray read = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return u"Не удалось прочитать файл «%1»: %2"_s.arg(shown, systemReason(file));
    if (read.size() > maxBytes) {
        tooLarge = true;
        return {};
    }
    bytes = std::move(read);
    return {};
}

} // namespace zorvel
