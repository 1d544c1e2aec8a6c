// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScreenPlace.h"

#include <algorithm>

namespace zorvel {

namespace {

// Handles each direction on its own: placeAlong fits one coordinate into the area, and
// placeOnScreen joins the two results.
int placeAlong(int start, int size, int areaStart, int areaSize)
{
    if (size >= areaSize)
        return areaStart;
    // The size check above keeps the upper bound over the lower, as std::clamp requires. Start
    // 1800, size 400, area 0 to 1920 gives 1520.
    return std::clamp(start, areaStart, areaStart + areaSize - size);
}

} // namespace

QPoint placeOnScreen(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame.topLeft();
    return {placeAlong(frame.x(), frame.width(), available.x(), available.width()),
            placeAlong(frame.y(), frame.height(), available.y(), available.height())};
}

} // namespace zorvel
