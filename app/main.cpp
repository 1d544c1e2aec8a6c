// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"
#include "app/settings/SettingsKey.h"
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const std::jthread fonts = zorvel::warmUpFonts();

    // The key is made sure of before the application starts, so that the very first
    // start already lists the default expert names.
    const auto settings = zorvel::machineSettingsKey();
    zorvel::seedDefaults(*settings);

    QApplication app(argc, argv);
    return zorvel::runZorvel(app, *settings);
}
