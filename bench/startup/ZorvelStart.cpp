// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start, ended after the first paint of its main window:
// the settings key seeded (or opened) as the program does it, then the whole
// start-up sequence and the program's own end. The shipped program carries
// none of this.
//
//   startup_zorvel [settings-root]
//
// Here the key lives below a folder of the caller's instead of the machine's
// root; without one, a temporary folder is used and removed again. The
// driver passes one root to every run, so that only its first run seeds. On
// Windows it is the machine's registry key, as the program's: the benchmark
// runs it in a Wine prefix of its own, and the root is not used.
#include "app/FontWarmUp.h"
#include "app/Startup.h"
#include "bench/startup/FirstPaintExit.h"
#include "settings/SettingsKey.h"

#include <QApplication>
#include <memory>

#ifndef _WIN32
#include "settings/FileSettingsKey.h"

#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#endif

int main(int argc, char *argv[])
{
    const std::jthread fonts = zorvel::warmUpFonts();
#ifdef _WIN32
    const std::unique_ptr<zorvel::SettingsKey> settings = zorvel::machineSettingsKey();
#else
    std::optional<QTemporaryDir> ownRoot;
    std::filesystem::path root;
    if (argc > 1 && argv[1][0] != '-') {
        root = argv[1];
    } else {
        ownRoot.emplace();
        if (!ownRoot->isValid())
            return 2;
        root = ownRoot->path().toStdString();
    }
    const auto settings = std::make_unique<zorvel::FileSettingsKey>(root);
#endif
    // As the program's entry does: the key first, then the application, and
    // the same end.
    zorvel::prepareSettings(*settings, stderr);

    const auto app = zorvel::makeApplication(argc, argv);
    zorvel::FirstPaintExit firstPaint;
    app->installEventFilter(&firstPaint);
    return zorvel::finishRun(zorvel::runZorvel(*app, *settings, zorvel::RunEnd::EndProcess));
}
