// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QGraphicsView;
class QPrintPreviewWidget;

namespace zorvel {

// Draws a frame round the sheet that `view`, the page view of `preview`,
// shows, while the view has the keyboard's focus: Qt's view shows no focus
// at all, and a user who works by the keys must see where they are. The
// frame is in the style's highlight colour, a few pixels off the sheet's
// edge at every zoom, and on the screen only: the page printed or saved is
// painted without the view.
void framePageOnFocus(QPrintPreviewWidget *preview, QGraphicsView *view);

} // namespace zorvel
