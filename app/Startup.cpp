// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "app/ProgramWindows.h"
#include "core/ProgramTexts.h"
#include "ui/ZorvelMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace zorvel {

int runZorvel(QApplication &app, const SettingsKey &settings)
{
    QApplication::setApplicationName(QString::fromUtf8(AppTitle));
    QApplication::setDesktopFileName(u"zorvel"_s);

    // The print and page set-up dialogs are Qt's own; they speak Russian like
    // the rest of the program, whatever the user's language.
    QTranslator qtTexts;
    if (qtTexts.load(u"qtbase_ru"_s,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // The first window made is the main window; closing it ends the program,
    // previews included, since those do not keep the program running.
    const ProgramWindows windows(settings);
    windows.form().show();
    app.exec();
    return 0;
}

} // namespace zorvel
