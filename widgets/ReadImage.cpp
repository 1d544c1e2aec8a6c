// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ReadImage.h"

#include <QFileInfo>
#include <QImageReader>

namespace zorvel {

QPixmap readWithoutProbing(const QString &path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace zorvel
