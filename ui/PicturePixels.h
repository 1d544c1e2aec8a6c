// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace zorvel {

// A background picture compiled into the program as ready 32-bit pixels
// (0xffRRGGBB, rows top first, no padding): QImage::Format_RGB32, what Qt
// paints on screen. Generated at build time from the BMP files in resources/
// by resources/embed_pictures.py (ui/CMakeLists.txt).
struct PicturePixels {
    const std::uint32_t *pixels;
    int width;
    int height;
};

extern const PicturePixels headerPicture;
extern const PicturePixels panelPicture;
extern const PicturePixels stripPicture;

} // namespace zorvel
