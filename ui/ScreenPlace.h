// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

namespace zorvel {

// Where a window whose frame is `frame` is put on a screen whose free area is
// `available`, both in the same (logical) pixels. Where it fits, it stays
// where it stands. Otherwise it is moved, never resized, by the least that
// puts it on the area; in a direction where it is larger than the area, its
// left or top edge goes to the area's, so that its caption and menu stay in
// reach.
QPoint placeOnScreen(const QRect &frame, const QRect &available);

} // namespace zorvel
