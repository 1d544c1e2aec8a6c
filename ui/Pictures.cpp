// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Pictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <QString>

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE may not stand inside a namespace. Calling it also makes the
// linker keep the pictures, which live in a static library.
static void initPictureResources()
{
    Q_INIT_RESOURCE(zorvel);
}

namespace zorvel {

namespace {

QString pathOf(Picture picture)
{
    switch (picture) {
    case Picture::Header:
        return u":/zorvel/header.bmp"_s;
    case Picture::Panel:
        return u":/zorvel/panel.bmp"_s;
    case Picture::Strip:
        return u":/zorvel/strip.bmp"_s;
    case Picture::PrintGlyph:
        return u":/zorvel/print.png"_s;
    }
    return {};
}

QString iconPath(int size)
{
    return u":/zorvel/zorvel-%1.png"_s.arg(size);
}

} // namespace

QPixmap readWithoutProbing(const QString &path)
{
    // A reader left to find the format asks every image-format plug-in
    // whether it reads the file, which loads them all (jpeg, gif, ico) though
    // Qt reads BMP and PNG itself; told the format, it asks none.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap loadPicture(Picture picture)
{
    initPictureResources();
    return readWithoutProbing(pathOf(picture));
}

QIcon programIcon()
{
    initPictureResources();
    // From pixmaps: QIcon::addFile finds the file's format by asking every
    // image-format plug-in.
    QIcon icon;
    icon.addPixmap(programIconPixmap(32));
    icon.addPixmap(programIconPixmap(16));
    return icon;
}

QPixmap programIconPixmap(int size)
{
    initPictureResources();
    return readWithoutProbing(iconPath(size));
}

} // namespace zorvel
