// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window driven as the expert drives it: zoom, pages, printing
// without closing, saving and opening prepared pages, two previews at once,
// and a Preview() that always comes back.
#include "page/PageFile.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/support/PdfWords.h"
#include "tests/support/WaitedPrinters.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <array>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace zorvel::test;

namespace {

using Body = std::function<void(TQRPreviewWindow *)>;

// Calls report.Preview() and runs `body` inside it once the window is shown,
// from the preview's own event loop, as the user's clicks would. Returns when
// Preview() has returned. A body that fails before closing its window is
// rescued by a timer, so a failing test never hangs.
void runInPreview(TQuickRep &report, const Body &body)
{
    zorvel::connectOnce(&report, &TQuickRep::previewOpened, &report,
                        [body](TQRPreviewWindow *window) {
                            QTimer::singleShot(0, window, [window, body] { body(window); });
                        });
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, &report, [&report] {
        qWarning("preview left open by the test; closing it");
        for (TQRPreviewWindow *window : report.previewWindows())
            window->close();
    });
    rescue.start(15000);
    report.Preview();
}

QAction *actionNamed(TQRPreviewWindow *window, const char *name)
{
    return window->findChild<QAction *>(QLatin1String(name));
}

// Opens the preview's file dialog by `action` and hands it, as it shows, to
// `look`; the dialog is cancelled afterwards, and the preview closed.
void inFileDialog(TQuickRep &report, const char *action,
                  const std::function<void(QFileDialog *)> &look)
{
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        QTimer::singleShot(0, window, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto reject = qScopeGuard([dialog] { dialog->reject(); });
            look(dialog);
        });
        actionNamed(window, action)->trigger();
    });
}

QPrinter *pdfPrinter(TQuickRep &report, const QString &path)
{
    QPrinter *printer = zorvel::test::waitForPrinter(report.printers());
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

// The words of two printed pages agree, text and place.
bool samePrint(const PdfPage &a, const PdfPage &b)
{
    if (a.words.size() != b.words.size())
        return false;
    for (zorvel::QtSize i = 0; i < a.words.size(); ++i) {
        const QRectF &x = a.words[i].box;
        const QRectF &y = b.words[i].box;
        if (a.words[i].text != b.words[i].text || std::abs(x.left() - y.left()) > 0.01
            || std::abs(x.top() - y.top()) > 0.01 || std::abs(x.right() - y.right()) > 0.01)
            return false;
    }
    return true;
}

} // namespace

class PreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void window();
    void actions_data();
    void actions();
    void menusByKeyboard_data();
    void menusByKeyboard();
    void maximisedAreaFitsTheScreen_data();
    void maximisedAreaFitsTheScreen();
    void fileDialogColumnsAreNotCut_data();
    void fileDialogColumnsAreNotCut();
    void zoom_data();
    void zoom();
    void pageNavigation();
    void pageShowsItsFocus_data();
    void pageShowsItsFocus();
    void printKeepsWindowAndTakesLabelsAsTheyStand();
    void printSetupChoicesStay();
    void secondPreviewUnwindsLastInFirstOut();
    void reportGoneWhilePreviewOpen();
    void saveAndOpenReprintsTheSamePage();
    void saveOffersTheNumbersAsTheName_data();
    void saveOffersTheNumbersAsTheName();
    void typedNameOpensNoListOfNames();
    void savingOverAFileAsksFirst_data();
    void savingOverAFileAsksFirst();
    void brokenFiles_data();
    void brokenFiles();
    void saveFailureIsReported();
    // Last: it runs the application's own loop and quits it.
    void quitEndsEveryPreview();

private:
    QTemporaryDir m_dir;
};

void PreviewTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
#ifdef Q_OS_WIN
    // The windows' default face is Qt's "Sans Serif", which fontconfig gives
    // the Linux machine as a proportional face; under Wine the offscreen
    // platform has only the Liberation faces and takes the first, the
    // monospaced one, so the test gives it the rule the Linux machine has.
    if (!zorvel::fontFamilies().contains(u"Sans Serif"_s))
        QFont::insertSubstitution(u"Sans Serif"_s, u"Liberation Sans"_s);
#endif
}

