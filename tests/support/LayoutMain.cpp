// SPDX-License-Identifier: GPL-3.0-or-later
// zorvel-layout: prints where the program's main window puts its buttons and
// fields, for the end-to-end shell tests (xsession.sh) to click there instead
// of at positions written into the tests. It builds the real main window
// offscreen over settings of its own and prints the table of
// tests/support/LayoutTable.h on standard output. Where a click at a centre
// would not reach its widget (covered, outside the client area, never on
// show), it says which and exits 1, printing no table.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "tests/support/LayoutTable.h"
#include "tests/support/ProgramWindows.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QMenuBar>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    // No display is needed, nor wanted: the layout is the code's, not a screen's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    zorvel::test::SettingsRoot settings;
    zorvel::test::ProgramWindows windows(settings.key());
    QApplication::processEvents();

    QWidget *client = windows.form().centralWidget();
    // A panel's rows are built when it is first shown: each is shown by its
    // button, as the expert does, and the frontal bone comes back on show.
    for (const char *name :
         {"SpeedButton6", "SpeedButton7", "SpeedButton8", "SpeedButton9", "SpeedButton2",
          "SpeedButton3", "SpeedButton4", "ButtonOtdel", "ButtonKost"}) {
        auto *button = client->findChild<QAbstractButton *>(QLatin1String(name));
        if (!button) {
            std::fprintf(stderr, "zorvel-layout: the client area has no button %s\n", name);
            return 1;
        }
        button->click();
    }
    QList<QWidget *> panels;
    for (const zorvel::PanelInfo &info : zorvel::panelCatalogue()) {
        const QString name = zorvel::fromUtf8(info.objectName);
        auto *panel = client->findChild<QFrame *>(name, Qt::FindDirectChildrenOnly);
        if (!panel) {
            std::fprintf(stderr, "zorvel-layout: the client area has no panel %s\n",
                         qPrintable(name));
            return 1;
        }
        panels << panel;
    }

    zorvel::test::LayoutTable table = zorvel::test::layoutTable(client, panels);
    zorvel::test::addMenus(table, windows.form().menuBar(), client);
    if (!table.problems.isEmpty()) {
        for (const QString &problem : table.problems)
            std::fprintf(stderr, "zorvel-layout: %s\n", qPrintable(problem));
        return 1;
    }
    QTextStream(stdout) << zorvel::test::layoutText(table);
    return 0;
}
