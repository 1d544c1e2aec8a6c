// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DownButton.h"

#include <QButtonGroup>
#include <memory>
#include <utility>

namespace zorvel {

void onButtonDown(QButtonGroup *group, QObject *context, std::function<void(int)> handler)
{
    // Every click starts with a press, so a press clears what an earlier
    // setChecked left behind; the toggle inside the click then marks it as
    // handled before the click itself is reported.
    auto toggledSincePress = std::make_shared<bool>(false);
    QObject::connect(group, &QButtonGroup::idPressed, context,
                     [toggledSincePress](int) { *toggledSincePress = false; });
    QObject::connect(group, &QButtonGroup::idToggled, context,
                     [toggledSincePress, handler](int id, bool checked) {
                         if (!checked)
                             return;
                         *toggledSincePress = true;
                         handler(id);
                     });
    QObject::connect(group, &QButtonGroup::idClicked, context,
                     [toggledSincePress, handler](int id) {
                         if (std::exchange(*toggledSincePress, false))
                             return;
                         handler(id);
                     });
}

} // namespace zorvel
