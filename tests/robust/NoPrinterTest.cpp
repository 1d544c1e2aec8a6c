// SPDX-License-Identifier: GPL-3.0-or-later
// Printing where the print service cannot be reached: CUPS_SERVER names a
// socket that does not exist, so Qt's CUPS plugin finds no queue at all. The
// expert presses "Печать" in the preview all the same; he must be told, in the
// preview, that the service does not answer (not that no printer is chosen),
// the print set-up must not open on a list with only a file in it, and the
// preview and the program must go on as before.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/WaitedPrinters.h"
#include "ui/ZorvelPolForm.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>
#include <QTimer>

using namespace zorvel;
using namespace Qt::StringLiterals;

namespace {

QAction *actionNamed(TQRPreviewWindow *window, const char *name)
{
    auto *action = window->findChild<QAction *>(QLatin1String(name));
    if (!action)
        qFatal("no action %s in the preview", name);
    return action;
}

// What the user sees after pressing "Печать": the messages on show, and the
// one in front of the preview.
struct Outcome {
    QStringList messages;
    bool messageInFront = false;
};

// The messages on show in front of the preview, once one has come or
// `waitMs` have passed; each is closed once read.
Outcome messagesTold(TQRPreviewWindow *window, int waitMs)
{
    Outcome outcome;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (QMessageBox *box : window->findChildren<QMessageBox *>(u"pageMessage"_s)) {
                if (!box->isVisible())
                    continue;
                outcome.messages << box->text();
                outcome.messageInFront = QApplication::activeModalWidget() == box;
                box->accept();
            }
            return !outcome.messages.isEmpty();
        },
        waitMs));
    return outcome;
}

Outcome pressPrint(TQRPreviewWindow *window)
{
    // Without a queue the printer is looked for again, away from the window's
    // thread, before the user is told.
    actionNamed(window, "actionPrint")->trigger();
    return messagesTold(window, 15000);
}

// Presses "Настройка печати…": what is told, and whether Qt's print dialog
// opened (it is closed at once).
Outcome pressPrintSetup(TQRPreviewWindow *window, bool &dialogOpened)
{
    QTimer meet;
    meet.setInterval(10);
    QObject::connect(&meet, &QTimer::timeout, window, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            dialogOpened = true;
            dialog->reject();
        }
    });
    meet.start();
    actionNamed(window, "actionPrintSetup")->trigger();
    return messagesTold(window, 15000);
}

} // namespace

class NoPrinterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printWithoutPrintService();

private:
    QTemporaryDir m_dir;
};

void NoPrinterTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // CTest sets it; run by hand, the test sets it before Qt loads its print
    // plugin, which reads it once.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        qputenv("CUPS_SERVER", QFile::encodeName(m_dir.filePath(u"no-cups.sock"_s)));
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    QVERIFY2(server.startsWith(u'/') && !QFileInfo::exists(server),
             qPrintable(u"CUPS_SERVER must name a socket that does not exist: "_s + server));
    QVERIFY2(QPrinterInfo::availablePrinterNames().isEmpty(),
             qPrintable(QPrinterInfo::availablePrinterNames().join(u", "_s)));
    QPrinter printer(QPrinter::HighResolution);
    qInfo("CUPS_SERVER=%s: no queue; a new printer has output format %d (1 = PDF), name \"%s\"",
          qPrintable(server), int(printer.outputFormat()), qPrintable(printer.printerName()));
}

void NoPrinterTest::printWithoutPrintService()
{
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    windows.mark(tagOf(1, OptionMale));
    windows.mark(tagOf(38, OptionFemale));
    const QString koef = windows.koefText();

    Outcome first, setup, second;
    int pagesAfterMessage = 0;
    double zoomAfterMessage = 0;
    bool previewShown = false;
    bool dialogOpened = false;

    QPrinter::PrinterState stateAfterFailure = QPrinter::Idle;
    windows.onPreview([&](TQRPreviewWindow *window) {
        first = pressPrint(window);
        // A print that could not begin leaves the printer free for new choices.
        stateAfterFailure
            = zorvel::test::waitForPrinter(windows.report().printers())->printerState();

        // The preview goes on: it still shows its page and follows the zoom.
        previewShown = window->isVisible();
        actionNamed(window, "actionZoom100")->trigger();
        zoomAfterMessage = window->previewWidget()->zoomFactor();
        actionNamed(window, "actionFitPage")->trigger();
        pagesAfterMessage = window->previewWidget()->pageCount();

        // Qt's dialog would list no queue, only a file, which an OK would
        // make the printer of every later "Печать": it stays shut.
        setup = pressPrintSetup(window, dialogOpened);
        second = pressPrint(window);
    });
    windows.print();

    qInfo() << "told:" << first.messages << setup.messages;
    QCOMPARE(windows.previews(), 1);
    // One message, in front of the preview, saying the service does not answer.
    QCOMPARE(first.messages,
             QStringList {u"Служба печати не отвечает. Страница не отправлена на печать."_s});
    QVERIFY(first.messageInFront);
    QVERIFY2(stateAfterFailure != QPrinter::Active,
             "the failed print left the printer active: every later choice is refused");
    QVERIFY(previewShown);
    QCOMPARE(zoomAfterMessage, 1.0);
    QCOMPARE(pagesAfterMessage, 1);

    QVERIFY(!dialogOpened);
    QCOMPARE(setup.messages,
             QStringList {u"Служба печати не отвечает. Настройка печати не открыта."_s});
    QCOMPARE(second.messages, first.messages);

    // The print command has returned and the program goes on.
    QVERIFY(windows.report().previewWindows().isEmpty());
    QVERIFY(windows.form().isVisible());
    windows.mark(tagOf(19, OptionMale));
    QVERIFY(windows.koefText() != koef);
    windows.print();
    QCOMPARE(windows.previews(), 2);
    QCOMPARE(windows.report().QRLabelDK->caption(), windows.koefText());
}

QTEST_MAIN(NoPrinterTest)
#include "NoPrinterTest.moc"
