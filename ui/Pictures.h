// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures compiled into the program. The backgrounds come as ready
// pixels, shared and never decoded; the print glyph and the icon are decoded
// at each call. A window loads each one once and hands the same (implicitly
// shared) pixmap to every place that shows it.
namespace zorvel {

enum class Picture {
    Header, // 600 x 65, behind the navigation buttons
    Panel, // 598 x 391, behind the feature rows of every panel
    Strip, // 600 x 45, behind the result strip
    PrintGlyph, // 24 x 23, the print button
};

QPixmap loadPicture(Picture picture);

// The program icon, 32 x 32 and 16 x 16.
QIcon programIcon();
QPixmap programIconPixmap(int size);
// A BMP or PNG file read by Qt's own reader for its suffix, without asking
// the image-format plug-ins, which would load them all.
QPixmap readWithoutProbing(const QString &path);

} // namespace zorvel