void PreviewTest::window()
{
    TQRZorvelForm report;
    QPointer<TQRPreviewWindow> seen;
    bool ran = false;
    runInPreview(report, [&](TQRPreviewWindow *window) {
        seen = window;
        QCOMPARE(window->windowTitle(), u"Зорвел"_s);
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QVERIFY(!window->isModal());
        // Closing the main window ends the program even with a preview open.
        QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(report.previewWindows(), QList<TQRPreviewWindow *> {window});
        QCOMPARE(window->previewWidget()->pageCount(), 1);
        QCOMPARE(window->shownPage(), report.preparePage());
        ran = true;
        actionNamed(window, "actionClose")->trigger();
    });
    QVERIFY(ran);
    // Preview() has returned and taken its window with it.
    QVERIFY(seen.isNull());
    QVERIFY(report.previewWindows().isEmpty());
}

// Each command is in a menu, by keyboard, with a mnemonic and a shortcut that
// its tooltip names.
void PreviewTest::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QKeySequence>("shortcut");

    const auto view = u"previewViewMenu"_s;
    const auto file = u"previewFileMenu"_s;
    QTest::newRow("fit page") << u"actionFitPage"_s << u"По размеру &страницы"_s << view
                              << zorvel::keyWith(Qt::CTRL, Qt::Key_1);
    QTest::newRow("100 %") << u"actionZoom100"_s << u"&100 %"_s << view
                           << zorvel::keyWith(Qt::CTRL, Qt::Key_0);
    QTest::newRow("fit width") << u"actionFitWidth"_s << u"По &ширине страницы"_s << view
                               << zorvel::keyWith(Qt::CTRL, Qt::Key_2);
    QTest::newRow("zoom in") << u"actionZoomIn"_s << u"&Крупнее"_s << view
                             << QKeySequence(QKeySequence::ZoomIn);
    QTest::newRow("zoom out") << u"actionZoomOut"_s << u"&Мельче"_s << view
                              << QKeySequence(QKeySequence::ZoomOut);
    QTest::newRow("first page") << u"actionFirstPage"_s << u"&Первая страница"_s << view
                                << QKeySequence(QKeySequence::MoveToStartOfDocument);
    QTest::newRow("previous page") << u"actionPreviousPage"_s << u"П&редыдущая страница"_s << view
                                   << QKeySequence(QKeySequence::MoveToPreviousPage);
    QTest::newRow("next page") << u"actionNextPage"_s << u"С&ледующая страница"_s << view
                               << QKeySequence(QKeySequence::MoveToNextPage);
    QTest::newRow("last page") << u"actionLastPage"_s << u"П&оследняя страница"_s << view
                               << QKeySequence(QKeySequence::MoveToEndOfDocument);
    QTest::newRow("print setup") << u"actionPrintSetup"_s << u"&Настройка печати…"_s << file
                                 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    QTest::newRow("print") << u"actionPrint"_s << u"&Печать"_s << file
                           << QKeySequence(QKeySequence::Print);
    QTest::newRow("save") << u"actionSave"_s << u"&Сохранить…"_s << file
                          << QKeySequence(QKeySequence::Save);
    QTest::newRow("open") << u"actionOpen"_s << u"&Открыть…"_s << file
                          << QKeySequence(QKeySequence::Open);
    QTest::newRow("close") << u"actionClose"_s << u"&Закрыть"_s << file
                           << QKeySequence(QKeySequence::Close);
}

void PreviewTest::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, menu);
    QFETCH(QKeySequence, shortcut);

    TQRZorvelForm report;
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        QAction *action = window->findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QVERIFY(window->findChild<QMenu *>(menu)->actions().contains(action));
        QVERIFY(action->shortcuts().contains(shortcut));
        // The tooltip says what the command does and names its keys.
        QVERIFY(action->toolTip().startsWith(action->statusTip() + u" ("_s));
        QVERIFY2(action->toolTip().contains(shortcut.toString(QKeySequence::NativeText)),
                 qPrintable(action->toolTip()));
        // The toolbar shows it without the mnemonic's mark.
        auto *button
            = qobject_cast<QToolButton *>(window->findChild<QToolBar *>()->widgetForAction(action));
        QVERIFY(button);
        QVERIFY(!button->text().contains(u'&'));
        // Every command but 100 % has its picture: the desktop's, or else the
        // one Qt's own print preview ships.
        if (name != u"actionZoom100"_s)
            QVERIFY(!action->icon().isNull());
    });
}

