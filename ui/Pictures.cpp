// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Pictures.h"

#include "ui/PicturePixels.h"

#include <QFileInfo>
#include <QImage>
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

const PicturePixels *pixelsOf(Picture picture)
{
    switch (picture) {
    case Picture::Header:
        return &headerPicture;
    case Picture::Panel:
        return &panelPicture;
    case Picture::Strip:
        return &stripPicture;
    case Picture::PrintGlyph:
        return nullptr;
    }
    return nullptr;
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
    if (const PicturePixels *picturePixels = pixelsOf(picture)) {
        // The pixmap shares the compiled-in pixels, which live as long as the
        // program: nothing is decoded, converted or copied (a decoded BMP of
        // the panel was a megabyte of fresh memory filled at every start).
        const QImage image(reinterpret_cast<const uchar *>(picturePixels->pixels),
                           picturePixels->width, picturePixels->height, picturePixels->width * 4,
                           QImage::Format_RGB32);
        return QPixmap::fromImage(image);
    }
    initPictureResources();
    return readWithoutProbing(u":/zorvel/print.png"_s);
}

QIcon programIcon()
{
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
