// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start, ended after the first paint of its main window:
// the settings key seeded (or opened) as the program does it, but below a
// folder of the caller's instead of the machine's root, then the whole
// start-up sequence. The shipped program carries none of this.
//
//   startup_zorvel [settings-root]
//
// Without a root, a temporary one is used and removed again; the driver
// passes one root to every run, so that only its first run seeds.
#include "settings/FileSettingsKey.h"
#include "app/FontWarmUp.h"
#include "app/Startup.h"
#include "bench/startup/FirstPaintExit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>

int main(int argc, char *argv[])
{
    const std::jthread fonts = zorvel::warmUpFonts();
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
    // As the program's entry does: the key first, then the application.
    zorvel::FileSettingsKey settings(root);
    zorvel::seedDefaults(settings);

    QApplication app(argc, argv);
    zorvel::FirstPaintExit firstPaint;
    app.installEventFilter(&firstPaint);
    return zorvel::runZorvel(app, settings);
}