// The menus are reached from the keyboard: Alt and the mnemonic open them,
// and each item's mnemonic is unique in its menu.
void PreviewTest::menusByKeyboard_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::newRow("Файл") << u"previewFileMenu"_s << u"&Файл"_s;
    QTest::newRow("Вид") << u"previewViewMenu"_s << u"&Вид"_s;
}

void PreviewTest::menusByKeyboard()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);

    TQRZorvelForm report;
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        auto *popup = window->findChild<QMenu *>(menu);
        QCOMPARE(popup->title(), title);
        QSet<QChar> mnemonics;
        for (QAction *action : popup->actions()) {
            if (action->isSeparator())
                continue;
            const zorvel::QtSize amp = action->text().indexOf(u'&');
            QVERIFY2(amp >= 0, qPrintable(action->text()));
            const QChar key = action->text().at(amp + 1).toLower();
            QVERIFY2(!mnemonics.contains(key), qPrintable(action->text()));
            mnemonics.insert(key);
        }
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QChar letter = title.at(1);
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(letter.toUpper().unicode()),
                            QString(letter.toLower()), Qt::AltModifier);
        QTRY_VERIFY(popup->isVisible());
        popup->close();
    });
}

// A 1280 x 1024 screen at each scale: the maximised window's size in device
// pixels, as Qt rounds it, stays within the screen's.
void PreviewTest::maximisedAreaFitsTheScreen_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("logical"); // the screen as Qt gives it
    QTest::addColumn<QSize>("fitted");

    QTest::newRow("100 %") << 1.0 << QSize(1280, 1024) << QSize(1280, 1024);
    QTest::newRow("125 %") << 1.25 << QSize(1024, 819) << QSize(1024, 819);
    // 1024 / 1.5 = 682.7 reads 683, which would make 1025 rows.
    QTest::newRow("150 %") << 1.5 << QSize(853, 683) << QSize(853, 682);
    QTest::newRow("175 %") << 1.75 << QSize(731, 585) << QSize(731, 585);
    QTest::newRow("200 %") << 2.0 << QSize(640, 512) << QSize(640, 512);
    QTest::newRow("250 %") << 2.5 << QSize(512, 410) << QSize(512, 409);
}

void PreviewTest::maximisedAreaFitsTheScreen()
{
    QFETCH(double, ratio);
    QFETCH(QSize, logical);
    QFETCH(QSize, fitted);

    const QRect area = TQRPreviewWindow::maximisedArea(QRect(QPoint(0, 0), logical), ratio);
    QCOMPARE(area.size(), fitted);
    QVERIFY(qRound(area.width() * ratio) <= 1280);
    QVERIFY(qRound(area.height() * ratio) <= 1024);
    // Never more than a pixel of the screen left unused.
    QVERIFY(qRound((area.height() + 1) * ratio) > 1024);
}

// Qt's own file dialog, at its default size: every column shows its whole
// heading and the widest date, and the name keeps room beside them.
void PreviewTest::fileDialogColumnsAreNotCut_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("save") << u"actionSave"_s;
    QTest::newRow("open") << u"actionOpen"_s;
}

void PreviewTest::fileDialogColumnsAreNotCut()
{
    QFETCH(QString, action);

    TQRZorvelForm report;
    bool looked = false;
    inFileDialog(report, qPrintable(action), [&](QFileDialog *dialog) {
        auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(view);
        // Qt switches to the list view of its own; show the details.
        QTest::qWait(50);
        QHeaderView *header = view->header();
        int used = 0;
        const QString date = QLocale::system().toString(
            QDateTime(QDate(2028, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(u"column %1"_s.arg(column)));
            used += header->sectionSize(column);
        }
        const int last = header->count() - 1;
        QVERIFY(header->sectionSize(last) > view->fontMetrics().horizontalAdvance(date));
        QVERIFY(used <= view->viewport()->width());
        QVERIFY(header->sectionSize(0) >= view->fontMetrics().averageCharWidth() * 20);
        QVERIFY(dialog->frameGeometry().right() <= dialog->screen()->availableGeometry().right());
        looked = true;
    });
    QVERIFY(looked);
}

// However a zoom becomes the ticked one (a click, setChecked, an assistive
// tool's "Toggle" on its toolbar button), the page takes that zoom; clicking
// or toggling the ticked one applies it again and keeps it ticked.
void PreviewTest::zoom_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("path");

    const std::array<std::tuple<const char *, const char *, int>, 3> zooms {{
        {"100 %", "actionZoom100", QPrintPreviewWidget::CustomZoom},
        {"fit width", "actionFitWidth", QPrintPreviewWidget::FitToWidth},
        {"fit page", "actionFitPage", QPrintPreviewWidget::FitInView},
    }};
    for (const auto &[row, name, mode] : zooms) {
        for (const char *path : {"trigger", "setChecked", "toggle", "accessible toggle",
                                 "ticked, trigger", "ticked, accessible toggle"})
            QTest::addRow("%s, %s", row, path)
                << QString::fromLatin1(name) << mode << QString::fromLatin1(path);
    }
}

