// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

namespace zorvel {

// A BMP or PNG file (Qt's own pictures, in its resources) read by Qt's own
// reader for its suffix, without asking the image-format plug-ins: a reader
// left to find the format, an icon given the file (QIcon::addFile) or a
// pixmap given its name asks every plug-in whether it reads the file first,
// and so loads them all. Here because the print preview and the window's
// style both read Qt's pictures, and the windows build on this library.
QPixmap readWithoutProbing(const QString &path);

} // namespace zorvel
