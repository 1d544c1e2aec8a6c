// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's widgets tell assistive tools of a change only while accessibility is
// on, and on the offscreen platform nothing turns it on: no screen reader
// asks. Qt's own accessibility tests switch it on through the platform's
// accessibility object, which only Qt's private headers declare (Qt6::GuiPrivate,
// Debian's qt6-base-private-dev); they stay in this unit, so no other test
// depends on Qt's private API.
#include "tests/ui/AccessibilityOn.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace zorvel::test {

bool switchAccessibilityOn()
{
    QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility *accessibility = platform ? platform->accessibility() : nullptr;
    if (!accessibility)
        return false;
    accessibility->setActive(true);
    return true;
}

} // namespace zorvel::test
