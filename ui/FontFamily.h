// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qtcompat/QtCompat.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace zorvel {

// The first of `families` that is installed, else the first one, for Qt's
// font matching to find a stand-in for. A face asked for by a name that is
// not installed (Times New Roman where only its metric twin is) makes Qt ask
// fontconfig to sort every font for a substitute, once for each script the
// texts use; naming the installed face spares the start about a fifth of its
// work and changes no face.
inline QString installedFamily(std::initializer_list<QString> families)
{
    const QStringList installed = fontFamilies();
    for (const QString &family : families) {
        if (installed.contains(family))
            return family;
    }
    return *families.begin();
}

} // namespace zorvel
