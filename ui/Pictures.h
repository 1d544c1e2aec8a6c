// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures compiled into the program, as ready pixels: nothing is
// decoded, and no image reader is asked for (its first use scans the
// image-format plug-ins). The backgrounds are shared as they are; the print
// glyph and the icon are converted, as small as they are, at each call. A
// window loads each one once and hands the same (implicitly shared) pixmap to
// every place that shows it.
namespace zorvel {

enum class Picture {
    Header, // 600 x 65, behind the navigation buttons
    Panel, // 598 x 391, behind the feature rows of every panel
    Strip, // 600 x 43, behind the result strip
    PrintGlyph, // 24 x 23, the print button
};

QPixmap loadPicture(Picture picture);

// The program icon, 32 x 32 and 16 x 16.
QIcon programIcon();
QPixmap programIconPixmap(int size);

} // namespace zorvel
