// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Pictures.h"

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

QPixmap loadPicture(Picture picture)
{
    initPictureResources();
    return QPixmap(pathOf(picture));
}

QIcon programIcon()
{
    initPictureResources();
    QIcon icon;
    icon.addFile(iconPath(32), QSize(32, 32));
    icon.addFile(iconPath(16), QSize(16, 16));
    return icon;
}

QPixmap programIconPixmap(int size)
{
    initPictureResources();
    return QPixmap(iconPath(size));
}

} // namespace zorvel
