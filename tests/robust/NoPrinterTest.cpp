// SPDX-License-Identifier: GPL-3.0-or-later
// Printing where the print service cannot be reached: CUPS_SERVER names a
// socket that does not exist, so Qt's CUPS plugin finds no queue at all. The
// expert presses "Печать" in the preview all the same; he must be told, in the
// preview, and the preview and the program must go on as before.
#include "core/FeatureCatalogue.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/WaitedPrinters.h"
#include "ui/ZorvelPolForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace zorvel;
using namespace Qt::StringLiterals;

namespace {

QAction *actionNamed(TQRPreviewWindow *window, const char *name)
{
    auto *action = window->findChild<QAction *>(QLatin1StringView(name));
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

Outcome pressPrint(TQRPreviewWindow *window)
{
    actionNamed(window, "actionPrint")->trigger();
    // Without a queue the printer is looked for again, away from the window's
    // thread, before the user is told.
    const QDeadlineTimer deadline(15000);
    while (window->isPrinting() && !deadline.hasExpired())
        QTest::qWait(10);
    Outcome outcome;
    const auto boxes = window->findChildren<QMessageBox *>(u"pageMessage"_s);
    for (QMessageBox *box : boxes) {
        if (!box->isVisible())
            continue;
        outcome.messages << box->text();
        outcome.messageInFront = QApplication::activeModalWidget() == box;
        box->accept();
    }
    return outcome;
}

// Runs the preview's print set-up; `whileOpen` sees Qt's print dialog, found
// as the user sees it, in front of everything, and must close it.
bool runPrintSetup(TQRPreviewWindow *window, const std::function<void(QPrintDialog *)> &whileOpen)
{
    // The dialog opens once the printer to set up has been looked for, away
    // from the window's thread; the timer that meets it runs inside its loop.
    bool seen = false;
    QTimer meet;
    meet.setInterval(10);
    QObject::connect(&meet, &QTimer::timeout, window, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        meet.stop();
        whileOpen(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    meet.start();
    actionNamed(window, "actionPrintSetup")->trigger();
    // Checked once the dialog's loop has ended.
    static_cast<void>(QTest::qWaitFor([&seen] { return seen; }, 30'000));
    return seen;
}

QStringList printerChoices(QPrintDialog *dialog)
{
    QStringList choices;
    if (auto *printers = dialog->findChild<QComboBox *>(u"printers"_s)) {
        for (int i = 0; i < printers->count(); ++i)
            choices << printers->itemText(i);
    }
    return choices;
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

    Outcome first, second;
    int pagesAfterMessage = 0;
    double zoomAfterMessage = 0;
    bool previewShown = false;
    QStringList choices;
    bool rejectedSetup = false, acceptedSetup = false;
    QString status;
    const QString pdf = m_dir.filePath(u"без принтера.pdf"_s);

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

        // Qt's own print dialog opens without a print service and offers no
        // queue; cancelling it changes nothing.
        rejectedSetup = runPrintSetup(window, [&](QPrintDialog *dialog) {
            choices = printerChoices(dialog);
            dialog->reject();
        });
        second = pressPrint(window);

        // Printing to a file is what is left; chosen there, the page prints.
        acceptedSetup = runPrintSetup(window, [&](QPrintDialog *dialog) {
            if (auto *printers = dialog->findChild<QComboBox *>(u"printers"_s))
                printers->setCurrentIndex(printers->count() - 1);
            if (auto *file = dialog->findChild<QLineEdit *>(u"filename"_s))
                file->setText(pdf);
            dialog->accept();
        });
        const Outcome toFile = pressPrint(window);
        QVERIFY2(toFile.messages.isEmpty(), qPrintable(toFile.messages.join(u'\n')));
        status = window->statusBar()->currentMessage();
    });
    windows.print();

    qInfo() << "printers offered:" << choices << "message:" << first.messages;
    QCOMPARE(windows.previews(), 1);
    // One message, in front of the preview, saying there is no printer.
    QCOMPARE(first.messages.size(), 1);
    QVERIFY2(first.messages.first().contains(u"Принтер не выбран"_s),
             qPrintable(first.messages.first()));
    QVERIFY(first.messageInFront);
    QVERIFY2(stateAfterFailure != QPrinter::Active,
             "the failed print left the printer active: every later choice is refused");
    QVERIFY(previewShown);
    QCOMPARE(zoomAfterMessage, 1.0);
    QCOMPARE(pagesAfterMessage, 1);

    QVERIFY(rejectedSetup);
    QVERIFY2(choices.size() == 1, qPrintable(choices.join(u", "_s)));
    QCOMPARE(second.messages, first.messages);

    QVERIFY(acceptedSetup);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QCOMPARE(status, u"Страница напечатана в файл «без принтера.pdf»."_s);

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