void PreviewTest::zoom()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(QString, path);

    TQRZorvelForm report;
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        QPrintPreviewWidget *view = window->previewWidget();
        QAction *action = window->findChild<QAction *>(name);
        QWidget *button = window->findChild<QToolBar *>()->widgetForAction(action);
        QVERIFY(button);
        if (path.startsWith(u"ticked"_s)) {
            action->trigger();
            QVERIFY(action->isChecked());
        }
        // Then a zoom none of the three gives, taken as the user takes it.
        actionNamed(window, "actionZoomOut")->trigger();
        actionNamed(window, "actionZoomOut")->trigger();
        if (path.startsWith(u"ticked"_s)) {
            // The tick stays on a zoom the view no longer has; its click still
            // puts the page back into it.
            action->setChecked(true);
            view->setZoomFactor(0.37);
        }
        QVERIFY(view->zoomMode() != QPrintPreviewWidget::FitInView);
        QVERIFY(!qFuzzyCompare(view->zoomFactor(), 1.0));

        if (path.endsWith(u"trigger"_s)) {
            action->trigger();
        } else if (path == u"setChecked"_s) {
            action->setChecked(true);
        } else if (path == u"toggle"_s) {
            static_cast<QAbstractButton *>(button)->toggle();
        } else {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
            QVERIFY(iface && iface->actionInterface());
            QVERIFY(iface->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::toggleAction()));
            iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
        QCOMPARE(int(view->zoomMode()), mode);
        if (mode == QPrintPreviewWidget::CustomZoom)
            QCOMPARE(view->zoomFactor(), 1.0);
        QVERIFY(action->isChecked());
        QCOMPARE(qobject_cast<QAbstractButton *>(button)->isChecked(), true);
    });
}

void PreviewTest::pageNavigation()
{
    TQRZorvelForm report;
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        QPrintPreviewWidget *view = window->previewWidget();
        QCOMPARE(view->pageCount(), 1);
        QCOMPARE(view->currentPage(), 1);
        QCOMPARE(window->findChild<QLabel *>(u"pageLabel"_s)->text(), u"Страница 1 из 1"_s);
        // One page: there is nowhere to go, and trying stays on it.
        for (const char *name :
             {"actionFirstPage", "actionPreviousPage", "actionNextPage", "actionLastPage"}) {
            QAction *action = actionNamed(window, name);
            QVERIFY2(!action->isEnabled(), name);
            action->trigger();
            QCOMPARE(view->currentPage(), 1);
        }
    });
}

void PreviewTest::printKeepsWindowAndTakesLabelsAsTheyStand()
{
    TQRZorvelForm report;
    const QString path = m_dir.filePath(u"print.pdf"_s);
    pdfPrinter(report, path);
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        // A second print command fills the labels while this preview is open.
        report.QRLabelFio->setCaption(u"Белова Н.С."_s);
        actionNamed(window, "actionPrint")->trigger();
        QVERIFY(window->isVisible());
        QCOMPARE(report.previewWindows().size(), 1);
        QVERIFY(!window->findChild<QMessageBox *>());
        // The screen keeps what it showed.
        QCOMPARE(window->shownPage().items.last().text, u"Fio"_s);

        QVERIFY(QFile::exists(path));
        if (readsPagesBack()) {
            PdfPage page;
            QString error;
            QVERIFY2(readPdfWords(path, page, error), qPrintable(error));
            QCOMPARE(page.title, u"Зорвел"_s);
            QVERIFY(std::abs(page.sizeMm.width() - 215.9) < 0.1);
            const QRectF name = findText(page, u"Белова Н.С."_s, 266.70);
            QVERIFY(!name.isNull());
            QVERIFY(std::abs(name.left() - 146.05) < 0.1);
            QVERIFY(findText(page, u"Fio"_s, 266.70).isNull());
        }

        // And again: the window stays for as many prints as the user wants.
        QVERIFY(QFile::remove(path));
        QCOMPARE(window->printPage(), QString());
        QVERIFY(QFile::exists(path));
    });
}

