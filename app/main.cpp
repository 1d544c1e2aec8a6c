// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"
#include "app/Startup.h"
#include "settings/SettingsKey.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Asking the program what it is needs neither a display nor the settings.
    if (const auto status = zorvel::answerCommandLine(argc, argv, stdout))
        return *status;
    if (const auto line = zorvel::missingDisplay()) {
        std::fprintf(stderr, "%s\n", line->c_str());
        return 1;
    }

    const std::jthread fonts = zorvel::warmUpFonts();

    // The key is made sure of before the application starts, so that the very first
    // start already lists the default expert names.
    const auto settings = zorvel::machineSettingsKey();
    zorvel::prepareSettings(*settings, stderr);

    const auto app = zorvel::makeApplication(argc, argv);
    return zorvel::finishRun(zorvel::runZorvel(*app, *settings, zorvel::RunEnd::EndProcess));
}
