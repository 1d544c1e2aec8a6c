#include "ui/Pictures.h"

#include <QString>

// Q_INIT_RESOURCE may not stand inside a namespace. Calling it also makes the
// linker keep the pictures, which live in a static library.
static void InitPictureResources()
{
    Q_INIT_RESOURCE(zorvel);
}

namespace zorvel {

namespace {

QString PathOf(Picture picture)
{
    switch (picture) {
    case Picture::Header:
        return QStringLiteral(":/zorvel/header.bmp");
    case Picture::Panel:
        return QStringLiteral(":/zorvel/panel.bmp");
    case Picture::Strip:
        return QStringLiteral(":/zorvel/strip.bmp");
    case Picture::PrintGlyph:
        return QStringLiteral(":/zorvel/print.png");
    }
    return {};
}

QString IconPath(int size)
{
    return QStringLiteral(":/zorvel/zorvel-%1.png").arg(size);
}

} // namespace

QPixmap LoadPicture(Picture picture)
{
    InitPictureResources();
    return QPixmap(PathOf(picture));
}

QIcon ProgramIcon()
{
    InitPictureResources();
    QIcon icon;
    icon.addFile(IconPath(32), QSize(32, 32));
    icon.addFile(IconPath(16), QSize(16, 16));
    return icon;
}

QPixmap ProgramIconPixmap(int size)
{
    InitPictureResources();
    return QPixmap(IconPath(size));
}

} // namespace zorvel