void PreviewTest::printSetupChoicesStay()
{
#ifdef Q_OS_WIN
    // Windows' print set-up is the system's own dialog, not Qt's widgets, and
    // it takes only a printer of the system's: with none under Wine it opens
    // nothing.
    if (QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("Windows' print set-up needs a printer of the system's; Wine has none");
#endif
    TQRZorvelForm report;
    // Where no print queue exists the dialog offers printing to a file.
    const QString path = m_dir.filePath(u"setup.pdf"_s);
    pdfPrinter(report, path);
    bool accepted = false;
    QString chosen;
    QString described;
    runInPreview(report, [&](TQRPreviewWindow *window) {
        // Met by a timer, which runs inside the dialog's loop.
        auto *meet = new QTimer(window);
        meet->setInterval(10);
        connect(meet, &QTimer::timeout, window, [meet, &accepted, &chosen, &described] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            meet->stop();
            QCOMPARE(dialog->windowTitle(), u"Настройка печати"_s);
            // Its button reads as a message box's does.
            QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok);
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QVERIFY(buttons && buttons->button(QDialogButtonBox::Ok));
            QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(),
                     box.button(QMessageBox::Ok)->text());
            if (auto *printers = dialog->findChild<QComboBox *>(u"printers"_s)) {
                chosen = printers->currentText();
                described = QAccessible::queryAccessibleInterface(printers)->text(
                    QAccessible::Description);
            }
            if (auto *copies = dialog->findChild<QSpinBox *>(u"copies"_s))
                copies->setValue(3);
            dialog->accept();
            accepted = true;
        });
        meet->start();
        actionNamed(window, "actionPrintSetup")->trigger();
        // The dialog opens once the print service has been asked, away from
        // the window's thread.
        QVERIFY(QTest::qWaitFor([&accepted] { return accepted; }));
        window->close();
    });
    QVERIFY(accepted);
#ifndef Q_OS_WIN
    // The printer chosen is its list's description, which a screen reader
    // says with the list's label. (Windows' dialog is the system's own.)
    QVERIFY(!chosen.isEmpty());
    QCOMPARE(described, u"Выбран принтер "_s + chosen);
#endif
    // Still the report's printer, still Letter in full-page mode, whatever
    // paper the dialog put in place.
    QPrinter *printer = zorvel::test::waitForPrinter(report.printers());
    QCOMPARE(printer->copyCount(), 3);
    QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::Letter);
    QVERIFY(printer->fullPage());
    QCOMPARE(report.orientation(), QPageLayout::Portrait);

    // The next preview prints with those choices. Where the machine has a
    // print queue the dialog chose it: print to the file all the same, so
    // that no test ever sends a job to a real queue.
    pdfPrinter(report, path);
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        QCOMPARE(window->printPage(), QString());
        QCOMPARE(zorvel::test::waitForPrinter(report.printers())->copyCount(), 3);
    });
    QVERIFY(QFile::exists(path));
}

void PreviewTest::secondPreviewUnwindsLastInFirstOut()
{
    TQRZorvelForm report;
    QStringList returned;
    runInPreview(report, [&](TQRPreviewWindow *first) {
        // The expert presses Ctrl+P again in the main window.
        report.QRLabelFio->setCaption(u"второй"_s);
        runInPreview(report, [&](TQRPreviewWindow *second) {
            QVERIFY(second != first);
            QCOMPARE(report.previewWindows(), (QList<TQRPreviewWindow *> {first, second}));
            // Each shows its own filling.
            QCOMPARE(first->shownPage().items.last().text, u"Fio"_s);
            QCOMPARE(second->shownPage().items.last().text, u"второй"_s);
            // Closing the older one first: it waits for the newer one.
            first->close();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QVERIFY(returned.isEmpty());
            QCOMPARE(report.previewWindows(), QList<TQRPreviewWindow *> {second});
            second->close();
        });
        returned << u"second"_s;
    });
    returned << u"first"_s;
    QCOMPARE(returned, (QStringList {u"second"_s, u"first"_s}));
    QVERIFY(report.previewWindows().isEmpty());
}

