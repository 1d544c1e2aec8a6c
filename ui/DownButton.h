// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QButtonGroup;
class QObject;

namespace zorvel {

// Runs `handler` with a button's id whenever that button of `group` becomes
// the down one, whichever way it got there: a mouse or keyboard click,
// setChecked, toggle(), or an assistive tool's "Toggle" or press action. A
// click on the button that is already down runs it too, as a click does. A
// click that makes a button down runs the handler once, not twice: it is seen
// through the toggle, and the click that follows is then left alone.
void onButtonDown(QButtonGroup *group, QObject *context, std::function<void(int)> handler);

} // namespace zorvel
