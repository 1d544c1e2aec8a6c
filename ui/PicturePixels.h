// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace zorvel {

// A picture compiled into the program as ready 32-bit pixels (rows top first,
// no padding): a background as 0xffRRGGBB, QImage::Format_RGB32, what Qt
// paints on screen; a picture with transparency as 0xAARRGGBB,
// QImage::Format_ARGB32, what Qt's PNG reader makes of its file. Generated at
// build time from the BMP and PNG files in resources/ by
// resources/embed_pictures.py (ui/CMakeLists.txt).
struct PicturePixels {
    const std::uint32_t *pixels;
    int width;
    int height;
    bool hasAlpha;
};

extern const PicturePixels headerPicture;
extern const PicturePixels panelPicture;
extern const PicturePixels stripPicture;
extern const PicturePixels printGlyphPicture;
extern const PicturePixels icon32Picture;
extern const PicturePixels icon16Picture;

} // namespace zorvel
