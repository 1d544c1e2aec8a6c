// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "core/ProgramTexts.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "settings/FileSettingsKey.h"
#include "ui/AboutBox.h"
#include "ui/ZorvelPolForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Runs the program's start in this process and checks the windows, the exit code and the settings
// message. Each test that starts something builds a FileSettingsKey over a temporary folder of its
// own. The runZorvel tests queue their steps with a zero timer first, because runZorvel returns
// only when its event loop has ended; the queued callback then reaches the windows through global
// pointers. A Watchdog has to exist before runZorvel is called, so that a loop nobody ends comes
// back with a nonzero code.
QApplication &application()
{
    // QTEST_MAIN below makes the instance, a QApplication in a build with Qt Widgets, and the
    // unchecked downcast relies on that.
    return *static_cast<QApplication *>(QCoreApplication::instance());
}

// Ends a run that would otherwise hang, so the failure shows as one.
class Watchdog
{
public:
    Watchdog()
    {
        m_timer.setSingleShot(true);
        // The lambda holds this while the context object is qApp. What cuts the connection with
        // the watchdog's life is the timer: it is a member and the sender, so destroying it
        // disconnects.
        QObject::connect(&m_timer, &QTimer::timeout, qApp, [this] {
            m_fired = true;
            // Takes effect only while an event loop runs. The tests expect 0 from runZorvel, and
            // fired() tells this end from another nonzero one.
            QCoreApplication::exit(1);
        });
        m_timer.start(20000);
    }
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void settingsLine_data();
    void settingsLine();
    void firstStartSeedsAndListsTheDefaultNames();
    void closingTheMainWindowWithPreviewsOpenEndsTheRun_data();
    void closingTheMainWindowWithPreviewsOpenEndsTheRun();
};

void StartupTest::settingsLine_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file before the start
    QTest::addColumn<bool>("fileInTheWay"); // a file where the folder etc/ should be
    QTest::addColumn<QByteArray>("reason"); // empty: nothing written

    QTest::newRow("first start") << QByteArray() << false << QByteArray();
    QTest::newRow("valid lines") << QByteArray("Title=Бюро\nName1=А\n") << false << QByteArray();
    QTest::newRow("no valid line") << QByteArray("[General]\nName1 = Иванов И.И.\n") << false
                                   << QByteArray("no readable Title or Name1..Name4 line");
    QTest::newRow("cannot create") << QByteArray() << true << QByteArray("Not a directory");
}

// The start writes one line about the settings, and only when they give nothing.
void StartupTest::settingsLine()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, fileInTheWay);
    QFETCH(QByteArray, reason);

    QTemporaryDir root;
    zorvel::FileSettingsKey key(root.path().toStdString());
    const QString file = QString::fromStdString(key.filePath().string());
    if (!contents.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }
    if (fileInTheWay) {
        QFile blocker(root.filePath(u"etc"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    std::FILE *diagnostics = std::tmpfile();
    QVERIFY(diagnostics);
    zorvel::prepareSettings(key, diagnostics);
    std::rewind(diagnostics);
    QByteArray written;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, diagnostics)) > 0;)
        written.append(buffer, zorvel::QtSize(n));
    std::fclose(diagnostics);

    if (reason.isEmpty())
        QCOMPARE(written, QByteArray());
    else
        QCOMPARE(written,
                 "zorvel: " + QFile::encodeName(file) + ": " + reason
                     + "; the expert list stays empty; see zorvel(1)\n");
}

void StartupTest::firstStartSeedsAndListsTheDefaultNames()
{
    QTemporaryDir root;
    zorvel::FileSettingsKey key(root.path().toStdString());
    QCOMPARE(zorvel::seedDefaults(key), zorvel::SettingsKey::Disposition::CreatedNew);

    QStringList listed;
    QString field, title, aboutParent;
    bool windowsInOrder = false;
    const Watchdog watchdog;
    QTimer::singleShot(0, qApp, [&] {
        QVERIFY(ZorvelPolForm && AboutBox && QRZorvelForm);
        windowsInOrder = ZorvelPolForm->isVisible() && !AboutBox->isVisible();
        auto *combo = ZorvelPolForm->findChild<QComboBox *>(u"ComboBox1"_s);
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        field = combo->currentText();
        title = ZorvelPolForm->windowTitle();
        ZorvelPolForm->findChild<QAction *>(u"ExitItem"_s)->trigger();
    });
    QCOMPARE(zorvel::runZorvel(application(), key), 0);
    QVERIFY(!watchdog.fired());
    QVERIFY(windowsInOrder);
    QStringList defaults;
    for (const auto name : zorvel::DefaultExpertNames)
        defaults << zorvel::fromUtf8(name);
    QCOMPARE(listed, defaults);
    QCOMPARE(field, defaults.first());
    QCOMPARE(title, u"Зорвел"_s);
    QVERIFY(!ZorvelPolForm && !AboutBox && !QRZorvelForm);
}

void StartupTest::closingTheMainWindowWithPreviewsOpenEndsTheRun_data()
{
    QTest::addColumn<int>("previews");
    QTest::addColumn<bool>("throughExitItem");
    QTest::newRow("one preview, close box") << 1 << false;
    QTest::newRow("two previews, close box") << 2 << false;
    QTest::newRow("two previews, Exit") << 2 << true;
}

// The handlers waiting in their previews' loops must return into a program
// that is ending, without touching a window that is gone.
void StartupTest::closingTheMainWindowWithPreviewsOpenEndsTheRun()
{
    QFETCH(int, previews);
    QFETCH(bool, throughExitItem);
    QTemporaryDir root;
    zorvel::FileSettingsKey key(root.path().toStdString());

    int opened = 0;
    const Watchdog watchdog;
    QTimer::singleShot(0, qApp, [&] {
        // With previews = 2 the first signal makes opened 1 and queues another N1Click; the second
        // makes it 2 and queues the closing.
        QObject::connect(QRZorvelForm, &TQuickRep::previewOpened, qApp, [&](TQRPreviewWindow *) {
            ++opened;
            if (opened < previews) {
                // Queued and not called directly, so that the command starts inside the loop of
                // the preview just opened and the two handlers nest.
                QTimer::singleShot(0, ZorvelPolForm, &TZorvelPolForm::N1Click);
            } else {
                // The window is the context object, so the call is dropped if the window goes
                // first. The flag is copied because the lambda runs later.
                QTimer::singleShot(0, ZorvelPolForm, [throughExitItem] {
                    if (throughExitItem)
                        ZorvelPolForm->findChild<QAction *>(u"ExitItem"_s)->trigger();
                    else
                        ZorvelPolForm->close();
                });
            }
        });
        ZorvelPolForm->N1Click();
    });
    QCOMPARE(zorvel::runZorvel(application(), key), 0);
    QVERIFY(!watchdog.fired());
    // Guards against a run that ended with 0 before the wanted number of previews was open.
    QCOMPARE(opened, previews);
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