void PreviewTest::reportGoneWhilePreviewOpen()
{
    auto *report = new TQRZorvelForm;
    QPointer<TQRPreviewWindow> seen;
    runInPreview(*report, [&](TQRPreviewWindow *window) {
        seen = window;
        delete report;
    });
    // Preview() came back without touching the report or its window.
    QVERIFY(seen.isNull());
}

// The page view draws a frame round the sheet in the style's highlight
// colour while it has the focus, close round the sheet at every zoom, and
// none once the focus has gone.
void PreviewTest::pageShowsItsFocus_data()
{
    QTest::addColumn<QString>("zoom");
    QTest::newRow("fit page") << u"actionFitPage"_s;
    QTest::newRow("fit width") << u"actionFitWidth"_s;
}

void PreviewTest::pageShowsItsFocus()
{
    QFETCH(QString, zoom);
    TQRZorvelForm report;
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *view = window->findChild<QGraphicsView *>(u"pageView"_s);
        QVERIFY(view);
        window->findChild<QAction *>(zoom)->trigger();
        QTRY_VERIFY(view->hasFocus());
        // The sheet as the view shows it: the paper inside the margin Qt's
        // item keeps round it for the shadow.
        QGraphicsItem *sheet = nullptr;
        for (QGraphicsItem *item : view->scene()->items()) {
            if (!item->parentItem())
                sheet = item;
        }
        QVERIFY(sheet);
        const QRectF bounds = sheet->boundingRect();
        const qreal margin = -bounds.left();
        const QRect paper = view->mapFromScene(sheet->mapToScene(bounds.adjusted(margin, margin,
                                                                                 -margin, -margin)))
                                .boundingRect();
        const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
        // The frame's pixels, and the box round them, in the viewport.
        const auto framed = [&](QRect &box) {
            const QImage shot
                = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal ratio = shot.devicePixelRatio();
            int count = 0;
            box = QRect();
            for (int y = 0; y < shot.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
                for (int x = 0; x < shot.width(); ++x) {
                    if (line[x] == highlight.rgb()) {
                        ++count;
                        box |= QRect(int(x / ratio), int(y / ratio), 1, 1);
                    }
                }
            }
            return count;
        };
        QRect box;
        QTRY_VERIFY(framed(box) > 0);
        const QRect visible = paper & view->viewport()->rect();
        // Round the paper where it is on show, a few pixels off its edge.
        const auto text = [](const QRect &r) {
            return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY2(box.contains(visible), qPrintable(text(box) + u" round "_s + text(visible)));
        QVERIFY(visible.adjusted(-20, -20, 20, 20).contains(box));

        view->clearFocus();
        QTRY_COMPARE(framed(box), 0);
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(framed(box) > 0);
    });
}

// "Сохранить…" offers a name made of the appendix's and the conclusion's
// numbers, with what a file name cannot hold put as "-".
void PreviewTest::saveOffersTheNumbersAsTheName_data()
{
    QTest::addColumn<QString>("appendix");
    QTest::addColumn<QString>("conclusion");
    QTest::addColumn<QString>("offered");
    QTest::newRow("both") << u"12"_s << u"345/2027"_s
                          << u"Приложение 12 к заключению 345-2027.pdf"_s;
    QTest::newRow("none") << QString() << QString() << u"Приложение.pdf"_s;
    QTest::newRow("what no file name holds")
        << u"1:2"_s << u"a*b?\"<>|\\ c"_s << u"Приложение 1-2 к заключению a-b------ c.pdf"_s;
}

