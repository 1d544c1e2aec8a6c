// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Pictures.h"

#include "ui/PicturePixels.h"

#include <QImage>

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
        return &printGlyphPicture;
    }
    return nullptr;
}

QPixmap pixmapOf(const PicturePixels &picture)
{
    // The pixmap shares the compiled-in pixels, which live as long as the
    // program: nothing is decoded or copied (a decoded BMP of the panel was a
    // megabyte of fresh memory filled at every start). A picture with
    // transparency is converted once, as Qt converts a decoded PNG.
    const QImage image(reinterpret_cast<const uchar *>(picture.pixels), picture.width,
                       picture.height, picture.width * 4,
                       picture.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return QPixmap::fromImage(image);
}

} // namespace

QPixmap loadPicture(Picture picture)
{
    const PicturePixels *pixels = pixelsOf(picture);
    return pixels ? pixmapOf(*pixels) : QPixmap();
}

QIcon programIcon()
{
    QIcon icon;
    icon.addPixmap(programIconPixmap(32));
    icon.addPixmap(programIconPixmap(16));
    return icon;
}

QPixmap programIconPixmap(int size)
{
    return pixmapOf(size == 16 ? icon16Picture : icon32Picture);
}

} // namespace zorvel
