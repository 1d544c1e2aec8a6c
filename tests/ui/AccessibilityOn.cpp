// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's widgets tell assistive tools of a change only while accessibility is
// on, and on the offscreen platform nothing turns it on: no screen reader
// asks. Qt's own accessibility tests switch it on through the platform's
// accessibility object, which only Qt's private headers declare; Debian ships
// the symbols without those headers, so the two calls are declared here by
// hand, in a unit of their own that includes nothing else of Qt's.
#include "tests/ui/AccessibilityOn.h"

class QPlatformAccessibility
{
public:
    void setActive(bool active);
};
class QPlatformIntegration
{
public:
    // Virtual in Qt; the offscreen platform keeps the base class's, called
    // here directly.
    QPlatformAccessibility *accessibility() const;
};
class QGuiApplicationPrivate
{
public:
    static QPlatformIntegration *platform_integration;
};

namespace zorvel::test {

bool switchAccessibilityOn()
{
    QPlatformIntegration *platform = QGuiApplicationPrivate::platform_integration;
    QPlatformAccessibility *accessibility = platform ? platform->accessibility() : nullptr;
    if (!accessibility)
        return false;
    accessibility->setActive(true);
    return true;
}

} // namespace zorvel::test