void PreviewTest::saveOffersTheNumbersAsTheName()
{
    QFETCH(QString, appendix);
    QFETCH(QString, conclusion);
    QFETCH(QString, offered);
    TQRZorvelForm report;
    report.QRLabelPril->setCaption(appendix);
    report.QRLabelExp->setCaption(conclusion);
    QString shown;
    inFileDialog(report, "actionSave", [&](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        shown = name->text();
    });
    QCOMPARE(shown, offered);
}

// Typing a name in "Сохранить…" opens no pop-up list of the folder's names
// that begin as it does: a screen reader lost its place with it.
void PreviewTest::typedNameOpensNoListOfNames()
{
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile other(folder.filePath(u"623.pdf"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    TQRZorvelForm report;
    bool typed = false;
    inFileDialog(report, "actionSave", [&](QFileDialog *dialog) {
        dialog->setDirectory(folder.path());
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Once the folder has been read, as the expert sees it in the dialog.
        auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(view);
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, u"62"_s);
        QTest::qWait(200);
        QCOMPARE(name->text(), u"62"_s);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(name->hasFocus());
        typed = true;
    });
    QVERIFY(typed);
}

// A name typed in "Сохранить…" that ends on an existing file once the kind's
// ending is added asks before the file is replaced; "Нет" keeps it as it was.
void PreviewTest::savingOverAFileAsksFirst_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("asked");
    // The dialog adds ".pdf" itself, and asks (Qt's question, which names
    // the file, in the language of the Qt texts the program has loaded).
    QTest::newRow("without an ending")
        << u"Приложение 12"_s << u"Приложение 12.pdf"_s << u"Приложение 12.pdf"_s;
    // "Прил. 12" has an ending to the dialog (" 12"): the program adds
    // ".pdf" and asks itself.
    QTest::newRow("with a dot in it") << u"Прил. 12"_s << u"Прил. 12.pdf"_s
                                      << u"Файл «Прил. 12.pdf» уже существует. Заменить его?"_s;
}

void PreviewTest::savingOverAFileAsksFirst()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(QString, asked);
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(existing);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old appendix") > 0);
    }

    TQRZorvelForm report;
    QStringList questions;
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        // Met by a timer, which runs inside the dialogs' loops: the file
        // name typed and accepted, each question answered "Нет", and the
        // file dialog, should it stay, cancelled.
        bool typedIn = false;
        int ticksAfter = 0;
        QTimer meet;
        meet.setInterval(20);
        connect(&meet, &QTimer::timeout, window, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                    questions << box->text();
                    box->button(QMessageBox::No)->click();
                    return;
                }
            }
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!typedIn) {
                typedIn = true;
                dialog->setDirectory(folder.path());
                // Typed into the name field, as the user types it.
                auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
                QVERIFY(name);
                name->setText(typed);
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            } else if (++ticksAfter > 10) {
                dialog->reject();
            }
        });
        meet.start();
        actionNamed(window, "actionSave")->trigger();
        QTest::qWait(100);
    });

    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().contains(asked), qPrintable(questions.first()));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the old appendix"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList {existing});
}

void PreviewTest::saveAndOpenReprintsTheSamePage()
{
    const QString pagePath = m_dir.filePath(u"kept.zpg"_s);
    const QString pdfPath = m_dir.filePath(u"kept.pdf"_s);
    const QString reprintPath = m_dir.filePath(u"reprint.pdf"_s);
    zorvel::PreparedPage saved;
    {
        TQRZorvelForm report;
        report.QRLabelFio->setCaption(u"Громов И.П."_s);
        report.QRLabelPril->setCaption(u"42"_s);
        runInPreview(report, [&](TQRPreviewWindow *window) {
            auto close = qScopeGuard([window] { window->close(); });
            QCOMPARE(window->savePage(pagePath), QString());
            QCOMPARE(window->savePage(pdfPath), QString());
            saved = window->shownPage();
        });
    }

    // A later run: a fresh report with other captions opens the saved page.
    TQRZorvelForm report;
    report.QRLabelFio->setCaption(u"Ларионова Е.М."_s);
    pdfPrinter(report, reprintPath);
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        QCOMPARE(window->openPage(pagePath), QString());
        QVERIFY(window->showsOpenedPage());
        QCOMPARE(window->shownPage(), saved);
        QCOMPARE(window->previewWidget()->pageCount(), 1);
        QCOMPARE(window->printPage(), QString());
    });

    QVERIFY(QFile::exists(pdfPath) && QFile::exists(reprintPath));
    ZORVEL_SKIP_UNLESS_PAGE_READABLE();
    PdfPage kept;
    PdfPage reprinted;
    QString error;
    QVERIFY2(readPdfWords(pdfPath, kept, error), qPrintable(error));
    QVERIFY2(readPdfWords(reprintPath, reprinted, error), qPrintable(error));
    QVERIFY(!findText(reprinted, u"Громов И.П."_s, 266.70).isNull());
    QVERIFY(findText(reprinted, u"Ларионова Е.М."_s, 266.70).isNull());
    QVERIFY(samePrint(kept, reprinted));
}

