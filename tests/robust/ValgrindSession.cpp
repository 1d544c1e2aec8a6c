// SPDX-License-Identifier: GPL-3.0-or-later
// One short working session of the whole program, for memcheck: the start-up
// as the entry makes it, marks, the header's navigation, a print command with
// its preview closed, the About box shown and closed, and the end through
// "Выход". No test framework: what memcheck sees is the program's own work.
// Exit status 0 when every step ran; it prints the steps it ran.
#include "app/Startup.h"
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "settings/FileSettingsKey.h"
#include "settings/SettingsKey.h"
#include "ui/AboutBox.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

using namespace zorvel;

namespace {

QStringList Done;

template<typename T> T *find(QObject *in, const char *name)
{
    auto *found = in->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

void click(const QString &name)
{
    find<QAbstractButton>(ZorvelPolForm, qPrintable(name))->click();
}

void script()
{
    // Marks on the panel on show, the frontal bone.
    for (int feature : {0, 1, 2})
        click(u"OptionButton%1"_s.arg(tagOf(feature, OptionMale)));
    click(u"OptionButton%1"_s.arg(tagOf(3, OptionFemale)));
    Done << u"marks"_s;

    // Every header button once, then back into the brain section, marking on
    // the way.
    for (const char *button :
         {"SpeedButton6", "SpeedButton7", "SpeedButton8", "SpeedButton9", "SpeedButton2",
          "SpeedButton3", "SpeedButton4", "ButtonOtdel", "ButtonKost"}) {
        click(QString::fromLatin1(button));
    }
    click(u"OptionButton%1"_s.arg(tagOf(39, OptionMale)));
    Done << u"navigation"_s;

    // The print command, its preview closed as soon as it is shown.
    zorvel::connectOnce(
        QRZorvelForm, &TQuickRep::previewOpened, QRZorvelForm,
        [](TQRPreviewWindow *window) { QTimer::singleShot(0, window, &QWidget::close); });
    find<QAction>(ZorvelPolForm, "N1")->trigger();
    if (QRZorvelForm->previewWindows().isEmpty())
        Done << u"print"_s;

    // The About box, closed by its OK button from inside its own loop.
    QTimer::singleShot(0, AboutBox, [] {
        if (QApplication::activeModalWidget() == AboutBox)
            find<QAbstractButton>(AboutBox, "OKButton")->click();
    });
    find<QAction>(ZorvelPolForm, "About1")->trigger();
    if (!AboutBox->isVisible())
        Done << u"about"_s;

    Done << u"exit"_s;
    find<QAction>(ZorvelPolForm, "ExitItem")->trigger();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    FileSettingsKey settings(root.path().toStdString());
    seedDefaults(settings);

    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, &script);
    // Under memcheck a step takes many times as long; a hang still ends.
    QTimer::singleShot(600000, &app, [] {
        std::fputs("session: stuck, ended by its watchdog\n", stderr);
        QCoreApplication::exit(2);
    });
    const int status = runZorvel(app, settings);

    const QString steps = Done.join(u", "_s);
    std::fprintf(stderr, "session: %s\n", qPrintable(steps));
    const bool complete = Done.size() == 5 && status == 0;
    return complete ? 0 : 1;
}