void PreviewTest::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty with `path` set: no file written
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    TQRZorvelForm report;
    const QByteArray valid = zorvel::writePageFile(report.preparePage());
    QJsonObject newer = QJsonDocument::fromJson(valid).object();
    newer.insert(u"version"_s, 7);
    QByteArray offSheet = valid;
    offSheet.replace("\"top\": 6.35", "\"top\": 90000");

    QTest::newRow("not a page") << QByteArray("Приложение №17") << QString()
                                << u"не является подготовленной страницей"_s;
    QTest::newRow("truncated") << valid.left(valid.size() - 40) << QString()
                               << u"повреждён или обрезан"_s;
    QTest::newRow("too large") << valid + QByteArray(2 * zorvel::MaxPageFileBytes, '\n')
                               << QString() << u"слишком велик"_s;
    QTest::newRow("newer version")
        << QJsonDocument(newer).toJson() << QString() << u"более новой версией"_s;
    QTest::newRow("off the sheet") << offSheet << QString() << u"поле «top»"_s;
    QTest::newRow("a folder") << QByteArray() << m_dir.path() << u"не является файлом"_s;
    QTest::newRow("missing") << QByteArray() << m_dir.filePath(u"нет.zpg"_s)
                             << u"Нет такого файла или каталога"_s;
}

void PreviewTest::brokenFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    if (path.isEmpty()) {
        path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".zpg"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // A page opened earlier, which the broken file must not disturb.
    const QString goodPath = m_dir.filePath(u"good.zpg"_s);
    TQRZorvelForm other;
    other.QRLabelFio->setCaption(u"Громов И.П."_s);
    QFile good(goodPath);
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write(zorvel::writePageFile(other.preparePage()));
    good.close();

    TQRZorvelForm report;
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        QCOMPARE(window->openPage(goodPath), QString());
        const zorvel::PreparedPage before = window->shownPage();

        const QString error = window->openPage(path);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(window->shownPage(), before);
        QVERIFY(window->showsOpenedPage());
        QCOMPARE(window->previewWidget()->pageCount(), 1);
        // The user is told, in the window, without a loop of its own.
        auto *message = window->findChild<QMessageBox *>(u"pageMessage"_s);
        QVERIFY(message);
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), error);
        QCOMPARE(message->windowTitle(), u"Зорвел"_s);
        message->close();
    });
}

void PreviewTest::saveFailureIsReported()
{
    TQRZorvelForm report;
    const QString path = m_dir.filePath(u"нет/такой/папки.pdf"_s);
    runInPreview(report, [&](TQRPreviewWindow *window) {
        auto close = qScopeGuard([window] { window->close(); });
        for (const QString &suffix : {u".pdf"_s, u".zpg"_s}) {
            const QString error = window->savePage(path + suffix);
            QVERIFY2(error.startsWith(u"Не удалось"_s), qPrintable(error));
            QVERIFY(!QFile::exists(path + suffix));
        }
    });
}

void PreviewTest::quitEndsEveryPreview()
{
    TQRZorvelForm report;
    QStringList returned;
    QTimer::singleShot(0, &report, [&] {
        runInPreview(report, [&](TQRPreviewWindow *) {
            runInPreview(report, [&](TQRPreviewWindow *) { QCoreApplication::quit(); });
            returned << u"second"_s;
        });
        returned << u"first"_s;
    });
    QCoreApplication::exec();
    QCOMPARE(returned, (QStringList {u"second"_s, u"first"_s}));
    QVERIFY(report.previewWindows().isEmpty());
}

QTEST_MAIN(PreviewTest)
#include "PreviewTest.moc"
